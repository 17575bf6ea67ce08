#include "analysis/allan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

namespace {

using analysis::AllanDeviation;
using analysis::AllanResult;
using analysis::ReadAllan;

// The NBS14 set of NIST SP 1065: nine frequency values at a 1 s period.
const std::vector<double> kNbs14 = {892, 809, 823, 798, 671, 644, 883, 903, 677};

TEST(AllanDeviation, ReproducesNbs14) {
  const AllanResult r = AllanDeviation(std::span<const double>(kNbs14), 1.0);
  ASSERT_EQ(r.points.size(), 3u);  // m = 1, 2, 4
  EXPECT_DOUBLE_EQ(r.points[0].tau_s, 1.0);
  EXPECT_DOUBLE_EQ(r.points[1].tau_s, 2.0);
  // Seven significant digits as published.
  EXPECT_NEAR(r.points[0].adev_plain, 91.22945, 0.5e-5);
  EXPECT_NEAR(r.points[1].adev_plain, 115.8082, 0.5e-4);
  EXPECT_NEAR(r.points[1].adev, 85.95287, 0.5e-5);
  // At m = 1 both estimates are the same sum.
  EXPECT_NEAR(r.points[0].adev, r.points[0].adev_plain, 1e-12);
  EXPECT_EQ(r.points[1].plain_terms, 3);
  EXPECT_EQ(r.points[1].terms, 6);
}

TEST(AllanDeviation, FloatRecordGivesTheSame) {
  const std::vector<float> f(kNbs14.begin(), kNbs14.end());
  const AllanResult r = AllanDeviation(std::span<const float>(f), 1.0);
  ASSERT_EQ(r.points.size(), 3u);
  EXPECT_NEAR(r.points[1].adev, 85.95287, 0.5e-5);
}

// Both estimates straight from their definitions, in long double.
struct Direct {
  double adev;
  double plain;
};

Direct DirectAllan(const std::vector<float>& y, int64_t m) {
  const auto n = static_cast<int64_t>(y.size());
  std::vector<long double> x(static_cast<size_t>(n + 1), 0.0L);
  for (int64_t i = 0; i < n; ++i)
    x[static_cast<size_t>(i + 1)] = x[static_cast<size_t>(i)] + y[static_cast<size_t>(i)];
  long double s = 0;
  for (int64_t i = 0; i + 2 * m <= n; ++i) {
    const long double z = x[static_cast<size_t>(i + 2 * m)] - 2 * x[static_cast<size_t>(i + m)] +
                          x[static_cast<size_t>(i)];
    s += z * z;
  }
  const int64_t terms = n - 2 * m + 1;
  const long double mm = static_cast<long double>(m);
  Direct d{};
  d.adev = static_cast<double>(std::sqrt(s / (2 * mm * mm * terms)));
  const int64_t blocks = n / m;
  long double p = 0;
  for (int64_t k = 0; k + 1 < blocks; ++k) {
    const long double a =
        (x[static_cast<size_t>((k + 1) * m)] - x[static_cast<size_t>(k * m)]) / mm;
    const long double b =
        (x[static_cast<size_t>((k + 2) * m)] - x[static_cast<size_t>((k + 1) * m)]) / mm;
    p += (b - a) * (b - a);
  }
  d.plain = static_cast<double>(std::sqrt(p / (2 * (blocks - 1))));
  return d;
}

// Lengths across the passes' seams: fewer than one group of eight and many, the rest after the
// groups, a partial last chunk, and blocks longer than a chunk climbing the levels; each with
// both builds of the passes.
class AllanDirectTest
    : public ::testing::TestWithParam<std::tuple<int64_t, analysis::AllanKernel>> {};

TEST_P(AllanDirectTest, AgreesWithTheDefinitions) {
  const int64_t n = std::get<0>(GetParam());
  std::mt19937_64 rng(static_cast<uint64_t>(n));
  std::normal_distribution<double> g(0.0, 0.2);
  std::vector<float> y(static_cast<size_t>(n));
  double walk = 0;
  for (float& v : y) {
    walk += 1e-3 * g(rng);
    v = static_cast<float>(50.0 + walk + g(rng));  // a bias, a random walk and white noise
  }
  const AllanResult r = AllanDeviation(std::span<const float>(y), 0.01, std::get<1>(GetParam()));
  int octaves = 0;
  while (2 * (int64_t{1} << octaves) <= n - 1) ++octaves;
  ASSERT_EQ(static_cast<int>(r.points.size()), octaves);
  for (const auto& pt : r.points) {
    const Direct d = DirectAllan(y, pt.m);
    EXPECT_NEAR(pt.adev, d.adev, 1e-9 * d.adev) << "m " << pt.m;
    EXPECT_NEAR(pt.adev_plain, d.plain, 1e-9 * d.plain) << "m " << pt.m;
    EXPECT_DOUBLE_EQ(pt.tau_s, 0.01 * static_cast<double>(pt.m));
    EXPECT_LT(pt.adev_lo, pt.adev);
    EXPECT_GT(pt.adev_hi, pt.adev);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, AllanDirectTest,
                         ::testing::Combine(::testing::Values(3, 4, 5, 17, 18, 600, 1100, 4096,
                                                              4097, 8192 * 3 + 5, 70001),
                                            ::testing::Values(analysis::AllanKernel::kBest,
                                                              analysis::AllanKernel::kGeneric)));

TEST(AllanDeviation, TooLittleIsNoCurve) {
  const std::vector<double> two = {1.0, 2.0};
  EXPECT_TRUE(AllanDeviation(std::span<const double>(two), 1.0).points.empty());
  EXPECT_TRUE(AllanDeviation(std::span<const double>(kNbs14), 0.0).points.empty());
  EXPECT_TRUE(AllanDeviation(std::span<const double>(kNbs14), INFINITY).points.empty());
}

struct QuantileCase {
  double p;
  double nu;
  double want;  // published chi-squared tables
};

class ChiSquaredTest : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(ChiSquaredTest, MatchesTables) {
  const QuantileCase c = GetParam();
  EXPECT_NEAR(analysis::ChiSquaredQuantile(c.p, c.nu), c.want, 1e-3 * c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChiSquaredTest,
    ::testing::Values(QuantileCase{0.05, 1, 0.00393214}, QuantileCase{0.95, 1, 3.841459},
                      QuantileCase{0.5, 2, 1.386294}, QuantileCase{0.025, 10, 3.246973},
                      QuantileCase{0.975, 10, 20.48318}, QuantileCase{0.99, 100, 135.8067},
                      QuantileCase{0.5, 2000, 1999.333}));

// White noise of one-sided density D: sigma(tau) = D / sqrt(2 tau), so N = D / sqrt(2), inside
// its bounds; the curve falls to the end, so neither the bias instability nor the rate random
// walk (no +1/2 slope anywhere) is reached.
TEST(ReadAllan, WhiteNoiseRandomWalk) {
  const double fs = 100.0;
  const double d = 0.02;
  std::mt19937_64 rng(4);
  std::normal_distribution<double> g(0.3, d * std::sqrt(fs / 2.0));
  std::vector<double> y(100 * 1800);
  for (double& v : y) v = g(rng);
  const AllanResult r = AllanDeviation(std::span<const double>(y), 1.0 / fs);
  const analysis::AllanReadouts o = ReadAllan(r);
  ASSERT_TRUE(o.arw.reached);
  EXPECT_LT(o.arw.lo, d / std::sqrt(2.0));
  EXPECT_GT(o.arw.hi, d / std::sqrt(2.0));
  EXPECT_NEAR(o.arw.value, d / std::sqrt(2.0), 0.02 * d);
  EXPECT_DOUBLE_EQ(o.arw.tau_s, 1.0);
  EXPECT_FALSE(o.rrw.reached);
  EXPECT_TRUE(o.quantization.reached);
  EXPECT_FALSE(o.bias_instability.reached);
  EXPECT_FALSE(o.bias_min.reached);
}

// Where the curve ends before the tau a figure is read at, that figure is not reached; a tau
// below the first octave is read on the figure's slope through it.
TEST(ReadAllan, ShortRecordsReachLess) {
  const std::vector<double> y(300, 1.0);  // 3 s at 100 Hz: octaves up to 1.28 s
  std::vector<double> v = y;
  for (size_t i = 0; i < v.size(); ++i) v[i] += (i % 2 ? 0.1 : -0.1);
  const analysis::AllanReadouts o = ReadAllan(AllanDeviation(std::span<const double>(v), 0.01));
  EXPECT_TRUE(o.arw.reached);
  EXPECT_FALSE(o.quantization.reached);  // sqrt(3) s
  EXPECT_FALSE(o.rrw.reached);           // 3 s

  const analysis::AllanReadouts nbs =
      ReadAllan(AllanDeviation(std::span<const double>(kNbs14), 1.0));
  ASSERT_TRUE(nbs.arw.reached);
  EXPECT_NEAR(nbs.arw.value, AllanDeviation(std::span<const double>(kNbs14), 1.0).points[0].adev,
              1e-12);
  const AllanResult two = AllanDeviation(std::span<const double>(kNbs14), 2.0);
  const analysis::AllanReadouts half = ReadAllan(two);
  ASSERT_TRUE(half.arw.reached);
  EXPECT_NEAR(half.arw.value, two.points[0].adev * std::sqrt(2.0), 1e-9);
}

}  // namespace
