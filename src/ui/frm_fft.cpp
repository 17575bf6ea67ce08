#include "ui/frm_fft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>

#include "analysis/spectrum.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "forms/windows.h"
#include "plots/spectrum_plot.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/plot_view_commands.h"

namespace ui {

namespace {

// The smallest window the layout works in, and the changes of size that lay it out again.
constexpr float kMinWidth = 8200;
constexpr float kMinHeight = frmFFT::kSmallestHeight;
constexpr float kRelayoutHeight = 100;  // a smaller change of height keeps the layout
constexpr float kRelayoutWidth = 200;

}  // namespace

frmFFT::frmFFT(Program& p) : forms::frmFFTDesign(p.app), p_(p) {
  AddShortcut('S', false, [this] { SavePlotWindow(p_, true); });
  // The context-menu key on the plot: both scale menus its axis labels pop up.
  pic1.on_context_menu = [this] {
    forms::mdiAnalyzerDesign& main = forms::WindowsOf(p_).mdiAnalyzer();
    PopupMenus({&main.mnuFFTXscale, &main.mnuFFTYscale});
  };
  pic1.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
    pic1_MouseDown(b, s, x, y);
    if (b == tk::kLeftButton) {
      cursor_ = PickSpectrumCursor(p_, x, y);
      if (cursor_ != 0) last_cursor_ = static_cast<char>(cursor_ | 0x20);
    }
  };
  pic1.on_mouse_move = [this](int16_t b, int16_t, float x, float y) {
    if (b != tk::kLeftButton || cursor_ == 0 || wheel_replot_) return;
    wheel_replot_ = true;
    DragSpectrumCursor(p_, cursor_, x, y);
    wheel_replot_ = false;
  };
  pic1.on_mouse_up = [this](int16_t b, int16_t, float x, float y) {
    if (b != tk::kLeftButton || cursor_ == 0) return;
    if (!wheel_replot_) {
      wheel_replot_ = true;
      DragSpectrumCursor(p_, cursor_, x, y);
      wheel_replot_ = false;
    }
    cursor_ = 0;
  };
  pic1.on_key_down = [this](int16_t key, int16_t) {
    if (wheel_replot_) return;
    wheel_replot_ = true;
    StepSpectrumCursor(p_, last_cursor_, key);
    wheel_replot_ = false;
  };
  // The axis title offers the Spectrum View menu: cursors, window, dB, averaging, log axis.
  lblTS.SetToolTip("Right click for the spectrum view menu");
  lblTS.on_mouse_down = [this](int16_t b, int16_t, float, float) {
    if (b == tk::kRightButton) PopupMenu(forms::WindowsOf(p_).mdiAnalyzer().mnuSpectrumView);
  };
  pic1.on_mouse_wheel = [this](int16_t n, int16_t s, float x, float y) {
    pic1_MouseWheel(n, s, x, y);
  };
  lblPlotX.OnMouseDown([this](int16_t i, int16_t b, int16_t s, float x, float y) {
    lblPlotX_MouseDown(i, b, s, x, y);
  });
  lblYscale.OnMouseDown([this](int16_t i, int16_t b, int16_t s, float x, float y) {
    lblYscale_MouseDown(i, b, s, x, y);
  });
}

void frmFFT::Form_Load() {
  ProgramState& s = p_.state;
  s.FftYScale = 1.0f;
  s.FftXBins = static_cast<float>(s.PlotSamples) / 2.0f;
  // A new window stands at its design layout, whatever size an earlier spectrum window was
  // laid out for: its first resize lays it out in full.
  s.LastFftWidth = 0;
  s.LastFftHeight = 0;

  // Time plot above, spectrum below, each half of the main window's client area.
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  frmData& data = Handlers(forms::WindowsOf(p_).frmData());
  data.SetHeight(main.client_height() / 2);
  SetWidth(main.client_width());
  SetHeight(main.client_height() - data.height());
  SetTop(data.top() + data.height());
  SetLeft(0);

  SetCaption("Freq Data -- " + s.ChannelTitle);

  SetupSpectrumXAxis(p_);
  SetupSpectrumYAxis(p_);
  DrawSpectrumGrid(p_);
}

void frmFFT::Form_Resize() {
  if (resizing_) return;  // our own snap to the minimum: laid out by the call that made it
  if (window_state() != tk::WindowState::kNormal) return;
  ProgramState& s = p_.state;

  float h = height();
  if (std::fabs(h - static_cast<float>(s.LastFftHeight)) > kRelayoutHeight) {
    if (h < kMinHeight) {
      resizing_ = true;
      SetHeight(kMinHeight);
      resizing_ = false;
      h = kMinHeight;
    }
    SetScaleHeight(h);
    for (int i = lblPlotX.first(); i <= lblPlotX.last(); ++i) {
      lblPlotX(i).SetTop(h - lblPlotX(i).height() - kBottomGap);
    }
    const float lower = lblPlotX(0).top() - kBottomGap;
    const float upper = lower - kXTickLength;
    for (int i = LineX.first(); i <= LineX.last(); ++i) {
      LineX(i).SetEnds(LineX(i).x1(), upper, LineX(i).x2(), lower);
    }
    pic1.SetHeight(upper - pic1.top() - kBottomGap);
    pic1.SetScaleHeight(pic1.height() + kPicScaleExtra);
    s.LastFftHeight = RoundHalfEven(h);
    PlotSpectrum(p_);
  }

  // Read again: a resize handled during the redraw's yields may have changed it.
  float w = width();
  if (std::fabs(w - static_cast<float>(s.LastFftWidth)) > kRelayoutWidth) {
    if (w < kMinWidth) {
      resizing_ = true;
      SetWidth(kMinWidth);
      resizing_ = false;
      w = kMinWidth;
    }
    SetScaleWidth(w);
    frameFreqStats.SetLeft(w - frameFreqStats.width() - kStatsRight);
    pic1.SetWidth(frameFreqStats.left() - pic1.left() - kPicRight);
    pic1.SetScaleWidth(pic1.width());
    s.LastFftWidth = RoundHalfEven(w);
    PlotSpectrum(p_);
  }
}

void frmFFT::Form_Unload(int16_t& /*cancel*/) { p_.state.FftOn = false; }

void frmFFT::pic1_MouseWheel(int16_t steps, int16_t shift, float, float) {
  if (wheel_replot_) return;
  wheel_replot_ = true;
  Handlers(forms::WindowsOf(p_).mdiAnalyzer()).SpectrumWheel(steps, (shift & 1) != 0);
  wheel_replot_ = false;
}

void frmFFT::pic1_MouseDown(int16_t button, int16_t /*shift*/, float x, float /*y*/) {
  if (button != tk::kRightButton) return;
  const ProgramState& s = p_.state;
  if (s.PlotCount == 0) return;
  if (!(s.FftXStep > 0.0f)) return;

  int32_t i = RoundHalfEven(static_cast<double>(x / s.FftXStep) - 0.5);
  if (i < 0) i = 0;
  if (i >= s.PlotCount) return;
  // PlotCount also counts the time plot's points, so it can run past the spectrum: only bins 0
  // to N/2 - 1 hold magnitudes (the rest of FftBuffer is transform input).
  const size_t bins =
      std::min(static_cast<size_t>(s.PlotSamples > 0 ? s.PlotSamples / 2 : 0), s.FftBuffer.size());
  if (static_cast<size_t>(i) >= bins) return;

  const ChannelInfo* channel = SelectedChannel(s);
  const float scale = channel != nullptr ? channel->scale : 0.0f;
  const auto v = static_cast<float>(BinAmplitude(s.FftBuffer[static_cast<size_t>(i)], scale));
  const auto freq = static_cast<float>(static_cast<double>(s.FftBinHz) * i);

  mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  main.mnuAux1.SetCaption("Index = " + std::to_string(i));
  main.mnuAux2.SetCaption("Value =   " + Format(v, s.YLabelDecimals != 3 ? "0.000" : "0.0000"));
  main.mnuAux3.SetCaption("Freq =  " + Format(freq, "0.0"));
  PopupMenu(main.mnuAux);
}

void frmFFT::lblPlotX_MouseDown(int16_t /*index*/, int16_t button, int16_t /*shift*/, float /*x*/,
                                float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(forms::WindowsOf(p_).mdiAnalyzer().mnuFFTXscale);
}

void frmFFT::lblYscale_MouseDown(int16_t /*index*/, int16_t button, int16_t /*shift*/, float /*x*/,
                                 float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(forms::WindowsOf(p_).mdiAnalyzer().mnuFFTYscale);
}

}  // namespace ui
