// Device models, input selection and the chip controls of the Part Setup panel.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::RunSavedDeviceHandler() {}

void mdiAnalyzer::SetMuxAtLoad() {}

void mdiAnalyzer::mnuQV2410_Click() {}

void mdiAnalyzer::mnuQV2450_Click() {}

void mdiAnalyzer::mnuQV7720_Click() {}

void mdiAnalyzer::mnuQV7730_Click() {}

void mdiAnalyzer::mnuQV7790_Click() {}

void mdiAnalyzer::optAdcIn_Click(int16_t) {}

void mdiAnalyzer::ckSelfTestPos_Click() {}

void mdiAnalyzer::ckSelfTestNeg_Click() {}

void mdiAnalyzer::ChkPowerdown_Click() {}

void mdiAnalyzer::mnuReadTemp_Click() {}

}  // namespace ui
