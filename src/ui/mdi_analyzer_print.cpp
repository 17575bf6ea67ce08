// Print and help.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::mnuPrint_Click() {}

void mdiAnalyzer::mnuHelp_Click() {}

}  // namespace ui
