#pragma once

#include <cstdint>

struct Program;

// How a run goes, as its step and its sinks report it and as it ends: one sample taken (the run
// goes on), all samples taken, stopped (Stop, a failed adapter, a file that failed), or the
// program ending (the main window unloaded in a yield: the run returns at once and touches no
// window).
enum class RunResult { kTaken, kCompleted, kStopped, kEnding };

// How a run cuts the read delay after each sample: `chunks` waits of `chunk_ms`, each after a
// yield, so the window stays live with the longest delay. No chunks: no wait at all.
struct DelayChunks {
  int32_t chunks;
  float chunk_ms;
};

// Where a run's samples meet the time plot.
enum class TracePlot {
  kNone,          // not drawn
  kWhileRoom,     // after the sample is counted and the window yielded, while the trace has room
  kFirstOfRange,  // before the sample is counted, the first PlotRange - 1 samples
};

// How a run takes its samples.
struct RunPlan {
  // The read delay after each sample; no chunks: none (the self-test run waits none).
  DelayChunks delay{0, 0.0f};
  // Each sample's code is kept in CodeBuf (from index 1, as a replot reads them). The self-test
  // run keeps none, and may then fill ValueBuf to its last index.
  bool keeps_codes = true;
  // Where the samples are drawn on the time plot.
  TracePlot plot = TracePlot::kWhileRoom;
  // The loop yields after each sample. A step that yields in its own read, before the sample is
  // counted, has the loop yield no more.
  bool yields = true;
  // Stop, or an adapter that failed a transfer, ends the run after the sample.
  bool stoppable = true;
  // How Ts (the sample period in ms) is shown at the end: "0.00", or in general form.
  bool ts_general = false;
};

// One sample of a run: its index (0-based, in time order) and its raw code.
struct RunSample {
  int32_t index;
  int32_t code;
};

// Something a run feeds: the time plot, the Ts label, the statistics panel, a log file, the
// batch report. The run calls every sink at fixed points of its loop, in the order they are
// listed; the order of reads, yields, draws and waits is the loop's, and each sink only fills its
// place. Nothing here allocates: a sink is told, it does not queue.
class RunSink {
 public:
  // Before the first sample.
  virtual void OnStart(Program& /*p*/, const RunPlan& /*plan*/) {}
  // The sample is read and its value stored, before it is counted. kStopped or kEnding ends the
  // run with the sample not counted (a log row that could not be written).
  virtual RunResult OnTaken(Program& /*p*/, const RunSample& /*sample*/) {
    return RunResult::kTaken;
  }
  // The sample is counted (SampleIndex, SampleCount, its code kept) and the window has yielded.
  virtual void OnSample(Program& /*p*/, const RunSample& /*sample*/) {}
  // The samples are in and the run is timed (SamplePeriodS, SampleRateHz over SampleCount).
  virtual void OnSamplesEnd(Program& /*p*/, RunResult /*end*/) {}
  // A Plot Data or Log Data run has finished: its own end steps, its analyses and the
  // silent-board notice are done. `end` is kCompleted or kStopped. A sink may set StopRequest
  // here to end a continuous loop after this run.
  virtual void OnEnd(Program& /*p*/, RunResult /*end*/) {}

 protected:
  ~RunSink() = default;
};
