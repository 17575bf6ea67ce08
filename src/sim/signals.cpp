/*
 * Models the bench's analogue inputs as a configured offset plus a sine or cosine of time,
 * evaluated at the time the caller passes in. Code turns a level into an integer converter code,
 * optionally with noise. Noise samples share one generator state, so they depend on the seed and
 * on the order of calls.
 */
#include "sim/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDriftPeriodS = 600.0;

}  // namespace

Signals::Signals(platform::Clock& clock, const BenchConfig& config)
    : clock_(clock), config_(config), t0_(clock.MonotonicSeconds()), state_(config.seed) {}

double Signals::Now() { return clock_.MonotonicSeconds() - t0_; }

double Signals::RateDps(double t) const {
  return config_.rate_offset + config_.rate_amp * std::sin(kTwoPi * config_.rate_hz * t);
}

double Signals::AccelXg(double t) const {
  return config_.accel_tilt_g + config_.vib_g * std::sin(kTwoPi * config_.vib_hz * t);
}

// The vibration reaches the Y axis a quarter period later.
double Signals::AccelYg(double t) const {
  return config_.accel_y_g + config_.vib_g * std::cos(kTwoPi * config_.vib_hz * t);
}

double Signals::TempC(double t) const {
  return config_.temp_c + config_.temp_drift * std::sin(kTwoPi * t / kDriftPeriodS);
}

// splitmix64: small, fast, and the same sequence for a seed everywhere.
uint64_t Signals::NextRandom() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Signals::Noise() {
  if (config_.noise <= 0.0) return 0.0;
  if (have_spare_) {
    have_spare_ = false;
    return spare_ * config_.noise;
  }
  // Box-Muller on two uniforms in (0, 1].
  const double u1 = (static_cast<double>(NextRandom() >> 11) + 1.0) * 0x1.0p-53;
  const double u2 = static_cast<double>(NextRandom() >> 11) * 0x1.0p-53;
  const double r = std::sqrt(-2.0 * std::log(u1));
  // Kept at unit rms and scaled when handed out, so a noise level changed in between applies to it
  // too.
  spare_ = r * std::sin(kTwoPi * u2);
  have_spare_ = true;
  return r * std::cos(kTwoPi * u2) * config_.noise;
}

int32_t Signals::Code(double value, int32_t max_code, bool noisy) {
  const double v = value + (noisy ? Noise() : 0.0);
  // Held to the range before the cast, because converting an out-of-range double to int32_t is
  // undefined. With max_code 16383, 16390.2 gives 16383 and -3.0 gives 0.
  const double held = std::clamp(std::nearbyint(v), 0.0, static_cast<double>(max_code));
  return static_cast<int32_t>(held);
}

}  // namespace sim
