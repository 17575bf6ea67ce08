#include <errno.h>
#include <time.h>

#include <cmath>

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

void SystemClock::Spin(int32_t iterations) {
  // A volatile counter: every pass is a load and a store the optimiser must keep.
  for (volatile int32_t i = 0; i < iterations;) {
    i = i + 1;
  }
}

}  // namespace platform

namespace platform {

namespace {

// What is left to spin after a sleep: a timer's oversleep on an idle machine is about 60 us
// (timer slack 50 us plus the wake-up), but on a loaded one the wake-up comes later; a tail of
// 1 ms keeps the median overshoot of a 25 ms wait near a microsecond there too.
constexpr double kSpinTailS = 1e-3;

}  // namespace

void SystemClock::WaitUntil(double deadline) {
  double now = MonotonicSeconds();
  if (deadline - now >= 1e-3) {
    const double wake = deadline - kSpinTailS;
    timespec at{};
    double whole = 0.0;
    const double frac = std::modf(wake, &whole);
    at.tv_sec = static_cast<time_t>(whole);
    at.tv_nsec = static_cast<long>(frac * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
  while (now < deadline) now = MonotonicSeconds();
}

}  // namespace platform
