#include "ui/frm_data.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/time_plot.h"
#include "core/format.h"
#include "core/program.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"

namespace ui {

namespace {

// Design geometry in twips. The Y labels and their ticks stand left of the plot, the X ticks,
// X labels and phase names below it (placed by the resize), the statistics panel at the right.
constexpr float kLabelHeight = 255;
constexpr float kYLabelLeft = 60;
constexpr float kYLabelWidth = 840;
constexpr float kYTickLeft = 940;
constexpr float kYTickRight = 1070;
constexpr float kPlotLeft = 1080;
constexpr float kPlotTop = 120;
constexpr float kXLabelWidth = 1000;
constexpr float kTestLabelWidth = 1600;
// The panel's rows are in twips, its frame in the window's scale, which packs the outer height
// into the inner one: the frame is made tall enough to hold the rows at the smallest height.
constexpr float kStatsWidth = 2100;
constexpr float kStatsHeight = 2500;
constexpr float kStatsTop = 60;
constexpr float kStatsRow0 = 300;
constexpr float kStatsRowStep = 265;

// Relayout thresholds and the smallest window the layout works in.
constexpr float kHeightThreshold = 100;
constexpr float kWidthThreshold = 200;
constexpr float kMinHeight = 2800;
constexpr float kMinWidth = 8360;

}  // namespace

frmData::frmData(Program& p) : tk::Form(p.app, "frmData", tk::FormKind::kMdiChild), p_(p) {
  SetCaption("Time Data -- " + p_.state.ChannelTitle);
  LayOut();
  WireHandlers();
  AddShortcut('S', false, [this] { SavePlotWindow(p_, false); });
}

void frmData::LayOut() {
  pic1.Move(kPlotLeft, kPlotTop, 8400, 4800);

  for (int i = 0; i <= 8; ++i) {
    tk::Label& label = lblYscale(i);
    label.Move(kYLabelLeft, 0, kYLabelWidth, kLabelHeight);
    label.SetAlignment(tk::Align::kRight);
    label.SetToolTip("Right click to change the scale");
    LineY(i).SetEnds(kYTickLeft, 0, kYTickRight, 0);
  }
  for (int i = 0; i <= 4; ++i) {
    lblPlotX(i).Move(0, 0, kXLabelWidth, kLabelHeight);
    lblPlotX(i).SetAlignment(tk::Align::kCenter);
  }
  const char* const phases[] = {"Gyro", "Self Test Pos", "Self Test Neg", "Gyro"};
  for (int i = 0; i <= 3; ++i) {
    tk::Label& label = lblTest(i);
    label.Move(0, 0, kTestLabelWidth, kLabelHeight);
    label.SetAlignment(tk::Align::kCenter);
    label.SetCaption(phases[i]);
    label.SetVisible(false);  // a self-test run shows them
  }

  frameStats.SetCaption("Statistics");
  frameStats.Move(width() - kStatsWidth - 140, kStatsTop, kStatsWidth, kStatsHeight);
  struct Row {
    tk::Label& caption;
    const char* text;
    tk::Label& value;
    const char* cleared;
  };
  const Row rows[] = {{lblShowAverage, "Average", lblAverage, "0"},
                      {Label7, "Min", lblMin, "0"},
                      {Label6, "Max", lblMax, "0"},
                      {label5, "Pk Pk", lblPkPk, "0"},
                      {Label3, "AC RMS", lblRMS, "0"},
                      {lblTS, "Ts (mS)", lblTsample, "0"},
                      {Label2, "Temp", lblTemp, "---  "}};
  float top = kStatsRow0;
  for (const Row& row : rows) {
    row.caption.Move(150, top, 960, kLabelHeight);
    row.caption.SetCaption(row.text);
    row.value.Move(1110, top, 840, kLabelHeight);
    row.value.SetAlignment(tk::Align::kRight);
    row.value.SetCaption(row.cleared);
    top += kStatsRowStep;
  }
  lblShowAverage.SetToolTip("Right Click to Set Plot to Average");
  lblTS.SetToolTip("Right Click to show Sample rate");
}

void frmData::WireHandlers() {
  pic1.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
    pic1_MouseDown(b, s, x, y);
    if (b == tk::kLeftButton) {
      panning_ = true;
      pan_from_y_ = y;
      pan_from_midscale_ = p_.state.PlotMidscale;
    }
  };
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

void frmData::pic1_MouseWheel(int16_t steps, int16_t, float, float y) {
  if (mouse_replot_) return;
  mouse_replot_ = true;
  p_.windows->mdiAnalyzer().TimePlotWheel(steps, y);
  mouse_replot_ = false;
}

void frmData::pic1_MouseMove(int16_t button, int16_t, float, float y) {
  if (!panning_ || button != tk::kLeftButton || mouse_replot_) return;
  mouse_replot_ = true;
  p_.windows->mdiAnalyzer().TimePlotPan(pan_from_midscale_, pan_from_y_, y);
  mouse_replot_ = false;
}

void frmData::pic1_MouseUp(int16_t button, int16_t shift, float x, float y) {
  if (!panning_ || button != tk::kLeftButton) return;
  pic1_MouseMove(button, shift, x, y);
  panning_ = false;
}

void frmData::Form_Load() {
  const mdiAnalyzer& main = p_.windows->mdiAnalyzer();
  const float height = p_.state.FftOn ? main.client_height() / 2 : main.client_height();
  Move(0, 0, main.client_width(), height);
  SetupTimeXAxis(p_);
}

void frmData::Form_Resize() {
  // Snapping to the minimum size below resizes the window again; that inner event has nothing
  // to add to the layout this one is making.
  if (in_resize_) return;
  if (window_state() != tk::WindowState::kNormal) return;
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
  if (i >= s.PlotCount) return;
  // Sample n of a trace sits at x = n steps and at CodeBuf[n], from 1; the flat lead-in left of
  // the first step is the first sample's.
  if (i < 1) i = 1;
  if (static_cast<size_t>(i) >= s.CodeBuf.size()) return;
  const int32_t code = s.CodeBuf[static_cast<size_t>(i)];
  float v = 0;
  if (s.InputSelect >= 0 && static_cast<size_t>(s.InputSelect) < s.ChannelTable.size()) {
    const ChannelInfo& c = s.ChannelTable[static_cast<size_t>(s.InputSelect)];
    v = static_cast<float>(static_cast<double>(static_cast<int64_t>(code) - c.offset) * c.scale);
  }
  mdiAnalyzer& main = p_.windows->mdiAnalyzer();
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
  mdiAnalyzer& main = p_.windows->mdiAnalyzer();
  main.mnuFrequency.SetCaption(text);
  PopupMenu(main.mnuSampleRate);
}

void frmData::lblYscale_MouseDown(int16_t /*index*/, int16_t button, int16_t /*shift*/, float /*x*/,
                                  float /*y*/) {
  if (button != tk::kRightButton) return;
  PopupMenu(p_.windows->mdiAnalyzer().mnuDataYScale);
}

void frmData::lblShowAverage_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/,
                                       float /*y*/) {
  if (button != tk::kRightButton) return;
  p_.windows->mdiAnalyzer().mnuSetPlottoAvg_Click();
}

}  // namespace ui
