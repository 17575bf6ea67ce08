#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The start-up message window's design: one label, no buttons. ui::frmMsg shows it.
class frmMsg : public tk::Form {
 public:
  ~frmMsg() override;

  tk::Label lblMsg{*this, "lblMsg"};

 protected:
  explicit frmMsg(tk::App& app);
};

}  // namespace forms
