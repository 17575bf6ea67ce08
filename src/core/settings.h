#pragma once

#include <string>
#include <string_view>

#include "core/state.h"

struct Program;

inline constexpr char kSettingsFile[] = "ZephrinEval.cfg";

// Reads p.settings_file ("ZephrinEval.cfg" in the current directory unless --settings named
// another), if it exists, into DeviceModel, LinkKind, PlotSamples and PortAddress. A name that is
// not a plain file (a link, a FIFO, a device, a directory), a file that cannot be opened or a file
// beyond a sane size is not read, a message box says so, and Program::settings_unread keeps why.
// First it removes the temporaries a killed write-back left.
void ReadSettings(Program& p);
// Writes the four settings lines (CR LF ends) to a temporary file beside the settings file and
// renames it over it, so a failed write keeps the old settings; the file keeps its permission
// bits. A file that was there but not read at start, or a read-only file, is left alone and a
// message box says so (in batch: standard error). A failed write is said on standard error. The
// reason is returned; "" when saved.
std::string WriteSettings(Program& p);

// The reader's work on the file's bytes, shared with the fuzz target.
void ParseSettings(ProgramState& s, std::string_view content);
// The writer's bytes.
std::string SettingsText(const ProgramState& s);
