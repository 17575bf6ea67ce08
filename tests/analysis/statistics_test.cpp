#include "analysis/statistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/channels.h"

namespace {

constexpr float kUnchangedRms = 7.0f;  // left in StatAcRms before each case

// The figures of a state's buffers kept as the program keeps them (StoreStatistics of the
// statistics panel): the analysis sees only the arrays, the channel and the rule.
bool Store(ProgramState& s, int32_t n) {
  const StatisticsResult r =
      ComputeStatistics(s.ValueBuf, s.CodeBuf, n, SelectedChannel(s), RmsRuleFor(s.DeviceModel));
  s.StatSumSquares = r.sum_squares;
  s.StatAverage = r.average;
  s.StatMinimum = r.minimum;
  s.StatMaximum = r.maximum;
  if (r.has_rms) s.StatAcRms = r.ac_rms;
  return r.computed;
}

// The rows fill these fields by position, so a field added or moved here shifts the meaning of the
// values after it. A row without a fill function ends at ac_rms.
struct StatCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  std::string model;
  int16_t input;
  float scale;
  int32_t offset;
  std::vector<float> values;   // ValueBuf[0..]
  std::vector<int32_t> codes;  // CodeBuf[1..]
  // The count passed to the call, kept apart from the vectors' sizes so that a row can ask for
  // zero, negative or too many samples.
  int32_t n;
  // The expected return value. The figures below are compared even when it is false, because a
  // refused count still resets four of them.
  bool computed;
  float average;
  float minimum;
  float maximum;
  float sum_squares;
  float ac_rms;
  std::function<void(ProgramState&)> fill = nullptr;  // for long runs, after values and codes
  friend void PrintTo(const StatCase& c, std::ostream* os) { *os << c.name; }
};

// A whole run of one value and one code.
std::function<void(ProgramState&)> Constant(int32_t n, float value, int32_t code) {
  // Captures by value, since the returned function runs after this call's parameters are gone.
  return [=](ProgramState& s) {
    for (int32_t i = 0; i < n; ++i) {
      s.ValueBuf[static_cast<size_t>(i)] = value;
      // Sample i has its value at i but its code at i + 1, so n = kBufLast writes codes up to
      // CodeBuf[kBufLast].
      s.CodeBuf[static_cast<size_t>(i) + 1] = code;
    }
  };
}

class Statistics : public testing::TestWithParam<StatCase> {};

TEST_P(Statistics, ComputesTheFiveFigures) {
  const StatCase& c = GetParam();
  auto s = std::make_unique<ProgramState>();
  s->DeviceModel = c.model;
  s->InputSelect = c.input;
  s->ChannelTable[1].scale = c.scale;
  s->ChannelTable[1].offset = c.offset;
  for (size_t i = 0; i < c.values.size(); ++i) s->ValueBuf[i] = c.values[i];
  for (size_t i = 0; i < c.codes.size(); ++i) s->CodeBuf[i + 1] = c.codes[i];
  if (c.fill) c.fill(*s);
  s->StatAverage = s->StatMinimum = s->StatMaximum = -99.0f;
  s->StatSumSquares = 55.0f;
  s->StatAcRms = kUnchangedRms;

  EXPECT_EQ(Store(*s, c.n), c.computed);
  EXPECT_FLOAT_EQ(s->StatAverage, c.average);
  EXPECT_FLOAT_EQ(s->StatMinimum, c.minimum);
  EXPECT_FLOAT_EQ(s->StatMaximum, c.maximum);
  EXPECT_FLOAT_EQ(s->StatSumSquares, c.sum_squares);
  EXPECT_FLOAT_EQ(s->StatAcRms, c.ac_rms);
}

// Channel 1 in most cases: offset 2048, 8 codes per unit.
INSTANTIATE_TEST_SUITE_P(
    Runs, Statistics,
    testing::Values(
        StatCase{"OneSampleSameInBoth",
                 "QV2410",
                 1,
                 0.125f,
                 2048,
                 {1.5f},
                 {2060},
                 1,
                 true,
                 1.5f,
                 1.5f,
                 1.5f,
                 0.0f,
                 0.0f},
        // The RMS re-converts the raw code with the channel's present scale and offset.
        StatCase{"OneSampleDiffering",
                 "QV2410",
                 1,
                 0.125f,
                 2048,
                 {1.0f},
                 {2060},
                 1,
                 true,
                 1.0f,
                 1.0f,
                 1.0f,
                 0.25f,
                 0.5f},
        StatCase{"ConstantRun",
                 "QV7730",
                 1,
                 0.125f,
                 2048,
                 {},
                 {},
                 2048,
                 true,
                 -0.75f,
                 -0.75f,
                 -0.75f,
                 0.0f,
                 0.0f,
                 Constant(2048, -0.75f, 2042)},
        StatCase{"NegativeValues",
                 "QV7790",
                 1,
                 1.0f,
                 0,
                 {-1.0f, -3.0f, -2.0f},
                 {-1, -3, -2},
                 3,
                 true,
                 -2.0f,
                 -3.0f,
                 -1.0f,
                 2.0f,
                 static_cast<float>(std::sqrt(2.0f / 3.0f))},
        // QV7720: the RMS of the raw codes, neither offset nor mean removed, no scale.
        StatCase{"Qv7720RawCodeRms",
                 "QV7720",
                 1,
                 0.125f,
                 2048,
                 {},
                 {},
                 2048,
                 true,
                 0.5f,
                 0.5f,
                 0.5f,
                 0.0f,
                 2048.0f,
                 Constant(2048, 0.5f, 2048)},
        StatCase{"Qv7720NegativeCodes",
                 "QV7720",
                 1,
                 0.125f,
                 2048,
                 {-3.0f, 4.0f},
                 {-3, 4},
                 2,
                 true,
                 0.5f,
                 -3.0f,
                 4.0f,
                 0.0f,
                 static_cast<float>(std::sqrt(12.5))},
        // 2^24 + 1 rounds back to 2^24 at every float addition: the sum stays 2^24.
        StatCase{"FloatRunningSum",
                 "QV2450",
                 1,
                 1.0f,
                 0,
                 {16777216.0f, 1.0f, 1.0f, 1.0f},
                 {4194304, 4194304, 4194304, 4194304},
                 4,
                 true,
                 4194304.0f,
                 1.0f,
                 16777216.0f,
                 0.0f,
                 0.0f},
        StatCase{"FloatSumOfSquares",
                 "QV2450",
                 1,
                 1.0f,
                 0,
                 {0.0f, 0.0f, 0.0f},
                 {4096, 1, 1},
                 3,
                 true,
                 0.0f,
                 0.0f,
                 0.0f,
                 16777216.0f,
                 static_cast<float>(std::sqrt(static_cast<double>(16777216.0f / 3.0f)))},
        // The last index of both buffers takes part.
        StatCase{"FullBuffers",
                 "QV2410",
                 1,
                 0.125f,
                 2048,
                 {},
                 {},
                 kBufLast,
                 true,
                 1.0f,
                 1.0f,
                 1.0f,
                 1.0f,
                 static_cast<float>(std::sqrt(static_cast<double>(1.0f / kBufLast))),
                 [](ProgramState& s) {
                   Constant(kBufLast, 1.0f, 2056)(s);
                   // Must follow the fill, which would overwrite it with 2056. Code 2056 converts
                   // to 1.0, the average, and adds nothing; 2064 converts to 2.0 and adds 1. The
                   // expected sum of 1 is therefore reached only if the last code is read.
                   s.CodeBuf[kBufLast] = 2064;
                 }},
        // Refused counts reset the stored figures (all but the RMS) and report no result.
        StatCase{"NoSamples",
                 "QV2410",
                 1,
                 0.125f,
                 2048,
                 {2.5f, 9.0f},
                 {2060, 2061},
                 0,
                 false,
                 2.5f,
                 2.5f,
                 2.5f,
                 0.0f,
                 kUnchangedRms},
        StatCase{"NegativeCount",
                 "QV2410",
                 1,
                 0.125f,
                 2048,
                 {2.5f, 9.0f},
                 {2060, 2061},
                 -5,
                 false,
                 2.5f,
                 2.5f,
                 2.5f,
                 0.0f,
                 kUnchangedRms},
        StatCase{"MoreThanTheBuffersHold",
                 "QV2410",
                 1,
                 0.125f,
                 2048,
                 {2.5f},
                 {},
                 kBufLast + 1,
                 false,
                 2.5f,
                 2.5f,
                 2.5f,
                 0.0f,
                 kUnchangedRms},
        // No channel to re-convert the codes with: the RMS keeps its value, the rest is new.
        StatCase{"InputSelectOutsideTheTable",
                 "QV2410",
                 9,
                 0.125f,
                 2048,
                 {1.0f, 3.0f},
                 {2060, 2061},
                 2,
                 true,
                 2.0f,
                 1.0f,
                 3.0f,
                 0.0f,
                 kUnchangedRms}),
    [](const testing::TestParamInfo<StatCase>& p) { return p.param.name; });

// On plain arrays, as a future caller (a recording, an analysis of a file) hands them: sample k
// is values[k - 1] and codes[k]; the figures come back and nothing else is touched.
TEST(StatisticsOfArrays, AboutTheAverageWithTheChannel) {
  const std::vector<float> values = {1.0f, 2.0f, 3.0f, 6.0f};
  const std::vector<int32_t> codes = {-999, 10, 20, 30, 60};  // index 0 is never read
  const ChannelInfo channel{0.1f, 0, "", ""};
  const StatisticsResult r = ComputeStatistics(values, codes, 4, &channel, RmsRule::kAboutAverage);
  EXPECT_TRUE(r.computed);
  EXPECT_TRUE(r.has_rms);
  EXPECT_FLOAT_EQ(r.average, 3.0f);
  EXPECT_FLOAT_EQ(r.minimum, 1.0f);
  EXPECT_FLOAT_EQ(r.maximum, 6.0f);
  EXPECT_FLOAT_EQ(r.sum_squares, 14.0f);  // 4 + 1 + 0 + 9
  EXPECT_FLOAT_EQ(r.ac_rms, std::sqrt(3.5f));
}

TEST(StatisticsOfArrays, RawCodesRuleIgnoresTheChannelAndTheMean) {
  const std::vector<float> values = {0.0f, 0.0f};
  const std::vector<int32_t> codes = {0, 3, 4};
  const StatisticsResult r = ComputeStatistics(values, codes, 2, nullptr, RmsRule::kRawCodes);
  EXPECT_TRUE(r.has_rms);
  EXPECT_FLOAT_EQ(r.ac_rms, std::sqrt(12.5f));
  EXPECT_EQ(r.sum_squares, 0.0f);
  EXPECT_EQ(RmsRuleFor("QV7720"), RmsRule::kRawCodes);
  EXPECT_EQ(RmsRuleFor("QV7730"), RmsRule::kAboutAverage);
}

TEST(StatisticsOfArrays, CodesShorterThanTheCountAreRefused) {
  const std::vector<float> values = {5.0f, 6.0f, 7.0f};
  const std::vector<int32_t> codes = {0, 1, 2};  // samples 1 and 2 only
  const ChannelInfo channel{1.0f, 0, "", ""};
  const StatisticsResult r = ComputeStatistics(values, codes, 3, &channel, RmsRule::kAboutAverage);
  EXPECT_FALSE(r.computed);
  EXPECT_FALSE(r.has_rms);
  EXPECT_EQ(r.average, 5.0f);
  EXPECT_EQ(r.minimum, 5.0f);
  EXPECT_EQ(r.maximum, 5.0f);
  const StatisticsResult none = ComputeStatistics({}, {}, 0, &channel, RmsRule::kAboutAverage);
  EXPECT_EQ(none.average, 0.0f);
}

// The RMS about the average over codes that drive its float sum through every case the vector
// sums must get right: sums crossing a power of two, squares exactly half a unit of the sum (the
// rounding tie, where only the sum's parity decides), sums among the smallest floats, terms that
// overflow, and lengths that end inside a block. Each against the loop term by term.
struct SquaresCase {
  std::string name;
  float scale;
  int32_t offset;
  int32_t n;
  std::function<int32_t(int32_t, std::mt19937&)> code;  // sample k from 1
  friend void PrintTo(const SquaresCase& c, std::ostream* os) { *os << c.name; }
};

class SumOfSquares : public testing::TestWithParam<SquaresCase> {};

// A case's samples: codes from index 1 as the buffers hold them, their values from index 0.
void FillSamples(const SquaresCase& c, std::mt19937& rng, const ChannelInfo& channel,
                 std::vector<float>& values, std::vector<int32_t>& codes) {
  values.assign(static_cast<size_t>(c.n), 0.0f);
  codes.assign(static_cast<size_t>(c.n) + 1, 0);
  for (int32_t k = 1; k <= c.n; ++k) {
    codes[static_cast<size_t>(k)] = c.code(k, rng);
    values[static_cast<size_t>(k - 1)] = CodeToUnits(codes[static_cast<size_t>(k)], channel);
  }
}

// The sum of squared deviations about `average` as the instrument's loop takes it, term by term:
// each value re-converted from its code, the deviation rounded to float, the sum rounded to float
// after each exact square is added.
float LoopSumOfSquares(const std::vector<int32_t>& codes, int32_t n, const ChannelInfo& channel,
                       float average) {
  float sum = 0.0f;
  for (int32_t i = 1; i <= n; ++i) {
    const float v = static_cast<float>(
        static_cast<double>(static_cast<int64_t>(codes[static_cast<size_t>(i)]) - channel.offset) *
        channel.scale);
    const float d = v - average;
    sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d) * d);
  }
  return sum;
}

TEST_P(SumOfSquares, IsTheLoopsBitForBit) {
  const SquaresCase& c = GetParam();
  std::mt19937 rng(12345);
  const ChannelInfo channel{c.scale, c.offset, "", ""};
  std::vector<float> values;
  std::vector<int32_t> codes;
  FillSamples(c, rng, channel, values, codes);
  // Every length up to n in steps that end on, before and after the blocks of 256, 64 and 8
  // terms, on the AVX2 lanes where the processor has them and on the plain code.
  for (const bool avx2 : {true, false}) {
    if (!UseVectorSquares(avx2)) continue;
    for (int32_t n = 1; n <= c.n; n += (n < 300 ? 1 : 997)) {
      const StatisticsResult r =
          ComputeStatistics(values, codes, n, &channel, RmsRule::kAboutAverage);
      const float sum = LoopSumOfSquares(codes, n, channel, r.average);
      const float mean_square = static_cast<float>(static_cast<double>(sum) / n);
      const float rms = static_cast<float>(std::sqrt(static_cast<double>(mean_square)));
      ASSERT_EQ(std::bit_cast<uint32_t>(r.sum_squares), std::bit_cast<uint32_t>(sum))
          << n << (avx2 ? " avx2" : " plain");
      ASSERT_EQ(std::bit_cast<uint32_t>(r.ac_rms), std::bit_cast<uint32_t>(rms)) << n;
    }
  }
  UseVectorSquares(true);
}

// The figures carried as a run's panel carries them, each refresh folding the samples up to the
// last refresh and taking the rest from the buffers: the same bits as taken afresh, and the loop's
// sum of squares, whether the samples since lie inside the codes folded or outside them.
TEST_P(SumOfSquares, FromRunningFiguresIsTheLoopsBitForBit) {
  const SquaresCase& c = GetParam();
  std::mt19937 rng(12345);
  const ChannelInfo channel{c.scale, c.offset, "", ""};
  std::vector<float> values;
  std::vector<int32_t> codes;
  FillSamples(c, rng, channel, values, codes);
  for (const bool avx2 : {true, false}) {
    if (!UseVectorSquares(avx2)) continue;
    RunningStatistics running;
    int32_t folded = 0;
    for (int32_t n = 1; n <= c.n; n += (n < 300 ? 1 : 250)) {
      if (folded > 0) ASSERT_TRUE(ExtendStatistics(running, values, codes, folded));
      const StatisticsResult r =
          ComputeStatistics(values, codes, n, &channel, RmsRule::kAboutAverage, running);
      const StatisticsResult fresh =
          ComputeStatistics(values, codes, n, &channel, RmsRule::kAboutAverage);
      const float sum = LoopSumOfSquares(codes, n, channel, r.average);
      ASSERT_EQ(std::bit_cast<uint32_t>(r.sum_squares), std::bit_cast<uint32_t>(sum))
          << n << (avx2 ? " avx2" : " plain");
      ASSERT_EQ(std::bit_cast<uint32_t>(r.average), std::bit_cast<uint32_t>(fresh.average)) << n;
      ASSERT_EQ(std::bit_cast<uint32_t>(r.minimum), std::bit_cast<uint32_t>(fresh.minimum)) << n;
      ASSERT_EQ(std::bit_cast<uint32_t>(r.maximum), std::bit_cast<uint32_t>(fresh.maximum)) << n;
      ASSERT_EQ(std::bit_cast<uint32_t>(r.ac_rms), std::bit_cast<uint32_t>(fresh.ac_rms)) << n;
      folded = n;
    }
  }
  UseVectorSquares(true);
}

// Running figures of codes that have changed since (a caller's fault) still index only within
// the sum's table: codes past the range they were folded with go the term-wise way, so where no
// counted block changed the sum is still the loop's over the codes as they are.
TEST(SumOfSquaresFromRunning, CodesOutsideTheFoldedRangeStayTheLoops) {
  const ChannelInfo channel{1.0f / 820.0f, 2048, "", ""};
  for (const int32_t changed : {9000, -9000, 2047, 2050, 2147483647}) {
    for (const bool avx2 : {true, false}) {
      if (!UseVectorSquares(avx2)) continue;
      const int32_t n = 6000;
      std::vector<float> values(n);
      std::vector<int32_t> codes(n + 1);
      for (int32_t k = 1; k <= n; ++k) {
        codes[static_cast<size_t>(k)] = 2048 + k % 2;
        values[static_cast<size_t>(k - 1)] = CodeToUnits(codes[static_cast<size_t>(k)], channel);
      }
      RunningStatistics running;
      ASSERT_TRUE(ExtendStatistics(running, values, codes, 5000));
      // Past the two counted blocks, within the folded samples.
      for (const size_t k : {4200, 4400, 4401, 4999}) codes[k] = changed;
      const StatisticsResult r =
          ComputeStatistics(values, codes, n, &channel, RmsRule::kAboutAverage, running);
      const float sum = LoopSumOfSquares(codes, n, channel, r.average);
      ASSERT_EQ(std::bit_cast<uint32_t>(r.sum_squares), std::bit_cast<uint32_t>(sum))
          << changed << (avx2 ? " avx2" : " plain");
    }
  }
  UseVectorSquares(true);
}

// Codes about 2048 with a normal spread of `sd`.
std::function<int32_t(int32_t, std::mt19937&)> Noise(double sd) {
  return [sd](int32_t, std::mt19937& rng) {
    return 2048 + static_cast<int32_t>(std::lround(std::normal_distribution<double>(0, sd)(rng)));
  };
}

// Pairs of codes about `center` (the average stays there exactly over whole pairs): `spikes`
// codes `spike` from it take the sum past 2^24, where its unit is 2; then pairs `step` from it,
// and every `tie_every`-th pair `tie_step` from it, whose square is an odd number of half units:
// a tie, which only the sum's parity decides. With a scale of 1, squares of 1 are ties and
// squares of 4 keep the parity; with a scale of 0.75, squares of 3 are ties, squares of 1.5 are
// about one unit and turn the parity, and 1023-code spikes keep the codes few enough for a table.
std::function<int32_t(int32_t, std::mt19937&)> Ties(int32_t center, int32_t spike, int32_t spikes,
                                                    int32_t step, int32_t tie_step,
                                                    int32_t tie_every) {
  return [=](int32_t k, std::mt19937&) {
    const int32_t away = k <= spikes ? spike : ((k + 1) / 2 % tie_every == 0 ? tie_step : step);
    return k % 2 == 1 ? center + away : center - away;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SumOfSquares,
    testing::Values(
        SquaresCase{"Noise", 1.0f / 820.0f, 2048, 65540, Noise(37.0)},
        SquaresCase{"WideNoiseWholeUnits", 1.0f, 0, 20000, Noise(900.0)},
        SquaresCase{"TiesNowAndThen", 1.0f, 0, 20000, Ties(1000, 2897, 2, 2, 1, 7)},
        SquaresCase{"EveryTermATie", 1.0f, 0, 3000, Ties(1000, 2897, 2, 2, 1, 1)},
        SquaresCase{"TiesAmongFewCodes", 0.75f, 0, 30000, Ties(0, 1023, 30, 2, 4, 7)},
        SquaresCase{"RareTiesAmongFewCodes", 0.75f, 0, 30000, Ties(0, 1023, 30, 2, 4, 400)},
        SquaresCase{"SmallestFloats", 1e-22f, 2048, 9000, Noise(300.0)},
        SquaresCase{"BelowTheSmallestFloat", 1e-30f, 2048, 3000, Noise(300.0)},
        SquaresCase{"SquaresOverflow", 3e18f, 2048, 3000, Noise(300.0)},
        SquaresCase{"ValuesOverflow", 1e38f, 0, 3000,
                    [](int32_t k, std::mt19937&) { return k % 100 == 0 ? 2000000000 : 5; }},
        SquaresCase{"HugeCodes", 1.0f, -7, 6000,
                    [](int32_t k, std::mt19937& rng) {
                      return k % 500 == 0 ? 2147483647
                                          : std::uniform_int_distribution<int32_t>(-9, 9)(rng);
                    }},
        SquaresCase{"Constant", 0.37f, 12, 5000, [](int32_t, std::mt19937&) { return 777; }},
        SquaresCase{"SpikeAfterQuiet", 0.01f, 2048, 20000,
                    [](int32_t k, std::mt19937&) { return k == 15000 ? 4095 : 2048 + k % 2; }},
        SquaresCase{"FarSpikeAfterQuiet", 1.0f / 820.0f, 2048, 6000,
                    [](int32_t k, std::mt19937&) { return k == 3001 ? 9000 : 2048 + k % 2; }},
        SquaresCase{"FarDipAfterQuiet", 1.0f / 820.0f, 2048, 6000,
                    [](int32_t k, std::mt19937&) { return k == 3001 ? -9000 : 2048 + k % 2; }},
        SquaresCase{"DriftingNoise", 1.0f / 820.0f, 2048, 40000,
                    [](int32_t k, std::mt19937& rng) {
                      return 1500 + k / 40 +
                             static_cast<int32_t>(
                                 std::lround(std::normal_distribution<double>(0, 20)(rng)));
                    }},
        SquaresCase{"NarrowThenWide", 1.0f / 820.0f, 2048, 30000,
                    [](int32_t k, std::mt19937& rng) {
                      const double sd = k <= 12000 ? 5.0 : 700.0;
                      return 2048 + static_cast<int32_t>(
                                        std::lround(std::normal_distribution<double>(0, sd)(rng)));
                    }}),
    [](const testing::TestParamInfo<SquaresCase>& p) { return p.param.name; });

}  // namespace
