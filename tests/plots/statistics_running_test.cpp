// The statistics panel following a run: with its running figures carried from one refresh to the
// next, every refresh leaves the same bits in the five statistics as the loops over all the
// samples so far, written out here as the instrument computes them.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "analysis/statistics.h"
#include "core/channels.h"
#include "core/state.h"
#include "plots/statistics_panel.h"

namespace {

constexpr int16_t kInput = 1;
constexpr int32_t kEvery = 250;  // the panel's refresh while a trace is drawn

struct Figures {
  float average, minimum, maximum, sum_squares, ac_rms;
};

// The five figures over the first n samples, loop by loop as the instrument takes them: float
// sums rounded at every step, the RMS about the average of all n (or of the raw codes).
Figures Reference(const ProgramState& s, int32_t n, bool raw_codes) {
  const float* v = s.ValueBuf.data();
  const int32_t* c = s.CodeBuf.data();
  Figures f{v[0], v[0], v[0], 0.0f, 0.0f};
  for (int32_t i = 1; i < n; ++i) {
    f.average = f.average + v[i];
    if (v[i] < f.minimum) f.minimum = v[i];
    if (v[i] > f.maximum) f.maximum = v[i];
  }
  f.average = f.average / static_cast<float>(n);
  if (raw_codes) {
    double squares = 0.0;
    for (int32_t i = 1; i <= n; ++i) squares += static_cast<double>(c[i]) * c[i];
    f.ac_rms = static_cast<float>(std::sqrt(squares / n));
    return f;
  }
  const ChannelInfo& ch = s.ChannelTable[kInput];
  for (int32_t i = 1; i <= n; ++i) {
    const float value =
        static_cast<float>(static_cast<double>(static_cast<int64_t>(c[i]) - ch.offset) * ch.scale);
    const float d = value - f.average;
    f.sum_squares =
        static_cast<float>(static_cast<double>(f.sum_squares) + static_cast<double>(d) * d);
  }
  const float mean_square = static_cast<float>(static_cast<double>(f.sum_squares) / n);
  f.ac_rms = static_cast<float>(std::sqrt(static_cast<double>(mean_square)));
  return f;
}

void ExpectSameBits(const ProgramState& s, const Figures& f, int32_t n) {
  EXPECT_EQ(std::bit_cast<uint32_t>(s.StatAverage), std::bit_cast<uint32_t>(f.average)) << n;
  EXPECT_EQ(std::bit_cast<uint32_t>(s.StatMinimum), std::bit_cast<uint32_t>(f.minimum)) << n;
  EXPECT_EQ(std::bit_cast<uint32_t>(s.StatMaximum), std::bit_cast<uint32_t>(f.maximum)) << n;
  EXPECT_EQ(std::bit_cast<uint32_t>(s.StatSumSquares), std::bit_cast<uint32_t>(f.sum_squares)) << n;
  EXPECT_EQ(std::bit_cast<uint32_t>(s.StatAcRms), std::bit_cast<uint32_t>(f.ac_rms)) << n;
}

enum class Signal { kNoise, kConstant, kFallingRamp, kLargeOffsetNoise, kSpikes };

struct RunningCase {
  std::string name;
  int32_t length;
  Signal signal;
  std::string model;  // "QV7720" takes the RMS of the raw codes
  friend void PrintTo(const RunningCase& c, std::ostream* os) { *os << c.name; }
};

int32_t CodeOf(Signal signal, int32_t k, std::mt19937& rng) {
  std::normal_distribution<double> noise(0.0, 37.0);
  switch (signal) {
    case Signal::kNoise:
      return 2048 + static_cast<int32_t>(std::lround(noise(rng)));
    case Signal::kConstant:
      return 1999;
    case Signal::kFallingRamp:
      return 4000 - k % 4001;  // below the offset after half the range: negative values
    case Signal::kLargeOffsetNoise:
      return 30000 + static_cast<int32_t>(std::lround(noise(rng)));  // float sums that round
    case Signal::kSpikes:
      return k % 997 == 0 ? (k % 2 == 0 ? 0 : 4095) : 2048 + k % 3;
  }
  return 0;
}

class RunningStatisticsFollow : public testing::TestWithParam<RunningCase> {};

// Samples arrive as a sweep writes them (value, count, code, the trace's point), the panel
// refreshing every 250 and once at the end, as the run's end does.
TEST_P(RunningStatisticsFollow, GiveTheBitsOfTheWholeLoopsAtEveryRefresh) {
  const RunningCase& c = GetParam();
  auto s = std::make_unique<ProgramState>();
  s->DeviceModel = c.model;
  s->InputSelect = kInput;
  s->ChannelTable[kInput].scale = 1.0f / 820.0f;
  s->ChannelTable[kInput].offset = 2048;
  const bool raw = c.model == "QV7720";
  std::mt19937 rng(static_cast<uint32_t>(c.length));
  RunningStatistics running;
  for (int32_t k = 1; k <= c.length; ++k) {
    const int32_t code = CodeOf(c.signal, k, rng);
    s->ValueBuf[static_cast<size_t>(k - 1)] = CodeToUnits(code, s->ChannelTable[kInput]);
    s->SampleCount = k;
    s->CodeBuf[static_cast<size_t>(k)] = code;
    s->PlotCount = k;
    if (k % kEvery == 0 || k == c.length) {
      ASSERT_TRUE(StoreStatistics(*s, k, running));
      ExpectSameBits(*s, Reference(*s, k, raw), k);
      if (testing::Test::HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    LengthsAndSignals, RunningStatisticsFollow,
    testing::Values(RunningCase{"One", 1, Signal::kNoise, "QV7730"},
                    RunningCase{"Two", 2, Signal::kFallingRamp, "QV7730"},
                    RunningCase{"JustBelowARefresh", 249, Signal::kNoise, "QV7730"},
                    RunningCase{"OneRefresh", 250, Signal::kNoise, "QV7730"},
                    RunningCase{"JustPastARefresh", 251, Signal::kSpikes, "QV7730"},
                    RunningCase{"ConstantRun", 4096, Signal::kConstant, "QV2410"},
                    RunningCase{"FallingRamp", 8191, Signal::kFallingRamp, "QV2450"},
                    RunningCase{"Spikes", 32768, Signal::kSpikes, "QV7790"},
                    RunningCase{"LargeOffsetNoise", 32768, Signal::kLargeOffsetNoise, "QV7730"},
                    RunningCase{"RawCodes", 20000, Signal::kNoise, "QV7720"},
                    RunningCase{"LongestRun", 65540, Signal::kNoise, "QV7730"},
                    RunningCase{"LongestRunRawCodes", 65540, Signal::kLargeOffsetNoise, "QV7720"}),
    [](const testing::TestParamInfo<RunningCase>& p) { return p.param.name; });

// A trace that starts over (the count of plotted points drops) and a new run (the run's count
// drops) over new samples: the figures are those of the new samples, not of what was folded.
TEST(RunningStatisticsFollow, StartOverWhenTheTraceOrTheRunDoes) {
  auto s = std::make_unique<ProgramState>();
  s->DeviceModel = "QV7730";
  s->InputSelect = kInput;
  s->ChannelTable[kInput].scale = 0.5f;
  s->ChannelTable[kInput].offset = 0;
  RunningStatistics running;
  auto take = [&](int32_t k, int32_t code, bool trace_restarted) {
    s->ValueBuf[static_cast<size_t>(k - 1)] = CodeToUnits(code, s->ChannelTable[kInput]);
    s->SampleCount = k;
    s->CodeBuf[static_cast<size_t>(k)] = code;
    s->PlotCount = trace_restarted ? k - 500 : k;
  };
  for (int32_t k = 1; k <= 1000; ++k) {
    take(k, 100 + k, false);
    if (k % kEvery == 0) ASSERT_TRUE(StoreStatistics(*s, k, running));
  }
  // The run goes on with the trace started over at sample 501: the panel counts its points.
  for (int32_t k = 1001; k <= 1250; ++k) take(k, 7, true);
  ASSERT_TRUE(StoreStatistics(*s, s->PlotCount, running));
  ExpectSameBits(*s, Reference(*s, s->PlotCount, false), s->PlotCount);
  // A new run writes from sample 1 again, lower codes throughout.
  for (int32_t k = 1; k <= 750; ++k) {
    take(k, 3 * (k % 5), false);
    if (k % kEvery == 0) {
      ASSERT_TRUE(StoreStatistics(*s, k, running));
      ExpectSameBits(*s, Reference(*s, k, false), k);
    }
  }
}

}  // namespace
