// Acquisition runs: Plot Data.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::cmdSingleSweep_Click() {}

}  // namespace ui
