#pragma once

#include "forms/frm_msg_design.h"

struct Program;

namespace ui {

// The message window shown while the program starts: one label, no buttons.
class frmMsg final : public forms::frmMsgDesign {
 public:
  explicit frmMsg(Program& p);

  void Form_Load() override;
};

// The window with its handlers: every frmMsg the program makes is this class.
inline frmMsg& Handlers(forms::frmMsgDesign& w) { return static_cast<frmMsg&>(w); }

}  // namespace ui
