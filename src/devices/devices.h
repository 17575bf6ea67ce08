#pragma once

#include <cstdint>

struct Program;

// Device models: each fills its channel table rows, checks its menu item, shows the model and
// sets up the Part Setup panel for its kind.
void SetupForAccel(Program& p);
void SetupForGyro(Program& p);

// One raw code of `input` (pass InputSelect itself) of the selected device over the selected
// link; 0 when no device or no link is selected.
int32_t ReadSample(Program& p, int16_t& input);

// Reads, shows (frmData's lblTemp) and returns the chip temperature in degrees Celsius.
float ReadTemperature(Program& p);
