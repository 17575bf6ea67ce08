#include "devices/time_plot_sink.h"

#include <cstddef>
#include <cstdint>

#include "core/program.h"
#include "core/state.h"
#include "devices/devices.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "plots/statistics_panel.h"
#include "plots/time_plot.h"
#include "plots/time_view.h"
#include "toolkit/app.h"

namespace {

// The statistics panel follows a long trace every this many points.
constexpr int32_t kStatisticsEvery = 250;

// The code of trace point PlotCount, where a replot reads it. The spectrum plot counts its
// points in PlotCount too, so the count can pass the buffer's end: nothing is kept there.
void KeepTraceCode(ProgramState& s, int32_t code) {
  if (s.PlotCount >= 0 && s.PlotCount <= kBufLast &&
      static_cast<size_t>(s.PlotCount) < s.CodeBuf.size()) {
    s.CodeBuf[static_cast<size_t>(s.PlotCount)] = code;
  }
}

// One point of the trace. `live` is a sample as it arrives: every 250th refreshes the statistics
// of the samples so far (from the run's running figures when there are some). A replot redraws
// samples already counted, and the panel keeps the statistics of the run (a replot would
// compute them over the first multiple of 250 samples).
void PlotPoint(Program& p, int32_t code, bool live, RunningStatistics* running = nullptr) {
  ProgramState& s = p.state;
  const int32_t sample = code;  // the caller's variable may change while we yield

  const bool ran_off = AdvanceTrace(p);
  // The trace ran off the right edge: a good moment to refresh the temperature display.
  if (ran_off) ReadTemperature(p);
  BeginTracePoint(p, ran_off, sample);
  KeepTraceCode(s, sample);
  p.app.DoEvents();

  const float y = PlaceTracePoint(p, sample);
  if (live && s.PlotCount % kStatisticsEvery == 0) {
    if (running != nullptr) {
      UpdateStatistics(p, s.PlotCount, *running);
    } else {
      UpdateStatistics(p, s.PlotCount);
    }
  }
  p.app.DoEvents();

  DrawTraceSegment(p, y);
}

bool TraceHasRoom(Program& p) {
  const ProgramState& s = p.state;
  return s.PlotX + s.PlotXStep < forms::WindowsOf(p).frmData().pic1.scale_width();
}

// PlotSample for the live window; ReplotSamples never refreshes the panel.
constexpr bool kLive = true;

}  // namespace

void PlotSample(Program& p, int32_t code) { PlotPoint(p, code, kLive); }

void ReplotSamples(Program& p) {
  // A zoom, a typed range or extra inputs: the view draws it all from the kept codes at once.
  if (TimeViewActive(p)) {
    DrawTimeView(p);
    return;
  }
  ProgramState& s = p.state;
  const int32_t k = s.PlotCount;
  if (k < 1) return;
  s.PlotX = 0;
  // Sample i of the trace is at CodeBuf[i]; PlotCount may have counted spectrum points beyond it.
  const int32_t last = static_cast<int32_t>(s.CodeBuf.size()) - 1;
  for (int32_t i = 1; i <= k && i <= last; ++i) {
    if (s.PlotX + s.PlotXStep <= forms::WindowsOf(p).frmData().pic1.scale_width()) {
      PlotPoint(p, s.CodeBuf[static_cast<size_t>(i)], false);
    }
  }
  if (p.plot_view.time_cursors && !ProgramEnding(p)) DrawTimeCursors(p);
}

void TimePlotSink::OnStart(Program& /*p*/, const RunPlan& plan) {
  plot_ = plan.plot;
  running_ = RunningStatistics{};
}

RunResult TimePlotSink::OnTaken(Program& p, const RunSample& sample) {
  if (plot_ != TracePlot::kFirstOfRange || sample.index >= p.state.PlotRange - 1) {
    return RunResult::kTaken;
  }
  PlotPoint(p, sample.code, live_statistics_, &running_);
  return ProgramEnding(p) ? RunResult::kEnding : RunResult::kTaken;
}

void TimePlotSink::OnSample(Program& p, const RunSample& sample) {
  if (plot_ == TracePlot::kWhileRoom && TraceHasRoom(p))
    PlotPoint(p, sample.code, live_statistics_, &running_);
}
