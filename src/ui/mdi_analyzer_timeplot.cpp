// Time plot scaling: the Plot Y Scale menu.

#include <cstddef>
#include <cstdint>

#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "plots/time_plot.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// The midscale commands keep the centre of the plot inside the 12-bit range.
constexpr int32_t kMidscaleLowest = 1000;
constexpr int32_t kMidscaleHighest = 3000;

void SetDivisor(Program& p, int32_t divisor) {
  p.plot_view.time_y.set = false;  // a scale chosen replaces a typed range
  p.state.YScaleDivisor = divisor;
  SetupTimeYAxis(p);
  ReplotSamples(p);
}

int32_t ClampMidscale(int32_t code) {
  if (code > kMidscaleHighest) return kMidscaleHighest;
  if (code < kMidscaleLowest) return kMidscaleLowest;
  return code;
}

void SetMidscale(Program& p, int32_t code) {
  p.plot_view.time_y.set = false;
  p.state.PlotMidscale = ClampMidscale(code);
  SetupTimeYAxis(p);
  ReplotSamples(p);
}

// The divisors of the Plot Y Scale menu, the widest span first.
constexpr int32_t kDivisors[] = {1, 2, 4, 8, 16, 32};
constexpr int kDivisorCount = 6;

// Codes from the bottom to the top edge at a divisor: eight grid divisions of 512 / d.
double SpanCodes(int32_t divisor) { return 8.0 * (512 / divisor); }

}  // namespace

void mdiAnalyzer::SetUpTimePlotAtLoad() {
  mnuScaleFull_Click();
  SetupTimeXAxis(p_);
}

void mdiAnalyzer::mnuScaleFull_Click() { SetDivisor(p_, 1); }

void mdiAnalyzer::mnuScaleHalf_Click() { SetDivisor(p_, 2); }

void mdiAnalyzer::mnuScaleQuarter_Click() { SetDivisor(p_, 4); }

void mdiAnalyzer::mnuScaleEighth_Click() { SetDivisor(p_, 8); }

void mdiAnalyzer::mnuScaleSixteenth_Click() { SetDivisor(p_, 16); }

void mdiAnalyzer::mnuScale32_Click() { SetDivisor(p_, 32); }

void mdiAnalyzer::mnuSetPlottoAvg_Click() {
  const ChannelInfo* channel = SelectedChannel(p_.state);
  // An input without a scale (an unused channel) has no code for any average: the midscale
  // stays where it is.
  if (channel == nullptr || channel->scale == 0.0f) return;
  const double code = static_cast<double>(p_.state.StatAverage) / channel->scale + channel->offset;
  SetMidscale(p_, RoundHalfEven(code));
}

void mdiAnalyzer::TimePlotWheel(int16_t steps, float y) {
  ProgramState& s = p_.state;
  int at = 0;
  while (at < kDivisorCount && kDivisors[at] != s.YScaleDivisor) ++at;
  if (at == kDivisorCount) at = 0;  // not one of the menu's: step from Full
  int to = at + steps;
  if (to < 0) to = 0;
  if (to >= kDivisorCount) to = kDivisorCount - 1;
  const int32_t divisor = kDivisors[to];
  if (divisor == s.YScaleDivisor) return;
  const float h = forms::WindowsOf(p_).frmData().pic1.scale_height();
  if (!(h > 0)) return;
  // The code at height y: the midscale at the centre, the span over the height, y downwards.
  const double above_centre = 0.5 - static_cast<double>(y) / h;
  const double code = s.PlotMidscale + above_centre * SpanCodes(s.YScaleDivisor);
  s.YScaleDivisor = divisor;
  s.PlotMidscale = ClampMidscale(RoundHalfEven(code - above_centre * SpanCodes(divisor)));
  SetupTimeYAxis(p_);
  ReplotSamples(p_);
}

void mdiAnalyzer::TimePlotPan(int32_t from_midscale, float from_y, float y) {
  ProgramState& s = p_.state;
  const float h = forms::WindowsOf(p_).frmData().pic1.scale_height();
  if (!(h > 0)) return;
  // Dragging down by a tenth of the height shows codes a tenth of the span higher at the centre.
  const double moved = static_cast<double>(y - from_y) / h * SpanCodes(s.YScaleDivisor);
  const int32_t m = ClampMidscale(RoundHalfEven(from_midscale + moved));
  if (m == s.PlotMidscale) return;
  SetMidscale(p_, m);
}

void mdiAnalyzer::mnuResetMidScale_Click() {
  const ChannelInfo* channel = SelectedChannel(p_.state);
  if (channel == nullptr) return;
  SetMidscale(p_, channel->offset);
}

}  // namespace ui
