// Acquisition runs: Plot Data.

#include "core/program.h"
#include "devices/runs.h"
#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::cmdSingleSweep_Click() { SingleSweepClick(p_); }

}  // namespace ui
