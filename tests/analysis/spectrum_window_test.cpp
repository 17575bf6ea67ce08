// The spectrum's windows, dB and averaging against FFTW and against the arithmetic written out.

#include "analysis/spectrum_window.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/spectrum.h"
#include "core/state.h"

namespace {

// Each test builds codes in memory, runs the analysis on them and compares the outcome with FFTW,
// with the plain transform or with figures worked out by hand. A `Recorded` owns the codes, the
// channel and the work arrays of one run, and its `Input` describes them to the analysis, which
// leaves the magnitudes in `buffer`. `Reference` supplies the weights for the FFTW comparison, so
// that an error in the analysis's own weights can't cancel out. Random codes come from fixed
// seeds, so a failure repeats.
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kOffset = 2048;
constexpr float kScale = 0.01f;
constexpr float kRateHz = 1000.0f;

// The window written out from its textbook form, independent of the code under test.
double Reference(SpectrumWindow w, int32_t i, int32_t n) {
  // Dividing by n, not n - 1, gives the periodic window: weight i = n would repeat weight 0, and
  // the middle falls exactly on i = n / 2.
  const double t = 2 * kPi * i / n;
  if (w == SpectrumWindow::kHann) return std::pow(std::sin(kPi * i / n), 2);  // = (1 - cos t) / 2
  if (w == SpectrumWindow::kFlatTop) {
    return 0.21557895 - 0.41663158 * std::cos(t) + 0.277263158 * std::cos(2 * t) -
           0.083578947 * std::cos(3 * t) + 0.006947368 * std::cos(4 * t);
  }
  return 1.0;
}

struct Recorded {
  std::vector<int32_t> codes;  // CodeBuf's layout: sample k at k
  ChannelInfo channel;
  std::vector<double> buffer, real, imag;
  // Samples occupy 1 to n, so n + 1 elements are the least that fit; index 0 holds no sample.
  explicit Recorded(int32_t n) : codes(static_cast<size_t>(n) + 2, 0) {
    channel.scale = kScale;
    channel.offset = kOffset;
    PrepareFftArrays(n, buffer, real, imag);
  }
  SpectrumInput Input(int32_t n) const {
    SpectrumInput in;
    in.codes = codes;
    in.sample_count = n;
    in.points = n;
    // A pointer into this object: the `Recorded` must outlive the input made from it.
    in.channel = &channel;
    in.sample_rate_hz = kRateHz;
    return in;
  }
};

struct WindowCase {
  SpectrumWindow window;
  int32_t n;
};

class WindowAgainstFftw : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowAgainstFftw, MagnitudesAreFftwsOfTheWindowedCodesAboutTheirMean) {
  const auto [window, n] = GetParam();
  Recorded run(n);
  std::mt19937 rng(static_cast<uint32_t>(n) * 7 + static_cast<uint32_t>(window));
  std::uniform_int_distribution<int32_t> code(0, 4095);
  for (int32_t k = 1; k <= n; ++k) run.codes[static_cast<size_t>(k)] = code(rng);

  ASSERT_TRUE(ComputeWindowedSpectrum(run.Input(n), window, run.buffer, run.real, run.imag));

  double* in = fftw_alloc_real(static_cast<size_t>(n));
  // A real transform of n points has n / 2 + 1 distinct bins, the rest being their mirror images.
  fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n) / 2 + 1);
  double weight_sum = 0;
  for (int32_t i = 0; i < n; ++i) weight_sum += Reference(window, i, n);
  // Dividing by the mean weight gives a tone on a bin its unwindowed height again: Hann weights
  // average 0.5, so the windowed samples are doubled.
  const double gain = weight_sum / n;  // the mean weight, computed here from the weights
  double mean = 0;
  // The mean goes before the weights are applied; afterwards the window would already have spread
  // it into the bins beside DC.
  for (int32_t i = 0; i < n; ++i) mean += run.codes[static_cast<size_t>(i) + 1] - kOffset;
  mean /= n;
  for (int32_t i = 0; i < n; ++i) {
    in[i] =
        (run.codes[static_cast<size_t>(i) + 1] - kOffset - mean) * Reference(window, i, n) / gain;
  }
  // FFTW_ESTIMATE plans without touching the arrays; a measuring plan would overwrite the samples
  // already in `in`.
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  fftw_execute(plan);
  // A cosine of A codes on a bin has magnitude A * n / 2, and g is 1 / (1024 * n), so the result
  // is A / 2048: a fraction of half the 4096-code range.
  const double g = 2.0 / (4096.0 * n / 2.0);
  double worst = 0;
  for (int32_t k = 0; k < n / 2; ++k) {
    double expected = std::hypot(out[k][0], out[k][1]) * g;
    // The factor 2 in g joins a bin with its mirror image; DC has none.
    if (k == 0) expected /= 2;
    worst = std::max(worst, std::abs(run.buffer[static_cast<size_t>(k)] - expected));
  }
  fftw_destroy_plan(plan);
  fftw_free(out);
  fftw_free(in);
  EXPECT_LT(worst, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowAgainstFftw,
                         testing::Values(WindowCase{SpectrumWindow::kHann, 256},
                                         WindowCase{SpectrumWindow::kHann, 4096},
                                         WindowCase{SpectrumWindow::kFlatTop, 512},
                                         WindowCase{SpectrumWindow::kFlatTop, 32768}),
                         [](const testing::TestParamInfo<WindowCase>& p) {
                           // The test framework takes only letters, digits and underscores in
                           // these names, hence "HannN256".
                           return std::string(p.param.window == SpectrumWindow::kHann ? "Hann"
                                                                                      : "FlatTop") +
                                  "N" + std::to_string(p.param.n);
                         });

// No window is the plain transform to the bit.
TEST(SpectrumWindow, NoneIsThePlainSpectrumBitForBit) {
  constexpr int32_t n = 1024;
  // Separate work arrays for each run, so neither result can be left over from the other.
  Recorded a(n), b(n);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> code(0, 4095);
  for (int32_t k = 1; k <= n; ++k) a.codes[static_cast<size_t>(k)] = code(rng);
  b.codes = a.codes;
  const std::optional<SpectrumPeak> plain = ComputeSpectrum(a.Input(n), a.buffer, a.real, a.imag);
  const std::optional<SpectrumPeak> none =
      ComputeWindowedSpectrum(b.Input(n), SpectrumWindow::kNone, b.buffer, b.real, b.imag);
  ASSERT_TRUE(plain && none);
  EXPECT_EQ(a.buffer, b.buffer);
  EXPECT_EQ(plain->peak, none->peak);
  EXPECT_EQ(plain->peak_bin, none->peak_bin);
}

// A tone between two bins: the flat top reads its amplitude within 0.01 dB, the Hann window
// within its 1.42 dB scalloping, the plain transform lower still.
TEST(SpectrumWindow, FlatTopReadsAToneBetweenBinsAtItsAmplitude) {
  constexpr int32_t n = 2048;
  constexpr double amplitude = 1000;  // codes peak
  constexpr double bin = 100.5;
  // A refused run gives 0, whose logarithm is minus infinity, so the dB checks below fail instead
  // of reading an empty result.
  auto peak_of = [&](SpectrumWindow w) {
    Recorded run(n);
    for (int32_t k = 1; k <= n; ++k) {
      // Half a cycle is left over after 100 whole ones, which puts the tone midway between bins
      // 100 and 101, the worst case for reading its height.
      run.codes[static_cast<size_t>(k)] =
          kOffset +
          static_cast<int32_t>(std::lround(amplitude * std::cos(2 * kPi * bin * (k - 1) / n)));
    }
    const auto r = ComputeWindowedSpectrum(run.Input(n), w, run.buffer, run.real, run.imag);
    return r ? static_cast<double>(r->peak_units) : 0.0;
  };
  const double expected = BinAmplitude(amplitude / 2048.0, kScale);
  EXPECT_NEAR(20 * std::log10(peak_of(SpectrumWindow::kFlatTop) / expected), 0.0, 0.01);
  const double hann = peak_of(SpectrumWindow::kHann);
  // -1.42 dB is a factor of about 0.85; without a window the same tone drops to about 2 / pi, or
  // 0.64.
  EXPECT_NEAR(20 * std::log10(hann / expected), -1.42, 0.05);
  EXPECT_LT(peak_of(SpectrumWindow::kNone), hann);
}

// A small tone over a large mean: through a window the peak is the tone's, not the mean's
// leakage into the bins beside DC.
TEST(SpectrumWindow, ALargeMeanDoesNotTakeThePeakFromATone) {
  constexpr int32_t n = 1024;
  for (SpectrumWindow w : {SpectrumWindow::kHann, SpectrumWindow::kFlatTop}) {
    Recorded run(n);
    for (int32_t k = 1; k <= n; ++k) {
      // The mean is 40 times the tone, and the tone makes 50 whole cycles, so its peak belongs
      // exactly in bin 50.
      run.codes[static_cast<size_t>(k)] =
          kOffset + 800 +
          static_cast<int32_t>(std::lround(20 * std::sin(2 * kPi * 50 * (k - 1) / n)));
    }
    const auto r = ComputeWindowedSpectrum(run.Input(n), w, run.buffer, run.real, run.imag);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->peak_bin, 50) << SpectrumWindowName(w);
    EXPECT_NEAR(run.buffer[0], 0.0, 1e-9) << "the mean is taken out first";
  }
}

struct DbCase {
  double amplitude;
  double db;
};

class AmplitudeInDb : public testing::TestWithParam<DbCase> {};

TEST_P(AmplitudeInDb, IsTwentyLogTenOfTheUnits) {
  EXPECT_NEAR(AmplitudeDb(GetParam().amplitude), GetParam().db, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, AmplitudeInDb,
                         testing::Values(DbCase{1.0, 0.0}, DbCase{10.0, 20.0}, DbCase{0.001, -60.0},
                                         DbCase{0.5, -6.020599913279624}, DbCase{0.0, -200.0},
                                         DbCase{-1.0, -200.0}, DbCase{1e-30, -200.0}));

TEST(SpectrumWindow, NamesAndCommandLineWords) {
  EXPECT_EQ(SpectrumWindowName(SpectrumWindow::kNone), "none");
  EXPECT_EQ(SpectrumWindowName(SpectrumWindow::kHann), "Hann");
  EXPECT_EQ(SpectrumWindowName(SpectrumWindow::kFlatTop), "flat top");
  EXPECT_EQ(SpectrumWindowFromText("hann"), SpectrumWindow::kHann);
  EXPECT_EQ(SpectrumWindowFromText("flattop"), SpectrumWindow::kFlatTop);
  EXPECT_EQ(SpectrumWindowFromText("none"), SpectrumWindow::kNone);
  // The words are matched with their case, and the display name "Hann" is not one of them; unknown
  // or empty text gives no window at all.
  EXPECT_EQ(SpectrumWindowFromText("Hann"), std::nullopt);
  EXPECT_EQ(SpectrumWindowFromText(""), std::nullopt);
}

// The mean of the last K, the oldest replaced first; a new length starts over.
TEST(SpectrumAverage, IsTheMeanOfTheLastKSpectra) {
  constexpr int32_t n = 8;  // four bins
  // Carried from one `add` to the next, so the expectations below hold only in the order written.
  std::vector<std::vector<double>> history;
  int32_t next = 0, points = 0;
  auto add = [&](double v, int32_t k, int32_t len = n) {
    std::vector<double> buffer(static_cast<size_t>(len), -1.0);  // upper half: input, untouched
    // Every bin gets the same value, so bin 0 alone shows the average, which is written back over
    // the spectrum.
    std::fill_n(buffer.begin(), len / 2, v);
    AverageSpectra(buffer, len, k, history, next, points);
    EXPECT_EQ(buffer[static_cast<size_t>(len / 2)], -1.0) << "the upper half is the input";
    return buffer[0];
  };
  EXPECT_DOUBLE_EQ(add(1, 3), 1.0);
  // Until K spectra have come, the mean is over those present: (1 + 2) / 2, not divided by 3.
  EXPECT_DOUBLE_EQ(add(2, 3), 1.5);
  EXPECT_DOUBLE_EQ(add(6, 3), 3.0);
  EXPECT_DOUBLE_EQ(add(10, 3), 6.0) << "(2 + 6 + 10) / 3: the first is gone";
  EXPECT_DOUBLE_EQ(add(4, 3, 16), 4.0) << "another length starts over";
  EXPECT_DOUBLE_EQ(add(5, 1, 16), 5.0) << "K = 1 is the spectrum itself";
}

// Weights: the Hann window is 0 at the first point and 1 in the middle; the flat top's middle
// weight is the sum of its coefficients.
TEST(SpectrumWindow, WeightsAtTheEdgeAndTheMiddle) {
  EXPECT_NEAR(SpectrumWindowWeight(SpectrumWindow::kHann, 0, 64), 0.0, 1e-15);
  EXPECT_NEAR(SpectrumWindowWeight(SpectrumWindow::kHann, 32, 64), 1.0, 1e-15);
  // At the middle t is pi, so the cosines alternate between -1 and 1 and cancel the alternating
  // signs; the published digits add up to 1.000000003, not 1.
  EXPECT_NEAR(SpectrumWindowWeight(SpectrumWindow::kFlatTop, 32, 64), 1.000000003, 1e-9);
  EXPECT_EQ(SpectrumWindowWeight(SpectrumWindow::kNone, 5, 64), 1.0);
}

}  // namespace
