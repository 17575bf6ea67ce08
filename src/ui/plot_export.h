#pragma once

#include <string>

struct Program;

namespace ui {

// Saving the plots: a plot window's picture as SVG (vector paths and text) or PNG (the window's
// size in pixels), and beside it, with the same name and ".txt", the data it shows as
// tab-separated text under a header naming the device, the input, the unit, the sample period
// and the date:
//  - the time plot: "Index", "Code", "Value" for each plotted sample (index k from 1, the raw
//    code, the converted value);
//  - the spectrum: "Index", "Frequency (Hz)", "Amplitude" for each bin 0 .. N/2 - 1.
// Files are written only as plain files: a name that is a symbolic link, a named pipe or a
// device is refused with a message and nothing is written.

// Ctrl+S in the time plot window (spectrum false) or the spectrum window (spectrum true).
void SavePlotWindow(Program& p, bool spectrum);
// Ctrl+Shift+S: every plot window shown, under one name chosen once ("<name>-time.svg",
// "<name>-spectrum.svg" and their data files).
void SaveAllPlotWindows(Program& p);

// The data files' text, for tests and for the save commands.
std::string TimePlotDataText(const Program& p, const std::string& date);
std::string SpectrumDataText(const Program& p, const std::string& date);

}  // namespace ui
