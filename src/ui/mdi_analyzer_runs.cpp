// Acquisition runs: Plot Data.

#include "core/program.h"
#include "devices/runs.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_words.h"

namespace ui {

void mdiAnalyzer::cmdSingleSweep_Click() {
  Program& p = p_;  // this window may have unloaded by the end of the run
  SingleSweepClick(p);
  AnnounceRunEnd(p, "Plot Data");
}

}  // namespace ui
