#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/form.h"

struct Program;

namespace ui {

// The console that drives a USB SPI adapter card by hand: pick a card, set its static lines,
// chip-select channel, data input polarity and word delay, send up to 16 hexadecimal words once
// or in a loop and read back what was clocked in. Shown modally by the card selection dialog's
// Debug button; it works on the adapter fields of the program state and keeps none of its own.
// Closing it only hides it; a running loop goes on until something sets StopRequest.
class frmUSBdebug : public tk::Form {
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

  tk::Frame frameBufferSetup{*this, "frameBufferSetup"};
  tk::Label Label2{frameBufferSetup, "Label2"};
  tk::Label Label3{frameBufferSetup, "Label3"};
  tk::Label Label4{frameBufferSetup, "Label4"};
  tk::Label Label6{frameBufferSetup, "Label6"};
  tk::Label Label7{frameBufferSetup, "Label7"};
  tk::ControlArray<tk::OptionButton> optUsbPort{frameBufferSetup, "optUsbPort", 0, 4};
  tk::ControlArray<tk::TextBox> txtUsbPort{frameBufferSetup, "txtUsbPort", 0, 3};
  tk::ControlArray<tk::TextBox> txtDescript0{frameBufferSetup, "txtDescript0", 0, 3};
  tk::ControlArray<tk::TextBox> txtDescript1{frameBufferSetup, "txtDescript1", 0, 3};
  tk::ControlArray<tk::TextBox> txtDriverRev{frameBufferSetup, "txtDriverRev", 0, 3};
  tk::ControlArray<tk::TextBox> txtSpeed{frameBufferSetup, "txtSpeed", 0, 3};
  tk::Button cmdFindEzUsb{frameBufferSetup, "cmdFindEzUsb"};

  tk::Frame frameSPIsetup{*this, "frameSPIsetup"};
  tk::Frame frameSpiStatic{frameSPIsetup, "frameSpiStatic"};
  // CS2..CS5 are the card's static bits 0x08, 0x10, 0x20, 0x40: box i is bit i + 1.
  tk::ControlArray<tk::CheckBox> chkStaticBits{frameSpiStatic, "chkStaticBits", 2, 5};
  tk::Button cmdReadBits{frameSpiStatic, "cmdReadBits"};
  tk::Button cmdSetSpiBits{frameSpiStatic, "cmdSetSpiBits"};
  // A frame of their own, so that the channel options do not group with the card options.
  tk::Frame frameSpiChan{frameSPIsetup, "frameSpiChan"};
  tk::ControlArray<tk::OptionButton> optSpiChan{frameSpiChan, "optSpiChan", 1, 4};
  tk::Line Line3{frameSPIsetup, "Line3"};
  tk::Label Label8{frameSPIsetup, "Label8"};
  tk::Button cmdPolarity{frameSPIsetup, "cmdPolarity"};
  tk::Label Label5{frameSPIsetup, "Label5"};
  tk::TextBox txtLoopDelay{frameSPIsetup, "txtLoopDelay"};
  tk::Button cmdReadDelay{frameSPIsetup, "cmdReadDelay"};

  tk::Frame frameManual{*this, "frameManual"};
  tk::Label lblNumWords{frameManual, "lblNumWords"};
  tk::TextBox txtNumWords{frameManual, "txtNumWords"};
  tk::Button cmdWriteSpi{frameManual, "cmdWriteSpi"};
  tk::Button cmdLoop{frameManual, "cmdLoop"};
  tk::Line Line1{frameManual, "Line1"};
  tk::Label Label1{frameManual, "Label1"};
  tk::ControlArray<tk::TextBox> txtWriteSpi{frameManual, "txtWriteSpi", 1, 16};
  tk::Line Line2{frameManual, "Line2"};
  tk::Label lblRead{frameManual, "lblRead"};
  tk::ControlArray<tk::TextBox> txtReadSpi{frameManual, "txtReadSpi", 1, 16};

  // Under the frames: why no card could be chosen (empty while one is).
  tk::Label lblScanStatus{*this, "lblScanStatus"};
  tk::Button cmdExit{*this, "cmdExit"};

 private:
  void LayOut();
  void WireHandlers();
  // Shows UsbSpiIn(1..n) in the readback fields, n limited to the 16 fields.
  void ShowReadback(int n);
  void SelectNone();

  Program& p_;
};

}  // namespace ui
