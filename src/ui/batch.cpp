#include "ui/batch.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/spectrum_window.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "core/settings.h"
#include "devices/link_types.h"
#include "devices/logging.h"
#include "devices/run_views.h"
#include "devices/self_test_run.h"
#include "devices/silent_board.h"
#include "forms/windows.h"
#include "toolkit/headless.h"
#include "ui/batch_from_file.h"
#include "ui/batch_noise.h"
#include "ui/batch_record.h"
#include "ui/batch_view_options.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_log_setup.h"
#include "ui/frm_usb_select.h"
#include "ui/json_text.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

using Action = BatchOptions::Action;

constexpr int kDone = 0;
constexpr int kMeasurementFailed = 1;
constexpr int kBadOptions = 2;
constexpr double kProgressAfterS = 1.0;
constexpr double kProgressEveryS = 0.5;
// Yield reads the clock on one call in this many, which keeps the cost low in a busy sampling
// loop.
constexpr int kYieldsPerClockLook = 64;

// A message box's text for a terminal: LF line ends, the blank lines the boxes open and close
// with left out, later lines indented under the title.
std::string MessageLines(const tk::HeadlessApp::Message& m) {
  // CRs go first, so that the searches below have only LF to look for.
  std::string text;
  for (char c : m.text) {
    if (c != '\r') text += c;
  }
  const size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos) return m.title + ":\n";
  const size_t last = text.find_last_not_of('\n');
  text = text.substr(first, last - first + 1);
  std::string out = m.title + ": ";
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // A blank line inside the text gets no indent: "a\n\nb" under title T becomes "T: a", an empty
    // line, then "  b".
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] != '\n') out += "  ";
  }
  return out + "\n";
}

// JSON text of a number: the shortest form that reads back as the same float; null for what
// JSON cannot hold.
std::string JsonNumber(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  // to_chars ignores the locale, so the decimal point is a dot as JSON needs. Staying in float
  // matters: 0.1f prints as 0.1, while widened to double it would print as 0.10000000149011612.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "null";
  return std::string(buf, end);
}

std::string JsonNumber(int64_t v) { return std::to_string(v); }

std::string JsonString(std::string_view s) { return JsonText(s); }

// One JSON object, its members in the order they are added.
class JsonObject {
 public:
  // The value must already be JSON text, since only the key is escaped here. The first member also
  // writes the opening brace.
  JsonObject& Raw(std::string_view key, const std::string& json) {
    text_ += text_.empty() ? "{" : ",";
    text_ += JsonString(key) + ":" + json;
    return *this;
  }
  JsonObject& Str(std::string_view key, std::string_view v) { return Raw(key, JsonString(v)); }
  JsonObject& Num(std::string_view key, float v) { return Raw(key, JsonNumber(v)); }
  JsonObject& Int(std::string_view key, int64_t v) { return Raw(key, JsonNumber(v)); }
  // The closing brace goes on a copy, so members can still be added afterwards. An object without
  // members gives "{}".
  std::string Text() const { return (text_.empty() ? "{" : text_) + "}"; }

 private:
  std::string text_;
};

// A message's lines as one, for a JSON member.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Takes off spaces and tabs only; a string of nothing else comes back empty.
std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

class Batch {
 public:
  Batch(Program& p, tk::HeadlessApp& app, const BatchOptions& o, BatchStreams& io)
      : p_(p), s_(p.state), app_(app), o_(o), io_(io) {}
  ~Batch() { p_.run_sinks.clear(); }  // the report sink goes with the batch
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  int Run() {
    InstallHooks();
    StartOptions start;
    if (o_.modelled_clock) start.calibration = StartOptions::Calibration::kLongPasses;
    start.skip_fine_calibration = true;
    start.plot_layout = false;
    start.after_settings = [this](ProgramState& s) { OverrideSavedChoices(s); };
    Main(p_, start);
    w_ = &Handlers(forms::WindowsOf(p_).mdiAnalyzer());

    if (const int status = CheckLink(); status != kDone) return status;
    if (o_.device && s_.DeviceModel != *o_.device) return Refused("the device was not chosen");
    if (const int status = ApplyRunSettings(); status != kDone) return status;
    ApplyBatchView(p_, o_);

    if (s_.LinkKind == Link::kNone || s_.DeviceModel == "None") {
      // The command itself says what is missing, as in the window.
      StartAction();
      return kBadOptions;
    }
    StartAction();
    if (config_error_) return kBadOptions;
    if (log_exists_) return kMeasurementFailed;
    if (o_.action == Action::kRecord) {
      if (o_.save_settings) WriteSettings(p_);
      return record_status_;
    }

    if (o_.save_settings) WriteSettings(p_);
    return Outcome();
  }

 private:
  void InstallHooks() {
    // No panel on a screen: each run's statistics at its end only, then the run's report.
    p_.run_sinks = RunViews(/*live_statistics=*/false);
    p_.run_sinks.push_back(&report_sink_);
    app_.on_message = [this](const tk::HeadlessApp::Message& m) {
      if (o_.action == Action::kSelfTest) {
        SelfTestResult result = SelfTestFigures(s_);
        if (m.text == SelfTestReport(result)) {
          self_test_ = std::move(result);
          report_shown_ = true;
          return;  // the result, printed on standard output
        }
      }
      EndProgressLine();
      last_message_ = OneLine(MessageLines(m));
      io_.err << MessageLines(m);
      io_.err.flush();
    };
    app_.on_yield = [this] { Yield(); };
    app_.on_modal = [this](tk::Form& form) { AnswerDialog(form); };
    app_.on_question = [this](const tk::Question&) { return AnswerLogExists(); };
  }

  // The one question of a batch: the log file exists. Replaced only when asked to; otherwise
  // nothing is written, and the batch names the file and the next free name.
  int AnswerLogExists() {
    if (o_.overwrite) return static_cast<int>(LogFileAnswer::kReplace);
    const std::string name = w_->txtDlogFile.text();
    const std::string index = w_->txtFileIndex.text();
    std::string cwd = ".";
    std::error_code ec;
    if (const std::filesystem::path here = std::filesystem::current_path(ec); !ec) {
      cwd = here.string();
    }
    std::string free_index;
    std::string why = name + "_" + index + ".txt exists";
    if (NextFreeLogIndex(name, index, cwd, free_index)) {
      why += "; the next free name is " + name + "_" + free_index + ".txt";
    }
    Failed(why + "; --overwrite replaces it");
    log_exists_ = true;
    return static_cast<int>(LogFileAnswer::kCancel);
  }

  // The options over the settings file's choices, before the load step restores the link and
  // runs the model's device handler.
  void OverrideSavedChoices(ProgramState& s) {
    if (o_.device) s.DeviceModel = *o_.device;
    if (o_.link != nullptr) o_.link->batch_preset(s, o_.link_where);
    asked_link_ = s.LinkKind;
  }

  // The link the options or the settings asked for is open, on the card asked for.
  int CheckLink() {
    const LinkType* asked = FindLinkType(asked_link_);
    if (asked == nullptr) return kDone;
    const std::optional<int32_t> where = o_.link == asked ? o_.link_where : std::nullopt;
    if (const std::string failure = asked->batch_check(p_, where); !failure.empty()) {
      return Failed(failure);
    }
    return kDone;
  }

  // Input, samples, read delay and the continuous box, set as a user sets them.
  int ApplyRunSettings() {
    if (o_.input && s_.DeviceModel != "None") {
      tk::OptionButton& option = w_->optAdcIn(*o_.input);
      if (!option.visible()) {
        return Refused("input " + std::to_string(*o_.input) + " is not offered for " +
                       s_.DeviceModel + " (" + OfferedInputs() + ")");
      }
      option.SetValue(true);
    }
    if (o_.samples && o_.action != Action::kRecord) {
      const std::string text = std::to_string(*o_.samples);
      const std::vector<std::string>& items = w_->DatalogLengthCBX.items();
      bool listed = false;
      for (size_t i = 0; i < items.size() && !listed; ++i) {
        if (items[i] == text) {
          w_->DatalogLengthCBX.Choose(static_cast<int>(i));
          listed = true;
        }
      }
      if (!listed) {
        w_->DatalogLengthCBX.SetText(text);
        w_->DatalogLengthCBX_Click();
      }
    }
    if (o_.read_delay) w_->txtLoopDelay.SetText(*o_.read_delay);
    if (o_.continuous || o_.runs > 1) w_->chkContinuous.SetValue(1);
    return kDone;
  }

  std::string OfferedInputs() {
    std::string list;
    for (int i = 0; i < 4; ++i) {
      if (!w_->optAdcIn(i).visible()) continue;
      if (!list.empty()) list += ", ";
      list += std::to_string(i);
    }
    return list;
  }

  void StartAction() {
    switch (o_.action) {
      case Action::kPlot:
        if (o_.plot_inputs) {
          PlotEachInput();
          break;
        }
        w_->cmdSingleSweep.Click();
        break;
      case Action::kNoiseDensity:
      case Action::kAllan:
        w_->cmdSingleSweep.Click();
        break;
      case Action::kSpectrum:
        w_->mnuFFTon.Click();
        w_->cmdSingleSweep.Click();
        break;
      case Action::kLog:
        w_->txtDlogFile.SetText(o_.log_name);
        if (o_.log_index) w_->txtFileIndex.SetText(*o_.log_index);
        if (o_.log_inputs) {
          w_->cmdSetupDlog.Click();  // the Datalog Setup dialog, answered from --log-inputs
          if (config_error_) return;
        }
        w_->cmdLogData.Click();
        break;
      case Action::kRecord:
        if (o_.log_inputs) {
          w_->cmdSetupDlog.Click();  // the inputs recorded, as for a log
          if (config_error_) return;
        }
        record_status_ = BatchRecord(p_, o_, io_);
        break;
      case Action::kSelfTest:
      case Action::kReadTemp:
        // One command per run; a run ends only between commands.
        for (int64_t k = 0; o_.continuous || k < o_.runs; ++k) {
          if (Signalled()) break;
          if (o_.action == Action::kSelfTest) {
            report_shown_ = false;
            w_->mnuTest.Click();
            if (!report_shown_) break;  // refused: the program has said why
          } else {
            w_->mnuReadTemp.Click();
            if (s_.LinkKind == Link::kNone || s_.DeviceModel == "None") break;
          }
          ++runs_;
          // The self-test watches its samples; a temperature read is no run.
          if (o_.action == Action::kSelfTest) {
            silent_board_ = silent_board_ || RunFoundSilentBoard(s_);
          }
          Report(true);
          if (s_.LinkKind != asked_link_) break;
        }
        break;
      case Action::kNone:
        break;
    }
  }

  // --inputs: a sweep of each input in turn (--runs K each), each run reported.
  void PlotEachInput() {
    for (int16_t input : *o_.plot_inputs) {
      if (Signalled() || (s_.LinkKind != asked_link_ && runs_ > 0)) break;
      tk::OptionButton& option = w_->optAdcIn(input);
      if (!option.visible()) {
        Refused("input " + std::to_string(input) + " is not offered for " + s_.DeviceModel + " (" +
                OfferedInputs() + ")");
        config_error_ = true;
        return;
      }
      option.SetValue(true);
      runs_before_ = runs_;
      stopped_after_runs_ = false;
      w_->cmdSingleSweep.Click();
    }
  }

  void AnswerDialog(tk::Form& form) {
    if (form.name() == "frmUSBselect") {
      frmUSBselect& d = Handlers(forms::WindowsOf(p_).frmUSBselect());
      // The card slot of --interface usb:SLOT (0 to 3, as the option was read).
      const std::optional<int32_t> slot =
          o_.link == FindLinkType(Link::kUsb) ? o_.link_where : std::nullopt;
      if (slot && d.optUsbPort(*slot).enabled()) d.optUsbPort(*slot).SetValue(true);
      d.cmdOK.Click();
    } else if (form.name() == "frmLogSetup" && o_.log_inputs) {
      frmLogSetup& d = Handlers(forms::WindowsOf(p_).frmLogSetup());
      for (int i = 0; i < 4; ++i) {
        bool on = false;
        for (int16_t k : *o_.log_inputs) on = on || k == i;
        if (on && !d.chkInput(i).visible()) {
          Refused("input " + std::to_string(i) + " cannot be logged for " + s_.DeviceModel + " (" +
                  OfferedInputs() + ")");
          config_error_ = true;
        }
        d.chkInput(i).SetValue(on ? 1 : 0);
      }
      d.chkLogTemp.SetValue(o_.log_temperature ? 1 : 0);
      d.cmdOK.Click();
    }
    // Any other dialog is closed as by its close box.
  }

  bool Signalled() const { return io_.stop_signal != nullptr && *io_.stop_signal != 0; }

  // Called over and over while a run is going. It passes a signal on as a stop request, then
  // perhaps redraws the progress line.
  void Yield() {
    if (Signalled()) {
      signal_ = *io_.stop_signal;
      // Each yield again: a run that starts after the signal ends at once.
      s_.StopRequest = true;
    }
    if (!io_.progress || ++yields_ % kYieldsPerClockLook != 0) return;
    const double now = p_.os.clock->MonotonicSeconds();
    // A sample index lower than the last one seen, or a start of -1 from RunEnded, means a new
    // run, whose time counts from now.
    if (s_.SampleIndex < last_index_ || run_start_ < 0) run_start_ = now;
    last_index_ = s_.SampleIndex;
    const double running = now - run_start_;
    // Looks at 0.9, 1.1, 1.4 and 1.7 s into a first run print at 1.1 and 1.7: the first is too
    // early, the third too close to the second.
    if (running < kProgressAfterS || now - last_progress_ < kProgressEveryS) return;
    last_progress_ = now;
    const double rate = running > 0 ? s_.SampleIndex / running : 0;
    // The CR returns to the start of the line and the escape sequence erases what is left of a
    // longer earlier text.
    io_.err << "\r" << s_.SampleIndex << "/" << s_.PlotSamples << " samples, " << Format(rate, "0")
            << " samples/s\x1b[K";
    io_.err.flush();
    progress_shown_ = true;
  }

  void EndProgressLine() {
    // Acts only if a line is showing, so an error stream without progress gets no escape codes.
    if (!progress_shown_) return;
    io_.err << "\r\x1b[K";
    io_.err.flush();
    progress_shown_ = false;
  }

  void RunEnded(bool completed) {
    ++runs_;
    if (!completed && !Signalled() && !stopped_after_runs_) run_failed_ = true;
    silent_board_ = silent_board_ || RunFoundSilentBoard(s_);
    Report(completed);
    run_start_ = -1;
    last_index_ = 0;
    if (!o_.continuous && runs_ - runs_before_ >= o_.runs) {
      s_.StopRequest = true;  // ends a loop of --runs K after the K-th run, all samples taken
      stopped_after_runs_ = true;
    }
  }

  std::string InterfaceText() const {
    const LinkType* link = LinkTypeOf(s_);
    if (link == nullptr) return "none";
    return std::string(link->name) + ":" + link->batch_where(s_);
  }

  const ChannelInfo* Channel() const { return SelectedChannel(s_); }

  // A temperature read takes no run of samples, so sample counts and statistics would say nothing
  // about it.
  bool HasRunFigures() const { return o_.action != Action::kReadTemp; }

  void Report(bool completed) {
    EndProgressLine();
    const ChannelInfo* c = Channel();
    const std::string unit = c != nullptr ? c->units : "";
    const float pk_pk = s_.StatMaximum - s_.StatMinimum;
    const bool log = o_.action == Action::kLog;
    const bool spectrum = o_.action == Action::kSpectrum;
    const bool noise = o_.action == Action::kNoiseDensity || o_.action == Action::kAllan;
    // As the panel shows it: no temperature where the board did not answer.
    const bool measured = !(HasRunFigures() && RunFoundSilentBoard(s_));
    if (o_.json) {
      JsonObject j;
      j.Str("device", s_.DeviceModel)
          .Str("interface", InterfaceText())
          .Int("input", s_.InputSelect);
      j.Str("unit", unit);
      if (HasRunFigures()) {
        j.Int("samples", s_.SampleCount).Num("sample_period_s", s_.SamplePeriodS);
        j.Num("average", s_.StatAverage).Num("min", s_.StatMinimum).Num("max", s_.StatMaximum);
        j.Num("peak_to_peak", pk_pk).Num("ac_rms", s_.StatAcRms);
      }
      j.Raw("temperature_c", measured ? JsonNumber(s_.Temperature) : "null");
      j.Raw("file", log ? JsonString(s_.LogFilePath) : "null");
      // A run whose board did not answer, or that a failure ended, is no measurement.
      if (HasRunFigures()) j.Raw("completed", completed && measured ? "true" : "false");
      if (const std::string error = RunError(completed, measured); !error.empty()) {
        j.Str("error", error);
      }
      if (spectrum) {
        j.Raw("peak", completed ? JsonNumber(s_.FftPeakUnits) : "null");
        j.Raw("peak_hz", completed ? JsonNumber(s_.FftPeakHz) : "null");
        if (o_.spectrum_window) j.Str("window", SpectrumWindowName(p_.plot_view.window));
        if (o_.db) {
          j.Raw("peak_db",
                completed ? JsonNumber(static_cast<float>(AmplitudeDb(s_.FftPeakUnits))) : "null");
        }
      }
      if (o_.action == Action::kSelfTest) {
        std::string rows = "[";
        for (const SelfTestFigure& f : self_test_.figures) {
          if (rows.size() > 1) rows += ",";
          rows += JsonObject()
                      .Str("test", Trim(f.label))
                      .Num("value", f.value)
                      .Num("lsb", f.codes)
                      .Text();
        }
        j.Raw("report", rows + "]");
      }
      std::string text = j.Text();
      if (noise) text.insert(text.size() - 1, Noise().json);
      io_.out << text << "\n";
      io_.out.flush();
      return;
    }

    auto line = [this](std::string_view name, const std::string& value) {
      std::string n(name);
      n.resize(std::max<size_t>(n.size() + 1, 12), ' ');
      io_.out << n << value << "\n";
    };
    if (runs_ > 1) io_.out << "\n";
    io_.out << s_.DeviceModel << " on " << InterfaceText() << ", input " << s_.InputSelect;
    if (c != nullptr && !c->name.empty()) io_.out << " " << c->name << " (" << unit << ")";
    if (HasRunFigures()) {
      io_.out << ", " << s_.SampleCount << " samples" << (completed ? "" : " (stopped)");
    }
    io_.out << "\n";
    if (o_.action == Action::kSelfTest) {
      std::string text;
      for (char ch : SelfTestReport(self_test_)) {
        if (ch != '\r') text += ch;
      }
      io_.out << text << (text.empty() || text.back() == '\n' ? "" : "\n");
    } else if (HasRunFigures()) {
      line("Ts (mS)", Format(s_.SamplePeriodS * 1000.0f, "0.00"));
      line("Average", Format(s_.StatAverage, "0.00"));
      line("Min", Format(s_.StatMinimum, "0.00"));
      line("Max", Format(s_.StatMaximum, "0.00"));
      line("Pk Pk", Format(pk_pk, "0.00"));
      line("AC RMS", Format(s_.StatAcRms, "0.00"));
    }
    line("Temp", measured ? Format(s_.Temperature, "0.00") : "no data");
    if (spectrum && completed) {
      line("Peak", Format(s_.FftPeakUnits, "0.000") + " " + unit);
      line("Peak (Hz)", Format(s_.FftPeakHz, "0.00"));
      if (o_.spectrum_window) line("Window", SpectrumWindowName(p_.plot_view.window));
      if (o_.db)
        line("Peak (dB)", Format(AmplitudeDb(s_.FftPeakUnits), "0.00") + " dB re 1 " + unit);
    }
    if (noise) {
      for (const auto& [label, value] : Noise().lines) line(label, value);
    }
    if (log) line("File", s_.LogFilePath);
    io_.out.flush();
  }

  // Why the run just reported is no measurement, for JSON; empty when it is one, or when only
  // a signal or --runs ended it early.
  std::string RunError(bool completed, bool measured) const {
    if (!measured) return "no answer from the " + s_.DeviceModel + " board on " + InterfaceText();
    if (completed || Signalled() || stopped_after_runs_ || !HasRunFigures()) return {};
    return last_message_.empty() ? "the run ended before its last sample" : last_message_;
  }

  NoiseReport Noise() const {
    NoiseReportOptions n;
    n.kind = o_.action == Action::kAllan ? NoiseReportKind::kAllan : NoiseReportKind::kDensity;
    n.segment = o_.psd_segment;
    n.band_lo_hz = o_.band_lo_hz;
    n.band_hi_hz = o_.band_hi_hz;
    return MakeNoiseReport(s_, n);
  }

  int Outcome() {
    EndProgressLine();
    if (Signalled()) signal_ = *io_.stop_signal;
    if (HasRunFigures() && runs_ == 0 && !Signalled()) {
      return kMeasurementFailed;  // the run did not start: the program has said why
    }
    if (asked_link_ != Link::kNone && s_.LinkKind != asked_link_) {
      return Failed("the link dropped during the run");
    }
    if (run_failed_) return kMeasurementFailed;
    if (silent_board_) return kMeasurementFailed;  // the run's notice has said which board
    if (signal_ != 0 && !o_.continuous) return 128 + signal_;
    return kDone;
  }

  // Prints the reason and returns the status, so that a caller can return both in one statement.
  // Refused does the same for bad options.
  int Failed(const std::string& why) {
    EndProgressLine();
    io_.err << "zephrin-eval: " << why << "\n";
    return kMeasurementFailed;
  }

  int Refused(const std::string& why) {
    EndProgressLine();
    io_.err << "zephrin-eval: " << why << "\n";
    return kBadOptions;
  }

  // Each sweep and log run, as it ends after its statistics and spectrum: reported here, and
  // StopRequest set to end a continuous loop after the K-th run.
  class ReportSink final : public RunSink {
   public:
    explicit ReportSink(Batch& batch) : batch_(batch) {}
    // A failed run's error is what was said during that run, not before it.
    void OnStart(Program& /*p*/, const RunPlan& /*plan*/) override { batch_.last_message_.clear(); }
    void OnEnd(Program& /*p*/, RunResult end) override {
      batch_.RunEnded(end == RunResult::kCompleted);
    }

   private:
    Batch& batch_;
  };

  Program& p_;
  ProgramState& s_;
  tk::HeadlessApp& app_;
  const BatchOptions& o_;
  BatchStreams& io_;
  mdiAnalyzer* w_ = nullptr;
  ReportSink report_sink_{*this};

  Link asked_link_ = Link::kNone;
  int64_t runs_ = 0;
  bool run_failed_ = false;
  bool stopped_after_runs_ = false;
  int64_t runs_before_ = 0;  // runs reported before the present input's (--inputs)
  bool config_error_ = false;
  bool log_exists_ = false;  // refused: the log file exists and --overwrite was not given
  int record_status_ = kMeasurementFailed;  // --record's exit status
  bool silent_board_ = false;
  int signal_ = 0;
  SelfTestResult self_test_;  // the last report shown
  bool report_shown_ = false;
  std::string last_message_;  // the latest message, on one line, for a failed run's error

  int64_t yields_ = 0;
  // Negative while no run is being timed.
  double run_start_ = -1;
  // Far in the past, so that the first progress line waits only for the run's own first second.
  double last_progress_ = -1e9;
  int32_t last_index_ = 0;
  bool progress_shown_ = false;
};

}  // namespace

int RunBatch(Program& p, tk::HeadlessApp& app, const BatchOptions& options, BatchStreams& io) {
  if (options.from) return RunBatchFromFile(options, io);
  Batch batch(p, app, options, io);
  return batch.Run();
}

}  // namespace ui
