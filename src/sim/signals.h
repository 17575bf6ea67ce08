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

  // A converter code: `value` LSB plus noise, rounded and held to 0..max_code.
  int32_t Code(double value, int32_t max_code, bool noisy = true);

 private:
  uint64_t NextRandom();

  platform::Clock& clock_;
  BenchConfig config_;
  double t0_;
  uint64_t state_;
  bool have_spare_ = false;
  double spare_ = 0.0;
};

}  // namespace sim
