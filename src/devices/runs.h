#pragma once

#include <cstdint>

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

// How a sweep cuts the read delay after each sample: `chunks` waits of `chunk_ms`, each after a
// yield, so the window stays live with the longest delay. At least one chunk.
struct DelayChunks {
  int32_t chunks;
  float chunk_ms;
};
DelayChunks SplitReadDelay(float read_delay_ms);

// The pieces every run (sweep, log run, self-test run) is made of.

// The samples a run takes: PlotSamples, but never more than the buffers hold: ValueBuf up to
// index n - 1 and, for a run that keeps its codes, CodeBuf up to index n.
int32_t RunLength(const ProgramState& s, bool keeps_codes = true);
// The USB adapter failed a transfer: the reads since returned nothing new.
bool AdapterFailed(const ProgramState& s);
// After a run: an adapter that failed during it leaves the program with no link.
void DropFailedLink(Program& p);

// How a run takes its samples.
struct RunPlan {
  // The read delay after each sample; no chunks: none (the self-test run waits none).
  DelayChunks delay{0, 0.0f};
  // Each sample's code is kept in CodeBuf (from index 1, as a replot reads them). The self-test
  // run keeps none, and may then fill ValueBuf to its last index.
  bool keeps_codes = true;
  // Each sample is drawn on the time plot while the trace has room.
  bool plots = true;
  // The loop yields after each sample, before it draws it. A step that yields in its own read,
  // before the sample is counted, has the loop yield no more.
  bool yields = true;
  // Stop, or an adapter that failed a transfer, ends the run after the sample.
  bool stoppable = true;
  // How Ts (the sample period in ms) is shown at the end: "0.00", or in general form.
  bool ts_general = false;
};

// One run's per-sample step. Take reads one sample and stores its value (ValueBuf), and names
// the sample's index and the code to keep; Kept runs once the sample is counted and drawn.
class SampleStep {
 public:
  enum class Result {
    kTaken,    // the sample at `index` is stored, `code` is to be kept
    kStopped,  // nothing kept: the run ends as stopped
    kEnding,   // the program is ending: the run returns at once
  };
  virtual Result Take(int32_t& index, int32_t& code) = 0;
  virtual void Kept(int32_t /*count*/) {}

 protected:
  ~SampleStep() = default;
};
enum class RunEnd { kCompleted, kStopped, kEnding };

// The skeleton every run (sweep, log run, self-test run) shares. It counts from 0, starts the
// run's clock and the silent-board watch, and then each pass: the step takes a sample; the loop
// counts it (SampleIndex, SampleCount), keeps its code, yields, draws it while the plot has
// room, runs the step's Kept, waits the read delay and checks Stop and the adapter, as the plan
// says. At the end, unless the program is ending, Ts shows the time per sample and the
// statistics panel the run's samples.
RunEnd RunSamples(Program& p, const RunPlan& plan, SampleStep& step);

// The same with the step as callables: SampleStep::Result take(int32_t& index, int32_t& code),
// and void kept(int32_t count).
struct NothingMore {
  void operator()(int32_t) const {}
};
template <typename TakeFn, typename KeptFn = NothingMore>
RunEnd RunSamples(Program& p, const RunPlan& plan, TakeFn take, KeptFn kept = {}) {
  struct Step final : SampleStep {
    Step(TakeFn& t, KeptFn& k) : take_(t), kept_(k) {}
    Result Take(int32_t& index, int32_t& code) override { return take_(index, code); }
    void Kept(int32_t count) override { kept_(count); }
    TakeFn& take_;
    KeptFn& kept_;
  } step(take, kept);
  return RunSamples(p, plan, static_cast<SampleStep&>(step));
}

// What every run of a Plot Data or Log Data command does once its samples are in and shown: the
// spectrum of a completed run when FFT is on, the silent-board notice, and the end-of-run hook.
// False when the program is ending.
bool FinishRun(Program& p, bool completed);
