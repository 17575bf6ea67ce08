/*
 * Turns a series or a row of amplitudes into lines on a picture, and does the arithmetic for the
 * part of the series in view. Zooming and panning both end in Inside, which brings the view back
 * within the series. DrawSeries clears the picture and draws grid, marks and trace in that order,
 * so the trace lies on top. It takes the trace from single samples or from the envelope's column
 * extremes, depending on how many samples share a pixel column.
 */
#include "plots/series_plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace plots {

namespace {

constexpr int kGridLines = 4;          // the grid's divisions each way
constexpr double kDotSpacingPx = 6;    // samples this far apart get a dot each
constexpr double kMarginShare = 0.05;  // of the range, above and below the trace

// The count is settled first because the limit for `first` depends on it: with 100 samples, first
// 98 and count 1 become count 4 and first 96. A series shorter than the fewest view samples lowers
// that bound to its own length, so clamp's limits never cross.
SeriesView Inside(SeriesView v, size_t samples) {
  const double n = static_cast<double>(samples);
  v.count = std::clamp(v.count, std::min(kFewestViewSamples, n), n);
  v.first = std::clamp(v.first, 0.0, n - v.count);
  return v;
}

// Draws only the inner lines, at 200, 400 and 600 for 800 columns. It must leave the style solid,
// since DrawAmplitudes draws its trace without setting one.
void DrawGrid(tk::Picture& pic, int columns, int rows) {
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (int k = 1; k < kGridLines; ++k) {
    const float x = static_cast<float>(columns) * static_cast<float>(k) / kGridLines;
    const float y = static_cast<float>(rows) * static_cast<float>(k) / kGridLines;
    pic.DrawLine(x, 0, x, static_cast<float>(rows), kSeriesGrid);
    pic.DrawLine(0, y, static_cast<float>(columns), y, kSeriesGrid);
  }
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
}

}  // namespace

SeriesView FitView(size_t samples) { return {0.0, static_cast<double>(samples)}; }

SeriesView ZoomView(SeriesView v, double factor, double anchor, size_t samples) {
  // Written as a negation so that NaN is caught too; such a factor leaves the zoom as it was.
  if (!(factor > 0) || !std::isfinite(factor)) return Inside(v, samples);
  anchor = std::clamp(anchor, 0.0, 1.0);
  const double at = v.first + anchor * v.count;
  SeriesView z = v;
  // The count is limited before `first` is derived from it, so the anchor holds at the closest
  // zoom as well. From first 0 and count 1000, factor 0.5 at anchor 0.25 keeps sample 250 in
  // place: count 500, first 125.
  z.count = std::clamp(v.count * factor, std::min(kFewestViewSamples, static_cast<double>(samples)),
                       static_cast<double>(samples));
  z.first = at - anchor * z.count;
  return Inside(z, samples);
}

SeriesView PanView(SeriesView v, double fraction, size_t samples) {
  v.first += fraction * v.count;
  return Inside(v, samples);
}

std::pair<size_t, size_t> ViewSamples(const SeriesView& v, size_t samples) {
  const double n = static_cast<double>(samples);
  // Rounds outwards, so partly visible samples count: first 2.5 and count 4 give [2, 7).
  const double a = std::clamp(std::floor(v.first), 0.0, n);
  const double b = std::clamp(std::ceil(v.first + v.count), a, n);
  return {static_cast<size_t>(a), static_cast<size_t>(b)};
}

std::pair<double, double> PlotRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum) return {-1, 1};
  double span = maximum - minimum;
  // A flat or nearly flat series gets a span from its own size, or 1 if that is larger: a constant
  // 5 gives 4.75 to 5.25, a constant 0 gives -0.05 to 0.05.
  if (span <= std::fabs(maximum) * 1e-6 || span == 0) span = std::max(std::fabs(maximum), 1.0);
  return {minimum - span * kMarginShare, maximum + span * kMarginShare};
}

void DrawSeries(tk::Picture& pic, const Envelope& e, const SeriesView& v, int columns, int rows,
                double low, double high, std::span<const size_t> marks,
                std::vector<Envelope::MinMax>& scratch) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  pic.Cls();
  pic.SetScaleWidth(static_cast<float>(columns));
  pic.SetScaleHeight(static_cast<float>(rows));
  pic.SetDrawWidth(1);
  DrawGrid(pic, columns, rows);
  // The grid stays as the whole picture here; the count also has to be positive for the division
  // below.
  if (e.size() == 0 || !(v.count > 0)) return;
  if (!(high > low)) high = low + 1;
  const double per_row = static_cast<double>(rows) / (high - low);
  auto y_of = [&](double value) {
    // Values out of range land one pixel outside the picture, so lines towards them still leave
    // through the edge.
    return static_cast<float>(std::clamp((high - value) * per_row, -1.0, rows + 1.0));
  };
  const double px_per_sample = static_cast<double>(columns) / v.count;
  auto x_of = [&](double sample) { return static_cast<float>((sample - v.first) * px_per_sample); };

  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (const size_t m : marks) {
    const double x = x_of(static_cast<double>(m));
    if (x > 0 && x < columns) {
      pic.DrawLine(static_cast<float>(x), 0, static_cast<float>(x), static_cast<float>(rows),
                   kSeriesMark);
    }
  }
  pic.SetDrawStyle(tk::DrawStyle::kSolid);

  const std::span<const float> s = e.samples();
  // With 800 columns, a count of 800 still joins samples, while 801 goes to the column extremes.
  if (v.count <= static_cast<double>(columns)) {
    // Fewer samples than columns: the samples themselves, joined, one beyond each edge.
    const auto [a, b] = ViewSamples(v, e.size());
    // The neighbour outside the view lets the line run in from the edge; at sample 0 there is
    // none, and subtracting would wrap.
    const size_t from = a > 0 ? a - 1 : a;
    const size_t to = std::min(b + 1, e.size());
    bool have = false;
    float px = 0, py = 0;
    for (size_t i = from; i < to; ++i) {
      if (std::isnan(s[i])) {
        have = false;  // a value not read breaks the line
        continue;
      }
      const float x = x_of(static_cast<double>(i));  // at its own time, as the axis counts
      const float y = y_of(s[i]);
      if (have) pic.DrawLine(px, py, x, y, kSeriesTrace);
      if (px_per_sample >= kDotSpacingPx) pic.DrawCircle(x, y, 1.5f, kSeriesTrace);
      have = true;
      px = x;
      py = y;
    }
    return;
  }
  const auto [a, b] = ViewSamples(v, e.size());
  e.Columns(a, b, static_cast<size_t>(columns), scratch);
  float prev_top = NAN, prev_bottom = NAN;  // the column before, in rows
  for (int c = 0; c < columns; ++c) {
    const auto [mn, mx] = scratch[static_cast<size_t>(c)];
    // A column without a minimum leaves a gap, and forgetting the previous extent keeps the next
    // column from bridging it.
    if (std::isnan(mn)) {
      prev_top = prev_bottom = NAN;
      continue;
    }
    float top = y_of(mx);
    float bottom = y_of(mn);
    // Joined to the column before, so a steep edge stays one line.
    if (!std::isnan(prev_top)) {
      // Rows grow downwards: after a column at rows 10 to 20, one at 40 to 50 is drawn from 20 to
      // 50.
      top = std::min(top, prev_bottom);
      bottom = std::max(bottom, prev_top);
    }
    // Keeps the column's own extent, not the lengthened one, or each join would stretch the
    // columns after it.
    prev_top = y_of(mx);
    prev_bottom = y_of(mn);
    const float x = static_cast<float>(c) + 0.5f;
    // At least a pixel long, so a flat stretch still shows.
    pic.DrawLine(x, top, x, std::max(bottom, top + 1.0f), kSeriesTrace);
  }
}

void DrawAmplitudes(tk::Picture& pic, std::span<const double> amplitudes, int columns, int rows,
                    double top) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  pic.Cls();
  pic.SetScaleWidth(static_cast<float>(columns));
  pic.SetScaleHeight(static_cast<float>(rows));
  DrawGrid(pic, columns, rows);
  if (amplitudes.empty() || !(top > 0)) return;
  const double bins = static_cast<double>(amplitudes.size());
  auto y_of = [&](double a) {
    return static_cast<float>(std::clamp(rows - a / top * rows, 0.0, static_cast<double>(rows)));
  };
  float px = 0, py = 0;
  for (int c = 0; c < columns; ++c) {
    const auto a = static_cast<size_t>(c * bins / columns);
    // Takes at least one bin, so a short spectrum repeats bins over neighbouring columns. With
    // 1000 bins on 400 columns, column 1 covers bins 2 to 4; with 100 bins, column 5 shows bin 1
    // alone.
    const auto b = std::max(a + 1, static_cast<size_t>((c + 1) * bins / columns));
    double peak = 0;
    for (size_t k = a; k < b && k < amplitudes.size(); ++k) peak = std::max(peak, amplitudes[k]);
    const float x = static_cast<float>(c) + 0.5f;
    const float y = y_of(peak);
    if (c > 0) pic.DrawLine(px, py, x, y, kSeriesTrace);
    px = x;
    py = y;
  }
}

}  // namespace plots
