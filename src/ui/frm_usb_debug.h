#pragma once

#include <cstdint>

#include "forms/frm_usb_debug_design.h"

struct Program;

namespace ui {

// The console that drives a USB SPI adapter card by hand: pick a card, set its static lines,
// chip-select channel, data input polarity and word delay, send up to 16 hexadecimal words once
// or in a loop and read back what was clocked in. Shown modally by the card selection dialog's
// Debug button; it works on the adapter fields of the program state and keeps none of its own.
// Closing it only hides it; a running loop goes on until something sets StopRequest.
class frmUSBdebug final : public forms::frmUSBdebugDesign {
 public:
  explicit frmUSBdebug(Program& p);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;

  void cmdFindEzUsb_Click();
  void optUsbPort_Click(int16_t index);
  void optSpiChan_Click(int16_t index);
  void cmdPolarity_Click();
  void txtLoopDelay_KeyDown(int16_t key_code, int16_t shift);
  void cmdReadDelay_Click();
  void cmdReadBits_Click();
  void cmdSetSpiBits_Click();
  void cmdWriteSpi_Click();
  void cmdLoop_Click();
  void cmdExit_Click();

 private:
  void WireHandlers();
  // Shows UsbSpiIn(1..n) in the readback fields, n limited to the 16 fields.
  void ShowReadback(int n);
  void SelectNone();

  Program& p_;
};

// The window with its handlers: every frmUSBdebug the program makes is this class.
inline frmUSBdebug& Handlers(forms::frmUSBdebugDesign& w) { return static_cast<frmUSBdebug&>(w); }

}  // namespace ui
