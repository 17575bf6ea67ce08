#include "forms/frm_port_design.h"

namespace forms {

frmPortDesign::frmPortDesign(tk::App& app) : tk::Form(app, "frmPort", tk::FormKind::kDialog) {
  SetCaption("Parallel Port Setup");
  SetHelpContext(4);  // F1: the parallel port's topic, as its menu item's
  // One row with the caption and the entry, the two buttons below; sizes in twips.
  Move(0, 0, 3900, 1980);
  Label1.SetCaption("Port Address (Hex)");
  Label1.Move(240, 300, 1860, 255);
  txtUser.Move(2160, 255, 1380, 285);
  txtUser.SetAccessibleName("Port Address (Hex)");
  cmdOK.SetCaption("OK");
  cmdOK.Move(480, 900, 1260, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Move(2040, 900, 1260, 375);
}

frmPortDesign::~frmPortDesign() = default;

}  // namespace forms
