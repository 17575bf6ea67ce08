/*
 * Measures a series between two cursors and puts the result into words. ReadCursors turns
 * positions into indices by taking off `first` and fills one CursorReadout; the two text functions
 * only format it, so they measure nothing themselves. StepCursor stands apart and moves a position
 * within bounds.
 */
#include "plots/cursors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/format.h"

CursorReadout ReadCursors(std::span<const float> values, int32_t first, int32_t a, int32_t b,
                          double step, double level_a, double level_b) {
  CursorReadout r;
  r.level_a = level_a;
  r.level_b = level_b;
  r.dy = level_b - level_a;
  // With no values only the levels and dy are set and n stays 0. The clamps below need first <=
  // last, which takes at least one value.
  if (values.empty()) return r;
  const int32_t last = first + static_cast<int32_t>(values.size()) - 1;
  r.a = std::clamp(a, first, last);
  r.b = std::clamp(b, first, last);
  r.value_a = values[static_cast<size_t>(r.a - first)];
  r.value_b = values[static_cast<size_t>(r.b - first)];
  r.dx = std::abs(r.b - r.a) * step;
  r.inverse_dx = r.dx > 0.0 ? 1.0 / r.dx : 0.0;

  // Either cursor may be the left one, so the span is put in order here. Both ends count:
  // positions 3 and 7 give n = 5.
  const size_t lo = static_cast<size_t>(std::min(r.a, r.b) - first);
  const size_t hi = static_cast<size_t>(std::max(r.a, r.b) - first);
  r.n = static_cast<int32_t>(hi - lo + 1);
  double sum = 0.0;
  r.minimum = values[lo];
  r.maximum = values[lo];
  for (size_t i = lo; i <= hi; ++i) {
    const double v = values[i];
    sum += v;
    r.minimum = std::min(r.minimum, v);
    r.maximum = std::max(r.maximum, v);
  }
  r.average = sum / r.n;
  double squares = 0.0;  // about the average, in a second pass: no cancellation
  for (size_t i = lo; i <= hi; ++i) {
    const double d = values[i] - r.average;
    squares += d * d;
  }
  r.peak_to_peak = r.maximum - r.minimum;
  r.ac_rms = std::sqrt(squares / r.n);
  // For the values 1, 2, 3 the squares sum to 2, so ac_rms is sqrt(2/3) = 0.816 and std_dev is
  // sqrt(2/2) = 1.
  r.std_dev = r.n > 1 ? std::sqrt(squares / (r.n - 1)) : 0.0;
  return r;
}

namespace {

std::string Num(double v) { return Format(v, std::abs(v) < 10 ? "0.0000" : "0.000"); }

}  // namespace

std::string TimeCursorText(const CursorReadout& r, const std::string& units) {
  const double ms = r.dx * 1000.0;
  std::string t = "A " + std::to_string(r.a) + ": " + Num(r.value_a) + "   B " +
                  std::to_string(r.b) + ": " + Num(r.value_b) + "   dt " + Format(ms, "0.000") +
                  " ms   1/dt " + Format(r.inverse_dx, "0.000") + " Hz\n";
  t += "Ya " + Num(r.level_a) + "   Yb " + Num(r.level_b) + "   dY " + Num(r.dy) + " " + units +
       "\n";
  t += "avg " + Num(r.average) + "  min " + Num(r.minimum) + "  max " + Num(r.maximum) +
       "  pk-pk " + Num(r.peak_to_peak) + "  AC rms " + Num(r.ac_rms) + "  sd " + Num(r.std_dev) +
       "  (" + std::to_string(r.n) + ")";
  return t;
}

std::string SpectrumCursorText(const CursorReadout& r, const std::string& units, bool db) {
  const std::string u = db ? "dB" : units;
  std::string t = "A bin " + std::to_string(r.a) + ": " + Num(r.value_a) + "   B bin " +
                  std::to_string(r.b) + ": " + Num(r.value_b) + " " + u + "   df " +
                  Format(r.dx, "0.000") + " Hz   1/df " + Format(r.inverse_dx, "0.0000") + " s\n";
  t += "Ya " + Num(r.level_a) + "   Yb " + Num(r.level_b) + "   dY " + Num(r.dy) + " " + u;
  return t;
}

int32_t StepCursor(int32_t at, int32_t steps, int32_t first, int32_t last) {
  // std::clamp requires its lower bound not to exceed the upper one, so an empty range is answered
  // here.
  if (last < first) return first;
  // Added in 64 bits, so a huge step lands on a limit instead of overflowing.
  const int64_t to = static_cast<int64_t>(at) + steps;
  return static_cast<int32_t>(std::clamp<int64_t>(to, first, last));
}
