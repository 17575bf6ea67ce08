#include "ui/export_plot_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "analysis/spectrum.h"
#include "core/channels.h"
#include "core/program.h"
#include "devices/recording_format.h"
#include "toolkit/app.h"
#include "ui/frm_noise.h"
#include "ui/version.h"

namespace ui {

namespace {

struct Column {
  std::string key;    // "rate_dps"
  std::string title;  // "Rate (deg/s)"
};

// The plotted input's column, named as a recording names it.
Column InputColumn(const ChannelInfo* channel) {
  RecordingColumn c = ChannelColumn(channel, "Input");
  return {std::move(c.key), std::move(c.title)};
}

// The shortest C-locale text that reads back as the same value; "nan" for none.
template <class T>
std::string Number(T v) {
  if (std::isnan(v)) return "nan";
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "nan";
}

// A header value never runs onto another line nor starts a row.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

void KeyLine(std::string& out, const char* key, const std::string& value) {
  out += "# ";
  out += key;
  out += ": ";
  out += OneLine(value);
  out += '\n';
}

// Line 1 (the column names), then the header lines.
std::string Header(const Program& p, const Column& first, const Column& input, const char* plot,
                   const std::string& date, const std::string& plot_lines = {}) {
  const ProgramState& s = p.state;
  std::string text = first.key + "\t" + input.key + "\n";
  KeyLine(text, "zephrin_export", "1");
  KeyLine(text, "device", s.DeviceModel);
  KeyLine(text, "columns", first.key + "=" + first.title + "; " + input.key + "=" + input.title);
  KeyLine(text, "plot", plot);
  KeyLine(text, "input", s.ChannelTitle);
  KeyLine(text, "sample_period_s", Number(s.SamplePeriodS));
  text += plot_lines;
  KeyLine(text, "date", date);
  KeyLine(text, "program", std::string(tk::kAppTitle) + " " + VersionText());
  return text;
}

}  // namespace

std::string TimePlotDataText(const Program& p, const std::string& date) {
  const ProgramState& s = p.state;
  const ChannelInfo* channel = SelectedChannel(s);
  std::string text = Header(p, {"time_s", "Time (s)"}, InputColumn(channel), "time", date);
  // The points of the trace shown: PlotCount counts the spectrum's points too, so no more than
  // a plot's width of samples, and no further than the code buffer reaches.
  const int64_t last =
      std::min<int64_t>({s.PlotCount, s.PlotRange, static_cast<int64_t>(s.CodeBuf.size()) - 1});
  const double period = s.SamplePeriodS;
  // To the microsecond, as the recordings: no float's binary tail in the text.
  auto time_of = [period](int64_t k) {
    return std::round(static_cast<double>(k - 1) * period * 1e6) / 1e6;
  };
  int64_t rows = 0;
  for (int64_t k = 1; k <= last; ++k) {
    const int32_t code = s.CodeBuf[static_cast<size_t>(k)];
    const float value = channel != nullptr ? CodeToUnits(code, *channel) : NAN;
    text += Number(time_of(k)) + "\t" + Number(value) + "\n";
    ++rows;
  }
  KeyLine(text, "rows", std::to_string(rows));
  return text;
}

std::string SpectrumDataText(const Program& p, const std::string& date) {
  const ProgramState& s = p.state;
  const ChannelInfo* channel = SelectedChannel(s);
  std::string bins_lines;
  KeyLine(bins_lines, "bin_width_hz", Number(s.FftBinHz));
  KeyLine(bins_lines, "amplitude", "the peak amplitude of each bin, in the input's unit");
  std::string text =
      Header(p, {"freq_hz", "Frequency (Hz)"}, InputColumn(channel), "spectrum", date, bins_lines);
  const double scale = channel != nullptr ? channel->scale : 0.0;
  const int64_t bins =
      std::min<int64_t>(s.PlotSamples / 2, static_cast<int64_t>(s.FftBuffer.size()));
  for (int64_t k = 0; k < bins; ++k) {
    const auto hz = static_cast<float>(static_cast<double>(s.FftBinHz) * static_cast<double>(k));
    const auto value = static_cast<float>(
        BinAmplitude(static_cast<float>(s.FftBuffer[static_cast<size_t>(k)]), scale));
    text += Number(hz) + "\t" + Number(value) + "\n";
  }
  KeyLine(text, "rows", std::to_string(std::max<int64_t>(bins, 0)));
  return text;
}

ExportFile PlotDataText(const ExportSource& source) {
  if (source.plot == PlotKind::kSpectrum) return {SpectrumDataText(source.p, source.date), {}};
  if (source.plot == PlotKind::kDensity || source.plot == PlotKind::kAllan) {
    return NoiseDataText(source);
  }
  return {TimePlotDataText(source.p, source.date), {}};
}

}  // namespace ui
