#pragma once

#include <cstdint>

#include "analysis/statistics.h"
#include "core/run_sink.h"

struct Program;

// The time plot as a run feeds it: each sample drawn as it arrives, with what the drawing of
// plots/time_plot.h leaves to the run side, in this order: the step on (a trace that runs off the
// right edge refreshes the temperature display and starts over at the left), the point begun,
// its code kept at CodeBuf[PlotCount] (as a replot reads it), a yield, its height and the first
// point's flat segment, the statistics panel every 250 points when it follows the trace, a
// second yield, then the segment and the progress mark.

// Draws one sample (raw code) of the current trace, the statistics panel following every 250th.
void PlotSample(Program& p, int32_t code);
// Redraws the PlotCount points of the last trace (after a scale change or a resize), as far as
// they fit the width. The panel keeps the statistics of the run.
void ReplotSamples(Program& p);

// A run's samples on the time plot, where the run's plan says (RunPlan::plot): while the trace
// has room, after each sample is counted; or the first PlotRange - 1 samples before they are
// counted (the self-test run, whose phase switches follow the drawing). It notes the run's plan
// at its start; no run starts inside another (ActiveRun), so one sink serves every run.
class TimePlotSink final : public RunSink {
 public:
  // `live_statistics`: the statistics panel follows the trace every 250 points (the window);
  // without it each run's statistics come at its end only (the batch, which shows no panel).
  explicit constexpr TimePlotSink(bool live_statistics) : live_statistics_(live_statistics) {}

  void OnStart(Program& p, const RunPlan& plan) override;
  RunResult OnTaken(Program& p, const RunSample& sample) override;
  void OnSample(Program& p, const RunSample& sample) override;

 private:
  bool live_statistics_;
  TracePlot plot_ = TracePlot::kNone;
  // The panel's running figures of this run (reset at its start): each refresh takes in only the
  // samples since the one before.
  RunningStatistics running_;
};
