#pragma once

#include <cstdint>

struct Program;

// The Part Setup panel, the adapter presets, the logging defaults and the time plot for an
// accelerometer (QV2410, QV2450) or a gyro (every other model). The device menu's handlers
// (devices/models.h) run them after filling the channel table, and so does the adapter choice.
void SetupForAccel(Program& p);
void SetupForGyro(Program& p);

// One raw code of `input` (pass InputSelect itself) of the selected device over the selected
// link; 0 when no device or no link is selected.
int32_t ReadSample(Program& p, int16_t input);

// Reads, shows (frmData's lblTemp) and returns the chip temperature in degrees Celsius. Leaves
// the chip's pipeline on InputSelect. Without a link nothing is read and the last value is shown.
float ReadTemperature(Program& p);

// True once the main window has unloaded while a run was still going (the unload sets
// StopRequest): the program is ending, and a run that comes back from a yield touches no window
// any more, since referring to one would make it anew.
bool ProgramEnding(Program& p);
// Seconds since `t0` on the monotonic clock, at least 0.001 s (a run shorter than that has no
// meaningful period, and the period must not divide by zero).
double RunElapsedS(Program& p, double t0);
