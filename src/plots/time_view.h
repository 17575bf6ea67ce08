#pragma once

#include <cstdint>
#include <vector>

struct Program;
struct PlotView;

// The time plot as the user shaped it beyond its scale menus: a zoom into a span of samples,
// a typed value range, the extra inputs with their own scales and a legend, and the cursors with
// their readout. Without any of them nothing here draws: the plot is the plain one.

// The cursors, a zoom, a typed range or an extra input with values is in force: the plot is
// drawn by DrawTimeView instead of the plain replot.
bool TimeViewActive(const Program& p);

// Zoom in time about sample `centre` by `factor` (below 1 narrows), within samples 1..total,
// never narrower than kMinViewSamples. A view as wide as the run is no zoom (count 0).
inline constexpr int32_t kMinViewSamples = 8;
void ZoomTime(PlotView& v, int32_t total, double centre, double factor);
// The samples from..to (either order) across the plot.
void ZoomTimeTo(PlotView& v, int32_t total, double from, double to);
// Moves a zoomed view by `samples` (later for positive), kept inside 1..total.
void PanTime(PlotView& v, int32_t total, int32_t samples);
// The whole run again.
void FitTime(PlotView& v);

// The view's first sample and count over a trace of `total` samples: the zoom, or 1 and total.
struct TimeSpan {
  int32_t first = 1;
  int32_t count = 0;
};
TimeSpan ViewSpan(const PlotView& v, int32_t total);

// Plot x of sample n (from 1) in a view, and the sample nearest an x.
float SampleX(const TimeSpan& span, float width, double n);
double XSample(const TimeSpan& span, float width, float x);

// The trace's last sample: PlotCount within PlotRange, the samples taken and the codes kept
// (the spectrum plot counts its bins in PlotCount too).
int32_t TraceLast(const Program& p);
// The trace's value of sample n (CodeBuf[n] in units of the selected input); 0 outside.
float TraceValue(const Program& p, int32_t n);
// The plot height of a value of the selected input, as the plot draws it (midscale and divisor,
// the QV7720's fixed span, or the typed range), unclipped.
float ValueY(Program& p, float value);
double YValue(Program& p, float y);

// Redraws the plot from the trace's codes: grid, main trace and extra inputs in the view, X and
// Y labels of the view, the legend, then the cursors.
void DrawTimeView(Program& p);
// The cursors over whatever the plot shows, and their readout; hides it when they are off.
void DrawTimeCursors(Program& p);
// The X labels of the whole run (as SetupTimeXAxis writes them).
void LabelWholeRun(Program& p);

// The run side of the extra inputs. At a run's start: the chosen slots' buffers sized to the run
// (no allocation while it runs) and emptied. Per sample: slot `slot`'s value of sample index i
// (0-based) of input `input`, kept when the slot is chosen and the index inside its buffer.
void PrepareTraceInputs(Program& p);
void KeepTraceValue(Program& p, int slot, int16_t input, int32_t i, float value);
// At a run's end: the view redrawn over the plain trace when one is in force, or the cursors
// laid over it; nothing when neither.
void FinishTimeView(Program& p);
