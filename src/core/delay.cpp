#include "core/delay.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/format.h"
#include "core/program.h"
#include "platform/clock.h"
#include "toolkit/app.h"

namespace {

constexpr int32_t kShortestWaitPasses = 40;

// Seconds between two monotonic readings, kept as a 32-bit float like every measured time here.
// The readings themselves stay double: a float of the uptime would be far too coarse.
float Elapsed(platform::Clock& clock, double t0) {
  return static_cast<float>(clock.MonotonicSeconds() - t0);
}

// A nominal 10-microsecond unit of a request; `ms` / 0.01 in 32-bit float, rounded to even and
// at least one. 0.025 ms gives exactly 2.5 units and rounds to 2.
int32_t Units(float ms) { return std::max(RoundHalfEven(ms / 0.01f), 1); }

// The calibrated empty loop, `ms` long on paper: what calibration measures.
void CountedWait(Program& p, float ms) { p.os.clock->SpinRepeated(Units(ms), p.state.DelayLoops); }

}  // namespace

// The length of a timed wait comes from the monotonic clock, not from the loop count: a count
// measured while the machine was busy (or idle) at start-up would stretch or shrink every wait
// for the rest of the process. The count still decides the shortest wait.
void WaitMs(Program& p, float ms) {
  ProgramState& s = p.state;
  platform::Clock& clock = *p.os.clock;
  if (ms <= s.MinDelayMs) {
    clock.Spin(kShortestWaitPasses);
    return;
  }
  const int32_t n = Units(ms);
  if (!s.DelayCalibrated) CalibrateDelay(p);
  const double start = clock.MonotonicSeconds();
  clock.WaitUntil(start + n * 1e-5);
}

void CalibrateDelay(Program& p, bool fine_pass) {
  ProgramState& s = p.state;
  platform::Clock& clock = *p.os.clock;
  s.DelayCalibrated = true;  // first, as the waits of the program expect
  s.DelayLoops = 200;
  p.app.SetBusy(true);

  // Coarse search: double the count until an 800 ms request takes half a second, 17 passes at
  // most (200 x 2^17 stays far inside 32 bits).
  float t = 0.0f;
  for (int pass = 0; t < 0.5f && pass <= 16; ++pass) {
    s.DelayLoops *= 2;
    const double t0 = clock.MonotonicSeconds();
    CountedWait(p, 800.0f);
    t = Elapsed(clock, t0);
  }
  // A clock that did not move would divide by zero.
  t = std::max(t, 0.0005f);
  // Scale so that 800 ms takes 0.8 s. Never below one pass per unit: a zero count would make
  // the shortest wait infinitely long on paper and every wait the 40-pass one.
  s.DelayLoops = std::max(RoundHalfEven(0.8 / t * s.DelayLoops), 1);

  // Fine pass over 3 s. The clock is monotonic, so the measurement cannot come out negative and
  // needs no repeat across midnight.
  if (fine_pass) {
    const double t0 = clock.MonotonicSeconds();
    CountedWait(p, 3000.0f);
    t = std::max(Elapsed(clock, t0), 0.01f);
    s.DelayLoops = std::max(RoundHalfEven(3.0 / t * s.DelayLoops), 1);
  }

  s.MinDelayMs = static_cast<float>(40.0 / s.DelayLoops * 0.01);
  p.app.SetBusy(false);
}

namespace {

// A loop timed against the clock should last this long: a quarter of a millisecond is some
// 250000 ticks of the monotonic clock, so its resolution is lost in the rounding, and short
// enough that the whole calibration stays under 2 ms on the way to the first window.
constexpr double kTimedLoopS = 0.00025;
// Doublings of the loop before giving up on a clock that does not move; the count stops at the
// 32-bit end.
constexpr int kMaxDoublings = 24;
// A short loop is more often cut by the scheduler; of five timings at least one runs whole.
constexpr int kTimings = 5;

}  // namespace

void CalibrateDelayFromClock(Program& p) {
  ProgramState& s = p.state;
  platform::Clock& clock = *p.os.clock;
  s.DelayCalibrated = true;
  s.DelayLoops = 200;
  p.app.SetBusy(true);

  int32_t passes = 1000;
  double t = 0.0;
  for (int i = 0; i < kMaxDoublings; ++i) {
    const double t0 = clock.MonotonicSeconds();
    clock.Spin(passes);
    t = clock.MonotonicSeconds() - t0;
    if (t >= kTimedLoopS || passes == std::numeric_limits<int32_t>::max()) break;
    passes = static_cast<int32_t>(
        std::min<int64_t>(int64_t{2} * passes, std::numeric_limits<int32_t>::max()));
  }
  // The fastest timing is the loop's own speed; the others carry interruptions.
  for (int i = 1; i < kTimings; ++i) {
    const double t0 = clock.MonotonicSeconds();
    clock.Spin(passes);
    t = std::min(t, clock.MonotonicSeconds() - t0);
  }
  // A clock that did not move leaves the count at its 32-bit end, as the long passes do.
  const double per_unit = t > 0.0 ? passes * 1e-5 / t : 2147483647.0;
  s.DelayLoops = std::max(RoundHalfEven(per_unit), 1);
  s.MinDelayMs = static_cast<float>(40.0 / s.DelayLoops * 0.01);
  p.app.SetBusy(false);
}
