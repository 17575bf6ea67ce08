#pragma once

struct Program;

// The start-up sequence: shows the message window while the busy-wait is calibrated, gives the
// program state its start values, reads the settings file and the command line, then hides the
// message window and shows the main window, whose load step takes over. Needs p.windows.
void Main(Program& p);
