#pragma once

#include "toolkit/control.h"
#include "toolkit/form.h"

struct Program;

namespace ui {

// The message window shown while the program starts: one label, no buttons.
class frmMsg : public tk::Form {
 public:
  explicit frmMsg(Program& p);

  void Form_Load() override;

  tk::Label lblMsg{*this, "lblMsg"};
};

}  // namespace ui
