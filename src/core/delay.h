#pragma once

struct Program;

// Busy-waits `ms` milliseconds (in whole 10-microsecond units) on the monotonic clock, or the
// 40-pass shortest loop for requests at or below MinDelayMs; never yields.
void WaitMs(Program& p, float ms);
// Measures DelayLoops (passes per 10 microseconds) and MinDelayMs against the monotonic clock.
// Without `fine_pass` the 3 s refinement is left out: the coarse search alone sets the count (the
// command-line batch mode, which shows no start-up window to wait behind).
void CalibrateDelay(Program& p, bool fine_pass = true);

// The same two results straight from the clock, in under 2 ms: the passes of one empty loop
// long enough to time (about 0.25 ms), the fastest of five timings, scaled to 10 microseconds. What
// uses them is unchanged: WaitMs's shortest-wait rule and its 40-pass loop. The waits themselves
// are on the monotonic clock, so no 800 ms or 3 s pass is needed for them.
void CalibrateDelayFromClock(Program& p);
