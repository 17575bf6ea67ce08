#pragma once

#include <cstdint>

struct Program;

// The time plot on frmData's pic1: one sample per call while a run arrives, the grid, the axes.

// One point of the trace, in the pieces a sample is drawn in. The run side (devices/
// time_plot_sink.h) puts them together with what lies between them: the temperature refresh
// when a trace runs off the edge, the code kept at CodeBuf[PlotCount], the two yields and the
// statistics panel following the trace. Nothing here yields or reads a chip.
//
// Steps PlotX on to the next point; true when it ran off the right edge (the plot is full).
bool AdvanceTrace(Program& p);
// Starts the point: back at the first step when it ran off the edge; a fresh grid and PlotCount
// 0 at the first point of a trace; then PlotCount counts it and PlotValue is its value.
void BeginTracePoint(Program& p, bool ran_off, int32_t code);
// The point's height from its code at the plot's present size and scales; the first point of a
// trace also draws its flat segment from the left edge. Returns the height.
float PlaceTracePoint(Program& p, int32_t code);
// The segment from the previous point to this one and the progress mark on the top edge.
void DrawTraceSegment(Program& p, float y);
// Clears the plot, places the ticks and labels, draws the dotted grid.
void DrawTimeGrid(Program& p);
// Adopts PlotSamples as PlotRange: X labels, spectrum arrays, grid.
void SetupTimeXAxis(Program& p);
// Y labels and code range from PlotMidscale and YScaleDivisor; the Y-scale menu check marks.
void SetupTimeYAxis(Program& p);
