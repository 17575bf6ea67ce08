#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/form.h"

struct Program;

namespace ui {

// The dialog that chooses what a log run records: which inputs, the temperature, and whether
// the time plot is drawn while logging. Shown modally by "Configure"; its boxes are relabelled
// for the selected model at every showing. Its close box only hides it.
class frmLogSetup : public tk::Form {
 public:
  explicit frmLogSetup(Program& p);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;

  void chkInput_Click(int16_t index);
  void chkLogTemp_Click();
  void chkPlotData_Click();
  void cmdOK_Click();

  tk::Frame framePlotChan{*this, "framePlotChan"};
  tk::ControlArray<tk::CheckBox> chkInput{framePlotChan, "chkInput", 0, 3};
  tk::CheckBox chkLogTemp{*this, "chkLogTemp"};
  tk::CheckBox chkPlotData{*this, "chkPlotData"};
  tk::Button cmdOK{*this, "cmdOK"};

 private:
  void LayOut();

  Program& p_;
};

}  // namespace ui
