#include "plots/statistics_panel.h"

// The statistics panel of the time plot window: the figures of statistics.cpp as label texts.

#include <algorithm>
#include <cstdint>

#include "analysis/statistics.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "toolkit/app.h"

namespace {

void Keep(ProgramState& s, const StatisticsResult& r) {
  s.StatSumSquares = r.sum_squares;
  s.StatAverage = r.average;
  s.StatMinimum = r.minimum;
  s.StatMaximum = r.maximum;
  if (r.has_rms) s.StatAcRms = r.ac_rms;
}

// Writes the five figures' labels, after a yield.
void ShowStatistics(Program& p) {
  ProgramState& s = p.state;
  // Pending events first (a Stop press among them), then the labels.
  p.app.DoEvents();
  // Referred to after the yield: a window closed meanwhile is made anew.
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  f.lblMax.SetCaption(Format(s.StatMaximum, "0.00"));
  f.lblMin.SetCaption(Format(s.StatMinimum, "0.00"));
  const float peak_to_peak = s.StatMaximum - s.StatMinimum;
  f.lblPkPk.SetCaption(Format(peak_to_peak, "0.00"));
  f.lblAverage.SetCaption(Format(s.StatAverage, "0.00"));
  f.lblRMS.SetCaption(Format(s.StatAcRms, "0.00"));
}

}  // namespace

bool StoreStatistics(ProgramState& s, int32_t n) {
  const StatisticsResult r =
      ComputeStatistics(s.ValueBuf, s.CodeBuf, n, SelectedChannel(s), RmsRuleFor(s.DeviceModel));
  Keep(s, r);
  return r.computed;
}

bool StoreStatistics(ProgramState& s, int32_t n, RunningStatistics& running) {
  // Sample k is written when the run counts it (ValueBuf[k - 1], CodeBuf[k] where the run keeps
  // codes) and when the trace draws its point k (CodeBuf[k]); later writes land past both counts
  // until a run or a trace starts over, which takes the counts below what was folded.
  const int32_t settled = std::min({n, s.SampleCount, s.PlotCount}) - 1;
  if (settled < running.count) running = RunningStatistics{};
  ExtendStatistics(running, s.ValueBuf, s.CodeBuf, settled);
  const StatisticsResult r = ComputeStatistics(s.ValueBuf, s.CodeBuf, n, SelectedChannel(s),
                                               RmsRuleFor(s.DeviceModel), running);
  Keep(s, r);
  return r.computed;
}

void UpdateStatistics(Program& p, int32_t n) {
  // The window is made here if it does not exist yet, even when there is nothing to show.
  forms::WindowsOf(p).frmData();
  if (!StoreStatistics(p.state, n)) return;  // no samples: the panel keeps its texts
  ShowStatistics(p);
}

void UpdateStatistics(Program& p, int32_t n, RunningStatistics& running) {
  forms::WindowsOf(p).frmData();
  if (!StoreStatistics(p.state, n, running)) return;
  ShowStatistics(p);
}

void ClearStatistics(Program& p) {
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  f.lblTemp.SetCaption("---  ");
  f.lblAverage.SetCaption("0");
  f.lblPkPk.SetCaption("0");
  f.lblMax.SetCaption("0");
  f.lblMin.SetCaption("0");
  f.lblRMS.SetCaption("0");
  f.lblTsample.SetCaption("0");
}
