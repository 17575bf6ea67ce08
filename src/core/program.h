#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/plot_view.h"
#include "core/run_sink.h"
#include "core/settings.h"
#include "core/state.h"
#include "core/window_list.h"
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
  std::unique_ptr<WindowList> windows;  // set by the ui layer: the table of windows
  std::string command_line;             // every non-option argument, joined with single spaces
  // The settings file read at start and written at exit: ZephrinEval.cfg in the working folder
  // unless --settings names another.
  std::string settings_file = kSettingsFile;
  // Why the settings file that was there at start could not be read; "" when it was read or
  // absent. Such a file holds settings this session never saw, so the exit leaves it alone.
  std::string settings_unread;

  // The views and reports every sweep, log run and self-test run feeds, told in this order and
  // before the run's own sinks (the log file); not owned. Empty: the window's views (time plot
  // with the statistics panel following it, Ts, statistics panel; devices/run_views.h). The
  // batch mode lists its own (no live panel, and its report of each run).
  std::vector<RunSink*> run_sinks;
  // The plot windows' cursors, zoom and options (core/plot_view.h).
  PlotView plot_view;
};

// True once the main window has unloaded while a run was still going (the unload sets
// StopRequest): the program is ending, and a run that comes back from a yield touches no window
// any more, since referring to one would make it anew.
bool ProgramEnding(Program& p);
// Seconds since `t0` on the monotonic clock, at least 0.001 s (a run shorter than that has no
// meaningful period, and the period must not divide by zero).
double RunElapsedS(Program& p, double t0);
