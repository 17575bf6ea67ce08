#pragma once

#include <string>
#include <string_view>

struct Program;

namespace ui {

// The plot windows' layout between starts, in a file of its own beside the settings file (whose
// four lines stay as they are): which plot windows are open, where and how large, and the view
// options chosen (cursors, the spectrum's window, dB, averaging and log axis, the extra inputs).
// Lines of "key = value"; a line not understood is passed over, so an older or newer file only
// loses what it does not share.
inline constexpr char kLayoutFile[] = "ZephrinEval.layout";

// The file's text for the program as it is now.
std::string LayoutText(Program& p);
// Applies a layout's text: the options, then the windows (the spectrum shown through FFT On
// when it was open), each placed where it was. Called at the end of the load step.
void ApplyLayout(Program& p, std::string_view text);

// Reads the file, if there is a plain file of that name, and applies it.
void RestorePlotLayout(Program& p);
// Writes the file (a temporary renamed over it). "" when saved, else why not; the program says
// nothing of it, as the layout is a convenience.
std::string SavePlotLayout(Program& p);

}  // namespace ui
