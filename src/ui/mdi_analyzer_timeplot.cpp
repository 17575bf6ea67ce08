// Time plot scaling: the Plot Y Scale menu.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::SetUpTimePlotAtLoad() {}

void mdiAnalyzer::mnuScaleFull_Click() {}

void mdiAnalyzer::mnuScaleHalf_Click() {}

void mdiAnalyzer::mnuScaleQuarter_Click() {}

void mdiAnalyzer::mnuScaleEighth_Click() {}

void mdiAnalyzer::mnuScaleSixteenth_Click() {}

void mdiAnalyzer::mnuScale32_Click() {}

void mdiAnalyzer::mnuSetPlottoAvg_Click() {}

void mdiAnalyzer::mnuResetMidScale_Click() {}

}  // namespace ui
