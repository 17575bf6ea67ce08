#pragma once

#include <cstdint>

#include "forms/frm_port_design.h"

struct Program;

namespace ui {

// The dialog that takes the parallel port's base address in hexadecimal. Shown modally by the
// Interface menu; closing it hides it, so it keeps its place for the next showing.
class frmPort final : public forms::frmPortDesign {
 public:
  explicit frmPort(Program& p);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;

  void cmdOK_Click();
  void cmdCancel_Click();

  // Whether the last showing ended with OK taking an address (false after Cancel or the close
  // box). The main window reads it when the modal showing returns.
  bool accepted() const { return accepted_; }

 private:
  Program& p_;
  bool accepted_ = false;
};

// The window with its handlers: every frmPort the program makes is this class.
inline frmPort& Handlers(forms::frmPortDesign& w) { return static_cast<frmPort&>(w); }

}  // namespace ui
