#pragma once

#include "ui/export_formats.h"

struct Program;

namespace ui {

// Saving the plots: a plot window's picture in one of the table's picture formats (SVG, vector
// paths and text; PNG, the window's size in pixels), and beside it, under the same name with
// each data format's suffix instead, the data it shows (export_formats.h has the table,
// export_plot_data.h the ".txt" data file). Files are written only as plain files: a name that is
// a symbolic link, a named pipe or a device is refused with a message and nothing is written.
// When any file the save would write exists (the picture or a data file, of any window saved),
// the save asks first, naming them: Replace, the next free name (the chosen one with the lowest
// "-2", "-3", ... under which none exists), or Cancel, which writes nothing.

// The buttons of that question, in the order shown.
enum class SaveAnswer { kReplace = 0, kNextFree = 1, kCancel = 2 };

// Ctrl+S in the time plot window (spectrum false) or the spectrum window (spectrum true).
void SavePlotWindow(Program& p, bool spectrum);
// Ctrl+S in the plot window that shows `plot`.
void SavePlotWindow(Program& p, PlotKind plot);
// Ctrl+Shift+S: every plot window shown, under one name chosen once ("<name>-time.svg",
// "<name>-spectrum.svg" and their data files).
void SaveAllPlotWindows(Program& p);

}  // namespace ui
