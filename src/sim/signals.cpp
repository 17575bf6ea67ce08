#include "sim/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDriftPeriodS = 600.0;
// The sensor noise's generator runs apart from the converter's, so turning it on leaves the
// converter's sequence as it was.
constexpr uint64_t kSensorStream = 0xD1B54A32D192ED03ull;
// The flicker bank: time constants from kFlickerShortestS up by kFlickerRatio each, which holds
// a 1/f density to a few per cent between about 1 / (2 pi 20 ms) and 1 / (2 pi 8 10^4 s).
constexpr double kFlickerShortestS = 0.02;
constexpr double kFlickerRatio = 4.0;
// Reference temperature of bias_tempco.
constexpr double kTempcoReferenceC = 25.0;
// The interval taken for an input's first conversion, which has no earlier one.
constexpr double kFirstIntervalS = 1e-3;
// The shortest averaging interval: two conversions at one instant would ask for infinite noise.
constexpr double kShortestIntervalS = 1e-6;

}  // namespace

Signals::Signals(platform::Clock& clock, const BenchConfig& config)
    : clock_(clock),
      sensor_state_(config.seed ^ kSensorStream),
      config_(config),
      t0_(clock.MonotonicSeconds()),
      state_(config.seed) {}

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
uint64_t Signals::NextRandom() { return SplitMix(state_); }

uint64_t Signals::SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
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

double Signals::SensorGauss() {
  if (sensor_have_spare_) {
    sensor_have_spare_ = false;
    return sensor_spare_;
  }
  const double u1 = (static_cast<double>(SplitMix(sensor_state_) >> 11) + 1.0) * 0x1.0p-53;
  const double u2 = static_cast<double>(SplitMix(sensor_state_) >> 11) * 0x1.0p-53;
  const double r = std::sqrt(-2.0 * std::log(u1));
  sensor_spare_ = r * std::sin(kTwoPi * u2);
  sensor_have_spare_ = true;
  return r * std::cos(kTwoPi * u2);
}

double Signals::SensorNoise(Axis axis, double t) {
  const BenchConfig& c = config_;
  if (c.white_density == 0 && c.bias_instability == 0 && c.rate_random_walk == 0 &&
      c.bias_tempco == 0) {
    return 0.0;
  }
  AxisNoise& a = axes_[static_cast<int>(axis)];
  double dt = a.started ? t - a.last_t : kFirstIntervalS;
  dt = std::max(dt, kShortestIntervalS);
  a.last_t = t;
  double v = 0.0;
  if (c.white_density != 0) {
    // The mean over dt of white noise of two-sided density D^2 / 2 has the variance D^2 / (2 dt).
    v += c.white_density / std::sqrt(2.0 * dt) * SensorGauss();
  }
  if (c.bias_instability != 0) {
    // One-sided 1/f density B^2 / (pi f), whose Allan deviation is flat at 0.664 B: a process of
    // time constant T and variance s^2 gives 4 s^2 T / (1 + (2 pi f T)^2), and their sum over
    // constants kFlickerRatio apart gives s^2 / (f ln ratio).
    const double s = c.bias_instability * std::sqrt(std::log(kFlickerRatio) / std::numbers::pi);
    if (a.step_dt != dt) {
      double tau = kFlickerShortestS;
      for (int k = 0; k < kFlickerPoles; ++k, tau *= kFlickerRatio) {
        a.keep[k] = std::exp(-dt / tau);
        a.kick[k] = s * std::sqrt(1.0 - a.keep[k] * a.keep[k]);
      }
      a.step_dt = dt;
    }
    for (int k = 0; k < kFlickerPoles; ++k) {
      a.flicker[k] = a.started ? a.keep[k] * a.flicker[k] + a.kick[k] * SensorGauss()
                               : s * SensorGauss();  // from the steady state
      v += a.flicker[k];
    }
  }
  if (c.rate_random_walk != 0) {
    a.walk += c.rate_random_walk * std::sqrt(dt) * SensorGauss();
    v += a.walk;
  }
  if (c.bias_tempco != 0) v += c.bias_tempco * (TempC(t) - kTempcoReferenceC);
  a.started = true;
  return v;
}

int32_t Signals::Code(double value, int32_t max_code, bool noisy) {
  const double v = value + (noisy ? Noise() : 0.0);
  // Held to the range before the cast, because converting an out-of-range double to int32_t is
  // undefined. With max_code 16383, 16390.2 gives 16383 and -3.0 gives 0.
  const double held = std::clamp(std::nearbyint(v), 0.0, static_cast<double>(max_code));
  return static_cast<int32_t>(held);
}

}  // namespace sim
