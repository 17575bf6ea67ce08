// The main window's Open command (Ctrl+O): a recording, a Log Data file, an exported plot or a
// column of numbers, shown in the file window.

#include "ui/frm_file.h"
#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::mnuOpen_Click() { OpenDataFileFromDialog(p_); }

}  // namespace ui
