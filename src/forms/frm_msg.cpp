#include "forms/frm_msg.h"

namespace forms {

frmMsg::frmMsg(tk::App& app) : tk::Form(app, "frmMsg", tk::FormKind::kDialog) {
  // Three lines of text: an empty one and two of about 35 characters.
  lblMsg.Move(240, 120, 4200, 900);
  lblMsg.SetAlignment(tk::Align::kCenter);
}

frmMsg::~frmMsg() = default;

}  // namespace forms
