#include "forms/frm_msg_design.h"

namespace forms {

frmMsgDesign::frmMsgDesign(tk::App& app) : tk::Form(app, "frmMsg", tk::FormKind::kDialog) {
  // Three lines of text: an empty one and two of about 35 characters.
  lblMsg.Move(240, 120, 4200, 900);
  lblMsg.SetAlignment(tk::Align::kCenter);
}

frmMsgDesign::~frmMsgDesign() = default;

}  // namespace forms
