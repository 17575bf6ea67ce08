/*
 * Lets a user place, drag, step and read two vertical and two horizontal cursors on a log-log
 * plot. NoiseCursors is the only state and belongs to the caller; vertical cursors are stored as
 * point indices and horizontal ones as values, so both survive a change of axes or size. Drawing,
 * picking and dragging must be given the same LogLogFrame the curve was drawn with, or the cursors
 * will not line up with it. Missing or undefined figures travel as NaN, which is not drawn and is
 * shown as "-".
 */
#include "plots/noise_cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "plots/cursors.h"
#include "toolkit/color.h"

namespace plots {

namespace {

constexpr tk::Rgb kCursorA = tk::RGB(0, 160, 0);
constexpr tk::Rgb kCursorB = tk::RGB(200, 100, 0);
constexpr float kGrab = 0.02f;  // a press this part of the plot from a cursor takes it
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int32_t Count(std::span<const double> xs, std::span<const double> ys) {
  return static_cast<int32_t>(std::min(xs.size(), ys.size()));
}

// Accepts any index, including the -1 of an unplaced cursor, and answers NaN outside the span.
double At(std::span<const double> v, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : kNaN;
}

bool Positive(double v) { return v > 0 && std::isfinite(v); }

double Ratio(double top, double bottom) {
  return Positive(bottom) && std::isfinite(top) ? top / bottom : kNaN;
}

std::string Shown(double v) {
  if (!std::isfinite(v)) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// The value at picture height y on the frame's log value axis.
double ValueAt(const LogLogFrame& f, float y) {
  if (!(f.height > 0)) return std::pow(10.0, f.y.lo);
  // The inverse of LogLogFrame::Y, linear in the exponent. With decades -2 to 2 and height 100, y
  // = 25 gives 2 - 0.25 * 4 = 1, so the value is 10.
  return std::pow(10.0, f.y.hi - static_cast<double>(y) / f.height * (f.y.hi - f.y.lo));
}

}  // namespace

NoiseCursorReadout ReadNoiseCursors(std::span<const double> xs, std::span<const double> ys,
                                    const NoiseCursors& c) {
  NoiseCursorReadout r;
  r.level_a = c.level_a;
  r.level_b = c.level_b;
  r.dy = c.level_b - c.level_a;
  r.level_ratio = Ratio(c.level_b, c.level_a);
  const int32_t n = Count(xs, ys);
  if (n == 0) {
    r.value_ratio = r.slope = kNaN;
    return r;
  }
  // Only the readout is clamped; the caller's cursors keep their indices, and an unplaced -1 reads
  // point 0.
  r.a = std::clamp(c.a, 0, n - 1);
  r.b = std::clamp(c.b, 0, n - 1);
  r.x_a = At(xs, r.a);
  r.x_b = At(xs, r.b);
  r.value_a = At(ys, r.a);
  r.value_b = At(ys, r.b);
  r.value_ratio = Ratio(r.value_b, r.value_a);
  const bool sloped = Positive(r.x_a) && Positive(r.x_b) && r.x_a != r.x_b && Positive(r.value_a) &&
                      Positive(r.value_b);
  // The base of the logarithm cancels out. From x 1 to 100 with values falling from 10 to 1 this
  // is log(0.1) / log(100) = -0.5.
  r.slope = sloped ? std::log(r.value_b / r.value_a) / std::log(r.x_b / r.x_a) : kNaN;
  return r;
}

void PlaceNoiseCursors(std::span<const double> xs, std::span<const double> ys, NoiseCursors& c) {
  const int32_t n = Count(xs, ys);
  if (n == 0) return;
  // Two cursors on the same point count as unplaced, unless the series has just one point.
  const bool placed = c.a >= 0 && c.a < n && c.b >= 0 && c.b < n && (c.a != c.b || n == 1);
  if (placed) return;
  c.a = n / 4;
  // 20 points give indices 5 and 15, and 2 points give 0 and 1. The levels are reset along with
  // them, so levels set earlier are lost when the indices no longer fit.
  c.b = std::max(c.a, std::min(n - 1, (3 * n) / 4));
  c.level_a = At(ys, c.a);
  c.level_b = At(ys, c.b);
}

std::string NoiseCursorText(const NoiseCursorReadout& r, const char* x_name, const char* x_unit,
                            const std::string& y_unit) {
  const std::string u = y_unit.empty() ? "" : " " + y_unit;
  std::string t = std::string("A ") + x_name + " " + Shown(r.x_a) + " " + x_unit + ": " +
                  Shown(r.value_a) + u + "\n";
  t += std::string("B ") + x_name + " " + Shown(r.x_b) + " " + x_unit + ": " + Shown(r.value_b) +
       u + "\n";
  t += "B/A " + Shown(r.value_ratio) + "   slope " + Shown(r.slope) + "\n";
  t += "Ya " + Shown(r.level_a) + " Yb " + Shown(r.level_b) + " dY " + Shown(r.dy) + " Yb/Ya " +
       Shown(r.level_ratio);
  return t;
}

void DrawNoiseCursors(tk::Picture& pic, const LogLogFrame& f, std::span<const double> xs,
                      const NoiseCursors& c) {
  if (!c.on) return;
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  const double xa = At(xs, c.a);
  const double xb = At(xs, c.b);
  // A log axis has no place for zero, negative or NaN positions. X would put them on the left
  // edge, so the line is left out instead.
  if (Positive(xa)) pic.DrawLine(f.X(xa), 0, f.X(xa), f.height, kCursorA);
  if (Positive(xb)) pic.DrawLine(f.X(xb), 0, f.X(xb), f.height, kCursorB);
  if (Positive(c.level_a)) pic.DrawLine(0, f.Y(c.level_a), f.width, f.Y(c.level_a), kCursorA);
  if (Positive(c.level_b)) pic.DrawLine(0, f.Y(c.level_b), f.width, f.Y(c.level_b), kCursorB);
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
}

char PickNoiseCursor(const LogLogFrame& f, std::span<const double> xs, const NoiseCursors& c,
                     float x, float y) {
  if (!c.on) return 0;
  const double xa = At(xs, c.a);
  const double xb = At(xs, c.b);
  // The largest float keeps a cursor without a position from being picked.
  const float da = Positive(xa) ? std::abs(x - f.X(xa)) : std::numeric_limits<float>::max();
  const float db = Positive(xb) ? std::abs(x - f.X(xb)) : std::numeric_limits<float>::max();
  // Vertical cursors win over horizontal ones where they cross, and a tie goes to 'a'. On a plot
  // 500 wide the reach is 10 to either side.
  if (std::min(da, db) <= kGrab * f.width) return da <= db ? 'a' : 'b';
  const float la = std::abs(y - f.Y(c.level_a));
  const float lb = std::abs(y - f.Y(c.level_b));
  if (std::min(la, lb) <= kGrab * f.height) return la <= lb ? 'A' : 'B';
  return 0;
}

void DragNoiseCursor(const LogLogFrame& f, std::span<const double> xs, NoiseCursors& c, char which,
                     float x, float y) {
  if (which == 'A' || which == 'B') {
    (which == 'A' ? c.level_a : c.level_b) = ValueAt(f, y);
    return;
  }
  if (which != 'a' && which != 'b') return;
  int32_t best = -1;
  float gap = std::numeric_limits<float>::max();
  for (size_t i = 0; i < xs.size(); ++i) {
    // X maps such a point to the left edge, where it could wrongly seem the nearest.
    if (!Positive(xs[i])) continue;
    const float d = std::abs(x - f.X(xs[i]));
    if (d < gap) {
      gap = d;
      best = static_cast<int32_t>(i);
    }
  }
  // With no point that can be drawn, the cursor stays where it was.
  if (best >= 0) (which == 'a' ? c.a : c.b) = best;
}

bool StepNoiseCursor(const LogLogFrame& f, std::span<const double> xs, NoiseCursors& c, char which,
                     int16_t key) {
  if (!c.on || xs.empty()) return false;
  int32_t& at = which == 'b' ? c.b : c.a;
  double& level = which == 'b' ? c.level_b : c.level_a;
  const auto last = static_cast<int32_t>(xs.size() - 1);
  switch (key) {
    case 37:  // Left
    case 39:  // Right
      // StepCursor clamps the result, so an unplaced -1 lands on point 0 with either key. The key
      // counts as handled even at the end of the series.
      at = StepCursor(at, key == 37 ? -1 : 1, 0, last);
      return true;
    case 38:  // Up
    case 40:  // Down
      // A level that is not positive cannot be scaled, so it starts from the middle of the axis:
      // decades 1 to 3 give 100.
      if (!Positive(level)) level = std::pow(10.0, (f.y.lo + f.y.hi) / 2.0);
      // Equal factors are equal distances on a log axis. Over 4 decades one press multiplies by
      // 10^0.04, about 1.096, and 100 presses cross the plot.
      level *= std::pow(10.0, (key == 38 ? 1 : -1) * (f.y.hi - f.y.lo) / 100.0);
      return true;
    default:
      return false;
  }
}

}  // namespace plots
