#include "ui/plot_export.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "platform/plain_files.h"
#include "toolkit/app.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"

namespace ui {

namespace {

// Half the 12-bit code range: a spectrum magnitude of 1.0 is this many codes peak.
constexpr double kHalfRangeCodes = 2047.5;

const std::vector<std::string> kImageKinds = {"SVG image (*.svg)", "PNG image (*.png)"};

// Local time as strftime `pattern` gives it.
std::string LocalTime(const char* pattern) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, n);
}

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

// "name.svg" and "name.png" keep their kind; any other name becomes an SVG by its extension.
std::string WithImageExtension(std::string path, tk::ImageFormat& format) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".png") {
    format = tk::ImageFormat::kPng;
  } else {
    format = tk::ImageFormat::kSvg;
    if (ext != ".svg") path += ".svg";
  }
  return path;
}

std::string DataPathFor(const std::string& image_path) {
  return std::filesystem::path(image_path).replace_extension(".txt").string();
}

std::string WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string(".") : cwd.string();
}

std::string Proposed(const Program& p, const std::string& suffix) {
  const std::string device = p.state.DeviceModel.empty() ? "plot" : p.state.DeviceModel;
  return (std::filesystem::path(WorkingDirectory()) /
          (device + "-" + LocalTime("%Y-%m-%d") + suffix + ".svg"))
      .string();
}

struct Output {
  tk::Form* window;
  bool spectrum;
  std::string image_path;
};

// Writes each window's picture and data; one message for the first file that cannot be
// written, before anything is written when a name is not a plain file.
void Write(Program& p, const std::vector<Output>& outputs, tk::ImageFormat format) {
  tk::App& app = p.app;
  for (const Output& o : outputs) {
    for (const std::string& path : {o.image_path, DataPathFor(o.image_path)}) {
      const std::string kind = platform::NotARegularFileKind(path);
      if (!kind.empty()) {
        app.MsgBox("Cannot save " + path + ": it is " + kind +
                   ", not a plain file. Nothing was saved.");
        return;
      }
    }
  }
  const std::string date = LocalTime("%Y-%m-%d %H:%M:%S");
  for (const Output& o : outputs) {
    const std::string image = app.FormImage(*o.window, format);
    if (image.empty()) {
      app.MsgBox("Cannot save " + o.image_path + ": the window is not shown.");
      return;
    }
    const std::string data = o.spectrum ? SpectrumDataText(p, date) : TimePlotDataText(p, date);
    for (const auto& [path, text] :
         {std::pair{o.image_path, &image}, std::pair{DataPathFor(o.image_path), &data}}) {
      const std::string reason = platform::ReplaceRegularFile(path, *text);
      if (!reason.empty()) {
        app.MsgBox("Cannot save " + path + ": " + reason);
        return;
      }
    }
  }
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
        static_cast<float>(s.FftBuffer[static_cast<size_t>(k)]) * kHalfRangeCodes * scale);
    text += std::to_string(k) + "\t" + Exact(hz) + "\t" + Exact(amplitude) + "\n";
  }
  return text;
}

void SavePlotWindow(Program& p, bool spectrum) {
  const char* name = spectrum ? "frmFFT" : "frmData";
  if (!p.windows->IsLoaded(name)) return;
  tk::Form& window = spectrum ? static_cast<tk::Form&>(p.windows->frmFFT())
                              : static_cast<tk::Form&>(p.windows->frmData());
  const std::string chosen =
      p.app.ShowSaveDialog(spectrum ? "Save Spectrum" : "Save Time Plot",
                           Proposed(p, spectrum ? "-spectrum" : "-time"), kImageKinds);
  if (chosen.empty()) return;
  tk::ImageFormat format;
  const std::string path = WithImageExtension(chosen, format);
  Write(p, {{&window, spectrum, path}}, format);
}

void SaveAllPlotWindows(Program& p) {
  std::vector<std::pair<tk::Form*, bool>> shown;
  if (p.windows->IsLoaded("frmData") && p.windows->frmData().visible()) {
    shown.push_back({&p.windows->frmData(), false});
  }
  if (p.windows->IsLoaded("frmFFT") && p.windows->frmFFT().visible()) {
    shown.push_back({&p.windows->frmFFT(), true});
  }
  if (shown.empty()) return;
  const std::string chosen = p.app.ShowSaveDialog("Save All Plots", Proposed(p, ""), kImageKinds);
  if (chosen.empty()) return;
  tk::ImageFormat format;
  const std::filesystem::path path = WithImageExtension(chosen, format);
  const std::filesystem::path stem = path.parent_path() / path.stem();
  std::vector<Output> outputs;
  for (const auto& [window, spectrum] : shown) {
    outputs.push_back(
        {window, spectrum,
         stem.string() + (spectrum ? "-spectrum" : "-time") + path.extension().string()});
  }
  Write(p, outputs, format);
}

}  // namespace ui
