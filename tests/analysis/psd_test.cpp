#include "analysis/psd.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

namespace {

using analysis::PsdOptions;
using analysis::PsdResult;
using analysis::WelchPsd;

constexpr double kPi = std::numbers::pi;

std::vector<double> Gaussian(size_t n, double rms, double mean, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(mean, rms);
  std::vector<double> v(n);
  for (double& x : v) x = g(rng);
  return v;
}

// Welch's estimate straight from its definition: each segment less its mean, times the
// periodic Hann window, a plain DFT in long double, |X|^2 averaged, scaled to a one-sided
// density by 2 / (fs sum w^2) (DC and Nyquist once).
std::vector<double> DirectWelch(const std::vector<double>& x, int64_t len, double fs) {
  const int64_t step = len / 2;
  const int64_t segments = (static_cast<int64_t>(x.size()) - len) / step + 1;
  std::vector<long double> w(static_cast<size_t>(len));
  long double s2 = 0;
  for (int64_t i = 0; i < len; ++i) {
    w[static_cast<size_t>(i)] = 0.5L - 0.5L * std::cos(2.0L * kPi * i / len);
    s2 += w[static_cast<size_t>(i)] * w[static_cast<size_t>(i)];
  }
  std::vector<long double> acc(static_cast<size_t>(len / 2 + 1), 0.0L);
  for (int64_t k = 0; k < segments; ++k) {
    long double mean = 0;
    for (int64_t i = 0; i < len; ++i) mean += x[static_cast<size_t>(k * step + i)];
    mean /= len;
    for (int64_t j = 0; j <= len / 2; ++j) {
      long double re = 0, im = 0;
      for (int64_t i = 0; i < len; ++i) {
        const long double v =
            (x[static_cast<size_t>(k * step + i)] - mean) * w[static_cast<size_t>(i)];
        const long double a = -2.0L * kPi * static_cast<long double>((j * i) % len) / len;
        re += v * std::cos(a);
        im += v * std::sin(a);
      }
      acc[static_cast<size_t>(j)] += re * re + im * im;
    }
  }
  std::vector<double> psd(acc.size());
  for (size_t j = 0; j < acc.size(); ++j) {
    const long double one_sided = (j == 0 || j == acc.size() - 1) ? 1.0L : 2.0L;
    psd[j] = static_cast<double>(acc[j] * one_sided / (fs * s2 * segments));
  }
  return psd;
}

TEST(WelchPsd, AgreesWithItsDefinition) {
  const double fs = 250.0;
  // Not a whole number of half segments: the tail past the last segment is left out.
  const std::vector<double> x = Gaussian(256 * 9 + 77, 0.3, 4.0, 7);
  PsdOptions o;
  o.segment = 256;
  const std::optional<PsdResult> r = WelchPsd(std::span<const double>(x), fs, o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->segments, 17);
  const std::vector<double> want = DirectWelch(x, 256, fs);
  ASSERT_EQ(r->psd.size(), want.size());
  for (size_t j = 1; j < want.size(); ++j) {
    EXPECT_NEAR(r->psd[j], want[j], 1e-9 * want[j]) << "bin " << j;
    EXPECT_DOUBLE_EQ(r->freq_hz[j], j * fs / 256.0);
    EXPECT_DOUBLE_EQ(r->asd[j], std::sqrt(r->psd[j]));
  }
  // DC: each segment's mean is removed, so only the window's leak of the rest is left.
  EXPECT_NEAR(r->psd[0], want[0], 1e-9 * want[1]);
}

TEST(WelchPsd, FloatRecordsAsDoubles) {
  const std::vector<double> d = Gaussian(4096, 1.0, 0.0, 3);
  std::vector<float> f(d.begin(), d.end());
  std::vector<double> back(f.begin(), f.end());
  PsdOptions o;
  o.segment = 512;
  const auto rf = WelchPsd(std::span<const float>(f), 100.0, o);
  const auto rd = WelchPsd(std::span<const double>(back), 100.0, o);
  ASSERT_TRUE(rf && rd);
  EXPECT_EQ(rf->psd, rd->psd);
}

// The real transform against FFTW's on random input, at the lengths a long record uses.
class RealFftTest : public ::testing::TestWithParam<std::tuple<int64_t, bool>> {};

TEST_P(RealFftTest, MatchesFftw) {
  const int64_t n = std::get<0>(GetParam());
  std::vector<double> x = Gaussian(static_cast<size_t>(n), 1.0, 0.5, 11);
  std::vector<double> in = x;
  std::vector<std::complex<double>> out(static_cast<size_t>(n / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(),
                                        reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  analysis::RealFft fft(n, std::get<1>(GetParam()));
  std::vector<double> re(static_cast<size_t>(n / 2 + 1)), im(static_cast<size_t>(n / 2 + 1));
  fft.Forward(x, re, im);
  double energy = 0;
  for (const auto& c : out) energy += std::norm(c);
  const double scale = std::sqrt(energy / static_cast<double>(out.size()));
  for (size_t j = 0; j < out.size(); ++j) {
    EXPECT_NEAR(re[j], out[j].real(), 1e-12 * scale) << "bin " << j;
    EXPECT_NEAR(im[j], out[j].imag(), 1e-12 * scale) << "bin " << j;
  }
}

// One Welch segment's power, from float samples with an offset and a window, added to what the
// bins held: against FFTW on the same mean-removed, windowed segment.
TEST_P(RealFftTest, SegmentPowerMatchesFftw) {
  const int64_t n = std::get<0>(GetParam());
  const auto un = static_cast<size_t>(n);
  const std::vector<double> g = Gaussian(un, 1.0, 40.0, 12);
  const std::vector<float> seg(g.begin(), g.end());
  const std::vector<double> w = Gaussian(un, 0.3, 1.0, 13);
  long double sum = 0;
  for (const float v : seg) sum += v;
  const double mean = static_cast<double>(sum / static_cast<long double>(n));
  std::vector<double> in(un);
  for (size_t i = 0; i < un; ++i) in[i] = (static_cast<double>(seg[i]) - mean) * w[i];
  std::vector<std::complex<double>> out(un / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(),
                                        reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  analysis::RealFft fft(n, std::get<1>(GetParam()));
  std::vector<double> acc(un / 2 + 1);
  for (size_t j = 0; j < acc.size(); ++j) acc[j] = static_cast<double>(j);
  fft.AddSegmentPower(seg, w, acc);
  double energy = 0;
  for (const auto& c : out) energy += std::norm(c);
  const double scale = energy / static_cast<double>(out.size());
  for (size_t j = 0; j < out.size(); ++j) {
    EXPECT_NEAR(acc[j] - static_cast<double>(j), std::norm(out[j]), 1e-11 * scale) << "bin " << j;
  }
}

// Two segments in one transform: their powers, held until taken, added to what the bins held,
// against FFTW on each mean-removed, windowed segment. The second segment is far smaller than
// the first (both share the transform's rounding) and a second take starts afresh.
TEST_P(RealFftTest, SegmentPairPowerMatchesFftw) {
  const int64_t n = std::get<0>(GetParam());
  if (n < 16) GTEST_SKIP() << "pairs start at 16 points";
  const auto un = static_cast<size_t>(n);
  const std::vector<double> ga = Gaussian(un, 1.0, 40.0, 14);
  const std::vector<double> gb = Gaussian(un, 1e-3, -7.0, 15);
  const std::vector<float> a(ga.begin(), ga.end());
  const std::vector<float> b(gb.begin(), gb.end());
  const std::vector<double> w = Gaussian(un, 0.3, 1.0, 16);
  const auto power = [&](const std::vector<float>& seg) {
    long double sum = 0;
    for (const float v : seg) sum += v;
    const double mean = static_cast<double>(sum / static_cast<long double>(n));
    std::vector<double> in(un);
    for (size_t i = 0; i < un; ++i) in[i] = (static_cast<double>(seg[i]) - mean) * w[i];
    std::vector<std::complex<double>> out(un / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(
        static_cast<int>(n), in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> p(out.size());
    for (size_t j = 0; j < out.size(); ++j) p[j] = std::norm(out[j]);
    return p;
  };
  const std::vector<double> pa = power(a);
  const std::vector<double> pb = power(b);
  analysis::RealFft fft(n, std::get<1>(GetParam()));
  for (int take = 0; take < 2; ++take) {
    std::vector<double> acc(un / 2 + 1);
    for (size_t j = 0; j < acc.size(); ++j) acc[j] = static_cast<double>(j);
    // The first take holds the pair twice, the second once.
    if (take == 0) fft.AddSegmentPairPower(a, b, w);
    fft.AddSegmentPairPower(b, a, w);
    fft.TakePairPower(acc);
    double energy = 0;
    for (const double v : pa) energy += v;
    const double scale = energy / static_cast<double>(pa.size());
    const double times = take == 0 ? 2.0 : 1.0;
    for (size_t j = 0; j < acc.size(); ++j) {
      EXPECT_NEAR(acc[j] - static_cast<double>(j), times * (pa[j] + pb[j]), 1e-11 * scale)
          << "take " << take << " bin " << j;
    }
  }
}

// Each length with the build the processor runs and with the generic one; 2048 and 4096 are the
// first lengths whose stages run past one cache block.
INSTANTIATE_TEST_SUITE_P(Lengths, RealFftTest,
                         ::testing::Combine(::testing::Values(4, 8, 16, 32, 64, 1024, 2048, 4096,
                                                              32768, 65536),
                                            ::testing::Bool()));

// White noise of one-sided density D sampled at fs has the variance D^2 fs / 2; its Welch
// estimate lies flat at D, the band mean and the floor with it.
TEST(WelchPsd, WhiteNoiseReadsItsDensity) {
  const double fs = 200.0;
  const double d = 0.01;
  const std::vector<double> x = Gaussian(200 * 3600, d * std::sqrt(fs / 2.0), 1.5, 5);
  const auto r = WelchPsd(std::span<const double>(x), fs);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->segment, 2048);  // the first power of two resolving 0.1 Hz at 200 Hz
  EXPECT_NEAR(r->bin_hz, 200.0 / 2048.0, 1e-15);
  EXPECT_NEAR(r->enbw_hz, 1.5 * r->bin_hz, 1e-12);
  EXPECT_GT(r->band_bins, 90);
  EXPECT_NEAR(r->band_mean, d, 0.02 * d);
  EXPECT_NEAR(r->floor, d, 0.02 * d);
}

// A sinusoid of amplitude A puts its mean square A^2 / 2 under its peak, and the floor stays
// with the noise beside it.
TEST(WelchPsd, SinePowerUnderItsPeak) {
  const double fs = 1000.0;
  const int64_t len = 1024;
  const double f0 = 100 * fs / len;
  std::vector<double> x = Gaussian(len * 32, 1e-3, 0.0, 9);
  for (size_t i = 0; i < x.size(); ++i) x[i] += 2.0 * std::sin(2 * kPi * f0 * i / fs);
  PsdOptions o;
  o.segment = len;
  const auto r = WelchPsd(std::span<const double>(x), fs, o);
  ASSERT_TRUE(r);
  double power = 0;
  for (size_t j = 95; j <= 105; ++j) power += r->psd[j] * r->bin_hz;
  EXPECT_NEAR(power, 2.0, 1e-3);
  EXPECT_LT(r->floor, 1e-3);
}

TEST(WelchPsd, BandWithoutBinsIsNoFigure) {
  const std::vector<double> x = Gaussian(64, 1.0, 0.0, 1);
  PsdOptions o;
  o.segment = 16;
  o.band_lo_hz = 2.1;
  o.band_hi_hz = 2.2;  // between the bins of 16 points at 10 Hz
  const auto r = WelchPsd(std::span<const double>(x), 10.0, o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->band_bins, 0);
}

struct SegmentCase {
  int64_t n;
  double fs;
  int64_t want;
};

class DefaultSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(DefaultSegmentTest, ResolvesATenthOfAHertzWhenTheRecordAllows) {
  const SegmentCase c = GetParam();
  EXPECT_EQ(analysis::DefaultPsdSegment(c.n, c.fs), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultSegmentTest,
    ::testing::Values(SegmentCase{57600000, 4000.0, 65536}, SegmentCase{1440000, 200.0, 2048},
                      // Short records: eight half-overlapped
                      // segments (4.5 lengths) at least.
                      SegmentCase{32768, 4000.0, 4096}, SegmentCase{4608, 4000.0, 1024},
                      SegmentCase{4607, 4000.0, 512}, SegmentCase{3000, 4000.0, 512},
                      SegmentCase{15, 100.0, 0}, SegmentCase{16, 100.0, 16},
                      SegmentCase{1000, 0.0, 16}));

struct RefusedCase {
  size_t n;
  double fs;
  int64_t segment;
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, GivesNoEstimate) {
  const RefusedCase c = GetParam();
  const std::vector<double> x(c.n, 1.0);
  PsdOptions o;
  o.segment = c.segment;
  EXPECT_FALSE(WelchPsd(std::span<const double>(x), c.fs, o));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTest,
                         ::testing::Values(RefusedCase{1000, 100.0, 100},  // not a power of two
                                           RefusedCase{1000, 100.0, 8},    // too short
                                           RefusedCase{100, 100.0, 128},   // record too short
                                           RefusedCase{10, 100.0, 0},      // no default
                                           RefusedCase{1000, -1.0, 0}, RefusedCase{1000, NAN, 64}));

}  // namespace
