#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/state.h"

namespace ui {

// The noise figures of the last run for the batch report: --noise-density (Welch ASD with its
// band mean and floor) and --allan (overlapping and non-overlapping Allan deviation with the
// datasheet readouts), over the run's converted values at its mean sample period.
enum class NoiseReportKind { kDensity, kAllan };

struct NoiseReportOptions {
  NoiseReportKind kind = NoiseReportKind::kDensity;
  int64_t segment = 0;  // Welch segment, a power of two; 0 the default
  double band_lo_hz = 1.0;
  double band_hi_hz = 10.0;
};

struct NoiseReport {
  // JSON members, each ",\"key\":value", to append to the run's object; every figure with a
  // "_unit" member beside it; null where the figure is not reached or the run too short.
  std::string json;
  // The same figures for the text report: label and shown value with its unit.
  std::vector<std::pair<std::string, std::string>> lines;
};

// Over the last run: its SampleCount values of ValueBuf at SamplePeriodS, the selected channel.
NoiseReport MakeNoiseReport(const ProgramState& s, const NoiseReportOptions& options);

// Over any record of one input sampled every period_s (an opened file, a recording); `channel`
// names the kind of input and so the units; null: the record's own unit, each "_unit" empty.
NoiseReport MakeNoiseReport(std::span<const float> values, double period_s,
                            const ChannelInfo* channel, const NoiseReportOptions& options);
NoiseReport MakeNoiseReport(std::span<const double> values, double period_s,
                            const ChannelInfo* channel, const NoiseReportOptions& options);

// The customary units of one kind of input: the factor from the input's unit to each and its
// name. Gyros read degrees/s, accelerometers g, the auxiliary inputs volts; no channel: the
// record's own unit, unnamed, factor 1.
struct NoiseUnits {
  double density = 1.0;
  const char* density_unit = "";
  double arw = 1.0;
  const char* arw_unit = "";
  double bias = 1.0;
  const char* bias_unit = "";
  double rrw = 1.0;
  const char* rrw_unit = "";
  double quantization = 1.0;
  const char* quantization_unit = "";
  const char* adev_unit = "";
};
NoiseUnits NoiseUnitsOf(const ChannelInfo* channel);

// The kind of input a file's column holds, by its unit ("dps", "g", "v", a Log Data file's
// units row), written into `c`; null when the unit names none of them.
const ChannelInfo* NoiseChannelOfUnit(std::string_view unit, ChannelInfo& c);

}  // namespace ui
