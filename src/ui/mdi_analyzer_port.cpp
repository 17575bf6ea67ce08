// Parallel port link: the Interface menu's parallel port item and the label pop-ups.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::PrepareSavedPortAccess() {}

void mdiAnalyzer::mnuPort_Click() {}

void mdiAnalyzer::lblInterface_MouseDown(int16_t, int16_t, float, float) {}

void mdiAnalyzer::lblPort_MouseDown(int16_t, int16_t, float, float) {}

void mdiAnalyzer::mnuPort378_Click() {}

void mdiAnalyzer::mnuPort278_Click() {}

void mdiAnalyzer::mnuPort3BC_Click() {}

}  // namespace ui
