#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The noise density's band and segment dialog: the band's low and high edges in Hz, the
// segment length as a choice of powers of two, OK and Cancel. ui::frmPsdOptions adds the
// handlers.
class frmPsdOptionsDesign : public tk::Form {
 public:
  ~frmPsdOptionsDesign() override;

  tk::Label lblBand{*this, "lblBand"};
  tk::TextBox txtBandLow{*this, "txtBandLow"};
  tk::Label lblBandTo{*this, "lblBandTo"};
  tk::TextBox txtBandHigh{*this, "txtBandHigh"};
  tk::Label lblBandUnit{*this, "lblBandUnit"};
  tk::Label lblSegment{*this, "lblSegment"};
  tk::ComboBox cboSegment{*this, "cboSegment"};
  tk::Label lblLimits{*this, "lblLimits"};  // what the data allows
  tk::Button cmdOK{*this, "cmdOK"};
  tk::Button cmdCancel{*this, "cmdCancel"};

 protected:
  explicit frmPsdOptionsDesign(tk::App& app);
};

}  // namespace forms
