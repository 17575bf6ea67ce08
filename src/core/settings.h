#pragma once

#include <string>
#include <string_view>

#include "core/state.h"

struct Program;

inline constexpr char kSettingsFile[] = "ZephrinEval.cfg";

// Reads "ZephrinEval.cfg" from the current directory, if it exists, into DeviceModel, LinkKind,
// PlotSamples and PortAddress.
void ReadSettings(Program& p);
// Writes the four settings lines (CR LF ends); failures are silent.
void WriteSettings(Program& p);

// The reader's work on the file's bytes, shared with the fuzz target.
void ParseSettings(ProgramState& s, std::string_view content);
// The writer's bytes.
std::string SettingsText(const ProgramState& s);
