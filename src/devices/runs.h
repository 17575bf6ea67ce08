#pragma once

#include <cstdint>

struct Program;

// The check every run starts with: a link and a model are chosen; takes the read delay from the
// main window's field. Shows its own messages.
bool SetupOK(Program& p);
// One sweep of PlotSamples samples; false when it was stopped.
bool Sweep(Program& p);

// "Plot Data" (cmdSingleSweep_Click): one sweep, or sweeps back to back while the Continuous
// Loop box was checked at the start, until Stop. An adapter that failed during the run leaves
// the program with no link.
void SingleSweepClick(Program& p);

// How a sweep cuts the read delay after each sample: `chunks` waits of `chunk_ms`, each after a
// yield, so the window stays live with the longest delay. At least one chunk.
struct DelayChunks {
  int32_t chunks;
  float chunk_ms;
};
DelayChunks SplitReadDelay(float read_delay_ms);
