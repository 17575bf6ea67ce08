#pragma once

struct Program;

// The check every run starts with: a link and a model are chosen; takes the read delay from the
// main window's field. Shows its own messages.
void SetupOK(Program& p, bool& ok);
// One sweep of PlotSamples samples; false when it was stopped.
bool Sweep(Program& p);
