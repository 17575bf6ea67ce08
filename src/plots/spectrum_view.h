#pragma once

#include <cstddef>
#include <string>

struct Program;

// The spectrum plot as the user shaped it beyond its scale menus: magnitudes in dB, a log
// frequency axis, typed ranges and the two cursors with their readout. Without any of them the
// plain PlotSpectrum draws.

bool SpectrumViewActive(const Program& p);

// Where the plot's edges stand: frequencies left and right (Hz), values bottom and top (units of
// amplitude, or dB re 1 unit), over a picture of w by h.
struct SpectrumFrame {
  double f_low = 0, f_high = 1;
  bool log_x = false;
  double y_low = 0, y_high = 1;
  bool db = false;
  float w = 0, h = 0;
  double bin_hz = 1;  // the width of one bin (1 when there is no spectrum yet: bins then)
};
SpectrumFrame MakeSpectrumFrame(Program& p);
float FrameX(const SpectrumFrame& f, double hz);
double FrameHz(const SpectrumFrame& f, float x);
float FrameY(const SpectrumFrame& f, double value);
double FrameValue(const SpectrumFrame& f, float y);

// Bin `bin`'s value as the view shows it: its peak amplitude in units, or that in dB.
double SpectrumBinValue(const Program& p, size_t bin, bool db);
// The bins that hold magnitudes: PlotSamples / 2, as far as the buffer reaches.
size_t SpectrumBins(const Program& p);

// Grid, labels of the frame, the curve, then the cursors.
void DrawSpectrumView(Program& p);
// The spectrum's cursors and their readout; hides it when they are off.
void DrawSpectrumCursors(Program& p, const SpectrumFrame& f);

// The FFT Xscale and Yscale menus carry no check marks; the Spectrum View menu's first item says
// which of their ranges is in force ("In force: X 1/2, Y Auto 0.1250"), or that it is typed.
std::string SpectrumScaleInForce(const Program& p);
void TickSpectrumScaleMenus(Program& p);
