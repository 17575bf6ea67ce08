#pragma once

#include <vector>

#include "core/run_sink.h"

struct Program;

// The window's views of a run, as sinks: the time plot (devices/time_plot_sink.h), the Ts label
// and the statistics panel. Each is one object for the life of the process; none keeps state of
// its own beyond the run's plan.

// Ts: the time per sample in milliseconds on frmData's lblTsample once the run is timed, "0.00"
// or in general form (the log run) as the plan says. Nothing when no sample was taken.
class TsLabelSink final : public RunSink {
 public:
  void OnStart(Program& p, const RunPlan& plan) override;
  void OnSamplesEnd(Program& p, RunResult end) override;

 private:
  bool general_ = false;
};

// The statistics panel over the run's SampleCount samples, once they are in.
// It also readies the extra inputs' buffers at the start, and lays the plot's zoom, extra
// inputs and cursors (plots/time_view.h) over the plain trace at the end when any is chosen.
class StatisticsPanelSink final : public RunSink {
 public:
  void OnStart(Program& p, const RunPlan& plan) override;
  void OnSamplesEnd(Program& p, RunResult end) override;
};

// The views in the order a run tells them: time plot, Ts, statistics panel. `live_statistics`:
// the panel follows the trace every 250 points as well (the window; the batch shows no panel).
std::vector<RunSink*> RunViews(bool live_statistics = true);

// The sinks every run feeds after its own: Program::run_sinks, or the window's views when the
// program lists none.
const std::vector<RunSink*>& ListedRunSinks(Program& p);
