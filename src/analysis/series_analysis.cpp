#include "analysis/series_analysis.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/state.h"

SeriesStatistics ComputeSeriesStatistics(std::span<const float> values) {
  SeriesStatistics r;
  double sum = 0.0;
  double minimum = INFINITY;
  double maximum = -INFINITY;
  size_t count = 0;
  for (const float f : values) {
    if (std::isnan(f)) continue;
    const double v = f;
    sum += v;
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
    ++count;
  }
  if (count == 0) return r;
  r.computed = true;
  r.count = count;
  r.average = sum / static_cast<double>(count);
  r.minimum = minimum;
  r.maximum = maximum;
  // A second pass about the average: the one-pass form loses the noise under a large offset.
  double squares = 0.0;
  for (const float f : values) {
    if (std::isnan(f)) continue;
    const double d = static_cast<double>(f) - r.average;
    squares += d * d;
  }
  r.ac_rms = std::sqrt(squares / static_cast<double>(count));
  return r;
}

int32_t SeriesSpectrumPoints(size_t samples) {
  int32_t points = 0;
  for (int32_t n = kSeriesSpectrumLeast; n <= kSeriesSpectrumMost; n *= 2) {
    if (static_cast<size_t>(n) <= samples) points = n;
  }
  return points;
}

bool ComputeSeriesSpectrum(std::span<const float> values, int32_t points, double sample_period_s,
                           SeriesSpectrum& out, std::vector<double>& real,
                           std::vector<double>& imag) {
  out = SeriesSpectrum{};
  if (SeriesSpectrumPoints(static_cast<size_t>(points)) != points ||
      values.size() < static_cast<size_t>(points) || !(sample_period_s > 0) ||
      !std::isfinite(sample_period_s)) {
    return false;
  }
  std::vector<double> buffer;
  PrepareFftArrays(points, buffer, real, imag);
  double held = 0.0;
  for (size_t i = 0; i < static_cast<size_t>(points); ++i) {
    if (!std::isnan(values[i])) held = values[i];
    buffer[i] = held;
  }
  constexpr int32_t kBits = 12;  // the normalisation the spectrum window uses
  if (!ComputeFft(points, kBits, buffer, real, imag)) return false;
  const double rate_hz = 1.0 / sample_period_s;
  ChannelInfo unit_per_code;
  unit_per_code.scale = 1.0f;
  unit_per_code.offset = 0;
  out.points = points;
  out.bin_hz = rate_hz / points;
  out.peak =
      FindSpectrumPeak(std::span<const double>(buffer).first(static_cast<size_t>(points) / 2),
                       points, 0, &unit_per_code, static_cast<float>(rate_hz));
  out.amplitudes.resize(static_cast<size_t>(points) / 2);
  for (size_t k = 0; k < out.amplitudes.size(); ++k) {
    out.amplitudes[k] = BinAmplitude(buffer[k], 1.0);
  }
  return true;
}
