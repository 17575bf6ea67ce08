// Painting display lists into a backing image: small circles stamped from cached patterns must
// be the pixels QPainter::drawEllipse paints at the (1/16 pixel) snapped centre, and everything
// else must be painted exactly as the plain stroke path paints it.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/picture.h"
#include "toolkit/qt/widgets.h"

namespace {

using tk::DrawOp;
using tk::DrawStyle;
using tk::qt::CircleStamps;
using tk::qt::OpPainter;

constexpr int kW = 96, kH = 48;  // image size in device pixels

DrawOp Circle(double x, double y, double r, tk::Rgb color, int16_t width = 1,
              DrawStyle style = DrawStyle::kSolid) {
  return {DrawOp::Kind::kCircle, style, width, color, static_cast<float>(x), static_cast<float>(y),
          static_cast<float>(r), 0};
}

DrawOp Line(double x1, double y1, double x2, double y2, tk::Rgb color, int16_t width = 1,
            DrawStyle style = DrawStyle::kSolid) {
  return {DrawOp::Kind::kLine,
          style,
          width,
          color,
          static_cast<float>(x1),
          static_cast<float>(y1),
          static_cast<float>(x2),
          static_cast<float>(y2)};
}

// Paints `ops` as the picture widget does (units are pixels, a half-pixel offset), with a stamp
// table or with every circle stroked.
QImage PaintOps(const std::vector<DrawOp>& ops, qreal dpr, CircleStamps* stamps) {
  QImage image(kW, kH, QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(0.5, 0.5);
  OpPainter op_painter(painter, 1, 1, &image, stamps);
  for (const DrawOp& op : ops) op_painter.Paint(op);
  return image;
}

// Where a stamped centre lands: its device position rounded to 1/16 pixel, back in picture units.
double Snapped(double v, qreal dpr) {
  const double d = (v + 0.5) * dpr;
  const double f = std::floor(d);
  return (f + std::lround((d - f) * CircleStamps::kSubpixels) / double{CircleStamps::kSubpixels}) /
             dpr -
         0.5;
}

int Differing(const QImage& a, const QImage& b, std::string* where) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      if (n++ == 0) *where = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return n;
}

struct CircleCase {
  const char* name;
  double radius;  // picture units (pixels at ratio 1)
  tk::Rgb color;
  int16_t width;
  DrawStyle style;
  qreal dpr;
  bool stamped;  // expected: drawn from patterns; otherwise stroked as given
};

void PrintTo(const CircleCase& c, std::ostream* os) { *os << c.name; }

class CircleStampTest : public testing::TestWithParam<CircleCase> {};

// Circles all over the image and across its edges, as small marks in a sweep are drawn: the
// stamped image is the stroked image with the centres snapped, pixel for pixel.
TEST_P(CircleStampTest, SamePixelsAsTheStrokeAtTheSnappedCentre) {
  const CircleCase& c = GetParam();
  std::vector<DrawOp> ops, reference;
  uint32_t seed = 12345;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<double>(seed >> 8) / 16777216.0;
  };
  const double w = kW / c.dpr, h = kH / c.dpr;
  for (int i = 0; i < 300; ++i) {
    // Display lists hold floats.
    auto x = static_cast<float>(next(-4, w + 4)), y = static_cast<float>(next(-4, h + 4));
    if (i % 3 == 0) y = 0;  // on the top edge, half off the image
    if (i % 7 == 0) x = static_cast<float>(w - 0.2);
    // One circle per image, so overlaps cannot hide a wrong pixel.
    ops = {Circle(x, y, c.radius, c.color, c.width, c.style)};
    const double rx = c.stamped ? Snapped(x, c.dpr) : x, ry = c.stamped ? Snapped(y, c.dpr) : y;
    reference = {Circle(rx, ry, c.radius, c.color, c.width, c.style)};
    CircleStamps stamps;
    const QImage stamped = PaintOps(ops, c.dpr, &stamps);
    const QImage stroked = PaintOps(reference, c.dpr, nullptr);
    std::string where;
    ASSERT_EQ(Differing(stamped, stroked, &where), 0)
        << "circle at (" << x << ", " << y << "), " << where;
    EXPECT_EQ(stamps.patterns_drawn() > 0, c.stamped) << "circle at (" << x << ", " << y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Circles, CircleStampTest,
    testing::Values(
        // The sweep's progress mark: 20 twips at 96 dpi.
        CircleCase{"ProgressMark", 20.0 / 15, tk::RGB(0, 0, 0), 1, DrawStyle::kSolid, 1, true},
        CircleCase{"OnePixelColoured", 1.0, tk::RGB(200, 30, 90), 1, DrawStyle::kSolid, 1, true},
        CircleCase{"HalfPixel", 0.5, tk::RGB(0, 0, 128), 1, DrawStyle::kSolid, 1, true},
        CircleCase{"LargestStamped", 5.9, tk::RGB(0, 128, 0), 1, DrawStyle::kSolid, 1, true},
        CircleCase{"TooLargeIsStroked", 9.9, tk::RGB(0, 0, 128), 1, DrawStyle::kSolid, 1, false},
        CircleCase{"WidePenIsStroked", 1.5, tk::RGB(0, 0, 0), 2, DrawStyle::kSolid, 1, false},
        CircleCase{"DottedIsStroked", 4.0, tk::RGB(0, 0, 0), 1, DrawStyle::kDot, 1, false},
        // At twice the pixels a one-pixel pen is two device pixels wide.
        CircleCase{"HiDpiIsStroked", 1.5, tk::RGB(0, 0, 0), 1, DrawStyle::kSolid, 2, false}),
    [](const testing::TestParamInfo<CircleCase>& info) { return std::string(info.param.name); });

// A sweep's picture: dotted grid, a trace of short segments and a progress mark per sample. With
// stamps it is the stroked picture with the marks' centres snapped; the trace and the dotted grid
// are untouched, and the marks reuse a handful of patterns.
TEST(OpPainterTest, SweepPictureSameAsStrokedWithFewPatterns) {
  const tk::Rgb grid = tk::RGB(192, 192, 192), trace = tk::RGB(0, 0, 128), mark = tk::RGB(0, 0, 0);
  std::vector<DrawOp> ops, reference;
  for (int i = 1; i < 8; ++i) {
    ops.push_back(Line(0, i * 6, kW, i * 6, grid, 1, DrawStyle::kDot));
    ops.push_back(Line(i * 12, 0, i * 12, kH, grid, 1, DrawStyle::kDot));
  }
  constexpr int kSamples = 2048;
  const double step = static_cast<double>(kW) / kSamples;
  double prev = kH / 2.0;
  for (int i = 0; i < kSamples; ++i) {
    const double x = i * step, y = kH / 2.0 + kH / 3.0 * std::sin(i * 0.01);
    ops.push_back(Line(x, prev, x + step, y, trace));
    ops.push_back(Circle(x, 0, 20.0 / 15, mark));
    prev = y;
  }
  for (const DrawOp& op : ops) {
    reference.push_back(op);
    if (op.kind == DrawOp::Kind::kCircle) reference.back().x1 = Snapped(op.x1, 1);
  }
  CircleStamps stamps;
  const QImage stamped = PaintOps(ops, 1, &stamps);
  const QImage stroked = PaintOps(reference, 1, nullptr);
  std::string where;
  EXPECT_EQ(Differing(stamped, stroked, &where), 0) << where;
  // Only the centre's x position varies, so one pattern per sub-pixel step at most.
  EXPECT_GT(stamps.patterns_drawn(), 0);
  EXPECT_LE(stamps.patterns_drawn(), CircleStamps::kSubpixels);

  // The grid stays dotted: along a grid row clear of the trace, grey pixels with gaps between.
  const int row = 6;
  int grey = 0, gaps = 0;
  for (int x = 0; x < kW; ++x) {
    const QColor c = stamped.pixelColor(x, row);
    if (c == QColor(192, 192, 192)) ++grey;
    if (c == QColor(Qt::white)) ++gaps;
  }
  EXPECT_GT(grey, kW / 4);
  EXPECT_GT(gaps, kW / 4);
}

// The area OpPainter reports as touched holds every pixel an entry painted, so a repaint of only
// that area shows all of it.
TEST(OpPainterTest, TouchedAreaHoldsEveryPaintedPixel) {
  struct Case {
    const char* name;
    DrawOp op;
  };
  const Case cases[] = {
      {"line down and left", Line(80, 5, 10, 40, tk::RGB(0, 0, 128))},
      {"wide line", Line(20, 20, 60, 22, tk::RGB(0, 0, 128), 3)},
      {"dotted line", Line(5, 30, 90, 30, tk::RGB(0, 0, 0), 1, DrawStyle::kDot)},
      {"stamped circle", Circle(40.3, 0, 20.0 / 15, tk::RGB(0, 0, 0))},
      {"stroked circle", Circle(50, 24, 9.5, tk::RGB(0, 0, 0), 2)},
      {"circle across the corner", Circle(95.7, 47.6, 3, tk::RGB(0, 0, 0))},
  };
  for (const Case& c : cases) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QRectF touched;
    CircleStamps stamps;
    {
      QPainter painter(&image);
      painter.translate(0.5, 0.5);
      OpPainter op_painter(painter, 1, 1, &image, &stamps);
      op_painter.Paint(c.op);
      EXPECT_FALSE(op_painter.everywhere()) << c.name;
      touched = op_painter.touched().translated(0.5, 0.5);  // into image pixels
    }
    int painted = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (image.pixelColor(x, y) == QColor(Qt::white)) continue;
        ++painted;
        EXPECT_TRUE(touched.contains(QRectF(x, y, 1, 1)))
            << c.name << ": pixel (" << x << ", " << y << ") outside the touched area";
      }
    }
    EXPECT_GT(painted, 0) << c.name;
  }
}

TEST(OpPainterTest, NotANumberTouchesEverywhere) {
  QImage image(kW, kH, QImage::Format_RGB32);
  image.fill(Qt::white);
  CircleStamps stamps;
  QPainter painter(&image);
  OpPainter op_painter(painter, 1, 1, &image, &stamps);
  op_painter.Paint(Circle(std::nan(""), 4, 1, tk::RGB(0, 0, 0)));
  op_painter.Paint(Line(0, 0, 1e30, 3, tk::RGB(0, 0, 0)));
  EXPECT_TRUE(op_painter.everywhere());
}

}  // namespace

namespace {

// Rows (or columns) of `image` that hold a dark pixel at `across` along a line painted at `at`.
int DarkRunAt(const QImage& image, int across, bool horizontal) {
  int dark = 0;
  const int n = horizontal ? image.height() : image.width();
  for (int i = 0; i < n; ++i) {
    const QRgb p = horizontal ? image.pixel(across, i) : image.pixel(i, across);
    if (qGray(p) < 128) ++dark;
  }
  return dark;
}

// A tick or border line shape at every scale the desktop offers and at every offset of its
// widget in the window: one logical pixel wide in whole device pixels, solid along its length
// (at 1.5 a line on pixel edges would vanish or come out dotted).
class LineScaleTest : public testing::TestWithParam<double> {};

TEST_P(LineScaleTest, TickIsSolidAndOnWholeDevicePixels) {
  const double dpr = GetParam();
  const int width_px = std::max(1, static_cast<int>(std::lround(dpr)));
  for (int offset = 0; offset < 4; ++offset) {
    for (bool horizontal : {true, false}) {
      QWidget parent;
      parent.resize(40, 40);
      auto* line = new tk::qt::LineWidget(&parent);
      // The binder's box for a line of 9 logical pixels from (offset, offset).
      line->setGeometry(horizontal ? QRect(offset, offset, 10, 1) : QRect(offset, offset, 1, 10));
      line->SetLine(horizontal ? QLineF(0, 0, 9, 0) : QLineF(0, 0, 0, 9), Qt::black);
      QImage image(static_cast<int>(std::ceil(40 * dpr)), static_cast<int>(std::ceil(40 * dpr)),
                   QImage::Format_RGB32);
      image.setDevicePixelRatio(dpr);
      image.fill(Qt::white);
      parent.render(&image);
      SCOPED_TRACE(testing::Message() << "offset " << offset << (horizontal ? " across" : " down"));
      // Along the line every device pixel is dark; across it, between one and its width.
      const int first = static_cast<int>(std::ceil(offset * dpr)) + 1;
      const int last = static_cast<int>(std::floor((offset + 9) * dpr)) - 1;
      for (int along = first; along <= last; ++along) {
        const int run = DarkRunAt(image, along, horizontal);
        EXPECT_GE(run, 1) << "gap at " << along;
        EXPECT_LE(run, width_px) << "at " << along;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, LineScaleTest, testing::Values(1.0, 1.25, 1.5, 1.75, 2.0));

}  // namespace
