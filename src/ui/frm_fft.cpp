#include "ui/frm_fft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>

#include "analysis/spectrum_plot.h"
#include "core/format.h"
#include "core/program.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"

namespace ui {

namespace {

// Design layout in twips, for a window of 9600 x 4500: the Y labels and ticks on the left, the
// plot, the statistics frame on the right, the frequency labels and ticks along the bottom. The
// resize keeps the same relations (bottom row 50 above the lower edge, ticks 50 above it and
// 150 long, the plot 50 above the ticks, the frame 200 from the right edge, the plot 200 from
// the frame).
constexpr float kDesignWidth = 9600;
constexpr float kDesignHeight = 4500;
constexpr float kMinWidth = 8200;
constexpr float kMinHeight = 3000;
constexpr float kRelayoutHeight = 100;  // a smaller change of height keeps the layout
constexpr float kRelayoutWidth = 200;

constexpr float kLabelHeight = 255;
constexpr float kPicLeft = 1140;
constexpr float kPicTop = 120;
constexpr float kYLabelLeft = 60;
constexpr float kYLabelWidth = 900;
constexpr float kYTickLeft = 1000;
constexpr float kYTickRight = 1120;
constexpr float kXLabelWidth = 900;
constexpr float kXTickLength = 150;
constexpr float kBottomGap = 50;  // label row to the lower edge, ticks to labels, plot to ticks
constexpr float kStatsTop = 60;
constexpr float kStatsWidth = 2280;
constexpr float kStatsHeight = 1860;
constexpr float kStatsRight = 200;  // frame to the window's right edge
constexpr float kPicRight = 200;    // plot to the frame
constexpr float kTitleWidth = 1200;
// A picture's vertical extent runs 40 past its height, as the tick spacing (H + 40) / 8 assumes.
constexpr float kPicScaleExtra = 40;

}  // namespace

frmFFT::frmFFT(Program& p) : tk::Form(p.app, "frmFFT", tk::FormKind::kMdiChild), p_(p) {
  SetCaption("FFT Output - Peak value");
  LayOut();
  AddShortcut('S', false, [this] { SavePlotWindow(p_, true); });

  frameFreqStats.SetCaption("FFT Statistics");
  Label3.SetCaption("Fs (Hz)");
  Label2.SetCaption("Temp");
  Label5.SetCaption("Peak");
  Label7.SetCaption("@ Freq");
  lblTS.SetCaption("FREQ (Hz)");

  pic1.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
    pic1_MouseDown(b, s, x, y);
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

void frmFFT::LayOut() {
  const float stats_left = kDesignWidth - kStatsWidth - kStatsRight;
  frameFreqStats.Move(stats_left, kStatsTop, kStatsWidth, kStatsHeight);
  const struct {
    tk::Label& name;
    tk::Label& value;
  } rows[] = {{Label3, lblFs}, {Label2, lblTemp}, {Label5, lblFftMax}, {Label7, lblFftMaxFreq}};
  for (size_t r = 0; r < std::size(rows); ++r) {
    const float top = 300 + 360.0f * static_cast<float>(r);
    rows[r].name.Move(120, top, 960, kLabelHeight);
    rows[r].value.Move(1080, top, 1060, kLabelHeight);
    rows[r].value.SetAlignment(tk::Align::kRight);
  }

  const float label_top = kDesignHeight - kLabelHeight - kBottomGap;
  const float tick_lower = label_top - kBottomGap;
  const float tick_upper = tick_lower - kXTickLength;
  const float pic_width = stats_left - kPicLeft - kPicRight;
  const float pic_height = tick_upper - kPicTop - kBottomGap;
  pic1.Move(kPicLeft, kPicTop, pic_width, pic_height);
  pic1.SetScaleWidth(pic_width);
  pic1.SetScaleHeight(pic_height + kPicScaleExtra);

  // Tops of the Y rows and left ends of the X columns follow the plot (DrawSpectrumGrid).
  for (int i = LineY.first(); i <= LineY.last(); ++i) {
    LineY(i).SetEnds(kYTickLeft, kPicTop, kYTickRight, kPicTop);
  }
  for (int i = lblYscale.first(); i <= lblYscale.last(); ++i) {
    lblYscale(i).Move(kYLabelLeft, kPicTop, kYLabelWidth, kLabelHeight);
    lblYscale(i).SetAlignment(tk::Align::kRight);
  }
  for (int i = LineX.first(); i <= LineX.last(); ++i) {
    const float x = kPicLeft + pic_width * static_cast<float>(i) / 4.0f;
    LineX(i).SetEnds(x, tick_upper, x, tick_lower);
    lblPlotX(i).Move(x - kXLabelWidth / 2, label_top, kXLabelWidth, kLabelHeight);
    lblPlotX(i).SetAlignment(tk::Align::kCenter);
  }
  lblTS.Move(stats_left + 200, label_top, kTitleWidth, kLabelHeight);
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
  mdiAnalyzer& main = p_.windows->mdiAnalyzer();
  frmData& data = p_.windows->frmData();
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
  p_.windows->mdiAnalyzer().SpectrumWheel(steps, (shift & 1) != 0);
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

  const float scale = s.InputSelect >= 0 && s.InputSelect < kChannelCount
                          ? s.ChannelTable[static_cast<size_t>(s.InputSelect)].scale
                          : 0.0f;
  const auto v = static_cast<float>(s.FftBuffer[static_cast<size_t>(i)] * 2047.5 * scale);
  const auto freq = static_cast<float>(static_cast<double>(s.FftBinHz) * i);

  mdiAnalyzer& main = p_.windows->mdiAnalyzer();
  main.mnuAux1.SetCaption("Index = " + std::to_string(i));
  main.mnuAux2.SetCaption("Value =   " + Format(v, s.YLabelDecimals != 3 ? "0.000" : "0.0000"));
  main.mnuAux3.SetCaption("Freq =  " + Format(freq, "0.0"));
  PopupMenu(main.mnuAux);
}

void frmFFT::lblPlotX_MouseDown(int16_t /*index*/, int16_t button, int16_t /*shift*/, float /*x*/,
                                float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(p_.windows->mdiAnalyzer().mnuFFTXscale);
}

void frmFFT::lblYscale_MouseDown(int16_t /*index*/, int16_t button, int16_t /*shift*/, float /*x*/,
                                 float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(p_.windows->mdiAnalyzer().mnuFFTYscale);
}

}  // namespace ui
