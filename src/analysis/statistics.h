#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/state.h"

// How the AC RMS figure is taken: about the average of the re-converted codes, or (the QV7720
// multiplexer board) as the RMS of the raw codes themselves, no offset, no scale, no mean.
enum class RmsRule { kAboutAverage, kRawCodes };
RmsRule RmsRuleFor(std::string_view model);

// The statistics of a run's first n samples.
struct StatisticsResult {
  // False when n is 0, below 0 or more than the buffers hold: only the start figures hold
  // (average, minimum and maximum the first value, sum of squares 0), and no RMS.
  bool computed = false;
  // False when no channel converts the codes (kAboutAverage only): ac_rms is not a figure.
  bool has_rms = false;
  float average = 0.0f;
  float minimum = 0.0f;
  float maximum = 0.0f;
  float sum_squares = 0.0f;  // squared deviations from the average (0 for kRawCodes)
  float ac_rms = 0.0f;
};

// Sample k (from 1) is values[k - 1] and codes[k] (the layout of ValueBuf and CodeBuf): the
// average, minimum and maximum over the values; the RMS from the raw codes re-converted with
// `channel`'s scale and offset, taken about the average (or by `rule`). Every 32-bit value is
// rounded to float at each store, as the instrument has always computed it (running sums
// included). The first value (0 for none) starts the three figures whatever n is.
StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule);
