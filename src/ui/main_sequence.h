#pragma once

#include <functional>
#include <string>

struct Program;
struct ProgramState;

// How Main starts when no person watches the start-up window (the command-line batch mode).
struct StartOptions {
  // How the busy-wait is calibrated: from the clock in milliseconds (the waits run on the
  // monotonic clock, only the shortest-wait count comes from the calibration), or by the long
  // timed passes of 800 ms and 3 s.
  enum class Calibration { kFromClock, kLongPasses };
  Calibration calibration = Calibration::kFromClock;
  // With kLongPasses, leaves out the 3 s fine pass; the coarse search still runs.
  bool skip_fine_calibration = false;
  // Runs after the settings file and the command line are applied and before the main window's
  // load step acts on them: options that override the saved model and link.
  std::function<void(ProgramState&)> after_settings;
  // The plot windows' layout file (ui/plot_layout.h) is read after the load step and written at
  // exit; the batch mode, which shows no window, leaves it alone.
  bool plot_layout = true;
  // Goes after the caption the load step gave the main window (the simulated bench says so
  // there), before any message held during start-up comes over it.
  std::string caption_note;
};

// The start-up sequence: shows the message window while the busy-wait is calibrated, gives the
// program state its start values, reads the settings file and the command line, then hides the
// message window and shows the main window, whose load step takes over. Needs p.windows.
void Main(Program& p, const StartOptions& start = {});
