#include "ui/frm_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "plots/time_plot.h"
#include "plots/time_view.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/plot_view_commands.h"

namespace ui {

namespace {

// Relayout thresholds and the smallest window the layout works in, in twips.
constexpr float kHeightThreshold = 100;
constexpr float kWidthThreshold = 200;
constexpr float kMinHeight = 2800;
constexpr float kMinWidth = 8360;

}  // namespace

frmData::frmData(Program& p) : forms::frmDataDesign(p.app), p_(p) {
  SetCaption("Time Data -- " + p_.state.ChannelTitle);
  WireHandlers();
  AddShortcut('S', false, [this] { SavePlotWindow(p_, false); });
  // The context-menu key on the plot: the scale menu its Y labels pop up.
  pic1.on_context_menu = [this] { PopupMenu(forms::WindowsOf(p_).mdiAnalyzer().mnuDataYScale); };
}

void frmData::WireHandlers() {
  pic1.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
    pic1_MouseDown(b, s, x, y);
    if (b == tk::kLeftButton) {
      // A cursor under the press is dragged; Shift drags out a span of time to zoom to;
      // anywhere else the drag moves the midscale.
      cursor_ = PickTimeCursor(p_, x, y);
      if (cursor_ != 0) {
        last_cursor_ = static_cast<char>(cursor_ | 0x20);  // the pair's letter, lower case
        return;
      }
      if ((s & 1) != 0) {
        zoom_from_x_ = x;
        zooming_ = true;
        return;
      }
      panning_ = true;
      pan_from_y_ = y;
      pan_from_midscale_ = p_.state.PlotMidscale;
    }
  };
  pic1.on_key_down = [this](int16_t key, int16_t /*shift*/) {
    if (mouse_replot_) return;
    mouse_replot_ = true;
    StepTimeCursor(p_, last_cursor_, key);
    mouse_replot_ = false;
  };
  // The X axis: a right click offers the Time View menu, a left drag along it zooms to the span.
  for (int i = lblPlotX.first(); i <= lblPlotX.last(); ++i) {
    tk::Label& label = lblPlotX(i);
    label.SetToolTip("Drag along the axis to zoom in time; right click for the view menu");
    label.on_mouse_down = [this, &label](int16_t b, int16_t, float x, float) {
      if (b == tk::kRightButton) {
        PopupMenu(forms::WindowsOf(p_).mdiAnalyzer().mnuTimeView);
      } else if (b == tk::kLeftButton) {
        zoom_from_x_ = AxisToPlotX(label, x);
        zooming_ = true;
      }
    };
    label.on_mouse_up = [this, &label](int16_t b, int16_t, float x, float) {
      if (b == tk::kLeftButton) FinishZoomDrag(AxisToPlotX(label, x));
    };
  }
  pic1.on_mouse_move = [this](int16_t b, int16_t s, float x, float y) {
    pic1_MouseMove(b, s, x, y);
  };
  pic1.on_mouse_up = [this](int16_t b, int16_t s, float x, float y) { pic1_MouseUp(b, s, x, y); };
  pic1.on_mouse_wheel = [this](int16_t n, int16_t s, float x, float y) {
    pic1_MouseWheel(n, s, x, y);
  };
  lblTS.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
    lblTS_MouseDown(b, s, x, y);
  };
  lblShowAverage.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
    lblShowAverage_MouseDown(b, s, x, y);
  };
  lblYscale.OnMouseDown([this](int16_t index, int16_t b, int16_t s, float x, float y) {
    lblYscale_MouseDown(index, b, s, x, y);
  });
}

void frmData::pic1_MouseWheel(int16_t steps, int16_t shift, float x, float y) {
  if (mouse_replot_) return;
  mouse_replot_ = true;
  // Ctrl zooms in time about the pointer; once zoomed the plain wheel pans in time.
  if ((shift & 2) != 0) {
    ZoomTimeAt(p_, steps, x);
  } else if (!PanTimeView(p_, steps)) {
    Handlers(forms::WindowsOf(p_).mdiAnalyzer()).TimePlotWheel(steps, y);
  }
  mouse_replot_ = false;
}

void frmData::pic1_MouseMove(int16_t button, int16_t, float x, float y) {
  if (button != tk::kLeftButton || mouse_replot_) return;
  if (cursor_ != 0) {
    mouse_replot_ = true;
    DragTimeCursor(p_, cursor_, x, y);
    mouse_replot_ = false;
    return;
  }
  if (!panning_) return;
  mouse_replot_ = true;
  Handlers(forms::WindowsOf(p_).mdiAnalyzer()).TimePlotPan(pan_from_midscale_, pan_from_y_, y);
  mouse_replot_ = false;
}

void frmData::pic1_MouseUp(int16_t button, int16_t shift, float x, float y) {
  if (button != tk::kLeftButton) return;
  if (zooming_) {
    FinishZoomDrag(x);
    return;
  }
  if (cursor_ == 0 && !panning_) return;
  pic1_MouseMove(button, shift, x, y);
  cursor_ = 0;
  panning_ = false;
}

float frmData::AxisToPlotX(const tk::Label& label, float x) const {
  if (!(pic1.width() > 0)) return 0;
  return (label.left() + x - pic1.left()) * pic1.scale_width() / pic1.width();
}

void frmData::FinishZoomDrag(float to_x) {
  if (!zooming_) return;
  zooming_ = false;
  // A click without a drag zooms to nothing: a span of at least a hundredth of the plot.
  if (std::fabs(to_x - zoom_from_x_) < pic1.scale_width() / 100 || mouse_replot_) return;
  mouse_replot_ = true;
  ZoomTimeSpan(p_, zoom_from_x_, to_x);
  mouse_replot_ = false;
}

void frmData::Form_Load() {
  // A window made anew (the user closed the last one) stands at its design layout, whatever size
  // the closed one was laid out for: its first resize lays it out in full.
  p_.state.LastDataWidth = 0;
  p_.state.LastDataHeight = 0;
  const mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  const float height = p_.state.FftOn ? main.client_height() / 2 : main.client_height();
  Move(0, 0, main.client_width(), height);
  SetupTimeXAxis(p_);
  // Made anew after the user closed it: the Y labels too, which only the device and scale
  // commands write (a step of 0 means none has run yet, as at the first load).
  if (p_.state.YLabelStep != 0) SetupTimeYAxis(p_);
}

void frmData::Form_Resize() {
  // Snapping to the minimum size below resizes the window again; that inner event has nothing
  // to add to the layout this one is making.
  if (in_resize_) return;
  if (window_state() == tk::WindowState::kMaximized) restack_on_restore_ = true;
  if (window_state() != tk::WindowState::kNormal) return;
  if (restack_on_restore_) {
    // Back from maximised it takes the size it had before, which covers a spectrum shown since:
    // both stack again as at load (the move lays this window out through a nested resize).
    restack_on_restore_ = false;
    if (p_.state.FftOn) Handlers(forms::WindowsOf(p_).mdiAnalyzer()).MDIForm_Resize();
  }
  in_resize_ = true;
  ProgramState& s = p_.state;
  bool relaid = false;

  float h = height();
  if (std::fabs(h - static_cast<float>(s.LastDataHeight)) > kHeightThreshold) {
    if (h < kMinHeight) {
      h = kMinHeight;
      SetHeight(h);
    }
    SetScaleHeight(h);  // inner coordinates span the outer height
    for (int i = 0; i <= 4; ++i) lblPlotX(i).SetTop(h - lblPlotX(i).height() - 50);
    const float tick_bottom = lblPlotX(0).top() - 30;
    const float tick_top = tick_bottom - 120;
    for (int i = 0; i <= 4; ++i) {
      tk::Line& tick = LineX(i);
      tick.SetEnds(tick.x1(), tick_top, tick.x2(), tick_bottom);
    }
    for (int i = 0; i <= 3; ++i) lblTest(i).SetTop(tick_top + 20);
    pic1.SetHeight(tick_top - pic1.top() - 20);
    pic1.SetScaleHeight(pic1.height());
    s.LastDataHeight = RoundHalfEven(h);
    relaid = true;
  }

  float w = width();
  if (std::fabs(w - static_cast<float>(s.LastDataWidth)) > kWidthThreshold) {
    if (w < kMinWidth) {
      w = kMinWidth;
      SetWidth(w);
    }
    SetScaleWidth(w);
    frameStats.SetLeft(w - frameStats.width() - 140);
    pic1.SetWidth(frameStats.left() - pic1.left() - 200);
    pic1.SetScaleWidth(pic1.width());
    s.LastDataWidth = RoundHalfEven(w);
    relaid = true;
  }
  in_resize_ = false;

  if (relaid) {
    s.PlotX = pic1.width() + 1;  // the next live sample starts a new trace
    DrawTimeGrid(p_);
    ReplotSamples(p_);
  }
}

void frmData::pic1_MouseDown(int16_t button, int16_t /*shift*/, float x, float /*y*/) {
  if (button != tk::kRightButton) return;
  const ProgramState& s = p_.state;
  if (s.PlotCount == 0 || s.PlotXStep <= 0) return;
  int32_t i = RoundHalfEven(static_cast<double>(x) / s.PlotXStep);
  // Zoomed in time, the point under the mouse is the view's sample there.
  if (p_.plot_view.view_count > 0) {
    const TimeSpan span = ViewSpan(p_.plot_view, std::max(TraceLast(p_), 1));
    i = RoundHalfEven(XSample(span, pic1.scale_width(), x));
  }
  if (i >= s.PlotCount) return;
  // Sample n of a trace sits at x = n steps and at CodeBuf[n], from 1; the flat lead-in left of
  // the first step is the first sample's.
  if (i < 1) i = 1;
  if (static_cast<size_t>(i) >= s.CodeBuf.size()) return;
  const int32_t code = s.CodeBuf[static_cast<size_t>(i)];
  const float v = CodeToUnits(s, s.InputSelect, code);
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  main.mnuAux1.SetCaption("Index = " + std::to_string(i));
  main.mnuAux2.SetCaption("Value = " + Format(v, s.YLabelDecimals == 3 ? "0.000" : "0.00"));
  main.mnuAux3.SetCaption("Code  = " + std::to_string(code));
  PopupMenu(main.mnuAux);
}

void frmData::lblTS_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (button != tk::kRightButton) return;
  const float period = p_.state.SamplePeriodS;
  const double rate =
      static_cast<double>(period) >= 0.000001 ? 1.0 / static_cast<double>(period) : 0.0;
  // The unit follows the figure as shown: a 1 ms period, whose float reciprocal falls a hair
  // short of 1000, reads 1.000 kHz rather than 1000.0 Hz.
  std::string text = "Sample Rate = ";
  if (rate >= 999.95) {
    text += Format(rate / 1000, "0.000") + " kHz";
  } else {
    text += Format(rate, "0.0") + " Hz";
  }
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  main.mnuFrequency.SetCaption(text);
  PopupMenu(main.mnuSampleRate);
}

void frmData::lblYscale_MouseDown(int16_t /*index*/, int16_t button, int16_t /*shift*/, float /*x*/,
                                  float /*y*/) {
  if (button != tk::kRightButton) return;
  PopupMenu(forms::WindowsOf(p_).mdiAnalyzer().mnuDataYScale);
}

void frmData::lblShowAverage_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/,
                                       float /*y*/) {
  if (button != tk::kRightButton) return;
  Handlers(forms::WindowsOf(p_).mdiAnalyzer()).mnuSetPlottoAvg_Click();
}

}  // namespace ui
