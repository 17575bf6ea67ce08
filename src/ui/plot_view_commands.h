#pragma once

#include <cstdint>

#include "core/plot_view.h"

struct Program;

namespace ui {

class mdiAnalyzer;

// The plot windows' view commands (core/plot_view.h, plots/time_view.h, plots/spectrum_view.h):
// the Time View and Spectrum View menus, the mouse and keys on the plots that reach them, and the
// check marks that say which scale and option is in force.

// Wires the view menus' items; the main window's constructor calls it.
void WirePlotViewMenus(mdiAnalyzer& main, Program& p);
// Every view item's check mark, and the spectrum scale items' (the one in force, if any).
void UpdatePlotViewChecks(Program& p);

// Time plot.
void RedrawTimePlot(Program& p);
void ToggleTimeCursors(Program& p);
void FitTimeView(Program& p);
// Zooms about plot x, `steps` notches (positive narrows).
void ZoomTimeAt(Program& p, int16_t steps, float x);
// The samples under plot x0 .. x1 across the plot.
void ZoomTimeSpan(Program& p, float x0, float x1);
// Moves a zoomed view a tenth of its width a notch; false when not zoomed (nothing done).
bool PanTimeView(Program& p, int16_t steps);
// The extra inputs of a log run on or off together.
void ToggleTraceInputs(Program& p);
// A typed value range (units); low >= high clears it.
void SetTimeRange(Program& p, double low, double high);

// The cursor under a press at (x, y) on the time plot: 'a'/'b' the vertical pair, 'A'/'B' the
// horizontal, 0 none; within kGrab of the plot's width or height.
char PickTimeCursor(Program& p, float x, float y);
void DragTimeCursor(Program& p, char which, float x, float y);
// Arrow keys: Left/Right step the last vertical cursor dragged a sample, Up/Down its level by a
// hundredth of the plot's height. `which` 'a' or 'b'.
void StepTimeCursor(Program& p, char which, int16_t key);

// Spectrum.
void ToggleSpectrumCursors(Program& p);
void SetSpectrumWindowOption(Program& p, SpectrumWindow w);
void SetSpectrumDb(Program& p, bool on);
void SetSpectrumLogFrequency(Program& p, bool on);
void SetSpectrumAverage(Program& p, int32_t k);
void FitSpectrumView(Program& p);
void SetSpectrumRanges(Program& p, double f_low, double f_high, double y_low, double y_high);
char PickSpectrumCursor(Program& p, float x, float y);
void DragSpectrumCursor(Program& p, char which, float x, float y);
void StepSpectrumCursor(Program& p, char which, int16_t key);

// Key codes of the arrow keys as the toolkit reports them.
inline constexpr int16_t kKeyLeft = 37;
inline constexpr int16_t kKeyUp = 38;
inline constexpr int16_t kKeyRight = 39;
inline constexpr int16_t kKeyDown = 40;

}  // namespace ui
