#pragma once

#include <cstdint>
#include <string>

#include "forms/frm_usb_select.h"

struct Program;

namespace ui {

// The dialog that picks one of the attached USB SPI adapter cards, or none. Shown modally by the
// Interface menu and at start-up; every showing searches the slots again. Closing it works as
// OK and only hides it.
class frmUSBselect final : public forms::frmUSBselect {
 public:
  explicit frmUSBselect(Program& p);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;

  void cmdFindEzUsb_Click();
  void optUsbPort_Click(int16_t index);
  void cmdDebugUsb_Click();
  void cmdOK_Click();

  // Why the last scan found no usable card, in a line for the user: a missing card, one this
  // user may not open, one held by another program. Empty when a card is usable. Probes slot 0
  // once more, so call it only after a scan that found nothing.
  static std::string NoCardReason(Program& p);

 private:
  Program& p_;
};

// The window with its handlers: every frmUSBselect the program makes is this class.
inline frmUSBselect& Handlers(forms::frmUSBselect& w) { return static_cast<frmUSBselect&>(w); }

}  // namespace ui
