#pragma once

#include <cstdint>
#include <string>

#include "toolkit/control.h"
#include "toolkit/form.h"

struct Program;

namespace ui {

// The dialog that picks one of the attached USB SPI adapter cards, or none. Shown modally by the
// Interface menu and at start-up; every showing searches the slots again. Closing it works as
// OK and only hides it.
class frmUSBselect : public tk::Form {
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

  tk::Frame frameBufferSetup{*this, "frameBufferSetup"};
  tk::Label Label2{frameBufferSetup, "Label2"};
  tk::Label Label6{frameBufferSetup, "Label6"};
  tk::Label Label7{frameBufferSetup, "Label7"};
  tk::ControlArray<tk::OptionButton> optUsbPort{frameBufferSetup, "optUsbPort", 0, 4};
  tk::ControlArray<tk::TextBox> txtDescript0{frameBufferSetup, "txtDescript0", 0, 3};
  tk::ControlArray<tk::TextBox> txtDriverRev{frameBufferSetup, "txtDriverRev", 0, 3};
  tk::ControlArray<tk::TextBox> txtSpeed{frameBufferSetup, "txtSpeed", 0, 3};
  // Under the list: why no card could be chosen (empty while one is).
  tk::Label lblScanStatus{*this, "lblScanStatus"};
  tk::Button cmdFindEzUsb{*this, "cmdFindEzUsb"};
  tk::Button cmdDebugUsb{*this, "cmdDebugUsb"};
  tk::Button cmdOK{*this, "cmdOK"};

 private:
  void LayOut();

  Program& p_;
};

}  // namespace ui
