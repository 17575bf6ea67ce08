// The live recording's envelope: a fixed number of bins, whatever the length, that still gives
// each pixel column the true min and max of the samples it covers, in time order.

#include "plots/strip_chart.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using plots::StripEnvelope;

class StripEnvelopeTest : public testing::TestWithParam<int64_t> {};

// A ramp v = i: every column's span follows the one before it, the first starts at 0, the last
// ends at the last sample, and no bin beyond the fixed number is ever used.
TEST_P(StripEnvelopeTest, ColumnsKeepTheOrderAndTheEnds) {
  const int64_t n = GetParam();
  StripEnvelope e;
  for (int64_t i = 0; i < n; ++i) e.Add(static_cast<float>(i));
  EXPECT_EQ(e.samples(), n);
  EXPECT_LE(e.bins(), StripEnvelope::kBins);
  EXPECT_EQ(e.min(), 0.0f);
  EXPECT_EQ(e.max(), static_cast<float>(n - 1));
  std::vector<std::array<float, 2>> cols;
  constexpr size_t kColumns = 900;
  e.Columns(kColumns, cols);
  ASSERT_EQ(cols.size(), kColumns);
  float last_max = -1;
  size_t drawn = 0;
  for (const auto& c : cols) {
    if (std::isnan(c[0])) continue;
    ++drawn;
    EXPECT_GE(c[0], last_max - 1.0f * static_cast<float>(e.per_bin()));
    EXPECT_LE(c[0], c[1]);
    last_max = c[1];
  }
  EXPECT_EQ(cols.front()[0], 0.0f);
  EXPECT_EQ(last_max, static_cast<float>(n - 1));
  EXPECT_EQ(drawn, std::min<size_t>(kColumns, static_cast<size_t>(n)));
}

INSTANTIATE_TEST_SUITE_P(Lengths, StripEnvelopeTest,
                         testing::Values(1, 500, 4096, 4097, 100000, 10000000));

// A million noisy samples with two spikes and a NaN: each spike shows in the column at its place
// in time, and the NaN is passed over.
TEST(StripEnvelope, EverySpikeShowsInItsColumn) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  constexpr int64_t kN = 1000000;
  StripEnvelope e;
  std::vector<float> v(kN);
  for (int64_t i = 0; i < kN; ++i) v[static_cast<size_t>(i)] = noise(random);
  v[123457] = 100.0f;
  v[876543] = -100.0f;
  v[500000] = std::numeric_limits<float>::quiet_NaN();
  for (const float x : v) e.Add(x);
  EXPECT_EQ(e.max(), 100.0f);
  EXPECT_EQ(e.min(), -100.0f);
  std::vector<std::array<float, 2>> cols;
  e.Columns(1000, cols);
  size_t up = 0, down = 0;
  for (size_t c = 0; c < cols.size(); ++c) {
    if (cols[c][1] == 100.0f) up = c;
    if (cols[c][0] == -100.0f) down = c;
  }
  // Each column spans about kN / 1000 samples, in time order.
  EXPECT_NEAR(static_cast<double>(up), 123.457, 2.0);
  EXPECT_NEAR(static_cast<double>(down), 876.543, 2.0);
}

}  // namespace
