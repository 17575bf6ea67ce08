// The bench as the oracle of the noise figures: its signal model told a white density, a bias
// instability or a rate random walk, sampled as a QV7720 gyro board converts its rate (14 bits,
// 81.92 codes per degree/s, the converter's 1 LSB noise on top), and measured back by the
// analyses. Two hours at 200 Hz, driven at that rate directly: a run through the port takes
// tens of millions of bus accesses for the same record, and a run's buffers hold 65540 samples.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/allan.h"
#include "analysis/psd.h"
#include "platform/clock.h"
#include "sim/bench_config.h"
#include "sim/signals.h"

namespace {

constexpr double kRateHz = 200.0;
constexpr double kTwoHoursS = 7200.0;
constexpr double kCodesPerDps = 81.92;
constexpr double kMidCode = 8191.0;

class StillClock : public platform::Clock {
 public:
  float SecondsSinceMidnight() override { return 0.0f; }
  double MonotonicSeconds() override { return 0.0; }
  void Spin(int32_t /*iterations*/) override {}
  void WaitUntil(double /*deadline*/) override {}
};

sim::BenchConfig Config(std::string_view keys) {
  sim::BenchConfig c;
  c.rate_amp = 0;
  c.temp_drift = 0;
  c.bus_timing = false;
  std::string error;
  EXPECT_TRUE(sim::ParseBenchConfig(keys, c, error)) << error;
  return c;
}

// The rate in degrees/s as the program converts the board's codes, sample k at k / rate.
std::vector<float> GyroRecord(const sim::BenchConfig& c, double seconds) {
  StillClock clock;
  sim::Signals s(clock, c);
  const auto n = static_cast<int64_t>(seconds * kRateHz);
  std::vector<float> rate(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / kRateHz;
    const double dps = s.RateDps(t) + s.SensorNoise(sim::Signals::Axis::kRate, t);
    const int32_t code = s.Code(kMidCode + dps * kCodesPerDps, 16383);
    rate[static_cast<size_t>(k)] = static_cast<float>((code - kMidCode) / kCodesPerDps);
  }
  return rate;
}

// The converter's own 1 LSB is left out here: at 200 Hz its density, 0.0122 / sqrt(100)
// degrees/s/sqrt(Hz), would add 0.7 % to the told one, as much as N's bound; at the bench's own
// rate of some thousand samples a second it adds under 0.05 %. Quantisation stays.
TEST(NoiseOracle, WhiteDensityIsMeasuredBack) {
  const std::vector<float> y = GyroRecord(Config("white_density=0.01,noise=0"), kTwoHoursS);
  const std::optional<analysis::PsdResult> psd =
      analysis::WelchPsd(std::span<const float>(y), kRateHz);
  ASSERT_TRUE(psd);
  EXPECT_NEAR(psd->band_mean, 0.01, 0.05 * 0.01);
  const analysis::AllanReadouts r =
      analysis::ReadAllan(analysis::AllanDeviation(std::span<const float>(y), 1.0 / kRateHz));
  ASSERT_TRUE(r.arw.reached);
  // N = D / sqrt(2): 0.00707 degrees/sqrt(s), 0.424 degrees/sqrt(h).
  const double n = 0.01 / std::sqrt(2.0);
  EXPECT_LE(r.arw.lo, n);
  EXPECT_GE(r.arw.hi, n);
  EXPECT_NEAR(r.arw.value * 60.0, 0.424, 0.01);
}

TEST(NoiseOracle, BiasInstabilityIsMeasuredBack) {
  const double b = 0.005;
  const std::vector<float> y = GyroRecord(Config("bias_instability=0.005"), kTwoHoursS);
  const analysis::AllanReadouts r =
      analysis::ReadAllan(analysis::AllanDeviation(std::span<const float>(y), 1.0 / kRateHz));
  ASSERT_TRUE(r.bias_instability.reached);
  EXPECT_NEAR(r.bias_instability.value, b, 0.2 * b);
  EXPECT_NEAR(r.bias_min.value, 0.664 * b, 0.2 * 0.664 * b);
}

// A 68 % bound holds the told figure about two times in three: over eight seeds of half an hour
// each, at least half inside, and every one within three times its bound.
TEST(NoiseOracle, RateRandomWalkIsMeasuredBack) {
  const double k = 0.01;
  int inside = 0;
  for (int seed = 1; seed <= 8; ++seed) {
    const std::vector<float> y =
        GyroRecord(Config("rate_random_walk=0.01,seed=" + std::to_string(seed)), 1800.0);
    const analysis::AllanReadouts r =
        analysis::ReadAllan(analysis::AllanDeviation(std::span<const float>(y), 1.0 / kRateHz));
    ASSERT_TRUE(r.rrw.reached);
    if (r.rrw.lo <= k && k <= r.rrw.hi) ++inside;
    EXPECT_LT(std::fabs(r.rrw.value - k), 3.0 * (r.rrw.hi - r.rrw.lo) / 2.0) << "seed " << seed;
  }
  EXPECT_GE(inside, 4);
}

TEST(NoiseOracle, TempcoFollowsTheBoardTemperature) {
  StillClock clock;
  sim::Signals s(clock, Config("bias_tempco=0.02,temp_c=35"));
  EXPECT_NEAR(s.SensorNoise(sim::Signals::Axis::kRate, 1.0), 0.2, 1e-12);
}

// Told nothing, the sensor noise is exactly nothing and the converter's sequence is untouched;
// told something, it is the same for a seed and another for another seed.
TEST(NoiseOracle, ReproducibleFromTheSeedAndAbsentByDefault) {
  StillClock clock;
  sim::Signals quiet(clock, Config(""));
  sim::Signals plain(clock, Config(""));
  sim::Signals told(clock, Config("white_density=1,rate_random_walk=1,bias_instability=1"));
  sim::Signals same(clock, Config("white_density=1,rate_random_walk=1,bias_instability=1"));
  sim::Signals other(clock, Config("white_density=1,rate_random_walk=1,bias_instability=1,seed=2"));
  bool differs = false;
  for (int k = 0; k < 100; ++k) {
    const double t = k * 0.01;
    EXPECT_EQ(quiet.SensorNoise(sim::Signals::Axis::kAccelX, t), 0.0);
    const double a = told.SensorNoise(sim::Signals::Axis::kRate, t);
    EXPECT_EQ(a, same.SensorNoise(sim::Signals::Axis::kRate, t));
    differs = differs || a != other.SensorNoise(sim::Signals::Axis::kRate, t);
    EXPECT_EQ(quiet.Noise(), told.Noise());
    EXPECT_EQ(plain.Noise(), same.Noise());
  }
  EXPECT_TRUE(differs);
}

}  // namespace
