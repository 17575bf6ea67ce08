#pragma once

#include <cstdint>

namespace platform {

// Time sources and the empty counted loop that the calibrated busy-wait is built from.
// Calibration and use go through the same Spin, so a test clock can model a machine of any speed
// by advancing its virtual time per iteration instead of spinning.
class Clock {
 public:
  virtual ~Clock() = default;
  // Time of day, seconds since local midnight, as the runs time themselves.
  virtual float SecondsSinceMidnight() = 0;
  // Seconds on a clock that never goes backwards (calibration).
  virtual double MonotonicSeconds() = 0;
  // Runs an empty loop of `iterations` passes (none when zero or negative).
  virtual void Spin(int32_t iterations) = 0;
  // Runs that loop `times` times over: one call for a whole calibration pass.
  virtual void SpinRepeated(int32_t times, int32_t iterations) {
    for (int32_t i = 0; i < times; ++i) Spin(iterations);
  }
  // Returns once MonotonicSeconds() has reached `deadline`, never before. A virtual clock moves
  // its time there instead of waiting.
  virtual void WaitUntil(double deadline) = 0;
};

// The real clocks: CLOCK_MONOTONIC, local time of day, and a loop the optimiser cannot remove.
// WaitUntil sleeps through most of a wait of a millisecond or more and spins on the clock for
// the rest, so the wait ends just after its deadline whatever the load.
class SystemClock final : public Clock {
 public:
  float SecondsSinceMidnight() override;
  double MonotonicSeconds() override;
  void Spin(int32_t iterations) override;
  void WaitUntil(double deadline) override;
};

}  // namespace platform
