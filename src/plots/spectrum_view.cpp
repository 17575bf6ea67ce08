/*
 * Draws the spectrum with dB values, a log frequency axis, typed ranges or cursors, once
 * PlotSpectrum finds one of these in use. MakeSpectrumFrame gathers the plot's edges from the
 * program state and the plot view; the curve, the labels and the cursors all go through that one
 * frame, so they agree. FrameX and FrameY lead from values to the picture, FrameHz and FrameValue
 * back again. The plain grid has to come first because it clears the picture and writes labels
 * that are then replaced, and the cursors come last, over the curve.
 */
#include "plots/spectrum_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/spectrum.h"
#include "analysis/spectrum_window.h"
#include "core/channels.h"
#include "core/format.h"
#include "core/plot_view.h"
#include "core/program.h"
#include "forms/frm_fft_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "plots/cursors.h"
#include "plots/spectrum_plot.h"
#include "toolkit/color.h"
#include "toolkit/picture.h"

namespace {

constexpr tk::Rgb kTraceColor = tk::RGB(0, 0, 128);
constexpr tk::Rgb kCursorA = tk::RGB(220, 0, 0);
constexpr tk::Rgb kCursorB = tk::RGB(0, 150, 0);
// A dB plot spans 15 dB a division, eight divisions.
constexpr double kDbSpan = 120.0;

float ChannelScale(const ProgramState& s) {
  const ChannelInfo* c = SelectedChannel(s);
  return c != nullptr ? c->scale : 0.0f;
}

}  // namespace

bool SpectrumViewActive(const Program& p) {
  const PlotView& v = p.plot_view;
  // A typed range counts only when its high end lies above its low end; an empty or reversed one
  // does not activate the view.
  return v.db || v.log_frequency || (v.spectrum_x.set && v.spectrum_x.high > v.spectrum_x.low) ||
         (v.spectrum_y.set && v.spectrum_y.high > v.spectrum_y.low) || v.spectrum_cursors;
}

size_t SpectrumBins(const Program& p) {
  const ProgramState& s = p.state;
  // A negative length is turned to 0 before the cast, which would otherwise make it a huge
  // unsigned count.
  const size_t half = s.PlotSamples > 0 ? static_cast<size_t>(s.PlotSamples / 2) : 0;
  return std::min(half, s.FftBuffer.size());
}

double SpectrumBinValue(const Program& p, size_t bin, bool db) {
  const ProgramState& s = p.state;
  if (bin >= s.FftBuffer.size()) return db ? kDbFloor : 0.0;
  const double a = BinAmplitude(s.FftBuffer[bin], ChannelScale(s));
  return db ? AmplitudeDb(a) : a;
}

SpectrumFrame MakeSpectrumFrame(Program& p) {
  const ProgramState& s = p.state;
  const PlotView& v = p.plot_view;
  const tk::Picture& pic = forms::WindowsOf(p).frmFFT().pic1;
  SpectrumFrame f;
  f.w = pic.scale_width();
  f.h = pic.scale_height();
  f.bin_hz = s.FftBinHz > 0.0f ? s.FftBinHz : 1.0;
  f.log_x = v.log_frequency;
  f.db = v.db;
  // At least one bin wide, so a linear axis never has zero width to divide by.
  f.f_high = f.bin_hz * std::max(s.FftXBins, 1.0f);
  // Zero has no logarithm, so a log axis starts at bin 1.
  f.f_low = f.log_x ? f.bin_hz : 0.0;
  if (v.spectrum_x.set && v.spectrum_x.high > v.spectrum_x.low) {
    f.f_low = v.spectrum_x.low;
    f.f_high = v.spectrum_x.high;
    // Lifts a typed left edge to the first bin, yet keeps it below a positive right edge. With 10
    // Hz bins, 0 to 1000 Hz starts at 10 Hz, and 0 to 50 Hz at 5 Hz.
    if (f.log_x && f.f_low < f.bin_hz) f.f_low = std::min(f.bin_hz, f.f_high / 10);
  }
  const double top_units = BinAmplitude(s.FftYScale, ChannelScale(s));
  if (f.db) {
    // The top is rounded up to a multiple of 10 dB: 12.5 dB gives a plot from -100 to 20.
    f.y_high = std::ceil(AmplitudeDb(top_units) / 10.0) * 10.0;
    f.y_low = f.y_high - kDbSpan;
  } else {
    f.y_low = 0.0;
    f.y_high = top_units > 0 ? top_units : 1.0;
  }
  // Typed limits are taken as they stand, in dB or in units, whichever the plot now shows.
  if (v.spectrum_y.set && v.spectrum_y.high > v.spectrum_y.low) {
    f.y_low = v.spectrum_y.low;
    f.y_high = v.spectrum_y.high;
  }
  return f;
}

// On a log axis equal ratios take equal widths: with 10 to 1000 Hz over a width of 600, 100 Hz
// lands at 300. A frequency that has no place there gives -1, which DrawSpectrumView skips as left
// of the plot.
float FrameX(const SpectrumFrame& f, double hz) {
  if (f.log_x) {
    if (!(hz > 0) || !(f.f_low > 0)) return -1.0f;
    return static_cast<float>(f.w * std::log10(hz / f.f_low) / std::log10(f.f_high / f.f_low));
  }
  return static_cast<float>(f.w * (hz - f.f_low) / (f.f_high - f.f_low));
}

// Undoes FrameX; a picture without width gives the left edge instead of dividing by zero.
double FrameHz(const SpectrumFrame& f, float x) {
  if (!(f.w > 0)) return f.f_low;
  const double t = x / f.w;
  if (f.log_x) return f.f_low * std::pow(f.f_high / f.f_low, t);
  return f.f_low + t * (f.f_high - f.f_low);
}

// Not limited to the picture, so callers clamp the result. For -100 to 20 dB over a height of 400,
// -10 dB lands at 100.
float FrameY(const SpectrumFrame& f, double value) {
  return static_cast<float>(f.h * (f.y_high - value) / (f.y_high - f.y_low));
}

double FrameValue(const SpectrumFrame& f, float y) {
  if (!(f.h > 0)) return f.y_low;
  return f.y_high - y / f.h * (f.y_high - f.y_low);
}

void DrawSpectrumView(Program& p) {
  ProgramState& s = p.state;
  forms::frmFFTDesign& window = forms::WindowsOf(p).frmFFT();
  DrawSpectrumGrid(p);  // ticks, the dotted grid and both axes' plain labels, then ours
  TickSpectrumScaleMenus(p);
  tk::Picture& pic = window.pic1;
  const SpectrumFrame f = MakeSpectrumFrame(p);

  for (int i = 0; i <= 4; ++i) {
    // The ticks stay evenly spaced, so it is the captions that change on a log axis: 10 to 1000 Hz
    // reads 10.0, 31.6, 100.0, 316.2 and 1000.0.
    const double hz = FrameHz(f, f.w * static_cast<float>(i) / 4.0f);
    window.lblPlotX(i).SetCaption(Format(hz, "0.0"));
  }
  for (int i = 0; i <= 8; ++i) {
    const double y = f.y_low + (f.y_high - f.y_low) * i / 8.0;
    window.lblYscale(i).SetCaption(Format(y, f.db ? "0.0" : "0.000"));
  }

  const size_t bins = SpectrumBins(p);
  bool have = false;
  float px = 0, py = 0;
  int32_t drawn = 0;
  for (size_t k = f.log_x ? 1 : 0; k < bins; ++k) {
    const float x = FrameX(f, static_cast<double>(k) * f.bin_hz);
    // Bins left of the frame are dropped, so the curve begins at the first bin inside it.
    if (x < 0) continue;
    const float y = std::clamp(FrameY(f, SpectrumBinValue(p, k, f.db)), 0.0f, f.h);
    // The first bin past the right edge still gets its segment, ended at the edge, before the loop
    // stops.
    if (have) pic.DrawLine(px, py, std::min(x, f.w), y, kTraceColor);
    have = true;
    px = x;
    py = y;
    ++drawn;
    if (x > f.w) break;
  }
  // Adds the points only if the counter can hold them, as signed overflow would be undefined.
  if (s.PlotCount <= std::numeric_limits<int32_t>::max() - drawn) s.PlotCount += drawn;
  DrawSpectrumCursors(p, f);
}

// Expects the curve to be on the picture already, drawn with the same frame. It also writes to the
// plot view: cursors without a valid place are given one here and keep it for later redraws.
void DrawSpectrumCursors(Program& p, const SpectrumFrame& f) {
  ProgramState& s = p.state;
  PlotView& v = p.plot_view;
  forms::frmFFTDesign& window = forms::WindowsOf(p).frmFFT();
  if (!v.spectrum_cursors) {
    window.lblCursors.SetVisible(false);
    return;
  }
  const size_t bins = SpectrumBins(p);
  // The cursors need two different bins, and `last` must be at least 1 for the clamps below.
  if (bins < 2) {
    window.lblCursors.SetCaption("Cursors: no spectrum yet");
    window.lblCursors.SetVisible(true);
    return;
  }
  const auto last = static_cast<int32_t>(bins - 1);
  if (v.spectrum_restored) {
    // Places from the layout file stay where they were, within these bins and the plot's range.
    v.spectrum_restored = false;
    v.bin_a = std::clamp(v.bin_a, 0, last);
    v.bin_b = std::clamp(v.bin_b, 0, last);
    // Equal bins would be taken as unset further down and lose the restored place. Bins 600 and
    // 700 with last 511 both clamp to 511, so the first moves to 510.
    if (v.bin_a == v.bin_b) v.bin_a = v.bin_b > 0 ? v.bin_b - 1 : 1;
    // Two zeros mean the levels are not set yet. Clamping them into a range without 0 would make
    // them look set, and they would miss their start on the curve.
    if (v.amplitude_a != 0.0f || v.amplitude_b != 0.0f) {
      v.amplitude_a = static_cast<float>(std::clamp<double>(v.amplitude_a, f.y_low, f.y_high));
      v.amplitude_b = static_cast<float>(std::clamp<double>(v.amplitude_b, f.y_low, f.y_high));
    }
  }
  if (v.bin_a < 0 || v.bin_a > last || v.bin_b < 0 || v.bin_b > last || v.bin_a == v.bin_b) {
    // Starts at the peak and at twice its frequency: peak bin 40 gives 40 and 80, while peak 300
    // with last 511 gives 300 and 511. Bin 0 is avoided.
    v.bin_a = std::clamp(s.FftPeakBin, 1, last);
    v.bin_b = std::clamp(v.bin_a * 2, 1, last);
  }
  // Held in the plot's own scale, dB or units, so that they match the cursor levels passed to
  // ReadCursors.
  std::vector<float> values(bins);
  for (size_t k = 0; k < bins; ++k) values[k] = static_cast<float>(SpectrumBinValue(p, k, f.db));
  if (v.amplitude_a == 0.0f && v.amplitude_b == 0.0f) {
    v.amplitude_a = values[static_cast<size_t>(v.bin_a)];
    v.amplitude_b = values[static_cast<size_t>(v.bin_b)];
  }
  tk::Picture& pic = window.pic1;
  pic.MarkOverlay();  // a drag redraws the same spectrum under other cursors
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  const float xa = FrameX(f, v.bin_a * f.bin_hz);
  const float xb = FrameX(f, v.bin_b * f.bin_hz);
  pic.DrawLine(xa, 0, xa, f.h, kCursorA);
  pic.DrawLine(xb, 0, xb, f.h, kCursorB);
  // A level outside the range is drawn at the nearest edge, while the readout keeps its real
  // value.
  const float ya = std::clamp(FrameY(f, v.amplitude_a), 0.0f, f.h);
  const float yb = std::clamp(FrameY(f, v.amplitude_b), 0.0f, f.h);
  pic.DrawLine(0, ya, f.w, ya, kCursorA);
  pic.DrawLine(0, yb, f.w, yb, kCursorB);
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  const CursorReadout r =
      ReadCursors(values, 0, v.bin_a, v.bin_b, f.bin_hz, v.amplitude_a, v.amplitude_b);
  const ChannelInfo* c = SelectedChannel(s);
  window.lblCursors.SetCaption(SpectrumCursorText(r, c != nullptr ? c->units : "", f.db));
  window.lblCursors.SetVisible(true);
}

std::string SpectrumScaleInForce(const Program& p) {
  const ProgramState& s = p.state;
  const PlotView& v = p.plot_view;
  std::string x = "typed";
  if (!v.spectrum_x.set) {
    const char* const names[] = {"Full", "1/2", "1/4", "1/8", "1/16"};
    x = "other";
    for (int i = 0; i < 5; ++i) {
      // With 1024 samples, 512 bins read Full and 32 read 1/16. Exact comparison works because
      // dividing by a power of two adds no rounding.
      if (s.FftXBins == static_cast<float>(s.PlotSamples) / static_cast<float>(2 << i)) {
        x = names[i];
      }
    }
  }
  std::string y = "typed";
  if (!v.spectrum_y.set) {
    const struct {
      float scale;
      const char* name;
    } ys[] = {{1.0f, "Full"},      {0.5f, "1/2"},       {0.25f, "1/4"},   {0.125f, "1/8"},
              {1.0f / 16, "1/16"}, {1.0f / 32, "1/32"}, {0.01f, "1/100"}, {0.004f, "1/250"}};
    // Stands unless the table has an exactly equal scale; 0.3, for example, reads Auto 0.3000.
    y = "Auto " + Format(s.FftYScale, "0.0000");
    for (const auto& e : ys) {
      if (s.FftYScale == e.scale) y = e.name;
    }
  }
  return "In force: X " + x + ", Y " + y;
}

// Both ways of drawing the plot call this, so the caption follows each full redraw.
void TickSpectrumScaleMenus(Program& p) {
  forms::mdiAnalyzerDesign& m = forms::WindowsOf(p).mdiAnalyzer();
  m.mnuFFTScaleNow.SetCaption(SpectrumScaleInForce(p));
}
