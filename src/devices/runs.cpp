#include "devices/runs.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/delay.h"
#include "core/format.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/run_analyses.h"
#include "devices/run_views.h"
#include "devices/silent_board.h"
#include "forms/frm_data_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "plots/statistics_panel.h"
#include "toolkit/app.h"

namespace {

constexpr double kMaxReadDelayMs = 60000.0;

}  // namespace

DelayChunks SplitReadDelay(float read_delay_ms) {
  const float tenths = read_delay_ms / 10.0f;
  const int32_t chunks = std::max(RoundHalfEven(tenths), 1);
  return {chunks, read_delay_ms / static_cast<float>(chunks)};
}

int32_t RunLength(const ProgramState& s, bool keeps_codes) {
  size_t held = s.ValueBuf.size();
  if (keeps_codes) held = std::min<size_t>(held, s.CodeBuf.empty() ? 0 : s.CodeBuf.size() - 1);
  return static_cast<int32_t>(std::clamp<int64_t>(
      s.PlotSamples, 0, std::min<int64_t>(static_cast<int64_t>(held), kBufLast)));
}

bool AdapterFailed(const ProgramState& s) {
  const LinkType* link = LinkTypeOf(s);
  return link != nullptr && !link->ready(s);
}

namespace {

// The read delay after a sample: each piece after a yield. False when the program is ending
// (Exit or the close box in a yield), which ends the run at once, not after a minute of delay.
bool WaitReadDelay(Program& p, const DelayChunks& delay) {
  for (int32_t k = 0; k < delay.chunks; ++k) {
    p.app.DoEvents();
    if (ProgramEnding(p)) return false;
    WaitMs(p, delay.chunk_ms);
  }
  return !ProgramEnding(p);
}

// The run's timing since t0 (the monotonic clock): SamplePeriodS and SampleRateHz over
// SampleCount samples, everything done per sample included. Both are left as they were when no
// sample was taken.
void TimeRun(Program& p, double t0) {
  ProgramState& s = p.state;
  const double elapsed = RunElapsedS(p, t0);
  if (s.SampleCount <= 0) return;
  s.SamplePeriodS = static_cast<float>(elapsed / s.SampleCount);
  s.SampleRateHz = 1.0f / s.SamplePeriodS;
}

// The program's listed sinks (the views, a report), then the run's own (the log file): at the
// end of a log run Ts and the statistics panel are written before its file is done with.
struct Sinks {
  std::span<RunSink* const> own;
  const std::vector<RunSink*>& listed;

  template <typename Fn>
  void Each(Fn fn) const {
    for (RunSink* sink : listed) fn(*sink);
    for (RunSink* sink : own) fn(*sink);
  }
  // Stops at the first sink that does not take the sample.
  RunResult Taken(Program& p, const RunSample& sample) const {
    for (RunSink* sink : listed) {
      if (const RunResult r = sink->OnTaken(p, sample); r != RunResult::kTaken) return r;
    }
    for (RunSink* sink : own) {
      if (const RunResult r = sink->OnTaken(p, sample); r != RunResult::kTaken) return r;
    }
    return RunResult::kTaken;
  }
};

RunResult TakeSamples(Program& p, const RunPlan& plan, SampleStep& step, const Sinks& sinks) {
  ProgramState& s = p.state;
  while (s.SampleIndex < RunLength(s, plan.keeps_codes)) {
    int32_t i = s.SampleIndex;
    int32_t code = 0;
    if (const RunResult r = step.Take(i, code); r != RunResult::kTaken) return r;
    const RunSample sample{i, code};
    if (const RunResult r = sinks.Taken(p, sample); r != RunResult::kTaken) return r;

    s.SampleIndex = i + 1;
    s.SampleCount = s.SampleIndex;
    if (plan.keeps_codes) s.CodeBuf[static_cast<size_t>(s.SampleIndex)] = code;

    if (plan.yields) {
      p.app.DoEvents();
      if (ProgramEnding(p)) return RunResult::kEnding;
    }
    sinks.Each([&](RunSink& sink) { sink.OnSample(p, sample); });
    step.Kept(s.SampleCount);
    if (plan.delay.chunks > 0 && !WaitReadDelay(p, plan.delay)) return RunResult::kEnding;

    if (!plan.stoppable) continue;
    if (AdapterFailed(s)) s.StopRequest = true;
    if (s.StopRequest) {
      s.SampleIndex = s.PlotSamples;
      return RunResult::kStopped;
    }
  }
  return RunResult::kCompleted;
}

}  // namespace

RunResult RunSamples(Program& p, const RunPlan& plan, SampleStep& step,
                     std::span<RunSink* const> own) {
  ProgramState& s = p.state;
  const Sinks sinks{own, ListedRunSinks(p)};
  s.SampleCount = 0;
  // On the monotonic clock in double: a float of seconds since midnight steps 7.8 ms in the
  // evening, which would be the resolution of the period, the rate and the spectrum's axis.
  const double t0 = p.os.clock->MonotonicSeconds();
  BeginSilenceWatch(s, false);
  sinks.Each([&](RunSink& sink) { sink.OnStart(p, plan); });
  const RunResult end = TakeSamples(p, plan, step, sinks);
  if (end == RunResult::kEnding) return end;

  TimeRun(p, t0);
  bool ending = false;
  sinks.Each([&](RunSink& sink) {
    if (ending) return;
    sink.OnSamplesEnd(p, end);
    ending = ProgramEnding(p);
  });
  return ending ? RunResult::kEnding : end;
}

bool FinishRun(Program& p, bool completed, std::span<RunSink* const> own) {
  if (!ShowRunAnalyses(p, completed)) return false;
  if (!ReportSilentBoard(p)) return false;
  const RunResult end = completed ? RunResult::kCompleted : RunResult::kStopped;
  const Sinks sinks{own, ListedRunSinks(p)};
  sinks.Each([&](RunSink& sink) { sink.OnEnd(p, end); });
  return !ProgramEnding(p);
}

void DropFailedLink(Program& p) {
  ProgramState& s = p.state;
  if (!AdapterFailed(s)) return;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  tk::Menu& item = LinkTypeOf(s)->menu_item(w);  // the link that failed
  s.LinkKind = Link::kNone;
  w.ShowNoLink(forms::mdiAnalyzerDesign::kNoLinkAtRun);
  item.SetChecked(false);
}

bool SetupOK(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  if (s.LinkKind == Link::kNone) {
    p.app.MsgBox("Please select an interface first");
    w.ShowNoLink(forms::mdiAnalyzerDesign::kNoLinkAtRun);
    return false;
  } else if (s.DeviceModel == "None") {
    p.app.MsgBox("Please select a device first");
    w.txtDevice.SetText("None");
    return false;
  } else {
    double delay = s.ReadDelayMs;
    if (!w.txtLoopDelay.text().empty()) delay = LeadingNumber(w.txtLoopDelay.text());
    // Clamped before it becomes a float: a number beyond the float range has no float value.
    if (!(delay >= 0.0)) delay = 0.0;  // NaN too
    if (delay > kMaxReadDelayMs) delay = kMaxReadDelayMs;
    s.ReadDelayMs = static_cast<float>(delay);
    w.txtLoopDelay.SetText(Format(s.ReadDelayMs, "0.00"));
  }
  return true;
}

bool Sweep(Program& p) {
  ProgramState& s = p.state;
  RunPlan plan;
  plan.delay = SplitReadDelay(s.ReadDelayMs);

  s.PlotX = 0.0f;
  s.SampleIndex = 0;
  s.StopRequest = false;
  ReadTemperature(p);
  if (ProgramEnding(p)) return false;
  ReadSample(p, s.InputSelect);  // primes the chip's pipeline with the selected input
  if (ProgramEnding(p)) return false;

  const RunResult end = RunSamples(p, plan, [&p, &s](int32_t& i, int32_t& code) {
    code = ReadSample(p, s.InputSelect);
    if (ProgramEnding(p)) return RunResult::kEnding;
    // The read may have yielded; whatever ran then may have moved the index or the length.
    i = s.SampleIndex;
    if (i < 0 || i >= RunLength(s)) return RunResult::kStopped;
    // A failed transfer read nothing (the code is the last good one): the sample is not kept,
    // and the run ends as stopped.
    if (AdapterFailed(s)) {
      s.StopRequest = true;
      return RunResult::kStopped;
    }
    s.ValueBuf[static_cast<size_t>(i)] = CodeToUnits(s, s.InputSelect, code);
    return RunResult::kTaken;
  });
  if (end == RunResult::kEnding) return false;
  const bool completed = end == RunResult::kCompleted;

  ReadTemperature(p);  // the display, and the pipeline back on the selected input
  if (ProgramEnding(p)) return false;
  if (!FinishRun(p, completed)) return false;
  return completed;
}

namespace {

void EnableRunCommands(Program& p, bool enabled) {
  // A window that is gone (the program ending) is not made anew for this.
  if (!p.windows->IsLoaded("mdiAnalyzer")) return;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  w.cmdSingleSweep.SetEnabled(enabled);
  w.cmdLogData.SetEnabled(enabled);
  w.cmdRecord.SetEnabled(enabled);
  w.mnuTest.SetEnabled(enabled);
}

}  // namespace

ActiveRun::ActiveRun(Program& p) : p_(p), owner_(!p.state.RunActive) {
  if (!owner_) return;
  p_.state.RunActive = true;
  EnableRunCommands(p_, false);
}

void ActiveRun::End() {
  if (!owner_) return;
  owner_ = false;
  p_.state.RunActive = false;
  EnableRunCommands(p_, true);
}

void SingleSweepClick(Program& p) {
  ProgramState& s = p.state;
  ActiveRun run(p);
  if (run.refused()) return;
  if (!SetupOK(p)) return;

  forms::frmDataDesign& data = forms::WindowsOf(p).frmData();
  bool showing = false;
  for (int i = 0; i < 4; ++i) showing = showing || data.lblTest(i).visible();
  if (showing) {
    for (int i = 0; i < 4; ++i) data.lblTest(i).SetVisible(false);
  }

  BeginSilenceWatch(s, true);
  if (s.ContinuousMode) {
    s.StopRequest = false;
    ClearStatistics(p);
    while (!s.StopRequest) {
      p.app.SetBusy(true);
      Sweep(p);
      p.app.SetBusy(false);
      if (ProgramEnding(p)) return;
      forms::WindowsOf(p).mdiAnalyzer().cmdStop.SetFocus();
    }
    run.End();
  } else {
    p.app.SetBusy(true);
    ClearStatistics(p);
    Sweep(p);
    p.app.SetBusy(false);
    if (ProgramEnding(p)) return;
    run.End();
    forms::WindowsOf(p).mdiAnalyzer().cmdSingleSweep.SetFocus();
  }

  DropFailedLink(p);
}
