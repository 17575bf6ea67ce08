#include "analysis/spectrum.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/channels.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int16_t kInput = 1;
constexpr int32_t kOffset = 2048;
constexpr float kScale = 1.0f / 820.0f;
constexpr float kRateHz = 1000.0f;

// The computation on a state's arrays and fields, kept as the program keeps it (StoreSpectrum of
// the spectrum plot): the analysis sees only the values it is handed.
void Prepare(ProgramState& s) {
  PrepareFftArrays(s.PlotSamples, s.FftBuffer, s.FftReal, s.FftImag);
}
bool Load(ProgramState& s) {
  return LoadFftInput(s.CodeBuf, SelectedChannel(s), s.PlotSamples, s.FftBuffer);
}
bool Transform(ProgramState& s) {
  return ComputeFft(s.PlotSamples, s.FftBits, s.FftBuffer, s.FftReal, s.FftImag);
}
void Keep(ProgramState& s, const SpectrumPeak& r) {
  s.FftPeak = r.peak;
  s.FftPeakBin = r.peak_bin;
  s.FftYScale = SpectrumAutoYScale(s.FftPeak);
  s.FftBinHz = r.bin_hz;
  s.FftPeakUnits = r.peak_units;
  s.FftPeakHz = r.peak_hz;
}
void Peak(ProgramState& s) {
  Keep(s, FindSpectrumPeak(s.FftBuffer, s.PlotSamples, s.FftPeakBin, SelectedChannel(s),
                           s.SampleRateHz));
}
bool Spectrum(ProgramState& s) {
  SpectrumInput in;
  in.codes = s.CodeBuf;
  in.sample_count = s.SampleCount;
  in.points = s.PlotSamples;
  in.channel = SelectedChannel(s);
  in.bits = s.FftBits;
  in.sample_rate_hz = s.SampleRateHz;
  in.previous_bin = s.FftPeakBin;
  const std::optional<SpectrumPeak> r = ComputeSpectrum(in, s.FftBuffer, s.FftReal, s.FftImag);
  if (r) Keep(s, *r);
  return r.has_value();
}

// A state ready for a spectrum of n points: 12-bit normalisation, an accelerometer-like channel
// (offset 2048, 820 codes per unit) selected, a completed run of n samples at 1 kHz. Held on
// the heap: the code and value buffers are large.
std::unique_ptr<ProgramState> MakeState(int32_t n) {
  auto s = std::make_unique<ProgramState>();
  s->FftBits = 12;
  s->PlotSamples = n;
  s->SampleCount = n;
  s->SampleRateHz = kRateHz;
  s->InputSelect = kInput;
  s->ChannelTable[kInput].scale = kScale;
  s->ChannelTable[kInput].offset = kOffset;
  Prepare(*s);
  return s;
}

// Fills CodeBuf[1..n] with offset + f(i), i = 0..n-1, rounded to whole codes.
void FillCodes(ProgramState& s, int32_t n, const std::function<double(int32_t)>& f) {
  for (int32_t i = 0; i < n; ++i) {
    s.CodeBuf[static_cast<size_t>(i) + 1] = kOffset + static_cast<int32_t>(std::lround(f(i)));
  }
}

// Sum of cosines of the given amplitudes (codes peak) exactly on the given bins.
std::function<double(int32_t)> Tones(int32_t n, std::vector<std::pair<int32_t, double>> tones,
                                     double dc = 0.0) {
  return [n, tones = std::move(tones), dc](int32_t i) {
    double v = dc;
    for (const auto& [bin, amplitude] : tones) {
      v += amplitude * std::cos(kTwoPi * static_cast<double>(bin) * i / n);
    }
    return v;
  };
}

// --- The transform against FFTW ---------------------------------------------------------------

class FftAgainstFftw : public testing::TestWithParam<int32_t> {};

TEST_P(FftAgainstFftw, MatchesRealToComplexTransformOnRandomCodes) {
  const int32_t n = GetParam();
  auto s = MakeState(n);
  std::mt19937 rng(static_cast<uint32_t>(n));
  std::uniform_int_distribution<int32_t> code(0, 4095);
  for (int32_t i = 1; i <= n; ++i) s->CodeBuf[static_cast<size_t>(i)] = code(rng);

  ASSERT_TRUE(Load(*s));
  const std::vector<double> input(s->FftBuffer.begin(), s->FftBuffer.begin() + n);
  ASSERT_TRUE(Transform(*s));

  double* in = fftw_alloc_real(static_cast<size_t>(n));
  fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n) / 2 + 1);
  std::copy(input.begin(), input.end(), in);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  fftw_execute(plan);

  // Same normalisation: 1.0 is 2048 codes peak; the DC bin is halved.
  const double g = 2.0 / (4096.0 * n / 2.0);
  double worst_magnitude = 0.0;
  double worst_part = 0.0;
  for (int32_t k = 0; k < n / 2; ++k) {
    const double re = out[k][0];
    const double im = out[k][1];
    double expected = std::sqrt(re * re + im * im) * g;
    if (k == 0) expected /= 2.0;
    worst_magnitude = std::max(worst_magnitude, std::abs(s->FftBuffer[k] - expected));
    // The complex bins too, in the same units: a conjugated or permuted result fails here.
    worst_part =
        std::max({worst_part, std::abs(s->FftReal[k] - re) * g, std::abs(s->FftImag[k] - im) * g});
  }
  fftw_destroy_plan(plan);
  fftw_free(out);
  fftw_free(in);

  EXPECT_LT(worst_magnitude, 1e-6);
  EXPECT_LT(worst_part, 1e-6);
  // The upper half of the buffer is not overwritten: it still holds the input codes.
  for (int32_t i = n / 2; i < n; ++i) ASSERT_EQ(s->FftBuffer[i], input[i]) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(OfferedLengths, FftAgainstFftw,
                         testing::Values(256, 512, 1024, 2048, 4096, 8192, 16384, 32768),
                         [](const testing::TestParamInfo<int32_t>& p) {
                           return "N" + std::to_string(p.param);
                         });

// The transform in the plain loop order of its description (groups J outer, butterflies I inner,
// the twiddle recurrence per stage), over a copy of the input. The library reorders the
// butterflies for the cache; each butterfly's arithmetic must stay the same to the bit.
void PlainOrderFft(std::vector<double>& buf, int64_t n, int32_t bits, std::vector<double>& re,
                   std::vector<double>& im) {
  re.assign(static_cast<size_t>(n) + 1, 0.0);
  im.assign(static_cast<size_t>(n) + 1, 0.0);
  std::copy_n(buf.begin(), n, re.begin());
  const int64_t half = static_cast<int64_t>(std::nearbyint(n / 2.0));
  const int64_t m = static_cast<int64_t>(std::nearbyint(std::log(n) / std::log(2.0)));
  int64_t j = -half;
  for (int64_t i = 0; i < n; ++i) {
    int64_t k = half;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (int64_t l = 1; l <= m; ++l) {
    const int64_t le = int64_t{1} << l;
    const int64_t le2 = le / 2;
    double ur = 1.0;
    double ui = 0.0;
    const double sr = std::cos(3.14159265 / le2);
    const double si = -std::sin(3.14159265 / le2);
    for (int64_t jj = 0; jj < le2; ++jj) {
      for (int64_t i = jj; i < n; i += le) {
        const int64_t ip = i + le2;
        const double tr = ur * re[ip] - ui * im[ip];
        const double ti = ui * re[ip] + ur * im[ip];
        re[ip] = re[i] - tr;
        im[ip] = im[i] - ti;
        re[i] = re[i] + tr;
        im[i] = im[i] + ti;
      }
      const double old_ur = ur;
      ur = sr * ur - si * ui;
      ui = sr * ui + si * old_ur;
    }
  }
  const double g = 2.0 / (std::pow(2.0, bits) * n / 2.0);
  const double g2 = g * g;
  buf[0] = std::sqrt((im[0] * im[0] + re[0] * re[0]) * g2) / 2.0;
  for (int64_t k = 1; k < half; ++k) buf[k] = std::sqrt((im[k] * im[k] + re[k] * re[k]) * g2);
}

class FftLoopOrder : public testing::TestWithParam<int32_t> {};

TEST_P(FftLoopOrder, GivesTheSameBitsAsThePlainOrder) {
  const int32_t n = GetParam();
  auto s = MakeState(n);
  std::mt19937 rng(static_cast<uint32_t>(n) + 7);
  std::uniform_int_distribution<int32_t> code(0, 4095);
  for (int32_t i = 1; i <= n; ++i) s->CodeBuf[static_cast<size_t>(i)] = code(rng);
  ASSERT_TRUE(Load(*s));
  std::vector<double> expected = s->FftBuffer;
  std::vector<double> re;
  std::vector<double> im;
  PlainOrderFft(expected, n, 12, re, im);

  ASSERT_TRUE(Transform(*s));
  EXPECT_TRUE(s->FftBuffer == expected);
  EXPECT_TRUE(s->FftReal == re);
  EXPECT_TRUE(s->FftImag == im);
}

// The offered lengths, the smallest ones, and lengths one short of a power of two (which run
// through using the spare index N).
INSTANTIATE_TEST_SUITE_P(Lengths, FftLoopOrder,
                         testing::Values(2, 4, 8, 64, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                         32768, 7, 2047, 4095),
                         [](const testing::TestParamInfo<int32_t>& p) {
                           return "N" + std::to_string(p.param);
                         });

// Each instruction set the transform is compiled for gives the plain order's bits, on a signal
// with zeros and negative values (signed zeros and cancellations) and on random codes, up to the
// longest power of two the buffers hold.
struct PathCase {
  FftPath path;
  int32_t n;
  bool random;
};

class FftPaths : public testing::TestWithParam<PathCase> {
 protected:
  void TearDown() override { UseFftPath(initial_); }
  FftPath initial_ = SpectrumFftPath();
};

TEST_P(FftPaths, GiveTheSameBitsAsThePlainOrder) {
  const PathCase c = GetParam();
  if (!UseFftPath(c.path)) GTEST_SKIP() << "this processor has no " << FftPathName(c.path);
  ASSERT_EQ(SpectrumFftPath(), c.path);
  auto s = MakeState(c.n);
  std::mt19937 rng(static_cast<uint32_t>(c.n) + 11);
  std::uniform_int_distribution<int32_t> code(0, 4095);
  for (int32_t i = 1; i <= c.n; ++i) {
    // A square wave about the offset with runs of the offset itself: exact zeros in and out.
    s->CodeBuf[static_cast<size_t>(i)] =
        c.random ? code(rng) : kOffset + ((i / 3) % 4 == 0 ? 0 : ((i / 5) % 2 == 0 ? 700 : -700));
  }
  ASSERT_TRUE(Load(*s));
  std::vector<double> expected = s->FftBuffer;
  std::vector<double> re;
  std::vector<double> im;
  PlainOrderFft(expected, c.n, 12, re, im);

  ASSERT_TRUE(Transform(*s));
  ASSERT_EQ(s->FftBuffer.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(std::signbit(s->FftBuffer[k]), std::signbit(expected[k])) << k;
    ASSERT_EQ(s->FftBuffer[k], expected[k]) << k;
  }
  for (size_t k = 0; k < re.size(); ++k) {
    ASSERT_EQ(s->FftReal[k], re[k]) << k;
    ASSERT_EQ(s->FftImag[k], im[k]) << k;
    ASSERT_EQ(std::signbit(s->FftReal[k]), std::signbit(re[k])) << k;
    ASSERT_EQ(std::signbit(s->FftImag[k]), std::signbit(im[k])) << k;
  }
}

std::vector<PathCase> PathCases() {
  std::vector<PathCase> cases;
  for (FftPath path : {FftPath::kPlain, FftPath::kAvx2, FftPath::kAvx512}) {
    for (int32_t n : {2, 8, 16, 32, 64, 1024, 2048, 8192, 32768, 65536}) {
      cases.push_back({path, n, true});
      cases.push_back({path, n, false});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftPaths, testing::ValuesIn(PathCases()),
                         [](const testing::TestParamInfo<PathCase>& p) {
                           return std::string(FftPathName(p.param.path)) + "_N" +
                                  std::to_string(p.param.n) +
                                  (p.param.random ? "_random" : "_square");
                         });

// --- Whole spectra of known signals -----------------------------------------------------------

struct ToneCase {
  std::string name;
  int32_t n;
  std::vector<std::pair<int32_t, double>> tones;  // bin, codes peak
  double dc;                                      // codes above the offset
  int32_t peak_bin;
  double peak;  // expected magnitude at peak_bin
  double tolerance;
  friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }
};

class SpectrumOfTones : public testing::TestWithParam<ToneCase> {};

TEST_P(SpectrumOfTones, ReportsThePeakBinAndItsValue) {
  const ToneCase& c = GetParam();
  auto s = MakeState(c.n);
  FillCodes(*s, c.n, Tones(c.n, c.tones, c.dc));
  ASSERT_TRUE(Spectrum(*s));

  EXPECT_EQ(s->FftPeakBin, c.peak_bin);
  EXPECT_NEAR(s->FftBuffer[static_cast<size_t>(c.peak_bin)], c.peak, c.tolerance);
  EXPECT_NEAR(s->FftPeak, c.peak, c.tolerance + 1e-7);
  EXPECT_NEAR(s->FftBuffer[0], std::abs(c.dc) / 2048.0, 1e-4);  // the halved DC bin
  EXPECT_FLOAT_EQ(s->FftYScale, static_cast<float>(std::min(1.0, 2.0 * s->FftPeak)));
  EXPECT_FLOAT_EQ(s->FftBinHz, kRateHz / static_cast<float>(c.n));
  EXPECT_FLOAT_EQ(s->FftPeakHz, static_cast<float>(c.peak_bin) * kRateHz / c.n);
  EXPECT_FLOAT_EQ(s->FftPeakUnits, static_cast<float>(kScale * (s->FftPeak * 2047.5)));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SpectrumOfTones,
    testing::Values(
        // A quarter-rate full-scale cosine has whole-code samples (2048, 0, -2048, 0): exact.
        ToneCase{"FullScaleQuarterRate256", 256, {{64, 2048.0}}, 0.0, 64, 1.0, 1e-9},
        ToneCase{"FullScaleQuarterRate32768", 32768, {{8192, 2048.0}}, 0.0, 8192, 1.0, 1e-9},
        // Other bins carry the rounding of the samples to whole codes.
        ToneCase{"FullScaleLowestBin", 2048, {{1, 2048.0}}, 0.0, 1, 1.0, 1e-4},
        ToneCase{"FullScaleHighestSearchedBin", 256, {{126, 2048.0}}, 0.0, 126, 1.0, 1e-4},
        ToneCase{"FullScaleOddBin", 4096, {{1237, 2048.0}}, 0.0, 1237, 1.0, 1e-4},
        // DC is never a candidate, however large.
        ToneCase{"LargeDcSmallTone", 1024, {{5, 20.0}}, 1500.0, 5, 20.0 / 2048.0, 1e-4},
        // N = 256 searches bins 1 to 126: a larger tone on bin 127 is not reported.
        ToneCase{"Bin127IsNotSearched",
                 256,
                 {{127, 2000.0}, {126, 100.0}, {1, 50.0}},
                 0.0,
                 126,
                 100.0 / 2048.0,
                 1e-4},
        ToneCase{
            "Bin127AloneLeavesBin1", 256, {{127, 2000.0}, {1, 50.0}}, 0.0, 1, 50.0 / 2048.0, 1e-4}),
    [](const testing::TestParamInfo<ToneCase>& p) { return p.param.name; });

TEST(Spectrum, ConstantAtTheOffsetCodeGivesZerosAndTheSmallestScale) {
  auto s = MakeState(2048);
  FillCodes(*s, 2048, [](int32_t) { return 0.0; });
  ASSERT_TRUE(Spectrum(*s));
  for (int32_t k = 0; k < 1024; ++k) ASSERT_EQ(s->FftBuffer[k], 0.0) << "bin " << k;
  EXPECT_EQ(s->FftPeak, 0.0f);
  EXPECT_EQ(s->FftPeakBin, 1);
  EXPECT_EQ(s->FftYScale, 0.001f);
  EXPECT_EQ(s->FftPeakUnits, 0.0f);
}

TEST(Spectrum, NoSampleRecordedChangesNothing) {
  auto s = MakeState(256);
  FillCodes(*s, 256, Tones(256, {{10, 1000.0}}));
  s->SampleCount = 0;
  s->FftPeak = 0.5f;
  s->FftPeakBin = 33;
  s->FftYScale = 0.25f;
  EXPECT_FALSE(Spectrum(*s));
  EXPECT_EQ(s->FftPeak, 0.5f);
  EXPECT_EQ(s->FftPeakBin, 33);
  EXPECT_EQ(s->FftYScale, 0.25f);
  EXPECT_EQ(s->FftBuffer[10], 0.0);
}

TEST(Spectrum, ARunStoppedEarlyStillUsesNEntries) {
  // The later codes are left from an earlier run: they take part in the transform.
  auto s = MakeState(256);
  FillCodes(*s, 256, Tones(256, {{16, 1024.0}}));
  s->SampleCount = 100;
  ASSERT_TRUE(Spectrum(*s));
  EXPECT_EQ(s->FftPeakBin, 16);
  EXPECT_NEAR(s->FftPeak, 0.5, 1e-4);
}

TEST(Spectrum, NoTimingGivesZeroFrequencies) {
  auto s = MakeState(512);
  FillCodes(*s, 512, Tones(512, {{40, 300.0}}));
  s->SampleRateHz = 0.0f;
  ASSERT_TRUE(Spectrum(*s));
  EXPECT_EQ(s->FftPeakBin, 40);
  EXPECT_EQ(s->FftBinHz, 0.0f);
  EXPECT_EQ(s->FftPeakHz, 0.0f);
}

// --- The peak search on given magnitudes -------------------------------------------------------

struct PeakCase {
  std::string name;
  int32_t n;
  std::vector<std::pair<int32_t, double>> bins;  // bin, magnitude; the others 0
  int32_t peak_bin;
  float peak;
  float y_scale;
  double others = 0.0;  // every other entry of FftBuffer
  friend void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.name; }
};

class PeakSearch : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakSearch, FindsTheLowestLargestCandidate) {
  const PeakCase& c = GetParam();
  auto s = MakeState(c.n);
  std::fill(s->FftBuffer.begin(), s->FftBuffer.end(), c.others);
  for (const auto& [bin, magnitude] : c.bins) s->FftBuffer[static_cast<size_t>(bin)] = magnitude;
  Peak(*s);
  EXPECT_EQ(s->FftPeakBin, c.peak_bin);
  EXPECT_EQ(s->FftPeak, c.peak);
  EXPECT_EQ(s->FftYScale, c.y_scale);
}

INSTANTIATE_TEST_SUITE_P(
    Magnitudes, PeakSearch,
    testing::Values(
        PeakCase{"EqualBinsReportTheLower", 1024, {{7, 0.25}, {3, 0.25}}, 3, 0.25f, 0.5f},
        // Compared as 32-bit floats: a difference below float precision is a tie.
        PeakCase{
            "EqualAsFloatReportTheLower", 1024, {{3, 0.25}, {7, 0.25 + 1e-12}}, 3, 0.25f, 0.5f},
        PeakCase{"DcIsNoCandidate", 1024, {{0, 0.9}, {5, 0.1}}, 5, 0.1f, 0.2f},
        PeakCase{"LastComputedBinIsNoCandidate", 256, {{127, 0.8}, {126, 0.1}}, 126, 0.1f, 0.2f},
        PeakCase{"FirstBinIsACandidate", 256, {{1, 0.01}}, 1, 0.01f, 0.02f},
        PeakCase{"ScaleCappedAtFullScale", 2048, {{10, 0.7}}, 10, 0.7f, 1.0f},
        PeakCase{"AllZeroPeaksAtBin1", 2048, {}, 1, 0.0f, 0.001f},
        // A transform that stopped early leaves codes, possibly negative: the scale stays
        // positive.
        PeakCase{"NegativeCodesLeftInTheBuffer", 300, {{9, -12.0}}, 9, -12.0f, 0.001f, -40.0},
        PeakCase{"TooShortForACandidate", 5, {{1, 0.3}}, 0, 0.0f, 0.001f},
        // Ties and maxima in different positions of an eight-bin stride, and in the tail after
        // the last whole stride.
        PeakCase{"EqualBinsFarApartReportTheLower",
                 1024,
                 {{509, 0.3}, {13, 0.3}, {100, 0.3}},
                 13,
                 0.3f,
                 0.6f},
        PeakCase{"PeakInTheTail", 32, {{14, 0.2}, {3, 0.1}}, 14, 0.2f, 0.4f},
        PeakCase{"NotANumberNeverWins",
                 1024,
                 {{2, std::numeric_limits<double>::quiet_NaN()}, {40, 0.1}},
                 40,
                 0.1f,
                 0.2f},
        PeakCase{"NothingAboveTheStartValueKeepsTheBin", 64, {}, 0, -9999.0f, 0.001f, -1e6}),
    [](const testing::TestParamInfo<PeakCase>& p) { return p.param.name; });

// --- Lengths and buffers the program never offers ---------------------------------------------

struct LengthCase {
  int32_t n;
  bool completes;  // the transform runs to the end
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.n << " points"; }

class UnofferedLength : public testing::TestWithParam<LengthCase> {};

// The state's arrays are sized exactly (fresh vectors), so a read or write past them is a heap
// overflow that the sanitizer reports.
TEST_P(UnofferedLength, StaysWithinTheArrays) {
  const LengthCase& c = GetParam();
  auto s = MakeState(c.n);
  const int32_t filled = std::clamp(c.n, 0, kBufLast);
  FillCodes(*s, filled, Tones(std::max(filled, 1), {{1, 500.0}}, 100.0));
  const bool loaded = Load(*s);
  const std::vector<double> input = s->FftBuffer;

  EXPECT_EQ(Transform(*s), c.completes);
  if (loaded && !c.completes) {
    EXPECT_EQ(s->FftBuffer, input) << "a stopped transform leaves its input in place";
  }
  Peak(*s);
  EXPECT_GT(s->FftYScale, 0.0f);
  EXPECT_LE(s->FftYScale, 1.0f);
  EXPECT_TRUE(Spectrum(*s) || c.n == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, UnofferedLength,
    testing::Values(
        // The running counter of the bit reversal runs out of carry: stopped there.
        LengthCase{1, false}, LengthCase{5, false}, LengthCase{6, false}, LengthCase{300, false},
        LengthCase{1000, false}, LengthCase{kFftMaxPoints, false},
        // One below a power of two reaches the spare index N and runs through.
        LengthCase{3, true}, LengthCase{4095, true}, LengthCase{65535, true}, LengthCase{2, true},
        // No array is sized for these.
        LengthCase{0, false}, LengthCase{-8, false}, LengthCase{kFftMaxPoints + 1, false},
        LengthCase{INT32_MAX, false}),
    [](const testing::TestParamInfo<LengthCase>& p) {
      return p.param.n < 0 ? "Minus" + std::to_string(-p.param.n) : "N" + std::to_string(p.param.n);
    });

TEST(Spectrum, BufferShorterThanTheLengthStopsTheTransform) {
  // Arrays sized for 256 points, then the length changed without resizing them.
  auto s = MakeState(256);
  FillCodes(*s, 1024, Tones(1024, {{8, 800.0}}));
  s->PlotSamples = 1024;
  EXPECT_FALSE(Load(*s));
  const std::vector<double> input = s->FftBuffer;
  EXPECT_FALSE(Transform(*s));
  EXPECT_EQ(s->FftBuffer, input);
  ASSERT_EQ(s->FftReal.size(), 1025u);
  EXPECT_TRUE(
      std::all_of(s->FftReal.begin() + 257, s->FftReal.end(), [](double v) { return v == 0.0; }));
  Peak(*s);  // searches only the bins the buffer has
  EXPECT_GT(s->FftYScale, 0.0f);
}

TEST(Spectrum, InputSelectOutsideTheTableChangesNothing) {
  for (int16_t input : {int16_t{-1}, int16_t{kChannelCount}, int16_t{INT16_MAX}}) {
    auto s = MakeState(256);
    FillCodes(*s, 256, Tones(256, {{10, 1000.0}}));
    s->InputSelect = input;
    s->FftPeakBin = 77;
    EXPECT_FALSE(Spectrum(*s)) << input;
    EXPECT_FALSE(Load(*s)) << input;
    EXPECT_EQ(s->FftPeakBin, 77) << input;
    EXPECT_EQ(s->FftBuffer[10], 0.0) << input;
  }
}

TEST(Spectrum, PrepareSizesAllThreeArraysAndClearsThem) {
  auto s = MakeState(2048);
  s->FftBuffer[5] = 3.0;
  s->PlotSamples = 512;
  Prepare(*s);
  EXPECT_EQ(s->FftBuffer, std::vector<double>(513, 0.0));
  EXPECT_EQ(s->FftReal.size(), 513u);
  EXPECT_EQ(s->FftImag.size(), 513u);
  s->PlotSamples = 0;
  Prepare(*s);
  EXPECT_EQ(s->FftBuffer.size(), 513u);
}

// On plain arrays, without a state: a tone of 1024 codes on bin 8 of 64 points at 640 Hz.
TEST(SpectrumOfArrays, ReturnsThePeakAndLeavesTheMagnitudesInTheBuffer) {
  constexpr int32_t n = 64;
  std::vector<int32_t> codes(n + 1, 0);
  for (int32_t i = 0; i < n; ++i) {
    codes[static_cast<size_t>(i) + 1] =
        100 + static_cast<int32_t>(std::lround(1024.0 * std::cos(kTwoPi * 8 * i / n)));
  }
  std::vector<double> buffer(n + 1, 0.0);
  std::vector<double> real;
  std::vector<double> imag;
  const ChannelInfo channel{0.5f, 100, "", ""};
  SpectrumInput in;
  in.codes = codes;
  in.sample_count = n;
  in.points = n;
  in.channel = &channel;
  in.sample_rate_hz = 640.0f;
  const std::optional<SpectrumPeak> r = ComputeSpectrum(in, buffer, real, imag);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->peak_bin, 8);
  EXPECT_NEAR(r->peak, 0.5, 1e-3);
  EXPECT_FLOAT_EQ(r->bin_hz, 10.0f);
  EXPECT_FLOAT_EQ(r->peak_hz, 80.0f);
  EXPECT_FLOAT_EQ(r->peak_units, static_cast<float>(BinAmplitude(r->peak, 0.5)));
  EXPECT_NEAR(buffer[8], 0.5, 1e-3);
  EXPECT_NEAR(buffer[0], 0.0, 1e-9) << "the offset code is removed";
  EXPECT_EQ(real.size(), static_cast<size_t>(n) + 1);

  in.sample_count = 0;
  buffer.assign(n + 1, -1.0);
  EXPECT_FALSE(ComputeSpectrum(in, buffer, real, imag).has_value());
  EXPECT_EQ(buffer[8], -1.0) << "no sample: nothing touched";
}

// A magnitude of 1.0 is half the 12-bit range: 2047.5 codes of the channel's scale.
TEST(SpectrumOfArrays, BinAmplitudeIsHalfTheCodeRangeTimesTheScale) {
  EXPECT_EQ(BinAmplitude(1.0, 0.1), 2047.5 * 0.1);
  EXPECT_EQ(BinAmplitude(0.5, 2.0), 2047.5);
  EXPECT_EQ(BinGain(12, 256), 2.0 / (4096.0 * 128.0));
  EXPECT_EQ(SpectrumAutoYScale(0.25f), 0.5f);
  EXPECT_EQ(SpectrumAutoYScale(0.75f), 1.0f);
  EXPECT_EQ(SpectrumAutoYScale(0.0f), 0.001f);
  EXPECT_EQ(SpectrumAutoYScale(-3.0f), 0.001f);
}

}  // namespace
