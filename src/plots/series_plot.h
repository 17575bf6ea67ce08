#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "plots/envelope.h"
#include "toolkit/color.h"
#include "toolkit/picture.h"

namespace plots {

// The part of a series a plot shows: samples [first, first + count), in fractions of a sample
// so that zoom steps about the pointer compose without drifting.
struct SeriesView {
  double first = 0.0;
  double count = 0.0;
};

// Fewest samples a view holds, so the closest zoom still shows a line between neighbours.
inline constexpr double kFewestViewSamples = 4.0;

SeriesView FitView(size_t samples);
// `factor` < 1 zooms in, > 1 out, about the sample at `anchor` (0 left edge .. 1 right edge),
// which stays where it is; the view stays inside the series.
SeriesView ZoomView(SeriesView v, double factor, double anchor, size_t samples);
// Moves the view by `fraction` of its width (negative: towards the start), inside the series.
SeriesView PanView(SeriesView v, double fraction, size_t samples);
// The whole samples the view touches, [first, last), within the series.
std::pair<size_t, size_t> ViewSamples(const SeriesView& v, size_t samples);

inline constexpr tk::Rgb kSeriesTrace = tk::RGB(0, 0, 128);
inline constexpr tk::Rgb kSeriesGrid = tk::RGB(192, 192, 192);
inline constexpr tk::Rgb kSeriesMark = tk::RGB(200, 120, 0);

// The y range [low, high] to draw values in: the view's own range with a margin, never empty.
std::pair<double, double> PlotRange(double minimum, double maximum);

// Clears `pic`, scales it to `columns` x `rows` (its pixels) and draws the grid, then the view
// of `e`: one min/max line per pixel column while a column holds more than a sample, lines
// between the samples when zoomed in further, and a dot on each sample when they stand at least
// 6 pixels apart. `marks` are samples to draw a dotted line at (the starts of a log's runs).
// `scratch` keeps its capacity between calls.
void DrawSeries(tk::Picture& pic, const Envelope& e, const SeriesView& v, int columns, int rows,
                double low, double high, std::span<const size_t> marks,
                std::vector<Envelope::MinMax>& scratch);

// Clears `pic` and draws a spectrum's amplitudes across its width, 0 at the bottom and `top` at
// the top: the largest bin of each pixel column.
void DrawAmplitudes(tk::Picture& pic, std::span<const double> amplitudes, int columns, int rows,
                    double top);

}  // namespace plots
