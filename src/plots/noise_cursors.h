#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "plots/noise_plots.h"
#include "toolkit/picture.h"

// Two vertical cursors (on points of the series: ASD bins or Allan tau) and two horizontal ones
// (levels) over a noise plot's log-log axes, with what they read. On a log-log plot the slope
// between the vertical cursors is the figure that names the noise: -1/2 white, 0 flicker, +1/2
// random walk on an Allan plot.

namespace plots {

struct NoiseCursors {
  bool on = false;
  int32_t a = -1, b = -1;               // indices into the series; -1 until first placed
  double level_a = 0.0, level_b = 0.0;  // the horizontal cursors, in the plot's unit
};

struct NoiseCursorReadout {
  int32_t a = 0, b = 0;         // the indices, clamped into the series
  double x_a = 0.0, x_b = 0.0;  // frequency or tau at each
  double value_a = 0.0, value_b = 0.0;
  double value_ratio = 0.0;  // value_b / value_a, NaN when value_a is not positive
  double slope = 0.0;        // log(value_b/value_a) / log(x_b/x_a), NaN when undefined
  double level_a = 0.0, level_b = 0.0;
  double dy = 0.0;           // level_b - level_a
  double level_ratio = 0.0;  // level_b / level_a, NaN when level_a is not positive
};

// `xs` and `ys` are the points as drawn (same length; the shorter one bounds the series).
NoiseCursorReadout ReadNoiseCursors(std::span<const double> xs, std::span<const double> ys,
                                    const NoiseCursors& c);

// Places the cursors when they are unplaced or out of the series: the vertical pair at a quarter
// and three quarters of the points, the levels at the values there.
void PlaceNoiseCursors(std::span<const double> xs, std::span<const double> ys, NoiseCursors& c);

// The readout, four lines (the values, their ratio and slope, the levels); `x_name` "f" or "tau",
// `x_unit` "Hz" or "s".
std::string NoiseCursorText(const NoiseCursorReadout& r, const char* x_name, const char* x_unit,
                            const std::string& y_unit);

// The cursor lines, dotted across the plot.
void DrawNoiseCursors(tk::Picture& pic, const LogLogFrame& f, std::span<const double> xs,
                      const NoiseCursors& c);

// The cursor under a press at (x, y): 'a'/'b' the vertical pair, 'A'/'B' the horizontal, 0 none.
char PickNoiseCursor(const LogLogFrame& f, std::span<const double> xs, const NoiseCursors& c,
                     float x, float y);
// Moves cursor `which` to the press: a vertical one to the point nearest x on the log axis.
void DragNoiseCursor(const LogLogFrame& f, std::span<const double> xs, NoiseCursors& c, char which,
                     float x, float y);
// Arrow keys (Windows key codes 37..40): Left/Right step vertical cursor `which` ('a' or 'b')
// one point, Up/Down its level by a hundredth of the plot's decades. False for other keys.
bool StepNoiseCursor(const LogLogFrame& f, std::span<const double> xs, NoiseCursors& c, char which,
                     int16_t key);

}  // namespace plots
