#include "devices/logging.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/channels.h"
#include "core/delay.h"
#include "core/format.h"
#include "core/program.h"
#include "devices/device_menu.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/runs.h"
#include "devices/silent_board.h"
#include "forms/frm_data_design.h"
#include "forms/frm_fft_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "platform/append_file.h"
#include "platform/plain_files.h"
#include "plots/statistics_panel.h"
#include "plots/time_view.h"
#include "toolkit/app.h"

namespace {

constexpr size_t kLoggableInputs = 4;  // LogInputEnabled entries 0 to 3
// LogInputList is used from index 1; its last index bounds the count.
constexpr int16_t kMaxListed = 4;
// How many indices the next free one is looked for in: far more logs than a folder holds.
constexpr int kMostIndicesTried = 100000;

int16_t ListedCount(const ProgramState& s) {
  return std::clamp<int16_t>(s.LogInputCount, 0, kMaxListed);
}

int16_t Listed(const ProgramState& s, int k) { return s.LogInputList[static_cast<size_t>(k)]; }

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

// The log file as a log run feeds it: the row the run's step built for each sample is appended
// the moment the sample is taken, before it is counted. A row that cannot be written ends the
// log (one message, StopRequest set) and the sample is not counted.
class LogFileSink final : public RunSink {
 public:
  LogFileSink(platform::AppendFile& file, const std::string& row) : file_(file), row_(row) {}

  RunResult OnTaken(Program& p, const RunSample& /*sample*/) override {
    if (file_.Write(row_) == 0) return RunResult::kTaken;
    AbandonLog(p, file_.reason());
    return RunResult::kStopped;
  }

 private:
  platform::AppendFile& file_;
  const std::string& row_;  // not owned: the step's row
};

}  // namespace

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

bool NextFreeLogIndex(const std::string& name, const std::string& index, const std::string& cwd,
                      std::string& free_index) {
  std::string tried = index;
  std::string path;
  std::string refusal;
  for (int k = 0; k < kMostIndicesTried; ++k) {
    const std::string next = General(LeadingNumber(tried) + 1.0);
    if (next == tried) return false;  // a number too large to advance
    tried = next;
    if (!LogFilePathFor(name, tried, cwd, path, refusal)) return false;
    if (!platform::NameExists(path)) {
      free_index = tried;
      return true;
    }
  }
  return false;
}

namespace {

// A plain file of the log's name exists: asks whether to replace it, log under the next free
// index (which the index field then shows) or do nothing. False for Cancel, or when the next
// free index was chosen and there is none; `replace` is set for Replace, `path` for the other.
bool AskAboutExistingLog(Program& p, const std::string& cwd, std::string& path, bool& replace) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  const std::string name = w.txtDlogFile.text();
  std::string free_index;
  std::string free_path;
  std::string refusal;
  const bool free = NextFreeLogIndex(name, w.txtFileIndex.text(), cwd, free_index) &&
                    LogFilePathFor(name, free_index, cwd, free_path, refusal);
  tk::Question q;
  q.text = "The data log file exists already:\r\n" + path + "\r\n\r\n";
  q.text += free ? "Replace it, or log into " +
                       std::filesystem::path(free_path).filename().string() + " (file index " +
                       free_index + ")?"
                 : "Replace it? No free file index follows this one.";
  q.buttons = {"Replace", "Use the next free index", "Cancel"};
  q.default_button = static_cast<int>(LogFileAnswer::kNextFree);
  const auto answer = static_cast<LogFileAnswer>(p.app.Ask(q));
  if (ProgramEnding(p) || answer == LogFileAnswer::kCancel) return false;
  if (answer == LogFileAnswer::kReplace) {
    replace = true;
    return true;
  }
  if (!free) {
    p.app.MsgBox("No free file index follows this one for the data log\r\n" + path);
    return false;
  }
  w.txtFileIndex.SetText(free_index);
  path = free_path;
  return true;
}

}  // namespace

bool LogRun(Program& p, platform::AppendFile& file) {
  ProgramState& s = p.state;
  RunPlan plan;
  plan.delay = SplitReadDelay(s.ReadDelayMs);
  plan.plot = s.PlotWhileLogging ? TracePlot::kWhileRoom : TracePlot::kNone;
  plan.ts_general = true;

  s.PlotX = 0.0f;
  s.SampleIndex = 0;
  ReadTemperature(p);  // the display, and the pipeline on the selected input
  if (ProgramEnding(p)) return false;

  const int16_t plotted = s.InputSelect;

  // The QV7720 board sets its multiplexer and converts within one read, so each read returns the
  // input it names. The SPI chips on the parallel port return, in each frame, the conversion the
  // frame before selected: there every read selects the next logged input.
  const bool next_input_reads = ReadsTrailByOne(s);
  const int16_t count = ListedCount(s);
  int32_t raw = 0;  // the plotted input's code of the row; 0 while that input is not logged
  std::string row;
  row.reserve(160);
  LogFileSink log(file, row);
  RunSink* const own[] = {&log};

  const RunResult end = RunSamples(
      p, plan,
      [&](int32_t& i, int32_t& kept) {
        BeginLogRow(row, i + 1);
        if (s.LogInputCount == 1) {
          const int32_t code = ReadSample(p, s.InputSelect);
          const float value = CodeToUnits(s, s.InputSelect, code);
          s.ValueBuf[static_cast<size_t>(i)] = value;
          raw = code;
          AppendLogValue(row, value);
          KeepTraceValue(p, 0, s.InputSelect, i, value);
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
            AppendLogValue(row, value);
            KeepTraceValue(p, k - 1, input, i, value);
          }
          // The plot, its statistics and the temperature read below work on the plotted input.
          s.InputSelect = plotted;
        }
        // A read may have yielded (an adapter's message box); whatever ran then may have ended
        // the program or started another run.
        if (ProgramEnding(p)) return RunResult::kEnding;
        if (s.SampleIndex != i) return RunResult::kStopped;
        if (s.LogTemperature && !AdapterFailed(s)) {
          const float t = ReadTemperature(p);
          if (ProgramEnding(p)) return RunResult::kEnding;
          AppendLogValue(row, t);
          KeepTraceValue(p, kTemperatureSlot, -1, i, t);
        }
        // A failed transfer read nothing (its value is the last good one): the row is not
        // written, and the run ends as stopped.
        if (AdapterFailed(s)) {
          s.StopRequest = true;
          return RunResult::kStopped;
        }
        EndLogRow(row);  // written by the log file sink
        kept = raw;
        return RunResult::kTaken;
      },
      NothingMore{}, own);
  if (end == RunResult::kEnding) return false;
  const bool completed = end == RunResult::kCompleted;
  s.InputSelect = plotted;
  if (!FinishRun(p, completed, own)) return false;
  return completed;
}

void LogDataClick(Program& p) {
  ProgramState& s = p.state;
  ActiveRun run(p);
  if (run.refused()) return;
  if (!SetupOK(p)) return;

  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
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
  // Asked before anything is read, stopped or written, so Cancel leaves all as it was. Only a
  // plain file is offered to be replaced; any other kind is refused by the create below.
  bool replace = false;
  if (platform::NameExists(path) && platform::NotARegularFileKind(path).empty() &&
      !AskAboutExistingLog(p, cwd.string(), path, replace)) {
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
  // Open, and so held against any other writer, from the header's create to the last run's
  // rows: a second log on this name is refused instead of mixing its rows into this one.
  platform::AppendFile file;
  {
    int error = replace ? file.Create(s.LogFilePath) : file.CreateNew(s.LogFilePath);
    const bool made = error == 0 && !replace;
    if (error == 0) error = file.Write(LogHeader(s, p.app.ShortDate(), t));
    if (error != 0) {
      file.Close();
      ReportFileError(p, "Cannot create the data log file", s.LogFilePath, file.reason());
      // The new file holds no whole header: it goes again, so no later Log Data finds it taken.
      std::error_code ignored;
      if (made) std::filesystem::remove(s.LogFilePath, ignored);
      return;
    }
  }

  p.app.SetBusy(true);
  s.StopRequest = false;
  BeginSilenceWatch(s, true);
  auto after_run = [&](bool completed) {
    if (s.SampleRateHz > 0.0f) {
      forms::WindowsOf(p).frmData().lblTsample.SetCaption(Format(1000.0f / s.SampleRateHz, "0.00"));
    }
    if (completed && s.FftOn) forms::WindowsOf(p).frmFFT().Show();
  };
  // Read once: clearing the Continuous Loop box does not end a log that is going, Stop does.
  const bool continuous = s.ContinuousMode;
  bool ending = false;
  do {
    const bool completed = LogRun(p, file);
    ending = ProgramEnding(p);
    if (!ending) after_run(completed);
  } while (continuous && !s.StopRequest && !ending);
  // A delayed write error of the file system comes with the close.
  if (const int error = file.Close(); error != 0 && !ending) AbandonLog(p, std::strerror(error));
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
