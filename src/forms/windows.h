#pragma once

#include "core/program.h"
#include "core/window_list.h"

namespace forms {

class mdiAnalyzerDesign;
class frmMsgDesign;
class frmDataDesign;
class frmFFTDesign;
class frmPortDesign;
class frmUSBselectDesign;
class frmUSBdebugDesign;
class frmLogSetupDesign;
class frmFileDesign;
class frmRecordDesign;
class frmDensityDesign;
class frmAllanDesign;

// The program's windows. Each accessor creates its window on first reference and runs its
// Form_Load; a plot window the user closed is made anew at its next reference. The ui layer
// implements this with the windows' handlers; procedures see the windows' designs and reach
// their controls through them. A new window is a design here and an accessor in this table.
class Windows : public WindowList {
 public:
  virtual mdiAnalyzerDesign& mdiAnalyzer() = 0;
  virtual frmMsgDesign& frmMsg() = 0;
  virtual frmDataDesign& frmData() = 0;
  virtual frmFFTDesign& frmFFT() = 0;
  virtual frmPortDesign& frmPort() = 0;
  virtual frmUSBselectDesign& frmUSBselect() = 0;
  virtual frmUSBdebugDesign& frmUSBdebug() = 0;
  virtual frmLogSetupDesign& frmLogSetup() = 0;
  virtual frmFileDesign& frmFile() = 0;        // a file opened again
  virtual frmRecordDesign& frmRecord() = 0;    // a recording's strip chart and readouts
  virtual frmDensityDesign& frmDensity() = 0;  // the noise density plot
  virtual frmAllanDesign& frmAllan() = 0;      // the Allan deviation plot
  // The main window constructed, not loaded: its next reference runs its Form_Load. Null where
  // windows are only made by reference.
  virtual tk::Form* ConstructMainWindow() { return nullptr; }
};

// The program's window table (the ui layer sets Program::windows to one). Like the pointer it
// reads, it hands out the windows of a const Program too.
inline Windows& WindowsOf(const Program& p) { return static_cast<Windows&>(*p.windows); }

}  // namespace forms
