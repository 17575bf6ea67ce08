// The noise plots' cursors: what they read against the points computed here, the slope an
// engineer reads off an Allan plot, and the arrow keys and drags that move them.

#include "plots/noise_cursors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "analysis/allan.h"

namespace {

// A log-log frame of decades 0.01 .. 100 across and 1e-3 .. 1 up.
plots::LogLogFrame Frame() {
  // The axis limits are powers of ten. Four decades over a width of 1000 give 250 units per decade
  // across, and three over 600 give 200 per decade up.
  plots::LogLogFrame f;
  f.x = {-2, 2};
  f.y = {-3, 0};
  f.width = 1000;
  f.height = 600;
  return f;
}

// A power law y = 0.1 * x^slope on n points `step` apart.
struct Series {
  std::vector<double> xs, ys;
};
// Index k holds x = (k + 1) * step. Starting at one step and not at zero keeps every logarithm
// finite, and the slope between two different points is the exponent itself.
Series PowerLaw(int n, double step, double slope) {
  Series s;
  for (int i = 1; i <= n; ++i) {
    s.xs.push_back(i * step);
    s.ys.push_back(0.1 * std::pow(i * step, slope));
  }
  return s;
}

// Clamping moves an index to the nearest end, so -5 and 99 become 0 and 63 in a series of 64. It
// doesn't sort the pair: 40 and 3 stay in that order.
struct ReadCase {
  int32_t a, b;            // as set
  int32_t want_a, want_b;  // after clamping into the series
};

class NoiseCursorReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NoiseCursorReadTest, ValuesRatioAndSlopeAtTheCursorPoints) {
  const Series s = PowerLaw(64, 0.05, -0.5);
  plots::NoiseCursors c;
  c.on = true;
  c.a = GetParam().a;
  c.b = GetParam().b;
  // The two levels are set apart from the series values, so dy = 0.05 - 0.02 = 0.03 and the ratio
  // 2.5 are the same in every case.
  c.level_a = 0.02;
  c.level_b = 0.05;
  const plots::NoiseCursorReadout r = plots::ReadNoiseCursors(s.xs, s.ys, c);
  const int32_t a = GetParam().want_a, b = GetParam().want_b;
  ASSERT_EQ(r.a, a);
  ASSERT_EQ(r.b, b);
  const double xa = (a + 1) * 0.05, xb = (b + 1) * 0.05;
  EXPECT_DOUBLE_EQ(r.x_a, xa);
  EXPECT_DOUBLE_EQ(r.x_b, xb);
  EXPECT_DOUBLE_EQ(r.value_a, 0.1 / std::sqrt(xa));
  EXPECT_DOUBLE_EQ(r.value_b, 0.1 / std::sqrt(xb));
  // The ratio is B over A. For points 3 and 40, xa = 0.2 and xb = 2.05, so it is sqrt(0.2 / 2.05),
  // about 0.312.
  EXPECT_NEAR(r.value_ratio, std::sqrt(xa / xb), 1e-12);
  if (a != b) {
    EXPECT_NEAR(r.slope, -0.5, 1e-12);
  } else {
    EXPECT_TRUE(std::isnan(r.slope)) << "no slope over one point";
  }
  EXPECT_DOUBLE_EQ(r.dy, 0.03);
  EXPECT_DOUBLE_EQ(r.level_ratio, 2.5);
  const std::string text = plots::NoiseCursorText(r, "f", "Hz", "g/√Hz");
  EXPECT_NE(text.find("slope " + std::string(a != b ? "-0.5" : "-")), std::string::npos) << text;
  EXPECT_NE(text.find("Yb/Ya 2.5"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoiseCursorReadTest,
                         ::testing::Values(ReadCase{3, 40, 3, 40}, ReadCase{40, 3, 40, 3},
                                           ReadCase{0, 63, 0, 63}, ReadCase{-5, 99, 0, 63},
                                           ReadCase{7, 7, 7, 7}));

// With no points there is no valid index to clamp to, so the slope is NaN and cursor a must read
// -1 after placing.
TEST(NoiseCursors, EmptySeriesReadsNothingAndPlacesNothing) {
  plots::NoiseCursors c;
  c.on = true;
  const plots::NoiseCursorReadout r = plots::ReadNoiseCursors({}, {}, c);
  EXPECT_TRUE(std::isnan(r.slope));
  plots::PlaceNoiseCursors({}, {}, c);
  EXPECT_EQ(c.a, -1);
}

// The slope between the Allan cursors names the noise: -1/2 for white noise, +1/2 for its sum
// (a random walk), read over the octaves where the estimate is good.
struct SlopeCase {
  bool integrate;
  double slope;
};

class AllanSlopeTest : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(AllanSlopeTest, ReadsTheNoiseSlope) {
  std::mt19937_64 rng(5);
  std::normal_distribution<double> g(0.0, 1.0);
  // 65,536 samples at 0.01 s cover about 655 s. The check for more than 10 points below is what
  // makes index 8 valid for cursor b.
  std::vector<double> y(1 << 16);
  double sum = 0;
  for (double& v : y) {
    const double x = g(rng);
    sum += x;
    v = GetParam().integrate ? sum : x;
  }
  const analysis::AllanResult a = analysis::AllanDeviation(std::span<const double>(y), 0.01);
  ASSERT_GT(a.points.size(), 10u);
  std::vector<double> tau, adev;
  for (const analysis::AllanPoint& p : a.points) {
    tau.push_back(p.tau_s);
    adev.push_back(p.adev);
  }
  plots::NoiseCursors c;
  c.on = true;
  c.a = 1;
  c.b = 8;
  const plots::NoiseCursorReadout r = plots::ReadNoiseCursors(tau, adev, c);
  // The wide tolerance allows for the scatter of an estimate from a finite run; the tight one that
  // follows checks just the arithmetic.
  EXPECT_NEAR(r.slope, GetParam().slope, 0.06);
  // Against the slope through the same two points computed here.
  EXPECT_NEAR(r.slope, std::log10(adev[8] / adev[1]) / std::log10(tau[8] / tau[1]), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Noises, AllanSlopeTest,
                         ::testing::Values(SlopeCase{false, -0.5}, SlopeCase{true, 0.5}));

// Key codes: 37 and 39 step a cursor left and right, 38 and 40 move its level up and down. The
// return value tells whether the key was taken; a step held at the end of the series still counts
// as taken.
TEST(NoiseCursors, ArrowKeysStepOnePointAndALevelAHundredthOfTheDecades) {
  const Series s = PowerLaw(10, 0.1, -0.5);
  const plots::LogLogFrame f = Frame();
  plots::NoiseCursors c;
  EXPECT_FALSE(plots::StepNoiseCursor(f, s.xs, c, 'a', 39)) << "off: keys do nothing";
  c.on = true;
  // Placing sets the cursors about a quarter and three quarters along: 2 and 7 of 10 points here,
  // 5 and 15 of 20 in the drag test.
  plots::PlaceNoiseCursors(s.xs, s.ys, c);
  EXPECT_EQ(c.a, 2);
  EXPECT_EQ(c.b, 7);
  EXPECT_DOUBLE_EQ(c.level_a, s.ys[2]);
  ASSERT_TRUE(plots::StepNoiseCursor(f, s.xs, c, 'a', 39));
  EXPECT_EQ(c.a, 3);
  ASSERT_TRUE(plots::StepNoiseCursor(f, s.xs, c, 'b', 39));
  ASSERT_TRUE(plots::StepNoiseCursor(f, s.xs, c, 'b', 39));
  ASSERT_TRUE(plots::StepNoiseCursor(f, s.xs, c, 'b', 39));
  EXPECT_EQ(c.b, 9) << "held at the last point";
  // From point 3, three steps reach point 0 and the other two must leave it there.
  for (int i = 0; i < 5; ++i) plots::StepNoiseCursor(f, s.xs, c, 'a', 37);
  EXPECT_EQ(c.a, 0) << "held at the first point";
  const double level = c.level_a;
  ASSERT_TRUE(plots::StepNoiseCursor(f, s.xs, c, 'a', 38));
  EXPECT_NEAR(c.level_a, level * std::pow(10.0, 0.03), 1e-12);  // 3 decades / 100
  ASSERT_TRUE(plots::StepNoiseCursor(f, s.xs, c, 'a', 40));
  EXPECT_NEAR(c.level_a, level, 1e-12);
  EXPECT_FALSE(plots::StepNoiseCursor(f, s.xs, c, 'a', 'X'));
}

TEST(NoiseCursors, DragTakesTheNearestPointOnTheLogAxis) {
  const Series s = PowerLaw(20, 0.5, -0.5);
  const plots::LogLogFrame f = Frame();
  plots::NoiseCursors c;
  c.on = true;
  plots::PlaceNoiseCursors(s.xs, s.ys, c);
  // Three units beside a cursor still picks it. The y of 1 keeps the pointer near the top edge,
  // far from both level lines.
  EXPECT_EQ(plots::PickNoiseCursor(f, s.xs, c, f.X(s.xs[5]) + 3, 1), 'a');
  EXPECT_EQ(plots::PickNoiseCursor(f, s.xs, c, f.X(s.xs[15]) - 3, 1), 'b');
  // Between points 10 (5.5 Hz) and 11 (6 Hz), nearer 11 on the log axis.
  const float x = static_cast<float>((f.X(5.5) + 2 * f.X(6.0)) / 3);
  // 5.5 Hz lies at about 685.1 and 6 Hz at 694.5, so x is about 691.4 and point 11 wins.
  // Lower-case 'a' follows x and ignores y, while 'B' below follows y.
  plots::DragNoiseCursor(f, s.xs, c, 'a', x, 0);
  EXPECT_EQ(c.a, 11);
  plots::DragNoiseCursor(f, s.xs, c, 'B', 0, f.Y(0.01));
  EXPECT_NEAR(c.level_b, 0.01, 1e-9);
  // x = 500 is far from both upright cursors, near 695 and 726, so the level line two units away
  // is the one picked.
  EXPECT_EQ(plots::PickNoiseCursor(f, s.xs, c, 500, f.Y(0.01) + 2), 'B');
}

}  // namespace
