#include "ui/export_plot_data.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/spectrum.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "toolkit/app.h"

namespace ui {

namespace {

std::string Header(const Program& p, const char* what, const std::string& date) {
  const ProgramState& s = p.state;
  const ChannelInfo* channel = SelectedChannel(s);
  std::string text = std::string(tk::kAppTitle) + ": " + what + "\n";
  text += "Device\t" + s.DeviceModel + "\n";
  text += "Input\t" + s.ChannelTitle + "\n";
  text += "Unit\t" + (channel != nullptr ? channel->units : std::string()) + "\n";
  text += "Sample period (s)\t" + General(s.SamplePeriodS) + "\n";
  text += "Date\t" + date + "\n";
  return text;
}

}  // namespace

std::string TimePlotDataText(const Program& p, const std::string& date) {
  const ProgramState& s = p.state;
  std::string text = Header(p, "time plot", date);
  text += "Index\tCode\tValue\n";
  const ChannelInfo* channel = SelectedChannel(s);
  // The points of the trace shown: PlotCount counts the spectrum's points too, so no more than
  // a plot's width of samples, and no further than the code buffer reaches.
  const int64_t last =
      std::min<int64_t>({s.PlotCount, s.PlotRange, static_cast<int64_t>(s.CodeBuf.size()) - 1});
  for (int64_t k = 1; k <= last; ++k) {
    const int32_t code = s.CodeBuf[static_cast<size_t>(k)];
    const float value = channel != nullptr ? CodeToUnits(code, *channel) : 0.0f;
    text += std::to_string(k) + "\t" + std::to_string(code) + "\t" + Exact(value) + "\n";
  }
  return text;
}

std::string SpectrumDataText(const Program& p, const std::string& date) {
  const ProgramState& s = p.state;
  std::string text = Header(p, "spectrum", date);
  text += "Bin width (Hz)\t" + General(s.FftBinHz) + "\n";
  const ChannelInfo* channel = SelectedChannel(s);
  text += "Index\tFrequency (Hz)\tAmplitude\n";
  const double scale = channel != nullptr ? channel->scale : 0.0;
  const int64_t bins =
      std::min<int64_t>(s.PlotSamples / 2, static_cast<int64_t>(s.FftBuffer.size()));
  for (int64_t k = 0; k < bins; ++k) {
    const auto hz = static_cast<float>(static_cast<double>(s.FftBinHz) * static_cast<double>(k));
    const auto amplitude = static_cast<float>(
        BinAmplitude(static_cast<float>(s.FftBuffer[static_cast<size_t>(k)]), scale));
    text += std::to_string(k) + "\t" + Exact(hz) + "\t" + Exact(amplitude) + "\n";
  }
  return text;
}

ExportFile PlotDataText(const ExportSource& source) {
  if (source.plot == PlotKind::kSpectrum) return {SpectrumDataText(source.p, source.date), {}};
  return {TimePlotDataText(source.p, source.date), {}};
}

}  // namespace ui
