#include "ui/plot_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/spectrum_window.h"
#include "core/format.h"
#include "core/plot_view.h"
#include "core/program.h"
#include "forms/windows.h"
#include "platform/plain_files.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_view_commands.h"

namespace ui {

namespace {

// A layout is a few hundred bytes; anything far larger is not one.
constexpr size_t kLayoutLimit = 64 * 1024;

const char* StateWord(tk::WindowState s) {
  switch (s) {
    case tk::WindowState::kMinimized:
      return "minimized";
    case tk::WindowState::kMaximized:
      return "maximized";
    case tk::WindowState::kNormal:
      break;
  }
  return "normal";
}

std::string WindowLine(const char* name, bool open, const tk::Form* f) {
  std::string line = std::string(name) + " = " + (open ? "open" : "closed");
  if (f != nullptr) {
    line += " " + General(RoundHalfEven(f->left())) + " " + General(RoundHalfEven(f->top())) + " " +
            General(RoundHalfEven(f->width())) + " " + General(RoundHalfEven(f->height())) + " " +
            StateWord(f->window_state());
  }
  return line + "\n";
}

struct Placement {
  bool open = false;
  bool placed = false;
  float left = 0, top = 0, width = 0, height = 0;
  tk::WindowState state = tk::WindowState::kNormal;
};

// "open L T W H state" (the geometry may be missing): a position inside the main window's client
// area and a size of at least a tenth of a twip's worth of sense; else not placed.
Placement ReadPlacement(const std::string& value, float client_w, float client_h) {
  Placement p;
  std::istringstream in(value);
  std::string word, state;
  in >> word;
  p.open = word == "open";
  double l = 0, t = 0, w = 0, h = 0;
  if (in >> l >> t >> w >> h) {
    const bool finite =
        std::isfinite(l) && std::isfinite(t) && std::isfinite(w) && std::isfinite(h);
    const float limit_w = client_w > 0 ? client_w : 1e6f;
    const float limit_h = client_h > 0 ? client_h : 1e6f;
    if (finite && w >= 1 && h >= 1 && l >= 0 && t >= 0 && l < limit_w && t < limit_h) {
      p.placed = true;
      p.left = static_cast<float>(l);
      p.top = static_cast<float>(t);
      p.width = std::min(static_cast<float>(w), limit_w);
      p.height = std::min(static_cast<float>(h), limit_h);
    }
    in >> state;
  }
  if (state == "maximized") p.state = tk::WindowState::kMaximized;
  if (state == "minimized") p.state = tk::WindowState::kMinimized;
  return p;
}

bool Flag(const std::string& v) { return v == "1"; }

void Place(tk::Form& f, const Placement& at) {
  if (!at.placed) return;
  f.Move(at.left, at.top, at.width, at.height);
  if (at.state != tk::WindowState::kNormal) f.SetWindowState(at.state);
}

}  // namespace

std::string LayoutText(Program& p) {
  const PlotView& v = p.plot_view;
  std::string t;
  const bool data = p.windows->IsLoaded("frmData");
  const bool fft = p.windows->IsLoaded("frmFFT");
  t += WindowLine("frmData", data && forms::WindowsOf(p).frmData().visible(),
                  data ? &forms::WindowsOf(p).frmData() : nullptr);
  t += WindowLine("frmFFT", fft && forms::WindowsOf(p).frmFFT().visible(),
                  fft ? &forms::WindowsOf(p).frmFFT() : nullptr);
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  t += "time.cursors = " + flag(v.time_cursors) + "\n";
  t += "time.inputs = " + flag(v.traces[0]) + "\n";
  t += "spectrum.cursors = " + flag(v.spectrum_cursors) + "\n";
  const char* window = v.window == SpectrumWindow::kHann      ? "hann"
                       : v.window == SpectrumWindow::kFlatTop ? "flattop"
                                                              : "none";
  t += std::string("spectrum.window = ") + window + "\n";
  t += "spectrum.db = " + flag(v.db) + "\n";
  t += "spectrum.average = " + General(v.average) + "\n";
  t += "spectrum.log_frequency = " + flag(v.log_frequency) + "\n";
  return t;
}

void ApplyLayout(Program& p, std::string_view text) {
  PlotView& v = p.plot_view;
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p).mdiAnalyzer());
  std::optional<std::string> data_line, fft_line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 3);
    if (key == "frmData") {
      data_line = value;
    } else if (key == "frmFFT") {
      fft_line = value;
    } else if (key == "time.cursors") {
      v.time_cursors = Flag(value);
    } else if (key == "time.inputs") {
      v.traces.fill(Flag(value));
    } else if (key == "spectrum.cursors") {
      v.spectrum_cursors = Flag(value);
    } else if (key == "spectrum.window") {
      v.window = SpectrumWindowFromText(value).value_or(v.window);
    } else if (key == "spectrum.db") {
      v.db = Flag(value);
    } else if (key == "spectrum.average") {
      if (const std::optional<double> k = WholeNumber(value); k && *k >= 1 && *k <= 1000) {
        v.average = static_cast<int32_t>(*k);
      }
    } else if (key == "spectrum.log_frequency") {
      v.log_frequency = Flag(value);
    }
  }
  const float cw = main.client_width(), ch = main.client_height();
  if (fft_line && ReadPlacement(*fft_line, cw, ch).open && !p.state.FftOn) main.mnuFFTon_Click();
  if (data_line) Place(forms::WindowsOf(p).frmData(), ReadPlacement(*data_line, cw, ch));
  if (fft_line && p.windows->IsLoaded("frmFFT")) {
    const Placement fft = ReadPlacement(*fft_line, cw, ch);
    if (fft.open) Place(forms::WindowsOf(p).frmFFT(), fft);
  }
  UpdatePlotViewChecks(p);
}

void RestorePlotLayout(Program& p) {
  std::string content, reason;
  bool missing = false;
  if (!platform::ReadRegularFile(kLayoutFile, kLayoutLimit, content, reason, missing)) return;
  ApplyLayout(p, content);
}

std::string SavePlotLayout(Program& p) {
  platform::RemoveStaleTemporaries(kLayoutFile);
  return platform::ReplaceRegularFile(kLayoutFile, LayoutText(p));
}

}  // namespace ui
