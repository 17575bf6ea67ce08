#include "analysis/statistics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/channels.h"
#include "core/models.h"

bool ComputeStatistics(ProgramState& s, int32_t n) {
  const float first = s.ValueBuf.empty() ? 0.0f : s.ValueBuf[0];
  s.StatSumSquares = 0.0f;
  s.StatAverage = first;
  s.StatMinimum = first;
  s.StatMaximum = first;
  if (n <= 0) return false;
  // Sample k sits at ValueBuf[k - 1] and at CodeBuf[k]: both must reach sample n.
  const size_t count = static_cast<size_t>(n);
  if (count > s.ValueBuf.size() || count >= s.CodeBuf.size()) return false;

  const float* value = s.ValueBuf.data();
  float sum = first;
  float minimum = first;
  float maximum = first;
  for (size_t i = 1; i < count; ++i) {
    const float v = value[i];
    sum = sum + v;  // a float running sum, rounded at every addition
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
  }
  s.StatMinimum = minimum;
  s.StatMaximum = maximum;
  s.StatAverage = sum / static_cast<float>(n);

  const int32_t* code = s.CodeBuf.data();
  if (IsQv7720(s.DeviceModel)) {
    // The multiplexer board's figure: RMS of the raw ADC codes, no offset, no scale, no mean.
    double squares = 0.0;
    for (size_t i = 1; i <= count; ++i) {
      const double c = code[i];
      squares += c * c;
    }
    s.StatAcRms = static_cast<float>(std::sqrt(squares / static_cast<double>(n)));
    return true;
  }

  const ChannelInfo* channel = SelectedChannel(s);
  // No channel to convert the codes with: the RMS figure stays as it was.
  if (channel == nullptr) return true;
  const float average = s.StatAverage;
  float sum_squares = 0.0f;
  for (size_t i = 1; i <= count; ++i) {
    // Re-converted from the raw code with the channel's present scale and offset.
    const float v = CodeToUnits(code[i], *channel);
    const float d = v - average;
    // d * d is exact in double; the store rounds the sum to float.
    sum_squares = static_cast<float>(static_cast<double>(sum_squares) + static_cast<double>(d) * d);
  }
  s.StatSumSquares = sum_squares;
  const float mean_square = static_cast<float>(static_cast<double>(sum_squares) / n);
  s.StatAcRms = static_cast<float>(std::sqrt(static_cast<double>(mean_square)));
  return true;
}
