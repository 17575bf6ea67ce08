#include "analysis/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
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

struct StatCase {
  std::string name;
  std::string model;
  int16_t input;
  float scale;
  int32_t offset;
  std::vector<float> values;   // ValueBuf[0..]
  std::vector<int32_t> codes;  // CodeBuf[1..]
  int32_t n;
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
  return [=](ProgramState& s) {
    for (int32_t i = 0; i < n; ++i) {
      s.ValueBuf[static_cast<size_t>(i)] = value;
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

}  // namespace
