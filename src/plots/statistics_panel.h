#pragma once

#include <cstdint>

struct Program;
struct ProgramState;
struct RunningStatistics;

// The statistics of the first n samples of the last run (analysis/statistics.h) kept under
// StatAverage, StatMinimum, StatMaximum, StatSumSquares and StatAcRms (which keeps its value
// when there is no figure). False when n samples are not there: the panel keeps its texts.
bool StoreStatistics(ProgramState& s, int32_t n);

// Computes the statistics of the first n samples, yields once, and writes the five value labels
// of frmData's statistics panel.
void UpdateStatistics(Program& p, int32_t n);

// The same figures for a panel that follows a run, with `running` carried from one call to the
// next (reset when the run starts): it takes in the samples that can no longer change, those
// before both the run's count and the trace's, and the figures start from it instead of from
// the first sample.
bool StoreStatistics(ProgramState& s, int32_t n, RunningStatistics& running);
void UpdateStatistics(Program& p, int32_t n, RunningStatistics& running);
// Blanks the statistics panel: "---  " in the temperature, "0" in the other six.
void ClearStatistics(Program& p);
