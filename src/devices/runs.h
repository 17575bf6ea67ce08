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
// The read delay after a sample: each piece after a yield. False when the program is ending
// (Exit or the close box in a yield), which ends the run at once, not after a minute of delay.
bool WaitReadDelay(Program& p, const DelayChunks& delay);
// The run's timing since t0 (the monotonic clock): SamplePeriodS and SampleRateHz over
// SampleCount samples, everything done per sample included. False, and both left as they
// were, when no sample was taken.
bool TimeRun(Program& p, double t0);
// After a run: an adapter that failed during it leaves the program with no link.
void DropFailedLink(Program& p);

// The loop of a sweep and of a log run. Each pass the step reads one sample and stores its value
// (ValueBuf), and names the sample's index and the code to keep; the loop keeps the code
// (CodeBuf), counts the sample, yields, draws it on the time plot while the plot has room (when
// `plot`), waits the read delay and checks Stop and the adapter.
class SampleStep {
 public:
  enum class Result {
    kTaken,    // the sample at `index` is stored, `code` is to be kept
    kStopped,  // nothing kept: the run ends as stopped
    kEnding,   // the program is ending: the run returns at once
  };
  virtual Result Take(int32_t& index, int32_t& code) = 0;

 protected:
  ~SampleStep() = default;
};
enum class RunEnd { kCompleted, kStopped, kEnding };
RunEnd RunSamples(Program& p, const DelayChunks& delay, bool plot, SampleStep& step);

// The same with the step as a callable: SampleStep::Result take(int32_t& index, int32_t& code).
template <typename F>
RunEnd RunSamples(Program& p, const DelayChunks& delay, bool plot, F take) {
  struct Step final : SampleStep {
    explicit Step(F& f) : f_(f) {}
    Result Take(int32_t& index, int32_t& code) override { return f_(index, code); }
    F& f_;
  } step(take);
  return RunSamples(p, delay, plot, static_cast<SampleStep&>(step));
}
