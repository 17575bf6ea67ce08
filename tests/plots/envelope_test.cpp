// The min/max envelope against a brute-force min/max of the same samples: every column of many
// random views, with the series appended in pieces of every size, NaN samples, and empty columns.

#include "plots/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using MinMax = plots::Envelope::MinMax;

// Reference result for samples [a, b), cut off at the end of v. lo starts at +infinity and hi at
// -infinity, so lo > hi is left only when no number was seen, and that becomes the NaN pair.
MinMax BruteForce(const std::vector<float>& v, size_t a, size_t b) {
  float lo = std::numeric_limits<float>::infinity();
  float hi = -lo;
  for (size_t i = a; i < b && i < v.size(); ++i) {
    if (std::isnan(v[i])) continue;
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  if (lo > hi) return {NAN, NAN};
  return {lo, hi};
}

// NaN never equals itself, so an empty column is checked with isnan on both halves. Other columns
// must match exactly, because a min or max is one of the samples and carries no rounding.
void ExpectSame(const MinMax& want, const MinMax& got, size_t column) {
  if (std::isnan(want.first)) {
    EXPECT_TRUE(std::isnan(got.first) && std::isnan(got.second)) << "column " << column;
  } else {
    EXPECT_EQ(want.first, got.first) << "column " << column;
    EXPECT_EQ(want.second, got.second) << "column " << column;
  }
}

struct Case {
  size_t length;
  size_t piece;  // samples per Append; 0: one Append of the whole series
  bool reserve;
  double nan_share;
};

class EnvelopeTest : public testing::TestWithParam<Case> {};

TEST_P(EnvelopeTest, EveryColumnMatchesBruteForce) {
  const Case& c = GetParam();
  // Seeding from the case's own numbers makes each run repeat the same samples and views.
  std::mt19937_64 rng(c.length * 31 + c.piece);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<float> v(c.length);
  for (size_t i = 0; i < v.size(); ++i) {
    // A slow drift with noise and a rare spike, so a lost block would show.
    v[i] = unit(rng) < c.nan_share ? NAN : noise(rng) + 0.001f * static_cast<float>(i % 5000);
    // This second draw comes after the NaN choice and can replace a NaN, so even a nan_share of
    // 1.0 may leave a few numbers.
    if (unit(rng) < 1e-4) v[i] = 1000.0f * noise(rng);
  }

  plots::Envelope e;
  if (c.reserve) e.Reserve(c.length);
  const size_t piece = c.piece == 0 ? std::max<size_t>(c.length, 1) : c.piece;
  for (size_t i = 0; i < v.size(); i += piece) {
    // The last piece is cut to what is left: 300,001 samples in pieces of 4999 make 60 full pieces
    // and one of 61.
    e.Append(std::span<const float>(v).subspan(i, std::min(piece, v.size() - i)));
  }
  ASSERT_EQ(e.size(), v.size());

  std::vector<MinMax> out;
  std::uniform_int_distribution<size_t> pos(0, c.length);
  for (int view = 0; view < 40; ++view) {
    // Both ends may equal c.length, so a view can reach the last sample, and a == b gives an empty
    // view whose columns must all be NaN.
    size_t a = pos(rng);
    size_t b = pos(rng);
    if (a > b) std::swap(a, b);
    if (view == 0) a = 0, b = c.length;  // the whole series
    const size_t columns = view % 3 == 0 ? 1 : 1 + pos(rng) % 2000;
    e.Columns(a, b, columns, out);
    ASSERT_EQ(out.size(), columns);
    const size_t n = b - a;
    for (size_t col = 0; col < columns; ++col) {
      // Multiplying before dividing makes each column end where the next begins, with no sample
      // lost or counted twice. For n = 10 and 4 columns the bounds are a + 0, 2, 5, 7 and 10.
      const size_t begin = a + col * n / columns;
      const size_t end = a + (col + 1) * n / columns;
      ExpectSame(BruteForce(v, begin, end), out[col], col);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Series, EnvelopeTest,
    testing::Values(Case{0, 0, false, 0.0}, Case{1, 0, false, 0.0}, Case{31, 1, false, 0.0},
                    Case{33, 0, true, 0.0}, Case{1000, 7, false, 0.01}, Case{4096, 32, true, 0.0},
                    Case{100'000, 0, false, 0.001}, Case{100'000, 1, false, 0.0},
                    Case{300'001, 4999, true, 0.0}, Case{257, 256, false, 1.0}));

TEST(Envelope, MoreColumnsThanSamplesLeaveTheEmptyOnesNaN) {
  plots::Envelope e;
  const std::vector<float> v{3.0f, -1.0f, 2.0f};
  e.Append(v);
  std::vector<MinMax> out;
  e.Columns(0, 3, 6, out);
  ASSERT_EQ(out.size(), 6u);
  // Column c holds [c * 3 / 6, (c + 1) * 3 / 6): samples land in columns 1, 3 and 5.
  for (size_t col : {0u, 2u, 4u}) EXPECT_TRUE(std::isnan(out[col].first)) << col;
  EXPECT_EQ(out[1], MinMax(3.0f, 3.0f));
  EXPECT_EQ(out[3], MinMax(-1.0f, -1.0f));
  EXPECT_EQ(out[5], MinMax(2.0f, 2.0f));
}

TEST(Envelope, AViewPastTheEndIsClampedAndAnEmptyViewIsAllNaN) {
  plots::Envelope e;
  const std::vector<float> v{1.0f, 5.0f};
  e.Append(v);
  std::vector<MinMax> out;
  // out is reused across the three calls, so Columns has to overwrite old results, also where a
  // column is empty. The second view, 7 to 9, lies wholly past the two samples.
  e.Columns(0, 1'000'000, 1, out);
  EXPECT_EQ(out[0], MinMax(1.0f, 5.0f));
  e.Columns(7, 9, 2, out);
  EXPECT_TRUE(std::isnan(out[0].first) && std::isnan(out[1].second));
  e.Clear();
  EXPECT_EQ(e.size(), 0u);
  e.Columns(0, 2, 1, out);
  EXPECT_TRUE(std::isnan(out[0].first));
}

// The series goes in as 15 pieces of 65,536 and one of 16,963. The limit is 1,000,003 / 8, rounded
// down to 125,000 floats.
TEST(Envelope, ThePyramidAddsLessThanAnEighthOfTheSeries) {
  plots::Envelope e;
  const std::vector<float> v(1'000'003, 1.0f);
  for (size_t i = 0; i < v.size(); i += 65'536) {
    e.Append(std::span<const float>(v).subspan(i, std::min<size_t>(65'536, v.size() - i)));
  }
  EXPECT_LE(e.PyramidFloats(), v.size() / 8);
}

}  // namespace
