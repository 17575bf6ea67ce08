#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The start-up message window's design: one label, no buttons. ui::frmMsg shows it.
class frmMsgDesign : public tk::Form {
 public:
  ~frmMsgDesign() override;

  tk::Label lblMsg{*this, "lblMsg"};

 protected:
  explicit frmMsgDesign(tk::App& app);
};

}  // namespace forms
