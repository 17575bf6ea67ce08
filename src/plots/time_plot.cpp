#include "plots/time_plot.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/spectrum.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "toolkit/color.h"
#include "toolkit/picture.h"

namespace {

constexpr tk::Rgb kGridColor = tk::RGB(192, 192, 192);
constexpr tk::Rgb kTraceColor = tk::RGB(0, 0, 128);
constexpr float kProgressRadius = 20;
// The QV7720 board's fixed span of the rate and analogue inputs: +-101 units over the height.
constexpr float kQv7720Span = 202;

// The converted value of a code on the selected input; 0 when InputSelect names no channel.
float ConvertCode(const ProgramState& s, int32_t code) {
  return CodeToUnits(s, s.InputSelect, code);
}

// The QV7720's inputs 0, 2 and 3 plot their converted value on a fixed span instead of around
// the midscale code. The device field is what decides, as the board is set up from it.
bool Qv7720FixedSpan(Program& p) {
  const int16_t input = p.state.InputSelect;
  return (input == 0 || input == 2 || input == 3) &&
         IsQv7720(forms::WindowsOf(p).mdiAnalyzer().txtDevice.text());
}

}  // namespace

bool AdvanceTrace(Program& p) {
  ProgramState& s = p.state;
  s.PlotX = s.PlotX + s.PlotXStep;
  return s.PlotX > forms::WindowsOf(p).frmData().pic1.scale_width();
}

void BeginTracePoint(Program& p, bool ran_off, int32_t code) {
  ProgramState& s = p.state;
  if (ran_off) s.PlotX = s.PlotXStep;
  if (s.PlotX == s.PlotXStep) {
    DrawTimeGrid(p);
    s.PlotCount = 0;
  }
  s.PlotCount = s.PlotCount + 1;
  s.PlotValue = ConvertCode(s, code);
}

float PlaceTracePoint(Program& p, int32_t code) {
  ProgramState& s = p.state;
  // Read afresh: a handler run in the yield before may have resized or rescaled the plot.
  const float h = forms::WindowsOf(p).frmData().pic1.scale_height();
  float yc;
  if (Qv7720FixedSpan(p)) {
    yc = s.PlotValue * (h / kQv7720Span);
  } else {
    yc = static_cast<float>(static_cast<double>(static_cast<int64_t>(code) - s.PlotMidscale) *
                            s.YPixPerCode);
  }
  float y = h / 2 - yc;
  if (y < 0) y = 0;
  if (y > h) y = h;

  if (s.PlotX == s.PlotXStep) {  // the first point of a trace
    s.PrevPlotY = RoundHalfEven(y);
    forms::WindowsOf(p).frmData().pic1.DrawLine(0, y, s.PlotX, y, kTraceColor);
  }
  return y;
}

void DrawTraceSegment(Program& p, float y) {
  ProgramState& s = p.state;
  tk::Picture& pic = forms::WindowsOf(p).frmData().pic1;
  pic.DrawLine(s.PlotX, static_cast<float>(s.PrevPlotY), s.PlotX + s.PlotXStep, y, kTraceColor);
  pic.DrawCircle(s.PlotX, 0, kProgressRadius);  // progress mark on the top edge
  s.PrevPlotY = RoundHalfEven(y);
}

void DrawTimeGrid(Program& p) {
  ProgramState& s = p.state;
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  tk::Picture& pic = f.pic1;
  const float w = pic.scale_width();
  const float h = pic.scale_height();

  pic.Cls();
  pic.SetDrawWidth(1);
  const int32_t g = RoundHalfEven(h / 8);

  // Y ticks beside the plot, the top one level with its top edge; label k sits by tick 8 - k.
  float tick_y = pic.top() + 10;
  f.LineY(0).SetEnds(f.LineY(0).x1(), tick_y, f.LineY(0).x2(), tick_y);
  f.lblYscale(8).SetTop(tick_y - 100);
  for (int i = 1; i <= 8; ++i) {
    tick_y = (h + 40) / 8 + tick_y - 10;
    tk::Line& tick = f.LineY(i);
    tick.SetEnds(tick.x1(), tick_y, tick.x2(), tick_y);
    f.lblYscale(8 - i).SetTop(tick_y - 100);
    pic.SetDrawStyle(tk::DrawStyle::kDot);
    pic.DrawLine(0, static_cast<float>(g * i), w, static_cast<float>(g * i), kGridColor);
    pic.SetDrawStyle(tk::DrawStyle::kSolid);
  }

  // X ticks below the plot at 0, 1/4 .. 1 of its width, their labels centred under them.
  for (int i = 0; i <= 4; ++i) {
    const float x = w * static_cast<float>(i) / 4 + pic.left();
    tk::Line& tick = f.LineX(i);
    tick.SetEnds(x, tick.y1(), x, tick.y2());
    f.lblPlotX(i).SetLeft(x - f.lblPlotX(i).width() / 2);
  }
  // The self-test phase names, each centred between two ticks.
  for (int i = 0; i <= 3; ++i) {
    tk::Label& label = f.lblTest(i);
    label.SetLeft((f.LineX(i + 1).x1() + f.LineX(i).x1() - label.width()) / 2);
  }
  for (int i = 0; i <= 7; ++i) {
    const float x = static_cast<float>(RoundHalfEven(w * static_cast<float>(i) / 8));
    pic.SetDrawStyle(tk::DrawStyle::kDot);
    pic.DrawLine(x, 0, x, h, kGridColor);
    pic.SetDrawStyle(tk::DrawStyle::kSolid);
  }

  // Without a range (never set) the step stays 0 rather than infinite.
  s.PlotXStep = s.PlotRange > 0 ? w / static_cast<float>(s.PlotRange) : 0.0f;
  const int32_t span = s.YMax - s.YMin;
  s.YPixPerCode = span != 0 ? h / static_cast<float>(span) : 0.0f;
}

void SetupTimeXAxis(Program& p) {
  ProgramState& s = p.state;
  PrepareFftArrays(s.PlotSamples, s.FftBuffer, s.FftReal, s.FftImag);
  s.PlotRange = s.PlotSamples;
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  const int32_t range = s.PlotRange;
  const int32_t marks[5] = {0, range / 4, range / 2, 3 * range / 4, range};
  for (int i = 0; i <= 4; ++i) f.lblPlotX(i).SetCaption(General(marks[i]));
  DrawTimeGrid(p);
}

void SetupTimeYAxis(Program& p) {
  ProgramState& s = p.state;
  // The divisor is one of 1 .. 32 once any scale command or device setup ran; a state that
  // never had one plots at full scale rather than dividing by zero.
  const int32_t divisor = s.YScaleDivisor > 0 ? s.YScaleDivisor : 1;
  s.YLabelStep = 512 / divisor;

  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  const bool qv7720 = IsQv7720(w.txtDevice.text());
  for (int i = 0; i <= 8; ++i) {
    float v = ConvertCode(s, s.PlotMidscale - (4 - i) * s.YLabelStep);
    if (qv7720) {
      s.YLabelDecimals = 0;
      // The board's fixed spans: the rate input in units, the analogue inputs in ADC counts.
      if (s.InputSelect == 0) v = static_cast<float>((i - 4) * 25);
      if (s.InputSelect == 2 || s.InputSelect == 3) v = static_cast<float>(i * 2048);
    }
    std::string text = Format(v, s.YLabelDecimals == 3 ? "0.000" : "0.00");
    if (s.YLabelDecimals == 0) text = Format(v, "0");
    f.lblYscale(i).SetCaption(std::move(text));
  }
  s.YMax = s.PlotMidscale + 4 * s.YLabelStep;
  s.YMin = s.PlotMidscale - 4 * s.YLabelStep;
  DrawTimeGrid(p);

  struct Item {
    tk::Menu& menu;
    int32_t divisor;
  };
  const Item items[] = {{w.mnuScaleFull, 1},   {w.mnuScaleHalf, 2},       {w.mnuScaleQuarter, 4},
                        {w.mnuScaleEighth, 8}, {w.mnuScaleSixteenth, 16}, {w.mnuScale32, 32}};
  for (const Item& item : items) item.menu.SetChecked(false);
  for (const Item& item : items) {
    if (item.divisor == s.YScaleDivisor) item.menu.SetChecked(true);
  }
}
