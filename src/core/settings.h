#pragma once

#include <string>
#include <string_view>

#include "core/state.h"

struct Program;

inline constexpr char kSettingsFile[] = "ZephrinEval.cfg";

// Reads "ZephrinEval.cfg" from the current directory, if it exists, into DeviceModel, LinkKind,
// PlotSamples and PortAddress. A name that is not a plain file (a link, a FIFO, a device, a
// directory) or a file beyond a sane size is not read, and a message box says so.
void ReadSettings(Program& p);
// Writes the four settings lines (CR LF ends) to a temporary file beside the settings file and
// renames it over it, so a failed write keeps the old settings. A failure is said on standard
// error (this runs at exit, when no window is left) and returned; "" when saved.
std::string WriteSettings(Program& p);

// The reader's work on the file's bytes, shared with the fuzz target.
void ParseSettings(ProgramState& s, std::string_view content);
// The writer's bytes.
std::string SettingsText(const ProgramState& s);
