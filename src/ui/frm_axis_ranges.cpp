/*
 * Asks for a plot's X and Y ranges in a modal dialog and applies the reply to the time plot or the
 * spectrum. Each of the two entry functions fills the boxes from the view now shown, lets Ask run
 * the dialog, then acts on the answer. The buttons only record an answer and hide the dialog. The
 * boxes are read after the unload, while the local dialog object still exists.
 */
#include "ui/frm_axis_ranges.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/format.h"
#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "plots/spectrum_view.h"
#include "plots/time_view.h"
#include "ui/dialog_placement.h"
#include "ui/plot_view_commands.h"

namespace ui {

frmAxisRanges::frmAxisRanges(tk::App& app) : forms::frmAxisRangesDesign(app) {
  cmdOK.on_click = [this] {
    answer_ = Answer::kOk;
    Hide();
  };
  cmdCancel.on_click = [this] {
    answer_ = Answer::kCancel;
    Hide();
  };
  cmdFit.on_click = [this] {
    answer_ = Answer::kFit;
    Hide();
  };
}

// Only the close box is turned into a hide. Other unload modes leave cancel alone, so the Unload
// in Ask is not held back here.
void frmAxisRanges::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
  if (unload_mode == tk::kUnloadCloseBox) {
    cancel = 1;
    answer_ = Answer::kCancel;
    Hide();
  }
}

bool frmAxisRanges::Form_Escape() {
  answer_ = Answer::kCancel;
  Hide();
  return true;
}

namespace {

// The two entries of a row as a range; nullopt unless both are numbers with from below to.
std::optional<std::pair<double, double>> RowRange(const tk::TextBox& from, const tk::TextBox& to) {
  const std::optional<double> a = WholeNumber(from.text());
  const std::optional<double> b = WholeNumber(to.text());
  // Written as !(b > a), this turns away equal ends too: 5 to 5 gives no range, and 10 to 2 is not
  // swapped.
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || !(*b > *a)) return std::nullopt;
  return std::make_pair(*a, *b);
}

// Asks, then unloads the dialog so that no view of it outlives it.
frmAxisRanges::Answer Ask(Program& p, frmAxisRanges& d) {
  PlaceAtTimePlotCorner(p, d);
  d.ShowModal();
  const frmAxisRanges::Answer a = d.answer();
  d.Unload();
  return a;
}

}  // namespace

void AskTimeRanges(Program& p) {
  frmAxisRanges d(p.app);
  d.SetCaption("Time Plot Ranges");
  d.lblX.SetCaption("Samples from, to");
  d.lblY.SetCaption("Value from, to");
  const PlotView& v = p.plot_view;
  const int32_t total = std::max(p.state.PlotCount, 1);
  const TimeSpan span =
      v.view_count > 0 ? ViewSpan(v, total) : TimeSpan{1, std::max(p.state.PlotRange, 1)};
  d.txtXFrom.SetText(General(span.first));
  // The end is inclusive: a first sample of 1 and a count of 500 show 1 to 500.
  d.txtXTo.SetText(General(span.first + span.count - 1));
  const float h = forms::WindowsOf(p).frmData().pic1.scale_height();
  // Plot y grows downwards, so the lower value is read at the full height and the upper one at 0.
  d.txtYFrom.SetText(Format(YValue(p, h), "0.000"));
  d.txtYTo.SetText(Format(YValue(p, 0), "0.000"));

  const frmAxisRanges::Answer a = Ask(p, d);
  if (a == frmAxisRanges::Answer::kCancel) return;
  if (a == frmAxisRanges::Answer::kFit) {
    p.plot_view.time_y.set = false;
    SetTimeRange(p, 0, 0);
    FitTimeView(p);
    return;
  }
  // Each row stands alone: one that is not a valid range leaves its axis as it was.
  if (const auto y = RowRange(d.txtYFrom, d.txtYTo)) SetTimeRange(p, y->first, y->second);
  if (const auto x = RowRange(d.txtXFrom, d.txtXTo)) {
    const TimeSpan now = span;
    const float w = forms::WindowsOf(p).frmData().pic1.scale_width();
    // ZoomTimeSpan takes plot positions, so the typed samples are first converted on the span that
    // filled the boxes.
    ZoomTimeSpan(p, SampleX(now, w, x->first), SampleX(now, w, x->second));
  }
}

void AskSpectrumRanges(Program& p) {
  if (!p.windows->IsLoaded("frmFFT")) return;
  frmAxisRanges d(p.app);
  d.SetCaption("Spectrum Ranges");
  d.lblX.SetCaption("Hz from, to");
  d.lblY.SetCaption(p.plot_view.db ? "dB from, to" : "Amplitude from, to");
  const SpectrumFrame f = MakeSpectrumFrame(p);
  d.txtXFrom.SetText(Format(f.f_low, "0.00"));
  d.txtXTo.SetText(Format(f.f_high, "0.00"));
  d.txtYFrom.SetText(Format(f.y_low, "0.0000"));
  d.txtYTo.SetText(Format(f.y_high, "0.0000"));

  const frmAxisRanges::Answer a = Ask(p, d);
  if (a == frmAxisRanges::Answer::kCancel) return;
  if (a == frmAxisRanges::Answer::kFit) {
    FitSpectrumView(p);
    return;
  }
  const auto x = RowRange(d.txtXFrom, d.txtXTo);
  const auto y = RowRange(d.txtYFrom, d.txtYTo);
  // A row without a valid range goes in as 0, 0, a pair RowRange cannot return because its ends
  // always differ.
  SetSpectrumRanges(p, x ? x->first : 0, x ? x->second : 0, y ? y->first : 0, y ? y->second : 0);
}

}  // namespace ui
