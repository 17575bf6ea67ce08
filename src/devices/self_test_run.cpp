#include "devices/self_test_run.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/channels.h"
#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/devices.h"
#include "devices/run_analyses.h"
#include "devices/runs.h"
#include "devices/silent_board.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "plots/statistics_panel.h"
#include "toolkit/app.h"

namespace {

constexpr char kTab[] = "\t";
constexpr char kCrLf[] = "\r\n";

// The samples of the test: PlotSamples, but never more than ValueBuf holds (the test itself
// stores no codes).
int32_t TestLength(const ProgramState& s) { return RunLength(s, false); }

// The phase switches after sample `index` (1-based count of samples taken). The boundaries are
// quotients of PlotRange compared exactly with the count.
void SwitchPhase(Program& p, int32_t index) {
  ProgramState& s = p.state;
  const double range = s.PlotRange;
  const double taken = index;
  const bool gyro = HasNegativeSelfTest(s.DeviceModel);
  if (taken == range / 4) SetSelfTestPos(p, 1);
  if (taken == range / 2) {
    SetSelfTestPos(p, 0);
    if (gyro) {
      SetSelfTestNeg(p, 1);
    } else {
      s.PowerDownBits = 4;
    }
  }
  if (taken == 3 * range / 4) {
    if (gyro) {
      SetSelfTestNeg(p, 0);
    } else {
      s.PowerDownBits = 0;
      s.InputSelect = 1;
    }
  }
}

// The code a value of the input-0 row stands for, as a 32-bit float.
float Codes(float value, const ChannelInfo& c) {
  return static_cast<float>(value / c.scale + static_cast<float>(c.offset));
}
float CodeSpan(float value, const ChannelInfo& c) { return static_cast<float>(value / c.scale); }

}  // namespace

void SelfTestRun(Program& p) {
  ProgramState& s = p.state;
  ActiveRun run(p);
  if (run.refused()) return;
  if (!SetupOK(p)) return;

  const int16_t saved_input = s.InputSelect;
  int16_t saved_neg = s.SelfTestNegBits;
  int16_t saved_pos = s.SelfTestPosBits;
  const int16_t saved_power_down = s.PowerDownBits;

  forms::frmDataDesign& data = forms::WindowsOf(p).frmData();
  for (int i = 0; i < 4; ++i) data.lblTest(i).SetVisible(true);

  s.PlotX = 0;
  s.SampleIndex = 0;
  s.InputSelect = 0;
  s.PowerDownBits = 0;
  SetSelfTestPos(p, 0);
  if (HasNegativeSelfTest(s.DeviceModel)) SetSelfTestNeg(p, 0);
  // Past the right edge: the first sample starts a new trace at the left.
  s.PlotX = data.pic1.scale_width() + 1;

  s.StopRequest = false;
  ClearStatistics(p);
  BeginSilenceWatch(s, true);

  // Stop does not end the test, no read delay is waited, and no code is kept: the trace keeps
  // its own. The read yields at once, before the sample is stored and counted; the trace draws
  // the first PlotRange - 1 samples before they are counted, and the phase switches once the
  // sample is.
  RunPlan plan;
  plan.keeps_codes = false;
  plan.plot = TracePlot::kFirstOfRange;
  plan.yields = false;
  plan.stoppable = false;
  const RunResult end = RunSamples(
      p, plan,
      [&p, &s](int32_t& i, int32_t& code) {
        code = ReadSample(p, s.InputSelect);
        p.app.DoEvents();
        if (ProgramEnding(p)) return RunResult::kEnding;
        // A failed transfer read nothing (the code is the last good one), and the reads after
        // it would repeat it: the test ends here.
        if (AdapterFailed(s)) return RunResult::kStopped;
        // Whatever ran in the yield may have moved the index.
        i = s.SampleIndex;
        if (i < 0 || i >= TestLength(s)) return RunResult::kStopped;
        s.ValueBuf[static_cast<size_t>(i)] = CodeToUnits(s, s.InputSelect, code);
        return RunResult::kTaken;
      },
      [&p](int32_t count) { SwitchPhase(p, count); });
  if (end == RunResult::kEnding) return;
  // After a failed transfer the phases were not all read: no spectrum and no report, whose
  // figures would look like a result. The adapter's message has said what failed.
  const bool failed = AdapterFailed(s);
  if (!failed) {
    if (!ShowRunAnalyses(p, true)) return;
    Calc_Test_Stats(p);
    if (!ReportSilentBoard(p)) return;
  }

  s.PowerDownBits = saved_power_down;
  s.InputSelect = saved_input;
  SetSelfTestNeg(p, saved_neg);
  SetSelfTestPos(p, saved_pos);
  if (failed) DropFailedLink(p);
}

void Calc_Test_Stats(Program& p) {
  ProgramState& s = p.state;
  const double n = TestLength(s);
  const int32_t q = RoundHalfEven(n / 4);
  const int32_t h = RoundHalfEven(q / 2.0);
  int32_t start = RoundHalfEven(h / 2.0);
  const auto last = static_cast<int64_t>(s.ValueBuf.size()) - 1;
  for (int k = 1; k <= 4; ++k) {
    float sum = 0;
    for (int64_t j = static_cast<int64_t>(start) + 1; j <= static_cast<int64_t>(start) + h; ++j) {
      if (j >= 0 && j <= last) sum += s.ValueBuf[static_cast<size_t>(j)];
    }
    // A run too short for a half phase (fewer than 4 samples a phase) averages nothing.
    s.TestAverage[static_cast<size_t>(k)] = h > 0 ? sum / static_cast<float>(h) : 0.0f;
    start += q;
  }
  p.app.MsgBox(SelfTestReport(s));
}

SelfTestResult SelfTestFigures(const ProgramState& s) {
  SelfTestResult r;
  r.averages = s.TestAverage;
  const float a1 = s.TestAverage[1];
  const float a2 = s.TestAverage[2];
  const float a3 = s.TestAverage[3];
  const float a4 = s.TestAverage[4];
  const ChannelInfo& c0 = s.ChannelTable[0];
  const ChannelInfo& c1 = s.ChannelTable[1];
  const std::string& m = s.DeviceModel;
  if (IsAccelerometer(m)) {
    r.units = "    G";
    r.value_pattern = "0.000";
    const float st = a2 - a1;
    r.figures = {{"Avg X Accel = ", a1, Codes(a1, c0)},
                 {"Avg Y Accel = ", a4, Codes(a4, c1)},
                 {"Self Test =", st, CodeSpan(st, c0)},
                 {"Powerdown = ", a3, Codes(a3, c0)}};
  } else if (FindModel(m) != nullptr) {
    r.units = " dgr/s";
    r.value_pattern = "0.00";
    const float pos = a2 - a1;
    const float neg = a3 - a1;
    r.figures = {{"Avg Gyro =  ", a1, Codes(a1, c0)},
                 {"+Self Test = ", pos, CodeSpan(pos, c0)},
                 {" -Self Test = ", neg, CodeSpan(neg, c0)},
                 {"Avg Gyro =  ", a4, Codes(a4, c0)}};
    r.last_line_break = false;
  }
  return r;
}

std::string SelfTestReport(const SelfTestResult& r) {
  if (r.figures.empty()) return {};
  std::string text = std::string("Test") + kTab + kTab + r.units + kTab + "  Lsb" + kCrLf;
  text += std::string("---------------") + kTab + "-------" + kTab + "-------" + kCrLf;
  for (size_t i = 0; i < r.figures.size(); ++i) {
    const SelfTestFigure& f = r.figures[i];
    text += std::string(f.label) + kTab + Format(f.value, r.value_pattern) + kTab +
            Format(f.codes, r.codes_pattern);
    if (i + 1 < r.figures.size() || r.last_line_break) text += kCrLf;
  }
  return text;
}

std::string SelfTestReport(const ProgramState& s) { return SelfTestReport(SelfTestFigures(s)); }
