#pragma once

#include <cstdint>
#include <span>
#include <string>

// Two vertical cursors (samples or bins) and two horizontal ones (levels) over a plotted series,
// with what they read: the figures are plain arithmetic over the values, so tests check them
// against their own.

// Between the vertical cursors and at them.
struct CursorReadout {
  int32_t a = 0, b = 0;  // the cursors' positions, clamped into 1..count (samples) or 0.. (bins)
  double value_a = 0.0, value_b = 0.0;  // the series at each
  double dx = 0.0;                      // |b - a| positions times the step (seconds or hertz)
  double inverse_dx = 0.0;              // 1 / dx, 0 when the cursors meet
  double level_a = 0.0, level_b = 0.0;  // the horizontal cursors
  double dy = 0.0;                      // level_b - level_a
  // Over the positions from min(a, b) to max(a, b), both included.
  int32_t n = 0;
  double average = 0.0, minimum = 0.0, maximum = 0.0, peak_to_peak = 0.0;
  double ac_rms = 0.0;   // root mean square about the average, over n
  double std_dev = 0.0;  // sample standard deviation, over n - 1 (0 for one point)
};

// `values[i]` is position first + i (samples from 1: first 1; bins from 0: first 0); `step` the
// distance of one position (the sample period, or the bin width).
CursorReadout ReadCursors(std::span<const float> values, int32_t first, int32_t a, int32_t b,
                          double step, double level_a, double level_b);

// The readout as the time plot shows it, three lines.
std::string TimeCursorText(const CursorReadout& r, const std::string& units);
// The readout as the spectrum shows it (positions are bins; dx in Hz), two lines.
std::string SpectrumCursorText(const CursorReadout& r, const std::string& units, bool db);

// A cursor stepped by `steps` positions, kept inside first .. last.
int32_t StepCursor(int32_t at, int32_t steps, int32_t first, int32_t last);
