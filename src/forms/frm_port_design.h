#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The parallel port dialog's design: the base address entry in hexadecimal, OK and Cancel.
// ui::frmPort adds the handlers.
class frmPortDesign : public tk::Form {
 public:
  ~frmPortDesign() override;

  tk::Label Label1{*this, "Label1"};
  tk::TextBox txtUser{*this, "txtUser"};
  tk::Button cmdOK{*this, "cmdOK"};
  tk::Button cmdCancel{*this, "cmdCancel"};

 protected:
  explicit frmPortDesign(tk::App& app);
};

}  // namespace forms
