#pragma once

#include <cstdint>

struct Program;

// The time plot on frmData's pic1: one sample per call while a run arrives, the grid, the axes.

// Draws one sample (raw code) of the current trace; restarts the trace at the left edge when
// PlotX was reset.
void PlotSample(Program& p, int32_t code);
// Redraws the PlotCount points of the last trace (after a scale change or a resize).
void ReplotSamples(Program& p);
// Clears the plot, places the ticks and labels, draws the dotted grid.
void DrawTimeGrid(Program& p);
// Adopts PlotSamples as PlotRange: X labels, spectrum arrays, grid.
void SetupTimeXAxis(Program& p);
// Y labels and code range from PlotMidscale and YScaleDivisor; the Y-scale menu check marks.
void SetupTimeYAxis(Program& p);
