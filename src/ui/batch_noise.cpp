/*
 * Turns a record of samples into noise figures, written both as JSON members with their units and
 * as labelled lines of text. The MakeNoiseReport overloads all end in Make, which takes the unit
 * table for the channel and hands the samples to the density or the Allan part. The analysis runs
 * on the samples as they are, and the factors from the table are applied only when its results are
 * written. A figure the record cannot give becomes null in the JSON and words in the text.
 */
#include "ui/batch_noise.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "analysis/allan.h"
#include "analysis/psd.h"
#include "core/channels.h"
#include "ui/json_text.h"

namespace ui {

namespace {

constexpr double kStandardGravity = 9.80665;  // m/s^2 per g
// The square root of 3600: a random walk of 0.01 °/√s is 0.6 °/√h.
constexpr double kSqrtSecondsPerHour = 60.0;

using Units = NoiseUnits;

}  // namespace

NoiseUnits NoiseUnitsOf(const ChannelInfo* c) {
  const std::string_view u = c != nullptr ? std::string_view(c->units) : std::string_view();
  Units k;
  if (u == "Dgr/S") {
    // Factor and unit go in pairs by position, so the order must match the fields of NoiseUnits;
    // the last entry is the unit of the deviation curve, which has no factor. The fourth factor
    // turns °/s into °/h (3600) and 1/√s into 1/√h (60).
    k = {1.0, "°/s/√Hz", kSqrtSecondsPerHour, "°/√h", 3600.0, "°/h", 3600.0 * 60.0, "°/h/√h", 1.0,
         "°", "°/s"};
  } else if (u == "G") {
    // The random walks go from g to m/s² and from √s to √h in one factor, 9.80665 x 60 = 588.399,
    // so 0.0001 g/√Hz is about 0.0588 m/s/√h.
    k = {1e6,
         "µg/√Hz",
         kStandardGravity * kSqrtSecondsPerHour,
         "m/s/√h",
         1e6,
         "µg",
         kStandardGravity * kSqrtSecondsPerHour,
         "m/s²/√h",
         kStandardGravity,
         "m/s",
         "g"};
  } else if (c != nullptr) {
    k = {1.0, "V/√Hz", 1.0, "V·√s", 1.0, "V", 1.0, "V/√s", 1.0, "V·s", "V"};
  }  // No channel: the record's own unit, unnamed, and no factor.
  return k;
}

// Maps the spellings a file may use, in any letter case, to the exact ones NoiseUnitsOf compares:
// "DEG/S" gives "Dgr/S". The result points at the caller's `c`, or is null with `c` unchanged when
// the unit is not listed.
const ChannelInfo* NoiseChannelOfUnit(std::string_view unit, ChannelInfo& c) {
  std::string u(unit);
  // tolower needs a value in the range of unsigned char; the bytes of a sign such as ° can be
  // negative as plain char.
  for (char& ch : u) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (u == "dps" || u == "deg/s" || u == "dgr/s") {
    c.units = "Dgr/S";
  } else if (u == "g") {
    c.units = "G";
  } else if (u == "v" || u == "volts") {
    c.units = "V";
  } else {
    return nullptr;
  }
  return &c;
}

namespace {

// Four significant digits for the text report.
std::string Shown(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Collects members that each start with a comma, for adding to an object that already has one; it
// writes no braces.
class Members {
 public:
  void Raw(std::string_view key, const std::string& json) {
    text_ += ",\"" + std::string(key) + "\":" + json;
  }
  void Figure(std::string_view key, std::optional<double> v, std::string_view unit) {
    Raw(key, v ? JsonDouble(*v) : "null");
    Raw(std::string(key) + "_unit", Quoted(unit));
  }
  void Array(std::string_view key, const std::vector<double>& v, std::string_view unit) {
    std::string a = "[";
    for (size_t i = 0; i < v.size(); ++i) a += (i ? "," : "") + JsonDouble(v[i]);
    Raw(key, a + "]");
    Raw(std::string(key) + "_unit", Quoted(unit));
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A view into s.ValueBuf, not a copy, so it holds only while the buffer is not resized. The count
// is kept within the buffer: -1 gives 0 samples, 1200 with a buffer of 1000 gives 1000.
std::span<const float> RunValues(const ProgramState& s) {
  const size_t n =
      std::clamp<size_t>(static_cast<size_t>(std::max(s.SampleCount, 0)), 0, s.ValueBuf.size());
  return std::span<const float>(s.ValueBuf.data(), n);
}

template <typename T>
void Density(std::span<const T> values, double period_s, const NoiseReportOptions& o,
             const Units& u, NoiseReport& out) {
  Members j;
  analysis::PsdOptions po;
  po.segment = o.segment;
  po.band_lo_hz = o.band_lo_hz;
  po.band_hi_hz = o.band_hi_hz;
  const double rate = period_s > 0 ? 1.0 / period_s : 0.0;
  const std::optional<analysis::PsdResult> r = analysis::WelchPsd(values, rate, po);
  // A result can exist with no bin in the band: then only the band mean is null, and the floor and
  // the curve are still reported.
  const bool band = r && r->band_bins > 0;
  j.Figure("asd_band_mean", band ? std::optional(r->band_mean * u.density) : std::nullopt,
           u.density_unit);
  j.Raw("asd_band_hz", "[" + JsonDouble(o.band_lo_hz) + "," + JsonDouble(o.band_hi_hz) + "]");
  j.Raw("asd_band_hz_unit", Quoted("Hz"));
  j.Figure("asd_floor", r ? std::optional(r->floor * u.density) : std::nullopt, u.density_unit);
  j.Raw("psd_window", Quoted("hann"));
  j.Raw("psd_segment", r ? std::to_string(r->segment) : "null");
  j.Raw("psd_segments", r ? std::to_string(r->segments) : "null");
  j.Figure("enbw", r ? std::optional(r->enbw_hz) : std::nullopt, "Hz");
  std::vector<double> asd;
  if (r) {
    asd.reserve(r->asd.size());
    for (double a : r->asd) asd.push_back(a * u.density);
  }
  j.Array("freq_hz", r ? r->freq_hz : std::vector<double>(), "Hz");
  j.Array("asd", asd, u.density_unit);
  out.json = j.text();
  const std::string band_text = Shown(o.band_lo_hz) + " to " + Shown(o.band_hi_hz) + " Hz";
  // The JSON is already stored, so a short record keeps its keys, with nulls and empty arrays.
  if (!r) {
    out.lines.emplace_back("ASD", "too few samples for a segment");
    return;
  }
  out.lines.emplace_back("ASD band", band_text);
  out.lines.emplace_back("ASD mean", band ? Shown(r->band_mean * u.density) + " " + u.density_unit
                                          : "no bin in the band");
  out.lines.emplace_back("ASD floor", Shown(r->floor * u.density) + " " + u.density_unit);
  out.lines.emplace_back("Segment", std::to_string(r->segment) + " x " +
                                        std::to_string(r->segments) + ", Hann, ENBW " +
                                        Shown(r->enbw_hz) + " Hz");
}

template <typename T>
void Allan(std::span<const T> values, double period_s, const Units& u, NoiseReport& out) {
  Members j;
  const analysis::AllanResult a = analysis::AllanDeviation(values, period_s);
  const analysis::AllanReadouts r = analysis::ReadAllan(a);
  auto figure = [&](const analysis::AllanReadout& f, double scale) {
    return f.reached ? std::optional(f.value * scale) : std::nullopt;
  };
  auto bound = [&](const analysis::AllanReadout& f, double v, double scale) {
    return f.reached ? std::optional(v * scale) : std::nullopt;
  };
  j.Figure("arw", figure(r.arw, u.arw), u.arw_unit);
  // The 68 % bounds of the slope readouts, from the degrees of freedom of the octave they are
  // read at, for a check of N or K against a known noise.
  j.Figure("arw_lo", bound(r.arw, r.arw.lo, u.arw), u.arw_unit);
  j.Figure("arw_hi", bound(r.arw, r.arw.hi, u.arw), u.arw_unit);
  j.Figure("bias_instability", figure(r.bias_instability, u.bias), u.bias_unit);
  j.Figure("bias_instability_min", figure(r.bias_min, u.bias), u.bias_unit);
  j.Figure("bias_instability_tau_s",
           r.bias_min.reached ? std::optional(r.bias_min.tau_s) : std::nullopt, "s");
  j.Figure("rrw", figure(r.rrw, u.rrw), u.rrw_unit);
  j.Figure("rrw_lo", bound(r.rrw, r.rrw.lo, u.rrw), u.rrw_unit);
  j.Figure("rrw_hi", bound(r.rrw, r.rrw.hi, u.rrw), u.rrw_unit);
  j.Figure("quantization", figure(r.quantization, u.quantization), u.quantization_unit);
  std::vector<double> tau, adev, lo, hi, plain;
  // The curve stays in the record's unit while the readouts are scaled: for a rate, 0.001 °/s on
  // the curve is 3.6 °/h as bias.
  for (const analysis::AllanPoint& p : a.points) {
    tau.push_back(p.tau_s);
    adev.push_back(p.adev);
    lo.push_back(p.adev_lo);
    hi.push_back(p.adev_hi);
    plain.push_back(p.adev_plain);
  }
  j.Array("tau_s", tau, "s");
  j.Array("adev", adev, u.adev_unit);
  j.Array("adev_lo", lo, u.adev_unit);
  j.Array("adev_hi", hi, u.adev_unit);
  j.Array("adev_plain", plain, u.adev_unit);
  out.json = j.text();
  // The factor applies to value and bounds alike: 0.01 (0.009 to 0.011) at a factor of 60 shows as
  // 0.6 (0.54 to 0.66).
  auto line = [&](const char* label, const analysis::AllanReadout& f, double scale,
                  const char* unit) {
    out.lines.emplace_back(label, f.reached
                                      ? Shown(f.value * scale) + " " + unit + " (" +
                                            Shown(f.lo * scale) + " to " + Shown(f.hi * scale) + ")"
                                      : "not reached");
  };
  line("N", r.arw, u.arw, u.arw_unit);
  line("B", r.bias_instability, u.bias, u.bias_unit);
  line("B min", r.bias_min, u.bias, u.bias_unit);
  // Left out when not reached, as the line above says so already.
  if (r.bias_min.reached) out.lines.emplace_back("B tau (s)", Shown(r.bias_min.tau_s));
  line("K", r.rrw, u.rrw, u.rrw_unit);
  line("Q", r.quantization, u.quantization, u.quantization_unit);
}

template <typename T>
NoiseReport Make(std::span<const T> values, double period_s, const ChannelInfo* channel,
                 const NoiseReportOptions& options) {
  NoiseReport out;
  const Units u = NoiseUnitsOf(channel);
  if (options.kind == NoiseReportKind::kDensity) {
    Density(values, period_s, options, u, out);
  } else {
    Allan(values, period_s, u, out);
  }
  return out;
}

}  // namespace

// Reports on the run held in the program state; the values are viewed in place and the call goes
// on to the float overload.
NoiseReport MakeNoiseReport(const ProgramState& s, const NoiseReportOptions& options) {
  return MakeNoiseReport(RunValues(s), static_cast<double>(s.SamplePeriodS), SelectedChannel(s),
                         options);
}

NoiseReport MakeNoiseReport(std::span<const float> values, double period_s,
                            const ChannelInfo* channel, const NoiseReportOptions& options) {
  return Make(values, period_s, channel, options);
}

NoiseReport MakeNoiseReport(std::span<const double> values, double period_s,
                            const ChannelInfo* channel, const NoiseReportOptions& options) {
  return Make(values, period_s, channel, options);
}

}  // namespace ui
