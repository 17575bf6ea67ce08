#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "sim/bench_config.h"

namespace sim {

// The physical inputs of the bench as functions of time on its clock, real or virtual (monotonic
// seconds since the bench was made), and the converters' noise from a seeded generator.
class Signals {
 public:
  Signals(platform::Clock& clock, const BenchConfig& config);

  BenchConfig& config() { return config_; }
  const BenchConfig& config() const { return config_; }

  double Now();  // seconds since the bench was made
  double RateDps(double t) const;
  double AccelXg(double t) const;
  double AccelYg(double t) const;
  double TempC(double t) const;
  double Aux1V() const { return config_.aux1_v; }
  double Aux2V() const { return config_.aux2_v; }
  // One noise sample in LSB, normal with the configured rms.
  double Noise();

  // The told sensor noise of a chip's main input at time t, in its unit (degrees/s or g): white
  // noise averaged over the time since that input's last conversion (so the samples have the
  // one-sided density white_density whatever the rate they are taken at), a flicker bias from a
  // bank of first-order processes, a rate random walk and the temperature coefficient. 0, with
  // no draw from any generator, while all four keys are 0.
  enum class Axis { kRate, kAccelX, kAccelY };
  double SensorNoise(Axis axis, double t);

  // A converter code: `value` LSB plus noise, rounded and held to 0..max_code.
  int32_t Code(double value, int32_t max_code, bool noisy = true);

 private:
  uint64_t NextRandom();
  static uint64_t SplitMix(uint64_t& state);

  // Flicker from first-order processes whose time constants are kFlickerRatio apart.
  static constexpr int kFlickerPoles = 12;
  struct AxisNoise {
    bool started = false;
    double last_t = 0.0;
    double walk = 0.0;
    double flicker[kFlickerPoles] = {};
    double step_dt = -1.0;  // the interval the factors below were worked out for
    double keep[kFlickerPoles] = {};
    double kick[kFlickerPoles] = {};
  };
  double SensorGauss();

  platform::Clock& clock_;
  AxisNoise axes_[3];
  uint64_t sensor_state_;
  bool sensor_have_spare_ = false;
  double sensor_spare_ = 0.0;
  BenchConfig config_;
  double t0_;
  uint64_t state_;
  bool have_spare_ = false;
  double spare_ = 0.0;
};

}  // namespace sim
