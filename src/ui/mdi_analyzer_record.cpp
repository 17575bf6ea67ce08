// Recording: "Record" until Stop, its window, and the question a close asks while it goes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/format.h"
#include "core/program.h"
#include "devices/logging.h"
#include "devices/recording.h"
#include "devices/runs.h"
#include "forms/windows.h"
#include "platform/plain_files.h"
#include "toolkit/app.h"
#include "ui/frm_record.h"
#include "ui/mdi_analyzer.h"
#include "ui/version.h"

namespace ui {

namespace {

// How many file indices the next free one is looked for in.
constexpr int kMostIndicesTried = 100000;
// The chart is drawn again every ten status reports (about once a second): a redraw of every
// pixel column takes a few milliseconds of the window thread, which at 1 kHz makes rows late.
constexpr int kStatusesPerDraw = 10;

enum class Answer { kReplace = 0, kNextFree = 1, kCancel = 2 };

std::string Bytes(int64_t n) {
  if (n < 0) return "?";
  const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  double v = static_cast<double>(n);
  int u = 0;
  while (v >= 1000 && u < 4) {
    v /= 1000;
    ++u;
  }
  return (u == 0 ? General(static_cast<int32_t>(n)) : Format(v, "0.0")) + " " + units[u];
}

std::string Elapsed(double s) {
  if (!(s >= 0)) s = 0;
  const auto whole = static_cast<int64_t>(s);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  return buf;
}

// The recording's file for the main window's name and index fields: "<cwd>/<name>_<index>.tsv".
bool RecordingPathFor(const std::string& name, const std::string& index, const std::string& cwd,
                      std::string& path, std::string& refusal) {
  if (!LogFilePathFor(name, index, cwd, path, refusal)) return false;
  path.replace(path.size() - 4, 4, ".tsv");  // LogFilePathFor's ".txt"
  return true;
}

// The next index after `index` whose recording file is free; false when there is none.
bool NextFreeIndex(const std::string& name, const std::string& index, const std::string& cwd,
                   std::string& free_index, std::string& free_path) {
  std::string tried = index;
  std::string refusal;
  for (int k = 0; k < kMostIndicesTried; ++k) {
    const std::string next = General(LeadingNumber(tried) + 1.0);
    if (next == tried) return false;
    tried = next;
    if (!RecordingPathFor(name, tried, cwd, free_path, refusal)) return false;
    if (!platform::NameExists(free_path)) {
      free_index = tried;
      return true;
    }
  }
  return false;
}

// The window's readouts and strip chart, fed as the recording goes.
class WindowView final : public RecordingView {
 public:
  void OnStart(Program& p, const std::vector<RecordingColumn>& columns) override {
    frmRecord& w = Handlers(forms::WindowsOf(p).frmRecord());
    w.strip().Clear();
    // The chart follows the plotted input when it is recorded, else the first column.
    column_ = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].input == p.state.InputSelect) column_ = c;
    }
    title_ = columns.empty() ? std::string() : columns[column_].title;
    w.SetCaption("Recording - " + title_);
    w.frameRecording.SetCaption(path_name_);
    w.lblStripRange.SetCaption("");
    w.Show();
    w.DrawStrip();
  }
  void OnRow(Program& p, double /*time_s*/, std::span<const float> values) override {
    if (column_ >= values.size() || !p.windows->IsLoaded("frmRecord")) return;
    Handlers(forms::WindowsOf(p).frmRecord()).strip().Add(values[column_]);
  }
  void OnStatus(Program& p, const RecordingStatus& st) override {
    if (!p.windows->IsLoaded("frmRecord")) return;
    frmRecord& w = Handlers(forms::WindowsOf(p).frmRecord());
    w.lblElapsed.SetCaption(Elapsed(st.elapsed_s));
    w.lblRows.SetCaption(std::to_string(st.rows));
    w.lblSize.SetCaption(Bytes(st.file_bytes));
    w.lblFree.SetCaption(Bytes(st.free_bytes));
    w.lblLate.SetCaption(std::to_string(st.late_samples));
    if (statuses_++ % kStatusesPerDraw != 0) return;
    DrawChart(w);
  }
  // The chart and its range line at the end hold every row, as the readouts do.
  void Finish(Program& p) {
    if (!p.windows->IsLoaded("frmRecord")) return;
    statuses_ = 0;
    DrawChart(Handlers(forms::WindowsOf(p).frmRecord()));
  }

  std::string path_name_;

 private:
  void DrawChart(frmRecord& w) {
    w.DrawStrip();
    const plots::StripEnvelope& e = w.strip();
    if (e.samples() > 0 && !std::isnan(e.min())) {
      w.lblStripRange.SetCaption(title_ + ": " + Format(e.min(), "0.000") + " to " +
                                 Format(e.max(), "0.000") + ", all " + std::to_string(e.samples()) +
                                 " rows");
    }
  }

  size_t column_ = 0;
  std::string title_;
  int64_t statuses_ = 0;
};

}  // namespace

void mdiAnalyzer::cmdRecord_Click() {
  ActiveRun run(p_);
  if (run.refused()) return;
  if (!SetupOK(p_)) return;

  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::string path;
  std::string refusal;
  if (ec) {
    p_.app.MsgBox("Cannot create the recording file\r\n" + txtDlogFile.text() + "\r\n" +
                  ec.message());
    return;
  }
  if (!RecordingPathFor(txtDlogFile.text(), txtFileIndex.text(), cwd.string(), path, refusal)) {
    p_.app.MsgBox(refusal);
    return;
  }
  RecordingPlan plan;
  // Only a plain file is offered to be replaced; any other kind is refused by the create.
  if (platform::NameExists(path) && platform::NotARegularFileKind(path).empty()) {
    std::string free_index;
    std::string free_path;
    const bool free =
        NextFreeIndex(txtDlogFile.text(), txtFileIndex.text(), cwd.string(), free_index, free_path);
    tk::Question q;
    q.text = "The recording file exists already:\r\n" + path + "\r\n\r\n";
    q.text += free ? "Replace it, or record into " +
                         std::filesystem::path(free_path).filename().string() + " (file index " +
                         free_index + ")?"
                   : "Replace it? No free file index follows this one.";
    q.buttons = {"Replace", "Use the next free index", "Cancel"};
    q.default_button = static_cast<int>(Answer::kNextFree);
    const auto answer = static_cast<Answer>(p_.app.Ask(q));
    if (ProgramEnding(p_) || answer == Answer::kCancel) return;
    if (answer == Answer::kReplace) {
      plan.replace = true;
    } else if (!free) {
      p_.app.MsgBox("No free file index follows this one for the recording\r\n" + path);
      return;
    } else {
      txtFileIndex.SetText(free_index);
      path = free_path;
    }
  }

  plan.path = path;
  // The Read Delay field gives the period; 0 records at the link's fastest pace.
  if (p_.state.ReadDelayMs > 0) plan.rate_hz = 1000.0 / p_.state.ReadDelayMs;
  plan.program = "Zephrin Evaluation " + VersionText();
  if (caption().find("[simulated bench]") != std::string::npos) plan.bench = "simulated";

  WindowView view;
  view.path_name_ = std::filesystem::path(path).filename().string();
  // The status the close asks about is the one the recording keeps as it goes.
  struct StatusView final : RecordingView {
    explicit StatusView(const RecordingStatus*& out) : out_(out) {}
    ~StatusView() { out_ = nullptr; }
    void OnStatus(Program& /*p*/, const RecordingStatus& st) override { out_ = &st; }
    const RecordingStatus*& out_;
  } status_view(recording_);
  recording_path_ = path;
  RecordingView* const views[] = {&view, &status_view};
  const RecordingResult result = Record(p_, plan, views);
  if (ProgramEnding(p_)) return;
  view.Finish(p_);
  if (result.end != RecordingEnd::kNotStarted) {
    txtFileIndex.SetText(General(LeadingNumber(txtFileIndex.text()) + 1.0));
  }
  run.End();
  DropFailedLink(p_);
}

void mdiAnalyzer::Form_QueryUnload(int16_t& cancel, int16_t /*unload_mode*/) {
  if (recording_ == nullptr) return;
  tk::Question q;
  q.text = "A recording is going into\r\n" + recording_path_ + "\r\n(" +
           std::to_string(recording_->rows) + " rows so far).\r\n\r\n" +
           "Stop it and keep the file, or go on recording?";
  q.buttons = {"Stop and keep", "Go on recording", ""};
  q.default_button = 1;
  if (p_.app.Ask(q) != 0) cancel = 1;
}

}  // namespace ui
