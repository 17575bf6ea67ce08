#include "ui/frm_msg.h"

#include "core/program.h"
#include "toolkit/app.h"

namespace ui {

frmMsg::frmMsg(Program& p) : forms::frmMsgDesign(p.app) {}

void frmMsg::Form_Load() {
  SetCaption(tk::kAppTitle);
  // Centred on the screen, big enough for the label and the window frame.
  constexpr float kWidth = 4800;
  constexpr float kHeight = 1700;
  Move((app().ScreenWidth() - kWidth) / 2, (app().ScreenHeight() - kHeight) / 2, kWidth, kHeight);
}

}  // namespace ui
