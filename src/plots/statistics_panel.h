#pragma once

#include <cstdint>

struct Program;

// Computes the statistics of the first n samples, yields once, and writes the five value labels
// of frmData's statistics panel.
void UpdateStatistics(Program& p, int32_t n);
// Blanks the statistics panel: "---  " in the temperature, "0" in the other six.
void ClearStatistics(Program& p);
