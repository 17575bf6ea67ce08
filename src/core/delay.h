#pragma once

struct Program;

// Busy-waits `ms` milliseconds (in whole 10-microsecond units) on the monotonic clock, or the
// 40-pass shortest loop for requests at or below MinDelayMs; never yields.
void WaitMs(Program& p, float ms);
// Measures DelayLoops (passes per 10 microseconds) and MinDelayMs against the monotonic clock.
// Without `fine_pass` the 3 s refinement is left out: the coarse search alone sets the count (the
// command-line batch mode, which shows no start-up window to wait behind).
void CalibrateDelay(Program& p, bool fine_pass = true);
