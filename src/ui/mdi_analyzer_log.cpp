// Data logging and the self-test run.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::cmdLogData_Click() {}

void mdiAnalyzer::cmdSetupDlog_Click() {}

void mdiAnalyzer::DatalogLengthCBX_Click() {}

void mdiAnalyzer::mnuTest_Click() {}

}  // namespace ui
