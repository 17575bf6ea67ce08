#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/state.h"
#include "core/windows.h"
#include "platform/services.h"

namespace tk {
class App;
}

// One running program: its state, the window-toolkit services, the operating-system services
// and its windows. Procedures take it by reference. There is no global instance: main.cpp builds
// one, and every test builds its own with the backends it needs.
struct Program {
  Program(tk::App& app_in, platform::Services os_in) : app(app_in), os(std::move(os_in)) {}

  ProgramState state;
  tk::App& app;
  platform::Services os;
  std::unique_ptr<Windows> windows;  // set by the ui layer
  std::string command_line;          // every non-option argument, joined with single spaces

  // ReadTemperature of the device layer, for the procedures below it that must refresh the
  // temperature (the time plot, when a trace runs off its right edge). The device layer sets it
  // at start-up; while it is empty those procedures read no temperature.
  std::function<float(Program&)> read_temperature;

  // Whether a person watches the statistics panel while a run is drawn: the time plot refreshes it
  // every 250 samples then. The batch mode, which shows no panel, clears it; the statistics of
  // each run are computed at its end either way.
  bool live_statistics = true;

  // Called as each sweep and each log run ends, after its statistics and spectrum, with whether
  // it took all its samples. The command-line batch mode reports every run from here, and may
  // set StopRequest to end a continuous loop after this run. Empty in the window.
  std::function<void(Program&, bool completed)> run_ended;
};

// True once the main window has unloaded while a run was still going (the unload sets
// StopRequest): the program is ending, and a run that comes back from a yield touches no window
// any more, since referring to one would make it anew.
bool ProgramEnding(Program& p);
// Seconds since `t0` on the monotonic clock, at least 0.001 s (a run shorter than that has no
// meaningful period, and the period must not divide by zero).
double RunElapsedS(Program& p, double t0);
