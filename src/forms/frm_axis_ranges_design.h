#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The axis ranges dialog's design: from and to of the X and Y axes of one plot, OK, Cancel and
// Fit. ui::frmAxisRanges adds the handlers.
class frmAxisRangesDesign : public tk::Form {
 public:
  ~frmAxisRangesDesign() override;

  tk::Label lblX{*this, "lblX"};
  tk::TextBox txtXFrom{*this, "txtXFrom"};
  tk::TextBox txtXTo{*this, "txtXTo"};
  tk::Label lblY{*this, "lblY"};
  tk::TextBox txtYFrom{*this, "txtYFrom"};
  tk::TextBox txtYTo{*this, "txtYTo"};
  tk::Button cmdOK{*this, "cmdOK"};
  tk::Button cmdCancel{*this, "cmdCancel"};
  tk::Button cmdFit{*this, "cmdFit"};

 protected:
  explicit frmAxisRangesDesign(tk::App& app);
};

}  // namespace forms
