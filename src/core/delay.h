#pragma once

struct Program;

// Busy-waits about `ms` milliseconds with the calibrated empty loop; never yields.
void WaitMs(Program& p, const float& ms);
// Measures DelayLoops (passes per 10 microseconds) and MinDelayMs against the monotonic clock.
void CalibrateDelay(Program& p);
