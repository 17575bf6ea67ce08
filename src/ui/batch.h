#pragma once

#include <csignal>
#include <ostream>
#include <string>

#include "ui/batch_options.h"

struct Program;

namespace tk {
class HeadlessApp;
}

namespace ui {

// Where the batch mode writes, and how it learns of a signal.
struct BatchStreams {
  std::ostream& out;  // the results
  std::ostream& err;  // message boxes, with their titles; errors; progress
  // A line of progress (samples done, rate) for runs over a second; main.cpp sets it when
  // standard error is a terminal and --quiet is not given.
  bool progress = false;
  // Set (to the signal's number) by a signal handler: the running run stops at its next yield,
  // as through Stop. Not owned; may be null.
  const volatile std::sig_atomic_t* stop_signal = nullptr;
  // The simulated bench's settings ("KEY=VALUE,..."), which a recording's header names; empty
  // on the hardware.
  std::string bench_settings = {};
};

// The batch mode: the program's own start-up (Main) on `app`, the headless toolkit backend,
// with the options laid over the saved model and link; then the action, through the main
// window's commands as a user would give them, each run reported on `io.out`. Nothing is drawn
// on a screen and nothing waits for a person: dialogs are answered from the options, message
// boxes go to `io.err`. Returns the exit status: 0 done, 1 a measurement failed (the link did
// not open or dropped, the board did not answer, the log file failed), 2 the options did not
// make a measurement, 128 + the signal's number for a signal that ended a run not asked to be
// continuous. `p` must have p.windows set and no main window loaded yet.
int RunBatch(Program& p, tk::HeadlessApp& app, const BatchOptions& options, BatchStreams& io);

}  // namespace ui
