#pragma once

struct Program;

namespace ui {

class mdiAnalyzer;
struct NoiseInput;

// The main window's Window menu: the time plot and spectrum windows, shown or closed, either of
// which a choice brings back laid out, and the plot scaling menus, which are otherwise only
// pop-ups of the plots' axis labels.
void SetUpWindowMenu(Program& p, mdiAnalyzer& main);

// The time plot window back: made anew when it was closed (its load step places it), restored
// when minimised, shown, and the plot windows stacked as at load.
void BringBackTimePlot(Program& p);
// The spectrum window back: FFT On when it is not shown, else restored and stacked.
void BringBackSpectrum(Program& p);

// A noise window (kNoiseDensityWindow or kAllanWindow of core/plot_view.h) was shown over
// `input`: kept, and the window listed in the Window menu from now on (after the time plot and
// spectrum, the noise density before the Allan deviation).
void RememberNoiseWindow(Program& p, int window, const NoiseInput& input);
// The noise window back: made anew over what it last showed when it was closed (its load step
// lays it over the whole area), restored when minimised, shown in front.
void BringBackNoiseWindow(Program& p, int window);

}  // namespace ui
