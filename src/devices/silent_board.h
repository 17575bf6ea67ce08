#pragma once

#include <cstdint>
#include <string_view>

#include "core/models.h"
#include "core/state.h"

struct Program;

// A board that does not answer leaves the data line it should drive at one level, and every
// frame then decodes to the same code. These are those codes for the sample reads of a model on
// either link: the parallel port's status input idles high with nothing attached and reads each
// bit as 0 (a line held low reads 1s); the adapter card's SPI input reads 0s with nothing on it.
struct SilentCodes {
  int32_t low;   // every received bit 0
  int32_t high;  // every received bit 1
};
// The codes for `model` (a DeviceModel text); low and high both 0 for an unknown model.
SilentCodes SilentCodesFor(std::string_view model);
// The same for a model from the table; both 0 for none.
SilentCodes SilentCodesFor(const Model* model);

// Counts one sample read of `code` from `model` (the one the read looked up) on the current link
// toward the run's watch. Reads with no link or of an unknown model are not counted: nothing was
// asked of a board.
void WatchSample(ProgramState& s, const Model* model, int32_t code);
// Starts the watch of a run. `new_command` (Plot Data, Log Data, Run Test) also allows the
// notice again: a continuous loop shows it once, not per block.
void BeginSilenceWatch(ProgramState& s, bool new_command);
// Whether every sample read of the run so far gave a silent code, on a link and chip that should
// have answered (not a failed adapter, not a powered-down accelerometer).
bool RunFoundSilentBoard(const ProgramState& s);
// At the end of a run: when every sample read a silent code, marks the temperature readout as
// not measured and, once per command, says which port or card did not answer and what to check.
// False when the program ended while the notice was up.
bool ReportSilentBoard(Program& p);
