/*
 * Shows a finished run's sample time and statistics in the window, and supplies the sinks a run
 * reports to. The label's format is picked up at the start of the run and used once the samples
 * are in.
 */
#include "devices/run_views.h"

#include <vector>

#include "core/format.h"
#include "core/program.h"
#include "devices/time_plot_sink.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "plots/statistics_panel.h"
#include "plots/time_view.h"

void TsLabelSink::OnStart(Program& /*p*/, const RunPlan& plan) { general_ = plan.ts_general; }

void TsLabelSink::OnSamplesEnd(Program& p, RunResult /*end*/) {
  const ProgramState& s = p.state;
  if (s.SampleCount <= 0) return;  // not timed: the label keeps its text
  // Seconds to milliseconds: a period of 0.0025 s shows as "2.50" in the fixed format.
  const float ms = s.SamplePeriodS * 1000.0f;
  forms::WindowsOf(p).frmData().lblTsample.SetCaption(general_ ? General(ms) : Format(ms, "0.00"));
}

void StatisticsPanelSink::OnStart(Program& p, const RunPlan& /*plan*/) { PrepareTraceInputs(p); }

void StatisticsPanelSink::OnSamplesEnd(Program& p, RunResult /*end*/) {
  UpdateStatistics(p, p.state.SampleCount);
  if (ProgramEnding(p)) return;
  FinishTimeView(p);
}

std::vector<RunSink*> RunViews(bool live_statistics) {
  // Static, so the returned pointers stay valid and every call hands out the same objects.
  static TimePlotSink live_plot(true);
  static TimePlotSink quiet_plot(false);
  static TsLabelSink ts;
  static StatisticsPanelSink statistics;
  return {live_statistics ? &live_plot : &quiet_plot, &ts, &statistics};
}

const std::vector<RunSink*>& ListedRunSinks(Program& p) {
  static const std::vector<RunSink*> window_views = RunViews();
  // Returned by reference, so the program's list must not change while a run walks it.
  return p.run_sinks.empty() ? window_views : p.run_sinks;
}
