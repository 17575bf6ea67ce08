#include "plots/spectrum_plot.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "analysis/spectrum.h"
#include "analysis/spectrum_window.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "forms/frm_fft_design.h"
#include "forms/windows.h"
#include "plots/spectrum_view.h"
#include "toolkit/app.h"
#include "toolkit/color.h"
#include "toolkit/picture.h"

namespace {

constexpr tk::Rgb kGridColor = tk::RGB(192, 192, 192);
constexpr tk::Rgb kTraceColor = tk::RGB(0, 0, 128);

float SelectedScale(const ProgramState& s) {
  const ChannelInfo* c = SelectedChannel(s);
  return c != nullptr ? c->scale : 0.0f;
}

// The spectrum window the drawing started on is still the program's spectrum window: a yield
// may have run a handler that closed it. Compares addresses only, so a window that has gone is
// never touched.
bool StillTheWindow(Program& p, const forms::frmFFTDesign* window) {
  return p.windows->IsLoaded("frmFFT") && &forms::WindowsOf(p).frmFFT() == window;
}

}  // namespace

bool StoreSpectrum(ProgramState& s) {
  PlotView plain;
  return StoreSpectrum(s, plain);
}

bool StoreSpectrum(ProgramState& s, PlotView& v) {
  SpectrumInput in;
  in.codes = s.CodeBuf;
  in.sample_count = s.SampleCount;
  in.points = s.PlotSamples;
  in.channel = SelectedChannel(s);
  in.bits = s.FftBits;
  in.sample_rate_hz = s.SampleRateHz;
  in.previous_bin = s.FftPeakBin;
  std::optional<SpectrumPeak> r =
      ComputeWindowedSpectrum(in, v.window, s.FftBuffer, s.FftReal, s.FftImag);
  if (!r) return false;
  if (v.average > 1) {
    AverageSpectra(s.FftBuffer, in.points, v.average, v.history, v.history_next, v.history_points);
    r = FindSpectrumPeak(s.FftBuffer, in.points, in.previous_bin, in.channel, in.sample_rate_hz);
  } else {
    v.history.clear();  // a later average starts from the spectra that follow
  }
  s.FftPeak = r->peak;
  s.FftPeakBin = r->peak_bin;
  s.FftYScale = SpectrumAutoYScale(s.FftPeak);  // the plot's own: a menu scale lasts till now
  s.FftBinHz = r->bin_hz;
  s.FftPeakUnits = r->peak_units;
  s.FftPeakHz = r->peak_hz;
  return true;
}

void RunSpectrum(Program& p) {
  ProgramState& s = p.state;
  if (s.SampleCount == 0) return;
  if (s.InputSelect < 0 || s.InputSelect >= kChannelCount) return;
  // The window first: when it does not exist yet, its load step sets the full Y scale, which
  // the new spectrum's automatic scale must then replace, not the other way round.
  forms::frmFFTDesign& window = forms::WindowsOf(p).frmFFT();
  if (!StoreSpectrum(s, p.plot_view)) return;
  // The peak is read through the window chosen; the plain transform's readout says nothing more.
  const SpectrumWindow w = p.plot_view.window;
  window.Label5.SetCaption(w == SpectrumWindow::kNone ? "Peak" : "Peak, " + SpectrumWindowName(w));

  window.SetCaption("Freq Data -- " + s.ChannelTitle);
  window.lblFs.SetCaption(s.SampleRateHz <= 0.0f ? "0" : Format(s.SampleRateHz, "0.0"));

  window.lblTemp.SetCaption(Format(s.Temperature, "0.0"));
  window.lblFftMax.SetCaption(Format(s.FftPeakUnits, "0.000"));
  window.lblFftMaxFreq.SetCaption(Format(s.FftPeakHz, "0.0"));
  PlotSpectrum(p);
}

void PlotSpectrum(Program& p) {
  if (SpectrumViewActive(p)) {
    DrawSpectrumView(p);
    return;
  }
  ProgramState& s = p.state;
  forms::frmFFTDesign* window = &forms::WindowsOf(p).frmFFT();
  DrawSpectrumGrid(p);
  TickSpectrumScaleMenus(p);

  tk::Picture& pic = window->pic1;
  const uint64_t epoch = pic.epoch();
  const float w = pic.scale_width();
  const float h = pic.scale_height();

  // DC bin: a flat segment from the left edge.
  const double dc = s.FftBuffer.empty() ? 0.0 : s.FftBuffer[0];
  int32_t y0 = RoundHalfEven(static_cast<double>(h) - static_cast<double>(s.FftYPixPerUnit) * dc);
  if (y0 < 0) y0 = 0;
  if (static_cast<float>(y0) > h) y0 = RoundHalfEven(h);
  pic.DrawLine(0, static_cast<float>(y0), s.FftXStep, static_cast<float>(y0), kTraceColor);
  s.FftPrevY = y0;

  const int32_t last = RoundHalfEven(static_cast<double>(s.PlotSamples) / 2.0 - 1.0);
  for (int32_t k = 1; k <= last; ++k) {
    s.FftX = s.FftX + s.FftXStep;
    if (s.FftX > w) continue;  // beyond a narrowed frequency range
    // Only the bins the buffer holds; a yield may also have re-sized it (a plot-length change).
    if (static_cast<size_t>(k) >= s.FftBuffer.size()) break;
    if (s.PlotCount < std::numeric_limits<int32_t>::max()) s.PlotCount = s.PlotCount + 1;
    p.app.DoEvents();
    // A handler run by the yield may have closed the window or redrawn the plot itself; the
    // picture is then no longer this drawing's.
    if (!StillTheWindow(p, window) || pic.epoch() != epoch) return;
    if (static_cast<size_t>(k) >= s.FftBuffer.size()) break;

    float y = static_cast<float>(s.FftBuffer[static_cast<size_t>(k)]) * s.FftYPixPerUnit;
    if (y > h) y = h;
    if (y < 0.0f) y = 0.0f;
    const int32_t yy = RoundHalfEven(h - y);
    p.app.DoEvents();
    if (!StillTheWindow(p, window) || pic.epoch() != epoch) return;

    pic.DrawLine(s.FftX, static_cast<float>(s.FftPrevY), s.FftX + s.FftXStep,
                 static_cast<float>(yy), kTraceColor);
    s.FftPrevY = yy;
  }
  // The time plot window needs no request of its own here: the toolkit repaints every picture
  // that changed.
}

void DrawSpectrumGrid(Program& p) {
  ProgramState& s = p.state;
  forms::frmFFTDesign& window = forms::WindowsOf(p).frmFFT();
  tk::Picture& pic = window.pic1;
  const float w = pic.scale_width();
  const float h = pic.scale_height();

  pic.Cls();
  s.FftX = 0.0f;
  pic.SetDrawWidth(1);
  const int32_t g = RoundHalfEven(h / 8.0);

  // Y ticks beside the plot, each label's top 100 above its tick; a dotted line at each
  // division.
  float tick_y = pic.top() + 10.0f;
  window.LineY(0).SetEnds(window.LineY(0).x1(), tick_y, window.LineY(0).x2(), tick_y);
  window.lblYscale(8).SetTop(tick_y - 100.0f);
  for (int i = 1; i <= 8; ++i) {
    tick_y = (h + 40.0f) / 8.0f + tick_y - 10.0f;
    tk::Line& tick = window.LineY(i);
    tick.SetEnds(tick.x1(), tick_y, tick.x2(), tick_y);
    window.lblYscale(8 - i).SetTop(tick_y - 100.0f);
    pic.SetDrawStyle(tk::DrawStyle::kDot);
    const auto y = static_cast<float>(g * i);
    pic.DrawLine(0, y, w, y, kGridColor);
    pic.SetDrawStyle(tk::DrawStyle::kSolid);
  }

  // X ticks under the plot at 0, 1/4 .. 1 of the width, each label centred on its tick; the
  // last label moves left to stay clear of the window edge.
  for (int i = 0; i <= 4; ++i) {
    const float x = w * static_cast<float>(i) / 4.0f + pic.left();
    tk::Line& tick = window.LineX(i);
    tick.SetEnds(x, tick.y1(), x, tick.y2());
    tk::Label& label = window.lblPlotX(i);
    label.SetLeft(x - label.width() / 2.0f);
  }
  window.lblPlotX(4).SetLeft(window.lblPlotX(4).left() - 80.0f);

  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (int i = 0; i <= 7; ++i) {
    const auto x = static_cast<float>(RoundHalfEven(static_cast<double>(w) * i / 8.0));
    pic.DrawLine(x, 0, x, h, kGridColor);
  }
  pic.SetDrawStyle(tk::DrawStyle::kSolid);

  window.lblTS.SetLeft(window.frameFreqStats.left() + 200.0f);
  window.lblTS.SetTop(window.lblPlotX(4).top());

  SetupSpectrumXAxis(p);
  SetupSpectrumYAxis(p);
}

void SetupSpectrumXAxis(Program& p) {
  ProgramState& s = p.state;
  forms::frmFFTDesign& window = forms::WindowsOf(p).frmFFT();
  const float w = window.pic1.scale_width();
  // FftXBins is PlotSamples / 2 down to PlotSamples / 32 once the window has loaded.
  s.FftXStep = s.FftXBins > 0.0f ? w / s.FftXBins : 0.0f;

  const int32_t bins = RoundHalfEven(s.FftXBins);
  const int32_t bins3 = RoundHalfEven(3.0f * s.FftXBins);
  const double bin_hz = s.FftBinHz;
  window.lblPlotX(0).SetCaption("0");
  window.lblPlotX(1).SetCaption(Format(bin_hz * (bins / 4), "0.0"));
  window.lblPlotX(2).SetCaption(Format(bin_hz * (bins / 2), "0.0"));
  window.lblPlotX(3).SetCaption(Format(bin_hz * (bins3 / 4), "0.0"));
  window.lblPlotX(4).SetCaption(Format(s.FftBinHz * s.FftXBins, "0.0"));
}

void SetupSpectrumYAxis(Program& p) {
  ProgramState& s = p.state;
  forms::frmFFTDesign& window = forms::WindowsOf(p).frmFFT();
  const float h = window.pic1.scale_height();
  // Every command and spectrum keeps FftYScale positive; a flat curve rather than a division by
  // zero should one ever not.
  s.FftYPixPerUnit = s.FftYScale > 0.0f ? h / s.FftYScale : 0.0f;

  const double full_units = BinAmplitude(1.0, SelectedScale(s));  // the top at FftYScale 1
  const bool accel = IsAccelerometer(s.DeviceModel);
  for (int i = 0; i <= 8; ++i) {
    const auto v = static_cast<float>(i * full_units * s.FftYScale / 8.0);
    window.lblYscale(i).SetCaption(Format(v, accel ? "0.000" : "0.00"));
  }
}
