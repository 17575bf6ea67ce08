#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace sim {

// The bench's modelled time (--simulate=clock=virtual): it moves only as the bench models it,
// so an hour of capture runs in seconds. The bench's port accesses and the cards' bulk requests
// wait on it for their bus time; a wait moves it to its deadline; an empty-loop pass moves it
// by kSecondsPerPass; reading it costs nothing.
class VirtualClock final : public platform::Clock {
 public:
  // One pass of the empty loop: the delay calibration then finds 10000 passes per 10 us.
  static constexpr double kSecondsPerPass = 1e-9;

  // `start_of_day`: the real time of day the run starts at, seconds since local midnight.
  explicit VirtualClock(double start_of_day = 0.0);

  // The time of day at start plus the modelled time since, wrapped at midnight.
  float SecondsSinceMidnight() override;
  // Modelled seconds since the clock was made.
  double MonotonicSeconds() override { return now_; }
  void Spin(int32_t iterations) override;
  // One step for the whole count: the calibration's passes take no wall time.
  void SpinRepeated(int32_t times, int32_t iterations) override;
  // Moves the time to `deadline`; a deadline already passed leaves it where it is.
  void WaitUntil(double deadline) override;

 private:
  double start_of_day_;
  double now_ = 0.0;
};

}  // namespace sim
