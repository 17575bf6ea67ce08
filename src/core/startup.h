#pragma once

#include <string>

#include "core/models.h"
#include "core/state.h"

// Start-up steps of Main that concern only the state (the window steps live with the windows).

// The start values of the program-wide fields (steps 6 to 9).
void SetStartValues(ProgramState& s);
// Whether a command line naming `model` selects it: every model but the multiplexer board.
bool CommandLineSelects(const Model& model);
// A command line naming such a model exactly (the whole argument text) selects that model.
void ApplyCommandLine(ProgramState& s, const std::string& argument_text);
// PlotSamples 0 becomes 2048; a value outside 1..65540 (more than the buffers hold) too.
// PlotRange follows PlotSamples.
void SettlePlotSamples(ProgramState& s);
