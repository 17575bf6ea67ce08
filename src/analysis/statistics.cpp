#include "analysis/statistics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/channels.h"
#include "core/models.h"

RmsRule RmsRuleFor(std::string_view model) {
  return IsQv7720(model) ? RmsRule::kRawCodes : RmsRule::kAboutAverage;
}

namespace {

// Whether samples 1..n are in the buffers: sample k sits at values[k - 1] and at codes[k].
bool Holds(std::span<const float> values, std::span<const int32_t> codes, int32_t n) {
  const size_t count = static_cast<size_t>(n);
  return n > 0 && count <= values.size() && count < codes.size();
}

// Samples r.count + 1..n into r, n within the buffers.
void Fold(RunningStatistics& r, const float* value, const int32_t* code, int32_t n) {
  if (r.count >= n) return;
  int32_t k = r.count + 1;
  if (k == 1) {
    r.sum = value[0];
    r.minimum = value[0];
    r.maximum = value[0];
    r.raw_squares = 0.0;
  } else {
    const float v = value[k - 1];
    r.sum = r.sum + v;  // a float running sum, rounded at every addition
    if (v < r.minimum) r.minimum = v;
    if (v > r.maximum) r.maximum = v;
  }
  for (++k; k <= n; ++k) {
    const float v = value[k - 1];
    r.sum = r.sum + v;
    if (v < r.minimum) r.minimum = v;
    if (v > r.maximum) r.maximum = v;
  }
  // Whole codes squared are exact in double; the sum rounds as the fresh loop's does.
  double squares = r.raw_squares;
  for (int32_t i = r.count + 1; i <= n; ++i) {
    const double c = code[i];
    squares += c * c;
  }
  r.raw_squares = squares;
  r.count = n;
}

}  // namespace

bool ExtendStatistics(RunningStatistics& running, std::span<const float> values,
                      std::span<const int32_t> codes, int32_t n) {
  if (n < running.count || !Holds(values, codes, n)) return false;
  Fold(running, values.data(), codes.data(), n);
  return true;
}

StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule) {
  return ComputeStatistics(values, codes, n, channel, rule, RunningStatistics{});
}

StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule,
                                   const RunningStatistics& from) {
  StatisticsResult r;
  const float first = values.empty() ? 0.0f : values[0];
  r.average = first;
  r.minimum = first;
  r.maximum = first;
  if (!Holds(values, codes, n)) return r;
  r.computed = true;
  const size_t count = static_cast<size_t>(n);

  RunningStatistics run = from.count <= n ? from : RunningStatistics{};
  Fold(run, values.data(), codes.data(), n);
  r.minimum = run.minimum;
  r.maximum = run.maximum;
  r.average = run.sum / static_cast<float>(n);

  const int32_t* code = codes.data();
  if (rule == RmsRule::kRawCodes) {
    r.ac_rms = static_cast<float>(std::sqrt(run.raw_squares / static_cast<double>(n)));
    r.has_rms = true;
    return r;
  }

  if (channel == nullptr) return r;  // nothing to convert the codes with: no RMS figure
  const float average = r.average;
  float sum_squares = 0.0f;
  for (size_t i = 1; i <= count; ++i) {
    // Re-converted from the raw code with the channel's present scale and offset.
    const float v = CodeToUnits(code[i], *channel);
    const float d = v - average;
    // d * d is exact in double; the store rounds the sum to float.
    sum_squares = static_cast<float>(static_cast<double>(sum_squares) + static_cast<double>(d) * d);
  }
  r.sum_squares = sum_squares;
  const float mean_square = static_cast<float>(static_cast<double>(sum_squares) / n);
  r.ac_rms = static_cast<float>(std::sqrt(static_cast<double>(mean_square)));
  r.has_rms = true;
  return r;
}
