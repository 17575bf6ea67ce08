#pragma once

#include <cstdint>

#include "forms/frm_log_setup_design.h"

struct Program;

namespace ui {

// The dialog that chooses what a log run records: which inputs, the temperature, and whether
// the time plot is drawn while logging. Shown modally by "Configure"; its boxes are relabelled
// for the selected model at every showing. Its close box only hides it.
class frmLogSetup final : public forms::frmLogSetupDesign {
 public:
  explicit frmLogSetup(Program& p);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;

  void chkInput_Click(int16_t index);
  void chkLogTemp_Click();
  void chkPlotData_Click();
  void cmdOK_Click();

 private:
  Program& p_;
};

// The window with its handlers: every frmLogSetup the program makes is this class.
inline frmLogSetup& Handlers(forms::frmLogSetupDesign& w) { return static_cast<frmLogSetup&>(w); }

}  // namespace ui
