#pragma once

#include <cstdint>
#include <span>

#include "core/run_sink.h"

struct Program;
struct ProgramState;

// The check every run starts with: a link and a model are chosen; takes the read delay from the
// main window's field. Shows its own messages.
bool SetupOK(Program& p);
// One sweep of PlotSamples samples; false when it was stopped.
bool Sweep(Program& p);

// "Plot Data" (cmdSingleSweep_Click): one sweep, or sweeps back to back while the Continuous
// Loop box was checked at the start, until Stop. An adapter that failed during the run leaves
// the program with no link.
void SingleSweepClick(Program& p);

// One run going (a sweep, a log run, the self-test run, the SPI console's loop), for the life of
// the object. Runs yield after every sample, and a handler run in a yield could start a second
// run nested inside the first, which would share its buffers, its index and its log file. While
// one is going the commands that start a run (Plot Data, Log Data, Run Test) are disabled, and
// one started from code anyway is refused: a refused ActiveRun changes nothing and its caller
// returns at once. Stop, the scaling commands, FFT On/Off, Print and Help stay live: they only
// stop the run or redraw.
class ActiveRun {
 public:
  explicit ActiveRun(Program& p);
  ~ActiveRun() { End(); }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

  bool refused() const { return !owner_; }
  // The run is over: the start commands are enabled again (before the end of the scope, so the
  // caller may give one of them the focus).
  void End();

 private:
  Program& p_;
  bool owner_;
};

// How a sweep cuts the read delay after each sample (DelayChunks in core/run_sink.h): pieces of
// about 10 ms, each after a yield. At least one chunk.
DelayChunks SplitReadDelay(float read_delay_ms);

// The pieces every run (sweep, log run, self-test run) is made of.

// The samples a run takes: PlotSamples, but never more than the buffers hold: ValueBuf up to
// index n - 1 and, for a run that keeps its codes, CodeBuf up to index n.
int32_t RunLength(const ProgramState& s, bool keeps_codes = true);
// The USB adapter failed a transfer: the reads since returned nothing new.
bool AdapterFailed(const ProgramState& s);
// After a run: an adapter that failed during it leaves the program with no link.
void DropFailedLink(Program& p);

// One run's per-sample step. Take reads one sample and stores its value (ValueBuf), and names
// the sample's index and the code to keep: kTaken, or kStopped (nothing kept: the run ends as
// stopped) or kEnding (the program is ending: the run returns at once). Kept runs once the sample
// is counted and every sink has had it.
class SampleStep {
 public:
  virtual RunResult Take(int32_t& index, int32_t& code) = 0;
  virtual void Kept(int32_t /*count*/) {}

 protected:
  ~SampleStep() = default;
};

// The skeleton every run (sweep, log run, self-test run) shares. It counts from 0, starts the
// run's clock and the silent-board watch, and tells its sinks (the run's own `sinks`, then the
// program's listed ones, ListedRunSinks in devices/run_views.h) that it starts; then each pass:
// the step takes a sample, the sinks have it before it is counted (OnTaken: a log row, the
// self-test's trace), the loop counts it (SampleIndex, SampleCount) and keeps its code, yields,
// the sinks have it again (OnSample: the trace while it has room), the step's Kept runs, the read
// delay is waited and Stop and the adapter are checked, as the plan says. At the end, unless the
// program is ending, the run is timed and the sinks told (OnSamplesEnd: Ts, the statistics
// panel). Returns kCompleted, kStopped or kEnding.
RunResult RunSamples(Program& p, const RunPlan& plan, SampleStep& step,
                     std::span<RunSink* const> sinks = {});

// The same with the step as callables: RunResult take(int32_t& index, int32_t& code), and
// void kept(int32_t count).
struct NothingMore {
  void operator()(int32_t) const {}
};
template <typename TakeFn, typename KeptFn = NothingMore>
RunResult RunSamples(Program& p, const RunPlan& plan, TakeFn take, KeptFn kept = {},
                     std::span<RunSink* const> sinks = {}) {
  struct Step final : SampleStep {
    Step(TakeFn& t, KeptFn& k) : take_(t), kept_(k) {}
    RunResult Take(int32_t& index, int32_t& code) override { return take_(index, code); }
    void Kept(int32_t count) override { kept_(count); }
    TakeFn& take_;
    KeptFn& kept_;
  } step(take, kept);
  return RunSamples(p, plan, static_cast<SampleStep&>(step), sinks);
}

// What every run of a Plot Data or Log Data command does once its samples are in and shown: the
// analyses of the run (devices/run_analyses.h: the spectrum of a completed run when FFT is on),
// the silent-board notice, then every sink's OnEnd (the run's own `sinks`, then the listed
// ones). False when the program is ending.
bool FinishRun(Program& p, bool completed, std::span<RunSink* const> sinks = {});
