// USB adapter link: the Interface menu's USB item and the EzUsb pop-up.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::SelectUsbAdapterAtStart() {}

void mdiAnalyzer::mnuUSB_Click() {}

void mdiAnalyzer::mnuEzUsb0_Click() {}

void mdiAnalyzer::mnuEzUsb1_Click() {}

void mdiAnalyzer::mnuEzUsb2_Click() {}

void mdiAnalyzer::mnuEzUsb3_Click() {}

}  // namespace ui
