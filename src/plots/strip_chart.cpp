/*
 * Condenses a stream of samples into min/max bins and draws them as a strip chart. Add fills the
 * last bin and, once every bin is full, has Halve merge them in place, so older samples lose time
 * resolution but never their extremes. DrawStripChart asks Columns to spread the bins over the
 * pixel columns and scales them to the overall range.
 */
#include "plots/strip_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "toolkit/color.h"
#include "toolkit/picture.h"

namespace plots {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHeight = 1000;
constexpr tk::Rgb kGrid = tk::RGB(192, 192, 192);
constexpr tk::Rgb kTrace = tk::RGB(0, 0, 128);

// Grows lo..hi to take in a..b. NaN in lo or hi means empty, so the first number replaces it; a
// NaN a leaves the range alone.
void Widen(float& lo, float& hi, float a, float b) {
  if (std::isnan(a)) return;
  if (std::isnan(lo) || a < lo) lo = a;
  if (std::isnan(hi) || b > hi) hi = b;
}

}  // namespace

void StripEnvelope::Clear() { *this = StripEnvelope(); }

void StripEnvelope::Halve() {
  // Merging in place works because bin i is written only after bins 2i and 2i + 1 are read.
  for (size_t i = 0; i < kBins / 2; ++i) {
    float lo = min_[2 * i], hi = max_[2 * i];
    Widen(lo, hi, min_[2 * i + 1], max_[2 * i + 1]);
    min_[i] = lo;
    max_[i] = hi;
  }
  used_ = kBins / 2;
  per_bin_ *= 2;
  in_last_ = per_bin_;  // the last merged bin is whole
}

void StripEnvelope::Add(float v) {
  if (used_ == 0 || in_last_ >= per_bin_) {
    if (used_ == kBins) Halve();
    min_[used_] = kNaN;
    max_[used_] = kNaN;
    ++used_;
    in_last_ = 0;
  }
  Widen(min_[used_ - 1], max_[used_ - 1], v, v);
  ++in_last_;
  // The fields start at 0, which would otherwise count as a recorded value.
  if (samples_ == 0) all_min_ = all_max_ = kNaN;
  Widen(all_min_, all_max_, v, v);
  ++samples_;
}

void StripEnvelope::Columns(size_t columns, std::vector<std::array<float, 2>>& out) const {
  out.assign(columns, {kNaN, kNaN});
  if (columns == 0 || used_ == 0) return;
  // Until the bins outnumber the columns, a bin is a column; then the columns share the bins.
  const size_t span = std::max<size_t>(used_, columns);
  for (size_t b = 0; b < used_; ++b) {
    // With 4096 bins on 1000 columns, bin 5 lands in column 1 (5000 / 4096); with 10 bins it gets
    // column 5 to itself.
    const size_t first = b * columns / span;
    const size_t last = std::max(first + 1, (b + 1) * columns / span);
    for (size_t c = first; c < last && c < columns; ++c)
      Widen(out[c][0], out[c][1], min_[b], max_[b]);
  }
}

void DrawStripChart(tk::Picture& pic, const StripEnvelope& envelope, float width_px) {
  const size_t columns = static_cast<size_t>(std::clamp(width_px, 1.0f, 8192.0f));
  pic.SetScaleWidth(static_cast<float>(columns));
  pic.SetScaleHeight(kHeight);
  pic.Cls();
  pic.SetDrawWidth(1);
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (int i = 1; i < 4; ++i) {
    const float y = kHeight * static_cast<float>(i) / 4;
    pic.DrawLine(0, y, static_cast<float>(columns), y, kGrid);
  }
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  float lo = envelope.min();
  float hi = envelope.max();
  if (std::isnan(lo) || std::isnan(hi)) return;
  // A flat trace would divide by zero in y_of; a constant 5 is drawn on 4.5..5.5 before the
  // margin.
  if (hi - lo < 1e-6f * std::max(1.0f, std::fabs(hi))) {
    lo -= 0.5f;
    hi += 0.5f;
  }
  const float margin = (hi - lo) * 0.05f;
  lo -= margin;
  hi += margin;
  auto y_of = [&](float v) { return kHeight - (v - lo) / (hi - lo) * kHeight; };
  thread_local std::vector<std::array<float, 2>> cols;
  envelope.Columns(columns, cols);
  float prev_y = kNaN;
  for (size_t c = 0; c < columns; ++c) {
    if (std::isnan(cols[c][0])) continue;
    const float x = static_cast<float>(c) + 0.5f;
    const float top = y_of(cols[c][1]);
    const float bottom = y_of(cols[c][0]);
    if (!std::isnan(prev_y)) pic.DrawLine(x - 1, prev_y, x, (top + bottom) / 2, kTrace);
    // At least one unit tall, so a column whose min equals its max still leaves a mark.
    pic.DrawLine(x, bottom, x, std::min(top, bottom - 1.0f), kTrace);
    prev_y = (top + bottom) / 2;
  }
}

}  // namespace plots
