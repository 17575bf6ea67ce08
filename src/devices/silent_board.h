#pragma once

#include <cstdint>
#include <span>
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
// Counts one read of the words a board fills besides the sample itself (the temperature
// conversion, the other inputs of the same transfer), each as the frame decoded it, toward the
// watch. The read is silent when every word is 0 or `all_ones` (what a line held high decodes
// to). A board that answers always gives a temperature, so a constant input beside one that
// answers is a measurement, not a silent board.
void WatchOtherWords(ProgramState& s, std::span<const int32_t> words, int32_t all_ones);
// Starts the watch of a run. `new_command` (Plot Data, Log Data, Run Test) also allows the
// notice again: a continuous loop shows it once, not per block.
void BeginSilenceWatch(ProgramState& s, bool new_command);
// Whether every sample read of the run so far gave a silent code, and every other word read
// since the run began (or the latest one before it) did too, on a link and chip that should have
// answered (not a failed adapter, not a powered-down accelerometer).
bool RunFoundSilentBoard(const ProgramState& s);
// At the end of a run: when the board was found silent, marks the temperature readouts of both
// plot windows as not measured and, once per command, says which port or card did not answer and
// what to check. False when the program ended while the notice was up.
bool ReportSilentBoard(Program& p);
