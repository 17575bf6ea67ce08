#include "devices/logging.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/statistics.h"
#include "core/channels.h"
#include "core/delay.h"
#include "core/format.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/models.h"
#include "devices/runs.h"
#include "devices/silent_board.h"
#include "forms/frm_data.h"
#include "forms/frm_fft.h"
#include "forms/mdi_analyzer.h"
#include "platform/plain_files.h"
#include "plots/spectrum_plot.h"
#include "plots/statistics_panel.h"
#include "plots/time_plot.h"
#include "toolkit/app.h"

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kTab = '\t';
constexpr size_t kLoggableInputs = 4;  // LogInputEnabled entries 0 to 3
// LogInputList is used from index 1; its last index bounds the count.
constexpr int16_t kMaxListed = 4;

int16_t ListedCount(const ProgramState& s) {
  return std::clamp<int16_t>(s.LogInputCount, 0, kMaxListed);
}

int16_t Listed(const ProgramState& s, int k) { return s.LogInputList[static_cast<size_t>(k)]; }

// A log file, open only while the header is written or a run appends. Closed on every way out.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // 0, or the errno of the failure.
  int Create(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  }
  int Append(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
  }

  // Writes `text` straight to the file, no buffering of our own, so each row is on its way to
  // the disk the moment it is complete. 0 or the errno; a text only partly written is cut off
  // again, so the file ends with the last whole line.
  int Write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      const int error = n < 0 ? errno : EIO;
      reason_ = std::strerror(error);
      if (done > 0) {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end >= static_cast<off_t>(done)) {
          [[maybe_unused]] const int r = ::ftruncate(fd_, end - static_cast<off_t>(done));
        }
      }
      return error;
    }
    return 0;
  }

  // The failure of the last Create or Append, or of a write, as a sentence.
  const std::string& reason() const { return reason_; }

  // 0 or the errno of the close (a delayed write error of some file systems).
  int Close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    if (r == 0) return 0;
    const int error = errno;
    reason_ = std::strerror(error);
    return error;
  }

 private:
  // Only a plain file: a link is not followed and a FIFO does not block the window thread.
  int Open(const std::string& path, int flags) {
    const platform::OpenedFile f = platform::OpenRegularFile(path, flags);
    fd_ = f.fd;
    if (!f.ok()) reason_ = f.Reason();
    return f.ok() ? 0 : f.error;
  }

  int fd_ = -1;
  std::string reason_;
};

void ReportFileError(Program& p, const char* what, const std::string& path,
                     const std::string& reason) {
  p.app.MsgBox(std::string(what) + "\r\n" + path + "\r\n" + reason);
}

// The log cannot go on: one message, and StopRequest set, which ends a continuous log too.
void AbandonLog(Program& p, const std::string& reason) {
  p.app.MsgBox("Cannot write to the data log file\r\n" + p.state.LogFilePath + "\r\n" + reason +
               "\r\n\r\nThe log has stopped; the rows written so far are kept in the file.");
  p.state.StopRequest = true;
}

}  // namespace

std::vector<int16_t> LoggedInputs(const ProgramState& s) {
  if (s.LogInputCount == 1) return {s.InputSelect};
  std::vector<int16_t> inputs;
  for (int k = 1; k <= ListedCount(s); ++k) inputs.push_back(Listed(s, k));
  return inputs;
}

void BuildLogInputList(ProgramState& s) {
  s.LogInputCount = 0;
  for (size_t i = 0; i < kLoggableInputs; ++i) {
    if (!s.LogInputEnabled[i]) continue;
    ++s.LogInputCount;
    s.LogInputList[static_cast<size_t>(s.LogInputCount)] = static_cast<int16_t>(i);
  }
}

bool LogFilePathFor(const std::string& name, const std::string& index, const std::string& cwd,
                    std::string& path, std::string& refusal) {
  if (name.empty()) {
    refusal = "Please enter a file name for the data log";
    return false;
  }
  const std::string file = name + "_" + index + ".txt";
  for (const std::string* field : {&name, &index}) {
    if (field->find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        field->find("..") != std::string::npos) {
      refusal =
          "The data log file name must be a plain name, without \"/\", \"\\\" or \"..\":\r\n" +
          file;
      return false;
    }
  }
  path = cwd;
  if (path.empty() || path.back() != '/') path += '/';
  path += file;
  return true;
}

std::string LogHeader(const ProgramState& s, const std::string& date, float temperature) {
  std::string h;
  h += s.DeviceModel + kTab + "Date" + kTab + date + kCrLf;
  h += "Temperature" + std::string(1, kTab) + General(temperature) + "  dgrC" + kCrLf;
  h += "Num Samples" + std::string(1, kTab) + General(RunLength(s)) + kCrLf;
  h += "Loop Delay" + std::string(1, kTab) + General(s.ReadDelayMs) + " mS" + kCrLf;
  if (IsAccelerometer(s.DeviceModel)) {
    if (s.PowerDownBits > 0) h += std::string("Powerdown on") + kCrLf;
    if (s.SelfTestPosBits > 0) h += std::string("Self Test On") + kCrLf;
  } else {
    if (s.SelfTestNegBits > 0) h += std::string("Neg Self Test On") + kCrLf;
    if (s.SelfTestPosBits > 0) h += std::string("Pos Self Test On") + kCrLf;
  }
  const std::vector<int16_t> inputs = LoggedInputs(s);
  std::string names;
  std::string units = "Sample" + std::string(1, kTab);
  for (const int16_t input : inputs) {
    const ChannelInfo* c = ChannelOf(s, input);
    names += kTab + (c != nullptr ? c->name : std::string());
    units += (c != nullptr ? c->units : std::string()) + kTab;
  }
  if (s.LogTemperature) {
    names += std::string(1, kTab) + "Temp";
    units += "DgrC";
  }
  h += names + kCrLf;
  h += units + kCrLf;
  return h;
}

bool LogRun(Program& p) {
  ProgramState& s = p.state;
  RunPlan plan;
  plan.delay = SplitReadDelay(s.ReadDelayMs);
  plan.plots = s.PlotWhileLogging;
  plan.ts_general = true;

  s.PlotX = 0.0f;
  s.SampleIndex = 0;
  ReadTemperature(p);  // the display, and the pipeline on the selected input
  if (ProgramEnding(p)) return false;

  const int16_t plotted = s.InputSelect;
  bool abandoned = false;

  LogFile file;
  if (const int error = file.Append(s.LogFilePath); error != 0) {
    AbandonLog(p, file.reason());
    return false;
  }

  // The QV7720 board sets its multiplexer and converts within one read, so each read returns the
  // input it names. The SPI chips on the parallel port return, in each frame, the conversion the
  // frame before selected: there every read selects the next logged input.
  const bool next_input_reads = ReadsTrailByOne(s);
  const int16_t count = ListedCount(s);
  int32_t raw = 0;  // the plotted input's code of the row; 0 while that input is not logged
  std::string row;
  row.reserve(160);

  const RunEnd end = RunSamples(p, plan, [&](int32_t& i, int32_t& kept) {
    row = General(i + 1);
    if (s.LogInputCount == 1) {
      const int32_t code = ReadSample(p, s.InputSelect);
      const float value = CodeToUnits(s, s.InputSelect, code);
      s.ValueBuf[static_cast<size_t>(i)] = value;
      raw = code;
      row += kTab;
      row += General(value);
    } else {
      for (int k = 1; k <= count; ++k) {
        const int16_t input = Listed(s, k);
        s.InputSelect = input;
        if (next_input_reads) {
          if (k == 1) ReadSample(p, s.InputSelect);
          s.InputSelect = k < count ? Listed(s, k + 1) : Listed(s, 1);
        }
        const int32_t code = ReadSample(p, s.InputSelect);
        const float value = CodeToUnits(s, input, code);
        if (input == plotted) {
          raw = code;
          s.ValueBuf[static_cast<size_t>(i)] = value;
        }
        row += kTab;
        row += General(value);
      }
      // The plot, its statistics and the temperature read below work on the plotted input.
      s.InputSelect = plotted;
    }
    // A read may have yielded (an adapter's message box); whatever ran then may have ended the
    // program or started another run.
    if (ProgramEnding(p)) return SampleStep::Result::kEnding;
    if (s.SampleIndex != i) return SampleStep::Result::kStopped;
    if (s.LogTemperature && !AdapterFailed(s)) {
      const float t = ReadTemperature(p);
      if (ProgramEnding(p)) return SampleStep::Result::kEnding;
      row += kTab;
      row += General(t);
    }
    // A failed transfer read nothing (its value is the last good one): the row is not written,
    // and the run ends as stopped.
    if (AdapterFailed(s)) {
      s.StopRequest = true;
      return SampleStep::Result::kStopped;
    }
    row += kCrLf;
    if (const int error = file.Write(row); error != 0) {
      AbandonLog(p, file.reason());
      abandoned = true;
      return SampleStep::Result::kStopped;
    }
    kept = raw;
    return SampleStep::Result::kTaken;
  });
  if (end == RunEnd::kEnding) return false;
  bool completed = end == RunEnd::kCompleted;

  if (const int error = file.Close(); error != 0 && !abandoned) {
    AbandonLog(p, std::strerror(error));
    completed = false;
  }
  s.InputSelect = plotted;
  if (!FinishRun(p, completed)) return false;
  return completed;
}

void LogDataClick(Program& p) {
  ProgramState& s = p.state;
  ActiveRun run(p);
  if (run.refused()) return;
  if (!SetupOK(p)) return;

  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) {
    p.app.MsgBox("Cannot create the data log file\r\n" + w.txtDlogFile.text() + "\r\n" +
                 ec.message());
    return;
  }
  std::string path;
  std::string refusal;
  if (!LogFilePathFor(w.txtDlogFile.text(), w.txtFileIndex.text(), cwd.string(), path, refusal)) {
    p.app.MsgBox(refusal);
    return;
  }

  const float t = ReadTemperature(p);
  if (ProgramEnding(p)) return;
  s.StopRequest = true;  // as Stop does: a sweep that is running ends at its next check
  WaitMs(p, 15.0f);
  // The log records the list the set-up dialog's OK built (or the selected input alone), which
  // is what the dialog shows checked; header and rows both come from it. When the selected input
  // is not among several logged ones, the plot and the statistics follow the first logged one,
  // so they show this run's samples and not the buffer of the run before.
  const std::vector<int16_t> logged = LoggedInputs(s);
  if (!logged.empty() && std::find(logged.begin(), logged.end(), s.InputSelect) == logged.end() &&
      logged.front() >= 0 && logged.front() <= 3) {
    w.optAdcIn(logged.front()).SetValue(true);  // runs the option's handler, as a click does
  }
  ClearStatistics(p);

  s.LogFilePath = path;
  {
    LogFile file;
    int error = file.Create(s.LogFilePath);
    if (error == 0) error = file.Write(LogHeader(s, p.app.ShortDate(), t));
    if (error == 0) error = file.Close();
    if (error != 0) {
      ReportFileError(p, "Cannot create the data log file", s.LogFilePath, file.reason());
      return;
    }
  }

  p.app.SetBusy(true);
  s.StopRequest = false;
  BeginSilenceWatch(s, true);
  auto after_run = [&](bool completed) {
    if (s.SampleRateHz > 0.0f) {
      p.windows->frmData().lblTsample.SetCaption(Format(1000.0f / s.SampleRateHz, "0.00"));
    }
    if (completed && s.FftOn) p.windows->frmFFT().Show();
  };
  // Read once: clearing the Continuous Loop box does not end a log that is going, Stop does.
  const bool continuous = s.ContinuousMode;
  bool ending = false;
  do {
    const bool completed = LogRun(p);
    ending = ProgramEnding(p);
    if (!ending) after_run(completed);
  } while (continuous && !s.StopRequest && !ending);
  p.app.SetBusy(false);
  if (ending) return;

  w.txtFileIndex.SetText(General(LeadingNumber(w.txtFileIndex.text()) + 1.0));
  p.app.DoEvents();
  if (ProgramEnding(p)) return;

  DropFailedLink(p);
}

bool DatalogLengthFromText(const std::string& text, int32_t& samples) {
  const int32_t n = RoundHalfEven(LeadingNumber(text));  // saturates; NaN gives 0
  if (n < 1 || n > kBufLast) return false;
  samples = n;
  return true;
}
