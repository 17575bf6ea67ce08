#include <time.h>

#include "platform/clock.h"

namespace platform {

float SystemClock::SecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double s = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9;
  return static_cast<float>(s);
}

double SystemClock::MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

void SystemClock::SpinRepeated(int32_t times, int32_t iterations) {
  for (int32_t t = 0; t < times; ++t) Spin(iterations);
}

void SystemClock::Spin(int32_t iterations) {
  // A volatile counter: every pass is a load and a store the optimiser must keep.
  for (volatile int32_t i = 0; i < iterations;) {
    i = i + 1;
  }
}

}  // namespace platform
