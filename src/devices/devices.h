#pragma once

#include <cstdint>

struct Program;

// The Part Setup panel, the adapter presets, the logging defaults and the time plot for an
// accelerometer or a gyro (every other model, the QV7720 too). The device menu's handlers
// (devices/device_menu.h) run them after filling the channel table, and so does the adapter choice.
void SetupForAccel(Program& p);
void SetupForGyro(Program& p);

// One raw code of `input` (pass InputSelect itself) of the selected device over the selected
// link; 0 when no device or no link is selected.
int32_t ReadSample(Program& p, int16_t input);

// Reads, shows (frmData's lblTemp) and returns the chip temperature in degrees Celsius. Leaves
// the chip's pipeline on InputSelect. Without a link nothing is read and the last value is shown.
float ReadTemperature(Program& p);
