#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The USB SPI card set-up dialog's design: the card slots, the SPI settings and the manual
// transfer fields. ui::frmUSBdebug adds the handlers.
class frmUSBdebugDesign : public tk::Form {
 public:
  static constexpr int kNoneOption = 4;  // the option after the four card slots
  static constexpr int kWordFields = 16;
  ~frmUSBdebugDesign() override;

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

 protected:
  explicit frmUSBdebugDesign(tk::App& app);
  void LayOut();
};

}  // namespace forms
