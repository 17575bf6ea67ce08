#pragma once

#include <cstdint>

#include "core/state.h"

// Statistics of the first n samples of the last run: StatAverage, StatMinimum and StatMaximum
// over ValueBuf[0..n-1]; StatAcRms from the raw codes CodeBuf[1..n], re-converted with the
// selected channel's scale and offset and taken about the average (StatSumSquares holds the sum
// of squared deviations). For the QV7720 the figure is the RMS of the raw codes themselves, and
// StatSumSquares stays 0. Every 32-bit value is rounded to float at each store, as the
// instrument has always computed it (running sums included).
//
// StatSumSquares is zeroed and StatAverage, StatMinimum and StatMaximum are set to ValueBuf[0]
// first, whatever n is. Then:
//  - n = 0, n < 0, or n more than the buffers hold (CodeBuf[n] must exist): nothing else
//    changes and the result is false (the panel keeps its texts);
//  - InputSelect naming no channel (not for the QV7720): StatAcRms keeps its value.
// Returns true when the figures were computed for n samples.
bool ComputeStatistics(ProgramState& s, int32_t n);
