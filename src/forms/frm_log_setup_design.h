#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The datalog set-up dialog's design: the input boxes, the temperature and plot options, OK.
// ui::frmLogSetup adds the handlers.
class frmLogSetupDesign : public tk::Form {
 public:
  ~frmLogSetupDesign() override;

  tk::Frame framePlotChan{*this, "framePlotChan"};
  tk::ControlArray<tk::CheckBox> chkInput{framePlotChan, "chkInput", 0, 3};
  tk::CheckBox chkLogTemp{*this, "chkLogTemp"};
  tk::CheckBox chkPlotData{*this, "chkPlotData"};
  tk::Button cmdOK{*this, "cmdOK"};

 protected:
  explicit frmLogSetupDesign(tk::App& app);
  void LayOut();

  // The input boxes' column inside their frame, in twips; a showing closes up the hidden ones.
  static constexpr float kFirstBoxTop = 330;
  static constexpr float kBoxStep = 300;
};

}  // namespace forms
