/*
 * Works out the figures and the amplitude spectrum of a float series in which NaN marks a gap.
 * ComputeSeriesStatistics reads the whole series twice, while SeriesSums stores sums by block so
 * that a part of it can be summed up quickly. Build must run before Statistics, which needs the
 * same values again for the samples outside whole blocks. ComputeSeriesSpectrum fills the gaps,
 * transforms a copy and reads the peak and the amplitudes from the result.
 */
#include "analysis/series_analysis.h"

#include <algorithm>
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
  // An empty or all-NaN series returns here with computed false, before the division by count and
  // before the infinities could get out.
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
  // Divides by count, not count - 1: the values 1 and 3 give squares 2 and an RMS of 1.
  r.ac_rms = std::sqrt(squares / static_cast<double>(count));
  return r;
}

int32_t SeriesSpectrumPoints(size_t samples) {
  int32_t points = 0;
  // The last length that fits wins: 1000 samples give 512, 200 give 0.
  for (int32_t n = kSeriesSpectrumLeast; n <= kSeriesSpectrumMost; n *= 2) {
    if (static_cast<size_t>(n) <= samples) points = n;
  }
  return points;
}

bool ComputeSeriesSpectrum(std::span<const float> values, int32_t points, double sample_period_s,
                           SeriesSpectrum& out, std::vector<double>& real,
                           std::vector<double>& imag) {
  // Emptied first, so a failure below leaves no older spectrum behind.
  out = SeriesSpectrum{};
  // An offered length maps to itself, while 1000 maps to 512 and is refused.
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
  // The input is real, so the upper half of the bins would only mirror these.
  out.amplitudes.resize(static_cast<size_t>(points) / 2);
  for (size_t k = 0; k < out.amplitudes.size(); ++k) {
    out.amplitudes[k] = BinAmplitude(buffer[k], 1.0);
  }
  return true;
}

namespace {

// Running sums over a stretch of samples, taken about ref, with the extremes kept as plain values.
// Sums can be added together only if they share one ref, which is why Build and Statistics both
// pass ref_.
struct Accumulator {
  size_t count = 0;
  double sum = 0.0;
  double squares = 0.0;
  double minimum = INFINITY;
  double maximum = -INFINITY;

  void Take(float f, double ref) {
    if (std::isnan(f)) return;
    const double d = static_cast<double>(f) - ref;
    ++count;
    sum += d;
    squares += d * d;
    if (f < minimum) minimum = f;
    if (f > maximum) maximum = f;
  }
};

}  // namespace

void SeriesSums::Build(std::span<const float> values) {
  blocks_.clear();
  ref_ = 0.0;
  for (const float f : values) {
    if (!std::isnan(f)) {
      ref_ = f;
      break;
    }
  }
  // Rounded up, so the tail gets a block: 2500 samples make 3 blocks, the last with 452.
  blocks_.resize((values.size() + kBlock - 1) / kBlock);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    Accumulator a;
    const size_t end = std::min(values.size(), (b + 1) * kBlock);
    for (size_t i = b * kBlock; i < end; ++i) a.Take(values[i], ref_);
    Block& block = blocks_[b];
    block.count = a.count;
    block.sum = a.sum;
    block.squares = a.squares;
    // The extremes came from floats, so narrowing loses nothing. A block of NaN alone keeps its
    // infinities and a count of 0.
    block.minimum = static_cast<float>(a.minimum);
    block.maximum = static_cast<float>(a.maximum);
  }
}

SeriesStatistics SeriesSums::Statistics(std::span<const float> values, size_t first,
                                        size_t last) const {
  // Also limited to what the blocks cover, so before Build the range is empty and computed stays
  // false.
  last = std::min({last, values.size(), blocks_.size() * kBlock});
  Accumulator a;
  if (first < last) {
    // The start rounds up and the end down to whole blocks. For [1000, 5000) these are 1 and 4:
    // samples 1000-1023 and 4096-4999 are read singly, blocks 1 to 3 come from the sums. For [100,
    // 900) they are 1 and 0, so every sample is read.
    const size_t a_block = (first + kBlock - 1) / kBlock;
    const size_t b_block = last / kBlock;
    if (a_block >= b_block) {
      for (size_t i = first; i < last; ++i) a.Take(values[i], ref_);
    } else {
      for (size_t i = first; i < a_block * kBlock; ++i) a.Take(values[i], ref_);
      for (size_t b = a_block; b < b_block; ++b) {
        const Block& block = blocks_[b];
        if (block.count == 0) continue;
        a.count += block.count;
        a.sum += block.sum;
        a.squares += block.squares;
        if (block.minimum < a.minimum) a.minimum = block.minimum;
        if (block.maximum > a.maximum) a.maximum = block.maximum;
      }
      for (size_t i = b_block * kBlock; i < last; ++i) a.Take(values[i], ref_);
    }
  }
  SeriesStatistics r;
  if (a.count == 0) return r;
  const double n = static_cast<double>(a.count);
  r.computed = true;
  r.count = a.count;
  const double mean = a.sum / n;
  r.average = ref_ + mean;
  r.minimum = a.minimum;
  r.maximum = a.maximum;
  // Mean square less squared mean, which does not depend on ref_: 10 and 12 about 10 give 4 / 2 -
  // 1 = 1. Rounding can push a nearly constant series just below zero, where the root would be
  // NaN, hence the max.
  r.ac_rms = std::sqrt(std::max(0.0, a.squares / n - mean * mean));
  return r;
}
