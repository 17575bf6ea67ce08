#include "sim/virtual_clock.h"

#include <cmath>

namespace sim {

namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

VirtualClock::VirtualClock(double start_of_day) : start_of_day_(start_of_day) {}

float VirtualClock::SecondsSinceMidnight() {
  const double of_day = std::fmod(start_of_day_ + now_, kSecondsPerDay);
  return static_cast<float>(of_day < 0.0 ? of_day + kSecondsPerDay : of_day);
}

void VirtualClock::Spin(int32_t iterations) {
  if (iterations > 0) now_ += iterations * kSecondsPerPass;
}

void VirtualClock::SpinRepeated(int32_t times, int32_t iterations) {
  if (times <= 0 || iterations <= 0) return;
  // In 64 bits: one calibration pass asks for far more than 2^31 passes in all.
  now_ += static_cast<double>(static_cast<int64_t>(times) * iterations) * kSecondsPerPass;
}

void VirtualClock::WaitUntil(double deadline) {
  if (deadline > now_) now_ = deadline;
}

}  // namespace sim
