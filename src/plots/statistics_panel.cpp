#include "plots/statistics_panel.h"

// The statistics panel of the time plot window: the figures of statistics.cpp as label texts.

#include <cstdint>

#include "analysis/statistics.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "toolkit/app.h"

bool StoreStatistics(ProgramState& s, int32_t n) {
  const StatisticsResult r =
      ComputeStatistics(s.ValueBuf, s.CodeBuf, n, SelectedChannel(s), RmsRuleFor(s.DeviceModel));
  s.StatSumSquares = r.sum_squares;
  s.StatAverage = r.average;
  s.StatMinimum = r.minimum;
  s.StatMaximum = r.maximum;
  if (r.has_rms) s.StatAcRms = r.ac_rms;
  return r.computed;
}

void UpdateStatistics(Program& p, int32_t n) {
  ProgramState& s = p.state;
  // The window is made here if it does not exist yet, even when there is nothing to show.
  forms::WindowsOf(p).frmData();
  if (!StoreStatistics(s, n)) return;  // no samples: the panel keeps its texts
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
