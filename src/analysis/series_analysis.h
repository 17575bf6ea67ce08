#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/spectrum.h"

// The figures of a series of values already in engineering units, such as a column of a file
// opened again: no codes, no channel. A view of millions of samples keeps its digits: the sums
// are taken in double. NaN samples (values not read) are left out.
struct SeriesStatistics {
  bool computed = false;  // false when the series holds no number
  size_t count = 0;       // the numbers among the samples
  double average = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double ac_rms = 0.0;  // the RMS about the average, over count samples
};
SeriesStatistics ComputeSeriesStatistics(std::span<const float> values);

// Sums of a long series by blocks, so the figures of any part of it cost about the same: the
// ragged ends from the samples, the rest from the blocks. Sums are taken about the series' first
// number, so a large offset does not swamp the noise in the squares.
class SeriesSums {
 public:
  static constexpr size_t kBlock = 1024;
  void Build(std::span<const float> values);
  // The figures of values[first, last) of the series Build was given (the same span).
  SeriesStatistics Statistics(std::span<const float> values, size_t first, size_t last) const;

 private:
  struct Block {
    size_t count = 0;
    double sum = 0.0;      // of (value - ref_)
    double squares = 0.0;  // of (value - ref_)^2
    float minimum = 0.0f;
    float maximum = 0.0f;
  };
  double ref_ = 0.0;
  std::vector<Block> blocks_;
};

// The transform lengths a spectrum is offered in, 256 to 32768 in powers of two.
inline constexpr int32_t kSeriesSpectrumLeast = 256;
inline constexpr int32_t kSeriesSpectrumMost = 32768;
// The longest of them that `samples` fill, 0 when fewer than the least.
int32_t SeriesSpectrumPoints(size_t samples);

// The amplitude spectrum of the first `points` samples, through the program's own transform
// (spectrum.h) with the values standing for codes of a 1-unit-per-code channel: amplitudes are
// peak amplitudes in the values' unit, as the spectrum window shows them. A NaN sample holds the
// value before it (0 at the start), so a gap adds no spike.
struct SeriesSpectrum {
  int32_t points = 0;
  double bin_hz = 0.0;
  std::vector<double> amplitudes;  // bins 0 .. points/2 - 1
  SpectrumPeak peak;
};
// False, `out` emptied, when points is not one of the lengths or the series is shorter, or
// the period is not a positive number. `real` and `imag` are the transform's work arrays.
bool ComputeSeriesSpectrum(std::span<const float> values, int32_t points, double sample_period_s,
                           SeriesSpectrum& out, std::vector<double>& real,
                           std::vector<double>& imag);
