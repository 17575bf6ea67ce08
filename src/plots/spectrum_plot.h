#pragma once

struct Program;
struct ProgramState;
struct PlotView;

// The spectrum of the last run (analysis/spectrum.h) kept under FftBuffer (the magnitudes),
// FftReal, FftImag, FftPeak, FftPeakBin, FftBinHz, FftPeakUnits and FftPeakHz, and the plot's
// automatic full scale FftYScale from the peak. False, changing nothing, when the last run
// recorded no sample or the selected input names no channel.
bool StoreSpectrum(ProgramState& s);
// The same through the plot windows' window and averaging (core/plot_view.h); with neither it
// is StoreSpectrum to the bit.
bool StoreSpectrum(ProgramState& s, PlotView& v);

// The spectrum plot on frmFFT's pic1: magnitudes upward from the bottom edge over 0 Hz to
// FftXBins bins, the dotted grid, the axis labels, and the window texts of a new spectrum.
// Every function here refers to frmFFT, which makes the window (hidden) if it does not exist.

// Computes the spectrum of the last run and shows it: caption, sample rate, temperature, peak
// and its frequency, then the plot. Does nothing when the last run recorded no sample or the
// selected input names no channel.
void RunSpectrum(Program& p);
// Full redraw: grid and axes, then one segment per bin that fits the width.
void PlotSpectrum(Program& p);
// Clears the plot (the curve goes), places the ticks and labels, draws the dotted grid, then
// sets up both axes.
void DrawSpectrumGrid(Program& p);
// FftXStep from FftXBins, and the frequency labels from the last spectrum's bin width.
void SetupSpectrumXAxis(Program& p);
// FftYPixPerUnit from FftYScale, and the peak-amplitude labels in engineering units.
void SetupSpectrumYAxis(Program& p);
