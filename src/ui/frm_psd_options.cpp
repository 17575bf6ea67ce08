/*
 * Lets the user pick the frequency band and segment length of a noise density estimate and hands
 * the choice back to its window. AskPsdOptions derives the sample rate and count from the window's
 * input, runs the modal dialog over them and applies the result only if there is one. The dialog's
 * combo box and PsdChoice share one segment list, so a list index means the same length in both.
 * Whether a choice was made travels in chosen_, which is empty unless OK accepted the entries.
 */
#include "ui/frm_psd_options.h"

#include <cmath>
#include <cstdio>

#include "core/format.h"
#include "core/program.h"
#include "toolkit/app.h"
#include "ui/dialog_placement.h"
#include "ui/frm_noise.h"

namespace ui {

std::vector<int64_t> OfferedPsdSegments(int64_t n) {
  std::vector<int64_t> v;
  for (int64_t len = analysis::kPsdShortestSegment; len <= n && len <= analysis::kPsdLongestSegment;
       len *= 2) {
    v.push_back(len);
  }
  return v;
}

std::optional<analysis::PsdOptions> PsdChoice(const std::string& low, const std::string& high,
                                              int segment_index,
                                              const std::vector<int64_t>& segments,
                                              int64_t default_segment, double rate_hz,
                                              std::string& error) {
  const std::optional<double> lo = WholeNumber(low);
  const std::optional<double> hi = WholeNumber(high);
  const double nyquist = rate_hz / 2.0;
  if (!lo || !hi || !std::isfinite(*lo) || !std::isfinite(*hi)) {
    error = "The band's edges must be numbers of Hz.";
    return std::nullopt;
  }
  if (!(*lo < *hi)) {
    error = "The band's low edge (" + General(*lo) + " Hz) must be below its high edge (" +
            General(*hi) + " Hz).";
    return std::nullopt;
  }
  // With low < high already settled, these two tests bound both edges. At 1000 Hz sampling, 0 to
  // 500 passes and 10 to 501 is refused.
  if (*lo < 0 || *hi > nyquist) {
    error = "The band must lie from 0 Hz to the Nyquist frequency, " +
            General(static_cast<float>(nyquist)) + " Hz (half the sample rate).";
    return std::nullopt;
  }
  if (segment_index < 0 || static_cast<size_t>(segment_index) >= segments.size()) {
    error = "Choose a segment length from the list.";
    return std::nullopt;
  }
  analysis::PsdOptions o;
  o.band_lo_hz = *lo;
  o.band_hi_hz = *hi;
  const int64_t len = segments[static_cast<size_t>(segment_index)];
  o.segment = len == default_segment ? 0 : len;
  return o;
}

frmPsdOptions::frmPsdOptions(tk::App& app, const analysis::PsdOptions& now, int64_t n,
                             double rate_hz)
    : forms::frmPsdOptionsDesign(app),
      segments_(OfferedPsdSegments(n)),
      default_segment_(analysis::DefaultPsdSegment(n, rate_hz)),
      rate_hz_(rate_hz) {
  txtBandLow.SetText(General(now.band_lo_hz));
  txtBandHigh.SetText(General(now.band_hi_hz));
  std::vector<std::string> items;
  int current = -1;
  // Undoes the mapping in PsdChoice, where the default length is stored as 0, so the default entry
  // is found in the list.
  const int64_t shown = now.segment == 0 ? default_segment_ : now.segment;
  for (size_t i = 0; i < segments_.size(); ++i) {
    const int64_t len = segments_[i];
    char bin[32];
    // Bin width is rate over length: 1000 Hz and 1024 samples show as 0.977 Hz.
    std::snprintf(bin, sizeof bin, "%.3g", rate_hz_ / static_cast<double>(len));
    std::string item = std::to_string(len) + " samples: " + bin + " Hz bins";
    if (len == default_segment_) item += " (default)";
    items.push_back(std::move(item));
    if (len == shown) current = static_cast<int>(i);
  }
  cboSegment.SetItems(std::move(items));
  // A length kept from a longer record may not be offered for this one; current then stays -1 and
  // no entry is chosen here.
  if (current >= 0) cboSegment.Choose(current);
  lblLimits.SetCaption("Band within 0 to " + General(static_cast<float>(rate_hz_ / 2.0)) +
                       " Hz (Nyquist); " + std::to_string(n) + " samples");
  cmdOK.on_click = [this] {
    std::string error;
    // A refusal also clears chosen_, and the return below skips Hide, so the entries stay open to
    // correction.
    chosen_ = PsdChoice(txtBandLow.text(), txtBandHigh.text(), cboSegment.list_index(), segments_,
                        default_segment_, rate_hz_, error);
    if (!chosen_) {
      this->app().MsgBox(error);
      return;
    }
    Hide();
  };
  cmdCancel.on_click = [this] {
    chosen_.reset();
    Hide();
  };
}

void frmPsdOptions::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
  if (unload_mode == tk::kUnloadCloseBox) {
    // Cancelled because AskPsdOptions still reads chosen() after the modal showing and unloads the
    // dialog itself.
    cancel = 1;
    chosen_.reset();
    Hide();
  }
}

bool frmPsdOptions::Form_Escape() {
  chosen_.reset();
  Hide();
  return true;
}

void AskPsdOptions(Program& p, frmDensity& window) {
  const NoiseInput& in = window.input();
  // Written as !(period > 0) so that NaN is turned away along with zero and negative periods
  // before the division.
  if (in.values.empty() || !(in.period_s > 0) || !std::isfinite(in.period_s)) return;
  const double rate = 1.0 / in.period_s;
  const auto n = static_cast<int64_t>(in.values.size());
  if (OfferedPsdSegments(n).empty()) {
    p.app.MsgBox("Too few samples for a segment: the band and segment cannot be chosen.");
    return;
  }
  frmPsdOptions d(p.app, window.psd_options(), n, rate);
  PlaceAtTimePlotCorner(p, d);
  d.ShowModal();
  // Copied, since chosen() returns a reference into the dialog.
  const std::optional<analysis::PsdOptions> chosen = d.chosen();
  d.Unload();  // no view of it outlives it
  if (chosen) window.SetPsdOptions(*chosen);
}

}  // namespace ui
