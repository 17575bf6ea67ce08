#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"

// What the user chose on the plot windows beyond the plots themselves: the cursors, the time
// zoom, the spectrum's window, dB, averaging and log axis, typed ranges and the extra inputs on
// the time plot. Every field starts at the plain plot (no cursor, no zoom, no window, linear),
// which the drawing then leaves exactly as it is without any of them.

enum class SpectrumWindow : int8_t { kNone = 0, kHann = 1, kFlatTop = 2 };

// A typed axis range; `set` false leaves the axis to its scale commands.
struct AxisRange {
  bool set = false;
  double low = 0.0;
  double high = 0.0;
};

// A noise window (noise density, Allan deviation) as last shown: its input's values, period,
// kind and source line, so that the Window menu can bring it back once it was closed.
struct NoiseWindowMemory {
  bool listed = false;  // shown this session: the Window menu lists it
  std::vector<float> values;
  double period_s = 0.0;
  std::optional<ChannelInfo> channel;
  std::string source;
};
inline constexpr int kNoiseDensityWindow = 0;
inline constexpr int kAllanWindow = 1;

// The inputs the log setup lists (LogInputList from 1) plus the temperature: five slots.
inline constexpr int kTraceSlots = 5;
inline constexpr int kTemperatureSlot = 4;

struct PlotView {
  // Time cursors: two sample numbers (1-based, as CodeBuf holds them) and two levels in units.
  bool time_cursors = false;
  bool time_placed = false;  // the cursors have their places on a trace
  int32_t time_a = 0;
  int32_t time_b = 0;
  float level_a = 0.0f;
  float level_b = 0.0f;
  // Spectrum cursors: two bins and two amplitudes in units.
  bool spectrum_cursors = false;
  int32_t bin_a = 0;
  int32_t bin_b = 0;
  float amplitude_a = 0.0f;
  float amplitude_b = 0.0f;

  // Time zoom: samples view_first .. view_first + view_count - 1 across the plot; a count of 0
  // is the whole run as the plot draws it.
  int32_t view_first = 1;
  int32_t view_count = 0;

  // Spectrum options.
  SpectrumWindow window = SpectrumWindow::kNone;
  bool db = false;
  int32_t average = 1;  // the mean magnitude of the last `average` spectra
  bool log_frequency = false;

  // Typed ranges: the time plot's value axis (units), the spectrum's frequency (Hz) and
  // magnitude (units, or dB when db is set).
  AxisRange time_y;
  AxisRange spectrum_x;
  AxisRange spectrum_y;

  // Extra inputs on the time plot: slot k (1..4) the log list's input k, slot 4 the temperature.
  std::array<bool, kTraceSlots> traces{};
  // Their values of the last run that read them, sample j at index j - 1; trace_samples long.
  std::array<std::vector<float>, kTraceSlots> trace_values;
  std::array<int16_t, kTraceSlots> trace_input{};  // the input code each slot held
  std::array<bool, kTraceSlots> trace_kept{};      // the last run logged that slot
  int32_t trace_samples = 0;

  // The spectra the average is over, oldest first to be replaced at history_next.
  std::vector<std::vector<double>> history;
  int32_t history_next = 0;
  int32_t history_points = 0;  // the transform length they are of

  // The layout file was read at start (a window session), so it is written at exit.
  bool remembered = false;
  // Cursor places read from the layout file: the next drawing over a trace or spectrum clamps
  // them into its samples or bins (and levels into the plot) instead of placing them afresh.
  bool time_restored = false;
  bool spectrum_restored = false;

  // The noise windows, kNoiseDensityWindow and kAllanWindow.
  std::array<NoiseWindowMemory, 2> noise_windows;
  // What those windows were last set to, kept here (and in the layout file) because their input
  // comes only later: each window takes it when it loads and keeps it up to date.
  std::array<bool, 2> noise_cursors{};  // cursors on, per noise window
  double density_band_lo_hz = 1.0;      // the band whose mean density is read out
  double density_band_hi_hz = 10.0;
  int64_t density_segment = 0;  // samples per segment, a power of two; 0: follows the input
};
