// Spectrum: FFT On's spectrum, the FFT X and Y scale menus and the plot lengths.
// Handlers that are still empty do nothing when chosen.

#include <cstdint>

#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::RunSpectrumOfLastRun() {}

void mdiAnalyzer::mnuFFTXfull_Click() {}

void mdiAnalyzer::mnuFFTXhalf_Click() {}

void mdiAnalyzer::mnuFFTXquarter_Click() {}

void mdiAnalyzer::mnuFFTXeighth_Click() {}

void mdiAnalyzer::mnuFFTX16th_Click() {}

void mdiAnalyzer::mnuFFTYfull_Click() {}

void mdiAnalyzer::mnuFFTYhalf_Click() {}

void mdiAnalyzer::mnuFFTYQuarter_Click() {}

void mdiAnalyzer::mnuFFTYeighth_Click() {}

void mdiAnalyzer::mnuFFTY16th_Click() {}

void mdiAnalyzer::mnuFFTY32nd_Click() {}

void mdiAnalyzer::mnuFFTY100th_Click() {}

void mdiAnalyzer::mnuFFTY250th_Click() {}

void mdiAnalyzer::mnuFFTYauto_Click() {}

void mdiAnalyzer::PlotLength(int32_t) {}

}  // namespace ui
