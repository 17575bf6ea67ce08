#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"

namespace forms {

// The USB adapter selection dialog's design: the list of card slots with their descriptors,
// Search, Debug and OK. ui::frmUSBselect adds the handlers.
class frmUSBselectDesign : public tk::Form {
 public:
  static constexpr int kNoneOption = 4;  // the option after the four card slots
  ~frmUSBselectDesign() override;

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

 protected:
  explicit frmUSBselectDesign(tk::App& app);
  void LayOut();
};

}  // namespace forms
