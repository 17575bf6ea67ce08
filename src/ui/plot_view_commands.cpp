/*
 * Carries out the menu, mouse and key commands on the time plot and the spectrum. A command
 * changes p.plot_view first and then has the plot drawn again from it where the picture depends on
 * the change; UpdatePlotViewChecks brings the menu marks into line with the same fields. Cursor
 * work goes in two steps: a Pick function turns a press into a letter, and the matching Drag
 * function takes that letter with each new position. Lower case 'a' and 'b' are places along the x
 * axis, upper case 'A' and 'B' are levels, and 0 is no cursor. The spectrum can be closed at any
 * time, so its options are stored even then and its form is used only after SpectrumShown.
 */
#include "ui/plot_view_commands.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/spectrum_window.h"
#include "core/program.h"
#include "devices/time_plot_sink.h"
#include "forms/frm_data_design.h"
#include "forms/frm_fft_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "plots/cursors.h"
#include "plots/spectrum_plot.h"
#include "plots/spectrum_view.h"
#include "plots/time_plot.h"
#include "plots/time_view.h"
#include "ui/frm_axis_ranges.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// A press this near a cursor, as a share of the plot's width or height, takes it.
constexpr float kGrab = 0.02f;
// A notch of the wheel narrows the time span to this share; a pan moves a tenth of the view.
constexpr double kZoomPerNotch = 0.8;

int32_t TraceTotal(const Program& p) { return TraceLast(p); }

// The view's span as the time plot draws it: the zoom, or the whole PlotRange.
TimeSpan DrawnSpan(const Program& p) {
  // The lower limit of 1, here and on the next line, keeps the number positive while there are no
  // samples yet.
  if (p.plot_view.view_count > 0) return ViewSpan(p.plot_view, std::max(TraceTotal(p), 1));
  return TimeSpan{1, std::max(p.state.PlotRange, 1)};
}

tk::Picture& TimePicture(Program& p) { return forms::WindowsOf(p).frmData().pic1; }

bool SpectrumShown(Program& p) { return p.windows->IsLoaded("frmFFT"); }

// Does nothing while the window is closed, so callers may change spectrum options at any time and
// must update the menu marks themselves.
void RedrawSpectrum(Program& p) {
  if (!SpectrumShown(p)) return;
  PlotSpectrum(p);
}

}  // namespace

// Picks one of three ways to draw: the time view when it is active, grid and cursors alone when
// nothing is plotted, else the plotted samples again. It ends with the menu marks, so the time
// commands need no call of their own for them.
void RedrawTimePlot(Program& p) {
  if (TimeViewActive(p)) {
    DrawTimeView(p);
  } else if (p.state.PlotCount < 1) {
    DrawTimeGrid(p);
    DrawTimeCursors(p);
  } else {
    ReplotSamples(p);
  }
  UpdatePlotViewChecks(p);
}

// Switching on gives up the earlier places, also those read from the layout file. Switching off
// has to hide the readout label itself.
void ToggleTimeCursors(Program& p) {
  PlotView& v = p.plot_view;
  v.time_cursors = !v.time_cursors;
  if (v.time_cursors) {
    v.time_placed = false;  // placed afresh in the view
    v.time_restored = false;
  } else {
    forms::WindowsOf(p).frmData().lblCursors.SetVisible(false);
  }
  RedrawTimePlot(p);
}

void FitTimeView(Program& p) {
  FitTime(p.plot_view);
  LabelWholeRun(p);
  RedrawTimePlot(p);
}

// Positive steps narrow the view and negative ones widen it: 3 steps leave 0.8^3 = 0.512 of the
// span, and -3 steps give about 1.95 times the span. With fewer than two samples there is nothing
// to zoom.
void ZoomTimeAt(Program& p, int16_t steps, float x) {
  const int32_t total = TraceTotal(p);
  if (total < 2 || steps == 0) return;
  // Taken from the span on the screen before ZoomTime changes it, so that the centre is the sample
  // under x.
  const double centre = XSample(DrawnSpan(p), TimePicture(p).scale_width(), x);
  ZoomTime(p.plot_view, total, centre, std::pow(kZoomPerNotch, steps));
  // A view_count of 0 means the zoom has come back to the whole run, which then needs its own
  // labels, as in FitTimeView.
  if (p.plot_view.view_count <= 0) LabelWholeRun(p);
  RedrawTimePlot(p);
}

void ZoomTimeSpan(Program& p, float x0, float x1) {
  const int32_t total = TraceTotal(p);
  if (total < 2) return;
  const TimeSpan span = DrawnSpan(p);
  const float w = TimePicture(p).scale_width();
  // Both ends are converted with the one span taken above, since ZoomTimeTo replaces the view they
  // refer to.
  ZoomTimeTo(p.plot_view, total, XSample(span, w, x0), XSample(span, w, x1));
  if (p.plot_view.view_count <= 0) LabelWholeRun(p);
  RedrawTimePlot(p);
}

// Returns false when the whole run is in view, so the caller can tell that the turn was not used.
bool PanTimeView(Program& p, int16_t steps) {
  PlotView& v = p.plot_view;
  if (v.view_count <= 0) return false;
  // A view of 500 samples moves by 50 for each step. For a view of 7 the division gives 0, and the
  // limit of 1 keeps the pan moving.
  const int32_t by = std::max(1, v.view_count / 10);
  PanTime(v, TraceTotal(p), -steps * by);  // a turn away from the user goes back in time
  RedrawTimePlot(p);
  return true;
}

// The first flag decides for all inputs. Switching off also drops the kept values, and their count
// goes back to 0 with them.
void ToggleTraceInputs(Program& p) {
  PlotView& v = p.plot_view;
  const bool on = !v.traces[0];
  v.traces.fill(on);
  if (!on) {
    for (auto& values : v.trace_values) values.clear();
    v.trace_samples = 0;
    forms::WindowsOf(p).frmData().lblLegend.SetVisible(false);
  }
  RedrawTimePlot(p);
}

void SetTimeRange(Program& p, double low, double high) {
  AxisRange& r = p.plot_view.time_y;
  // A high that is not above low takes the typed range away. The two numbers are stored all the
  // same, but count only while set is true.
  r.set = high > low;
  r.low = low;
  r.high = high;
  // Needed only on this path: for a typed range UpdatePlotViewChecks clears the divisor marks, but
  // it does not put one back.
  if (!r.set) SetupTimeYAxis(p);  // the scale menu's labels and check mark again
  RedrawTimePlot(p);
}

// Sample cursors are tried before levels, so where the lines cross the sample cursor is taken. In
// a picture 6000 wide the reach is 120: with a 50 away and b 30 away the answer is 'b', and a tie
// goes to 'a'.
char PickTimeCursor(Program& p, float x, float y) {
  const PlotView& v = p.plot_view;
  if (!v.time_cursors || TraceTotal(p) < 1) return 0;
  const tk::Picture& pic = TimePicture(p);
  const float w = pic.scale_width();
  const float h = pic.scale_height();
  const TimeSpan span = DrawnSpan(p);
  const float da = std::abs(x - SampleX(span, w, v.time_a));
  const float db = std::abs(x - SampleX(span, w, v.time_b));
  if (std::min(da, db) <= kGrab * w) return da <= db ? 'a' : 'b';
  const float la = std::abs(y - ValueY(p, v.level_a));
  const float lb = std::abs(y - ValueY(p, v.level_b));
  if (std::min(la, lb) <= kGrab * h) return la <= lb ? 'A' : 'B';
  return 0;
}

void DragTimeCursor(Program& p, char which, float x, float y) {
  PlotView& v = p.plot_view;
  const int32_t total = TraceTotal(p);
  if (total < 1) return;
  const TimeSpan span = DrawnSpan(p);
  const float w = TimePicture(p).scale_width();
  // A pointer dragged out of the picture holds the cursor at the first or the last sample. Samples
  // count from 1, unlike the spectrum's bins.
  const int32_t n = std::clamp(static_cast<int32_t>(std::lround(XSample(span, w, x))), 1, total);
  switch (which) {
    case 'a':
      v.time_a = n;
      break;
    case 'b':
      v.time_b = n;
      break;
    case 'A':
      v.level_a = static_cast<float>(YValue(p, y));
      break;
    case 'B':
      v.level_b = static_cast<float>(YValue(p, y));
      break;
    default:
      return;
  }
  RedrawTimePlot(p);
}

// Left and right move the cursor by one sample within 1..total, up and down move its level. Any
// letter other than 'b' means the first cursor, and other keys return without a redraw.
void StepTimeCursor(Program& p, char which, int16_t key) {
  PlotView& v = p.plot_view;
  const int32_t total = TraceTotal(p);
  if (!v.time_cursors || total < 1) return;
  int32_t& at = which == 'b' ? v.time_b : v.time_a;
  float& level = which == 'b' ? v.level_b : v.level_a;
  const float h = TimePicture(p).scale_height();
  switch (key) {
    case kKeyLeft:
      at = StepCursor(at, -1, 1, total);
      break;
    case kKeyRight:
      at = StepCursor(at, 1, 1, total);
      break;
    case kKeyUp:
    case kKeyDown: {
      // The step is a hundredth of the picture's height, so it follows the value scale in use. y
      // grows downwards: at a height of 5000, the up key takes a level drawn at 2000 to 1950
      // before it is turned back into a value.
      const float y = ValueY(p, level) + (key == kKeyUp ? -h : h) / 100;
      level = static_cast<float>(YValue(p, y));
      break;
    }
    default:
      return;
  }
  RedrawTimePlot(p);
}

void ToggleSpectrumCursors(Program& p) {
  PlotView& v = p.plot_view;
  v.spectrum_cursors = !v.spectrum_cursors;
  if (v.spectrum_cursors) {
    // Two equal bins stand for cursors without a place, and LayoutText then writes no bins.
    // Clearing spectrum_restored gives up places from the layout file as well.
    v.bin_a = v.bin_b = 0;
    v.amplitude_a = v.amplitude_b = 0.0f;
    v.spectrum_restored = false;
  } else if (SpectrumShown(p)) {
    forms::WindowsOf(p).frmFFT().lblCursors.SetVisible(false);
  }
  RedrawSpectrum(p);
  UpdatePlotViewChecks(p);
}

void SetSpectrumWindowOption(Program& p, SpectrumWindow w) {
  PlotView& v = p.plot_view;
  // Choosing the window already in use keeps the spectra gathered so far.
  if (v.window != w) v.history.clear();  // spectra through another window do not average
  v.window = w;
  // The last run's codes are still there: its spectrum again, through the new window.
  if (SpectrumShown(p)) RunSpectrum(p);
  UpdatePlotViewChecks(p);
}

// Levels are held in the plotted unit, so the cursor levels go back to 0. The frequency range does
// not depend on that unit and stays.
void SetSpectrumDb(Program& p, bool on) {
  PlotView& v = p.plot_view;
  if (v.db != on) v.spectrum_y.set = false;  // a typed range in the other unit means nothing
  v.db = on;
  v.amplitude_a = v.amplitude_b = 0.0f;
  RedrawSpectrum(p);
  UpdatePlotViewChecks(p);
}

void SetSpectrumLogFrequency(Program& p, bool on) {
  p.plot_view.log_frequency = on;
  RedrawSpectrum(p);
  UpdatePlotViewChecks(p);
}

// A k below 1 counts as 1. Nothing is drawn here, and the history is emptied even when k stays the
// same.
void SetSpectrumAverage(Program& p, int32_t k) {
  PlotView& v = p.plot_view;
  v.average = std::max(1, k);
  v.history.clear();  // the mean of the spectra from now on
  UpdatePlotViewChecks(p);
}

// Typed ranges go in any case; the scales are worked out only for a window that is shown. FftXBins
// becomes half the samples, so 4096 samples give 2048, and the value scale comes from the last
// peak.
void FitSpectrumView(Program& p) {
  PlotView& v = p.plot_view;
  v.spectrum_x.set = false;
  v.spectrum_y.set = false;
  if (SpectrumShown(p)) {
    ProgramState& s = p.state;
    s.FftXBins = static_cast<float>(s.PlotSamples) / 2.0f;
    s.FftYScale = SpectrumAutoYScale(s.FftPeak);
    PlotSpectrum(p);
  }
  UpdatePlotViewChecks(p);
}

// Each axis is judged alone: 0, 0, -120, 0 takes the frequency range away and sets the values to
// -120..0.
void SetSpectrumRanges(Program& p, double f_low, double f_high, double y_low, double y_high) {
  PlotView& v = p.plot_view;
  v.spectrum_x = AxisRange{f_high > f_low, f_low, f_high};
  v.spectrum_y = AxisRange{y_high > y_low, y_low, y_high};
  RedrawSpectrum(p);
  UpdatePlotViewChecks(p);
}

// Follows the order and reach of PickTimeCursor, with the frame's width and height. Cursors are
// kept as bins, so a place is the bin times bin_hz: bin 10 at 50 Hz per bin lies at 500 Hz.
char PickSpectrumCursor(Program& p, float x, float y) {
  const PlotView& v = p.plot_view;
  if (!v.spectrum_cursors || !SpectrumShown(p)) return 0;
  const SpectrumFrame f = MakeSpectrumFrame(p);
  const float da = std::abs(x - FrameX(f, v.bin_a * f.bin_hz));
  const float db = std::abs(x - FrameX(f, v.bin_b * f.bin_hz));
  if (std::min(da, db) <= kGrab * f.w) return da <= db ? 'a' : 'b';
  const float la = std::abs(y - FrameY(f, v.amplitude_a));
  const float lb = std::abs(y - FrameY(f, v.amplitude_b));
  if (std::min(la, lb) <= kGrab * f.h) return la <= lb ? 'A' : 'B';
  return 0;
}

void DragSpectrumCursor(Program& p, char which, float x, float y) {
  PlotView& v = p.plot_view;
  const size_t bins = SpectrumBins(p);
  if (bins < 2 || !SpectrumShown(p)) return;
  const SpectrumFrame f = MakeSpectrumFrame(p);
  const auto last = static_cast<int32_t>(bins - 1);
  // Rounds to the nearest bin and stays within the spectrum: at 50 Hz per bin, 1020 Hz is 20.4 and
  // gives bin 20.
  const int32_t bin =
      std::clamp(static_cast<int32_t>(std::lround(FrameHz(f, x) / f.bin_hz)), 0, last);
  switch (which) {
    case 'a':
      v.bin_a = bin;
      break;
    case 'b':
      v.bin_b = bin;
      break;
    case 'A':
      v.amplitude_a = static_cast<float>(FrameValue(f, y));
      break;
    case 'B':
      v.amplitude_b = static_cast<float>(FrameValue(f, y));
      break;
    default:
      return;
  }
  PlotSpectrum(p);
}

// Works as StepTimeCursor does, but over bins 0..last, and it needs the window shown because the
// level step is made in the frame's own coordinates.
void StepSpectrumCursor(Program& p, char which, int16_t key) {
  PlotView& v = p.plot_view;
  const size_t bins = SpectrumBins(p);
  if (!v.spectrum_cursors || bins < 2 || !SpectrumShown(p)) return;
  int32_t& at = which == 'b' ? v.bin_b : v.bin_a;
  float& level = which == 'b' ? v.amplitude_b : v.amplitude_a;
  const SpectrumFrame f = MakeSpectrumFrame(p);
  const auto last = static_cast<int32_t>(bins - 1);
  switch (key) {
    case kKeyLeft:
      at = StepCursor(at, -1, 0, last);
      break;
    case kKeyRight:
      at = StepCursor(at, 1, 0, last);
      break;
    case kKeyUp:
    case kKeyDown:
      level =
          static_cast<float>(FrameValue(f, FrameY(f, level) + (key == kKeyUp ? -f.h : f.h) / 100));
      break;
    default:
      return;
  }
  PlotSpectrum(p);
}

// Sets the marks from the stored options, so it can be called after any change and as often as
// wanted.
void UpdatePlotViewChecks(Program& p) {
  const PlotView& v = p.plot_view;
  forms::mdiAnalyzerDesign& m = forms::WindowsOf(p).mdiAnalyzer();
  m.mnuTimeCursors.SetChecked(v.time_cursors);
  m.mnuTimeFit.SetChecked(v.view_count <= 0);
  m.mnuTimeInputs.SetChecked(v.traces[0]);
  m.mnuTimeRanges.SetChecked(v.time_y.set);
  m.mnuFFTCursors.SetChecked(v.spectrum_cursors);
  m.mnuFFTWindowNone.SetChecked(v.window == SpectrumWindow::kNone);
  m.mnuFFTWindowHann.SetChecked(v.window == SpectrumWindow::kHann);
  m.mnuFFTWindowFlatTop.SetChecked(v.window == SpectrumWindow::kFlatTop);
  m.mnuFFTdB.SetChecked(v.db);
  m.mnuFFTLogFreq.SetChecked(v.log_frequency);
  // A layout file may hold any average from 1 to 1000; one such as 8 leaves all three items
  // without a mark.
  m.mnuFFTAverage1.SetChecked(v.average <= 1);
  m.mnuFFTAverage4.SetChecked(v.average == 4);
  m.mnuFFTAverage16.SetChecked(v.average == 16);
  m.mnuFFTRanges.SetChecked(v.spectrum_x.set || v.spectrum_y.set);
  // A typed value range replaces the divisor: no divisor item is in force.
  if (v.time_y.set) {
    for (tk::Menu* item : {&m.mnuScaleFull, &m.mnuScaleHalf, &m.mnuScaleQuarter, &m.mnuScaleEighth,
                           &m.mnuScaleSixteenth, &m.mnuScale32}) {
      item->SetChecked(false);
    }
  }
  TickSpectrumScaleMenus(p);
}

// The handlers keep a pointer to p, so p must outlive the menus. They read the program when
// clicked, not when wired, so the toggles turn round the option as it stands at that moment.
void WirePlotViewMenus(mdiAnalyzer& main, Program& p) {
  Program* const q = &p;
  main.mnuTimeCursors.on_click = [q] { ToggleTimeCursors(*q); };
  main.mnuTimeFit.on_click = [q] { FitTimeView(*q); };
  main.mnuTimeZoomIn.on_click = [q] {
    // Three wheel notches at once around the middle of the picture; the width is read at the click
    // and so fits a window resized since.
    ZoomTimeAt(*q, 3, forms::WindowsOf(*q).frmData().pic1.scale_width() / 2);
  };
  main.mnuTimeZoomOut.on_click = [q] {
    ZoomTimeAt(*q, -3, forms::WindowsOf(*q).frmData().pic1.scale_width() / 2);
  };
  main.mnuTimeRanges.on_click = [q] { AskTimeRanges(*q); };
  main.mnuTimeInputs.on_click = [q] { ToggleTraceInputs(*q); };
  main.mnuFFTCursors.on_click = [q] { ToggleSpectrumCursors(*q); };
  main.mnuFFTWindowNone.on_click = [q] { SetSpectrumWindowOption(*q, SpectrumWindow::kNone); };
  main.mnuFFTWindowHann.on_click = [q] { SetSpectrumWindowOption(*q, SpectrumWindow::kHann); };
  main.mnuFFTWindowFlatTop.on_click = [q] {
    SetSpectrumWindowOption(*q, SpectrumWindow::kFlatTop);
  };
  main.mnuFFTdB.on_click = [q] { SetSpectrumDb(*q, !q->plot_view.db); };
  main.mnuFFTLogFreq.on_click = [q] { SetSpectrumLogFrequency(*q, !q->plot_view.log_frequency); };
  main.mnuFFTAverage1.on_click = [q] { SetSpectrumAverage(*q, 1); };
  main.mnuFFTAverage4.on_click = [q] { SetSpectrumAverage(*q, 4); };
  main.mnuFFTAverage16.on_click = [q] { SetSpectrumAverage(*q, 16); };
  main.mnuFFTFit.on_click = [q] { FitSpectrumView(*q); };
  main.mnuFFTRanges.on_click = [q] { AskSpectrumRanges(*q); };
  main.mnuFFTScaleNow.SetEnabled(false);  // a readout, not a command
  // Marks for the starting state: no zoom, no spectrum window and no averaging.
  // UpdatePlotViewChecks keeps them right after that.
  main.mnuTimeFit.SetChecked(true);
  main.mnuFFTWindowNone.SetChecked(true);
  main.mnuFFTAverage1.SetChecked(true);
}

}  // namespace ui
