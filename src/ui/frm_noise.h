#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/allan.h"
#include "analysis/psd.h"
#include "core/state.h"
#include "forms/frm_noise_design.h"
#include "plots/noise_cursors.h"
#include "plots/noise_plots.h"
#include "ui/export_formats.h"

struct Program;

namespace ui {

class mdiAnalyzer;

// What a noise window is drawn from: one input's values sampled every period_s, the kind of
// input (for the customary units) and where they came from.
struct NoiseInput {
  std::vector<float> values;
  double period_s = 0.0;
  std::optional<ChannelInfo> channel;  // none: the record's own unit, unnamed
  std::string source;                  // "Last run: QV7720 Rate" or the file and its view
};

// The last run's converted values (the ones its statistics and spectrum are of) at its mean
// sample period, of the selected input.
NoiseInput LastRunNoiseInput(const Program& p);

// The cursors of a noise window: off until the C key on the plot, the plot's context menu
// (Cursors) or ToggleCursors turns them on; a left drag near one moves it, the arrow keys step the
// last vertical one dragged.
struct NoiseCursorPad {
  plots::NoiseCursors cursors;
  char dragging = 0;  // the cursor a left drag holds
  char last = 'a';    // the vertical cursor the arrow keys step
  plots::LogLogFrame frame;
  std::vector<double> xs, ys;  // the points as drawn (frequency or tau, value in the shown unit)
  plots::NoiseCursorReadout Read() const { return plots::ReadNoiseCursors(xs, ys, cursors); }
};

// Key code that turns a noise window's cursors on and off.
inline constexpr int16_t kNoiseCursorKey = 'C';

// The noise density window: the amplitude spectral density by Welch's method on log-log axes,
// the window function and its ENBW named above it, the band's edges and the white floor drawn,
// and the band mean and the floor read out in the input's customary unit.
class frmDensity final : public forms::frmDensityDesign {
 public:
  explicit frmDensity(Program& p);
  void Form_Load() override;
  void Form_Resize() override;

  void ShowInput(NoiseInput input);
  // The band and segment the estimate takes (segment 0: the default for the input), as the
  // Band and Segment dialog sets them; the input is estimated again with them.
  void SetPsdOptions(const analysis::PsdOptions& options);
  const analysis::PsdOptions& psd_options() const { return options_; }
  // The estimate shown; none when the input is too short for a segment.
  const std::optional<analysis::PsdResult>& result() const { return psd_; }
  const NoiseInput& input() const { return input_; }
  void ToggleCursors();
  const NoiseCursorPad& cursor_pad() const { return pad_; }

 private:
  void Redraw();
  NoiseCursorPad pad_;

  void Estimate();
  void KeepPsdOptions();  // into the plot view, which the layout file keeps

  Program& p_;
  NoiseInput input_;
  analysis::PsdOptions options_;
  std::optional<analysis::PsdResult> psd_;
  float laid_out_width_ = 0, laid_out_height_ = 0;
};

// The Allan deviation window: the overlapping Allan deviation on octave tau on log-log axes,
// 68 % error bars, the slope guides of the readouts, and N, B (minimum / 0.664 and the raw
// minimum with its tau), K and Q in the customary units, or "Not reached".
class frmAllan final : public forms::frmAllanDesign {
 public:
  explicit frmAllan(Program& p);
  void Form_Load() override;
  void Form_Resize() override;

  void ShowInput(NoiseInput input);
  const analysis::AllanResult& result() const { return allan_; }
  const analysis::AllanReadouts& readouts() const { return readouts_; }
  const NoiseInput& input() const { return input_; }
  void ToggleCursors();
  const NoiseCursorPad& cursor_pad() const { return pad_; }

 private:
  void Redraw();
  NoiseCursorPad pad_;

  Program& p_;
  NoiseInput input_;
  analysis::AllanResult allan_;
  analysis::AllanReadouts readouts_;
  float laid_out_width_ = 0, laid_out_height_ = 0;
};

inline frmDensity& Handlers(forms::frmDensityDesign& w) { return static_cast<frmDensity&>(w); }
inline frmAllan& Handlers(forms::frmAllanDesign& w) { return static_cast<frmAllan&>(w); }

// The windows shown in front over `input`; a message instead when it holds no samples or no
// sample period.
void ShowNoiseDensity(Program& p, NoiseInput input);
void ShowAllanDeviation(Program& p, NoiseInput input);

// The data a noise window shows, in the exports' layout (tab-separated, a names line, "# key:
// value" lines, the rows, "# rows: N"): freq_hz and asd for the noise density; tau_s, adev,
// adev_lo, adev_hi and adev_plain for the Allan deviation, in the units the plot shows, with the
// readouts as header keys. The source's window is the noise window of its plot.
ExportFile NoiseDataText(const ExportSource& source);

// FFT > Noise Density and FFT > Allan Deviation over the last run.
void SetUpNoiseMenus(Program& p, mdiAnalyzer& main);

}  // namespace ui
