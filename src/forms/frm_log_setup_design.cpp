#include "forms/frm_log_setup_design.h"

#include <string>

namespace forms {

frmLogSetupDesign::frmLogSetupDesign(tk::App& app)
    : tk::Form(app, "frmLogSetup", tk::FormKind::kDialog) {
  SetCaption("Datalog Setup");
  SetHelpContext(20);  // F1: the logging topic
  framePlotChan.SetCaption("Input Selection");
  for (int i = 0; i < 4; ++i) chkInput(i).SetCaption("AIN " + std::to_string(i));
  chkLogTemp.SetCaption("Temperature");
  chkPlotData.SetCaption("Plot Data while logging (slower)");
  cmdOK.SetCaption("OK");
  LayOut();
}

frmLogSetupDesign::~frmLogSetupDesign() = default;

// Sizes in twips: the input boxes in one column inside their frame, the two options and OK
// below it.
void frmLogSetupDesign::LayOut() {
  Move(0, 0, 4440, 3720);
  framePlotChan.Move(240, 120, 3840, 1620);
  for (int i = 0; i < 4; ++i) {
    chkInput(i).Move(240, kFirstBoxTop + kBoxStep * static_cast<float>(i), 3360, 255);
  }
  chkLogTemp.Move(480, 1920, 3360, 255);
  chkPlotData.Move(480, 2280, 3600, 255);
  cmdOK.Move(1590, 2760, 1260, 375);
}

}  // namespace forms
