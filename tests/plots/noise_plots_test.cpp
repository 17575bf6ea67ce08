// The noise plots' geometry on a headless picture: the decades, where values land, the ASD trace
// and floor, the Allan points with their bars and the slope guides through the readouts.

#include "plots/noise_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"

namespace {

// pic is built before the constructor body runs, so its scale can be set there. The 1000 by 600
// scale is the size the tests below use in their own geometry.
class PlotForm : public tk::Form {
 public:
  explicit PlotForm(tk::App& app) : tk::Form(app, "frmNoise", tk::FormKind::kMdiChild) {
    pic.SetScaleWidth(1000);
    pic.SetScaleHeight(600);
  }
  tk::Picture pic{*this, "pic1"};
};

struct DecadeCase {
  std::vector<double> values;
  int lo;
  int hi;
};

class DecadesTest : public ::testing::TestWithParam<DecadeCase> {};

TEST_P(DecadesTest, SpanWholeDecades) {
  const plots::LogAxis a = plots::DecadesAround(GetParam().values);
  EXPECT_EQ(a.lo, GetParam().lo);
  EXPECT_EQ(a.hi, GetParam().hi);
}

// Limits go out to whole decades: 0.3 and 7 give 0.1 to 10, so -1 and 1. Exact powers of ten
// aren't widened, and a single value or none still gets one full decade. Zero, negative and NaN
// values have no logarithm and are skipped, which leaves 2e-5 to set -5 and -4.
INSTANTIATE_TEST_SUITE_P(Cases, DecadesTest,
                         ::testing::Values(DecadeCase{{0.3, 7.0}, -1, 1},
                                           DecadeCase{{1.0, 10.0}, 0, 1}, DecadeCase{{5.0}, 0, 1},
                                           DecadeCase{{}, 0, 1},
                                           DecadeCase{{0.0, -1.0, NAN, 2e-5}, -5, -4},
                                           DecadeCase{{1e-3, 1e3}, -3, 3}));

std::vector<double> White(size_t n, double rms) {
  std::mt19937_64 rng(2);
  std::normal_distribution<double> g(0.0, rms);
  std::vector<double> v(n);
  for (double& x : v) x = g(rng);
  return v;
}

TEST(NoisePlots, AllanPointsBarsAndGuides) {
  tk::HeadlessApp app;
  PlotForm form(app);
  // 60,000 samples at 0.01 s make 600 s of white noise. Its Allan deviation at 1 s is near 0.1 /
  // sqrt(100) = 0.01, the level the -1/2 guide should show there.
  const std::vector<double> y = White(100 * 600, 0.1);
  const analysis::AllanResult a = analysis::AllanDeviation(std::span<const double>(y), 0.01);
  const analysis::AllanReadouts r = analysis::ReadAllan(a);
  ASSERT_TRUE(r.arw.reached);
  const plots::LogLogFrame f = plots::DrawAllanPlot(form.pic, a, r, 1.0);
  int circles = 0;
  for (const tk::DrawOp& op : form.pic.ops()) {
    if (op.kind != tk::DrawOp::Kind::kCircle) continue;
    // Pairs the circles with the points by count, so they must be drawn in the order of a.points.
    const analysis::AllanPoint& p = a.points[static_cast<size_t>(circles++)];
    EXPECT_NEAR(op.x1, f.X(p.tau_s), 1e-3);
    EXPECT_NEAR(op.y1, f.Y(p.adev), 1e-3);
  }
  EXPECT_EQ(circles, static_cast<int>(a.points.size()));
  // Every value drawn lies inside the picture.
  for (const tk::DrawOp& op : form.pic.ops()) {
    if (op.kind == tk::DrawOp::Kind::kLine && op.style == tk::DrawStyle::kSolid) {
      EXPECT_GE(op.y1, -1e-3);
      EXPECT_LE(op.y1, 600 + 1e-3);
    }
  }
  // The -1/2 guide passes through N at 1 s: the dotted line in the guide colour whose slope in
  // decades is -1/2.
  bool found = false;
  const double xdec = 1000.0 / (f.x.hi - f.x.lo);
  const double ydec = 600.0 / (f.y.hi - f.y.lo);
  for (const tk::DrawOp& op : form.pic.ops()) {
    if (op.kind != tk::DrawOp::Kind::kLine || op.color != tk::RGB(128, 0, 128)) continue;
    // Picture y grows downward, hence the minus sign. With 250 units per decade across and 200 up,
    // a line going 250 right and 100 down has slope -0.5.
    const double slope = -((op.y2 - op.y1) / ydec) / ((op.x2 - op.x1) / xdec);
    if (std::fabs(slope + 0.5) > 1e-4) continue;
    // A power law is straight on log-log axes, so linear interpolation along the line gives its
    // height at 1 s.
    const double at = op.y1 + (op.y2 - op.y1) * (f.X(1.0) - op.x1) / (op.x2 - op.x1);
    EXPECT_NEAR(at, f.Y(r.arw.value), 1e-2);
    found = true;
  }
  // Without this the test would pass when no guide was drawn at all.
  EXPECT_TRUE(found);
}

TEST(NoisePlots, AsdTraceAndFloor) {
  tk::HeadlessApp app;
  PlotForm form(app);
  const std::vector<double> y = White(8192, 1.0);
  analysis::PsdOptions o;
  // Segments of 256 at 100 Hz put the bins 0.390625 Hz apart, with bin 128 at 50 Hz. Bin 0 is at 0
  // Hz and has no place on a log axis, so the trace starts at bin 1.
  o.segment = 256;
  const auto psd = analysis::WelchPsd(std::span<const double>(y), 100.0, o);
  ASSERT_TRUE(psd);
  const plots::LogLogFrame f = plots::DrawAsdPlot(form.pic, *psd, 1e6);
  int trace = 0;
  bool floor = false;
  for (const tk::DrawOp& op : form.pic.ops()) {
    if (op.kind != tk::DrawOp::Kind::kLine) continue;
    if (op.color == tk::RGB(0, 0, 128)) ++trace;
    if (op.color == tk::RGB(192, 0, 0)) {
      // The drawing scale of 1e6 applies to the floor as well, so the value is scaled before it is
      // mapped.
      EXPECT_NEAR(op.y1, f.Y(psd->floor * 1e6), 1e-3);
      EXPECT_EQ(op.y1, op.y2);
      floor = true;
    }
  }
  EXPECT_EQ(trace, 128 - 1);  // bins 1..128 joined
  EXPECT_TRUE(floor);
  EXPECT_NEAR(f.X(psd->freq_hz[128]), 1000.0f * (std::log10(50.0) - f.x.lo) / (f.x.hi - f.x.lo),
              1e-2);
}

}  // namespace
