/*
 * Lets a run check for program shutdown and measure its elapsed time.
 */
#include "core/program.h"

#include <algorithm>

#include "platform/clock.h"

bool ProgramEnding(Program& p) {
  // StopRequest is tested first: while it is false, windows may still be null.
  return p.state.StopRequest && !p.windows->IsLoaded("mdiAnalyzer");
}

double RunElapsedS(Program& p, double t0) {
  return std::max(p.os.clock->MonotonicSeconds() - t0, 0.001);
}
