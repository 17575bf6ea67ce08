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

StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule) {
  StatisticsResult r;
  const float first = values.empty() ? 0.0f : values[0];
  r.average = first;
  r.minimum = first;
  r.maximum = first;
  if (n <= 0) return r;
  // Sample k sits at values[k - 1] and at codes[k]: both must reach sample n.
  const size_t count = static_cast<size_t>(n);
  if (count > values.size() || count >= codes.size()) return r;
  r.computed = true;

  const float* value = values.data();
  float sum = first;
  float minimum = first;
  float maximum = first;
  for (size_t i = 1; i < count; ++i) {
    const float v = value[i];
    sum = sum + v;  // a float running sum, rounded at every addition
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
  }
  r.minimum = minimum;
  r.maximum = maximum;
  r.average = sum / static_cast<float>(n);

  const int32_t* code = codes.data();
  if (rule == RmsRule::kRawCodes) {
    double squares = 0.0;
    for (size_t i = 1; i <= count; ++i) {
      const double c = code[i];
      squares += c * c;
    }
    r.ac_rms = static_cast<float>(std::sqrt(squares / static_cast<double>(n)));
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
