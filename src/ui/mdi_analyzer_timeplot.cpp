// Time plot scaling: the Plot Y Scale menu.

#include <cstddef>
#include <cstdint>

#include "analysis/time_plot.h"
#include "core/format.h"
#include "core/program.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// The midscale commands keep the centre of the plot inside the 12-bit range.
constexpr int32_t kMidscaleLowest = 1000;
constexpr int32_t kMidscaleHighest = 3000;

const ChannelInfo* SelectedChannel(const ProgramState& s) {
  if (s.InputSelect < 0 || static_cast<size_t>(s.InputSelect) >= s.ChannelTable.size()) {
    return nullptr;
  }
  return &s.ChannelTable[static_cast<size_t>(s.InputSelect)];
}

void SetDivisor(Program& p, int32_t divisor) {
  p.state.YScaleDivisor = divisor;
  SetupTimeYAxis(p);
  ReplotSamples(p);
}

void SetMidscale(Program& p, int32_t code) {
  if (code > kMidscaleHighest) code = kMidscaleHighest;
  if (code < kMidscaleLowest) code = kMidscaleLowest;
  p.state.PlotMidscale = code;
  SetupTimeYAxis(p);
  ReplotSamples(p);
}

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

void mdiAnalyzer::mnuResetMidScale_Click() {
  const ChannelInfo* channel = SelectedChannel(p_.state);
  if (channel == nullptr) return;
  SetMidscale(p_, channel->offset);
}

}  // namespace ui
