// Data logging and the self-test run.

#include <cstdint>
#include <string>

#include "core/program.h"
#include "devices/logging.h"
#include "devices/self_test_run.h"
#include "forms/windows.h"
#include "ui/frm_log_setup.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_words.h"

namespace ui {

void mdiAnalyzer::cmdLogData_Click() {
  Program& p = p_;  // this window may have unloaded by the end of the run
  LogDataClick(p);
  AnnounceRunEnd(p, "Log Data");
}

void mdiAnalyzer::cmdSetupDlog_Click() { forms::WindowsOf(p_).frmLogSetup().ShowModal(); }

// The "Samples" list. A text whose number no run could hold (typed into the field: below 1,
// above the buffers' 65540) is refused: PlotSamples stays, and the field shows it again. Other
// lengths than the eight offered are taken without rescaling the plots, as there is no command
// for them.
void mdiAnalyzer::DatalogLengthCBX_Click() {
  int32_t samples = 0;
  if (!DatalogLengthFromText(DatalogLengthCBX.text(), samples)) {
    DatalogLengthCBX.SetText(std::to_string(p_.state.PlotSamples));
    return;
  }
  p_.state.PlotSamples = samples;
  PlotLength(samples);  // does nothing for a length it has no command for
}

// Its report box says the end of the run itself.
void mdiAnalyzer::mnuTest_Click() { SelfTestRun(p_); }

}  // namespace ui
