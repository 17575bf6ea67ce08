// USB adapter link: the saved link at start-up, the Interface menu's USB item and the EzUsb
// pop-up's items.

#include <cstddef>
#include <cstdint>

#include "core/models.h"
#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/devices.h"
#include "links/usb_select.h"
#include "toolkit/app.h"
#include "ui/frm_usb_select.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// The EzUsb items switch the card without a scan: they copy the slot's record whatever it holds
// and preset the adapter fields for the model, as choosing the model does.
void ChooseEzUsbSlot(mdiAnalyzer& w, Program& p, int slot) {
  ProgramState& s = p.state;
  if (slot < 0 || static_cast<size_t>(slot) >= s.UsbAdapterTable.size()) return;
  s.CurrentUsbAdapter = s.UsbAdapterTable[static_cast<size_t>(slot)];
  w.txtPort.SetText(s.CurrentUsbAdapter.DeviceName);
  if (IsAccelerometer(s.DeviceModel)) {
    SetupForAccel(p);
  } else {
    SetupForGyro(p);
  }
}

}  // namespace

void mdiAnalyzer::SelectUsbAdapterAtStart() {
  // The caller shows the outcome: "USB" and the card, or no link.
  UsbSelectAdapter(p_);
  if (!p_.state.UsbReady) p_.windows->frmUSBselect().ShowModal();
}

void mdiAnalyzer::mnuUSB_Click() {
  ProgramState& s = p_.state;
  if (IsQv7720(s.DeviceModel)) {
    // The QV7720 board's multiplexer and ADC hang on the parallel port only.
    p_.app.MsgBox(
        "\r\nThis program cannot use the usb port when the QV7720 device is selected.\r\n\r\n");
    return;
  }
  const bool was_usb = s.LinkKind == Link::kUsb;
  p_.windows->frmUSBselect().ShowModal();
  if (s.UsbReady) {
    mnuUSB.SetChecked(true);
    mnuPort.SetChecked(false);
    txtInterface.SetText("USB");
    txtPort.SetText(s.CurrentUsbAdapter.DeviceName);
    // Coming from the parallel port (or no link) the self-test drive sits on the other link's
    // line; put it on the card's static bits as the boxes show it.
    if (!was_usb && s.LinkKind == Link::kUsb) ReapplySelfTestBoxes(p_);
  } else {
    ShowNoLink();
    s.LinkKind = Link::kNone;
    mnuPort.SetChecked(false);
    mnuUSB.SetChecked(false);
  }
}

void mdiAnalyzer::mnuEzUsb0_Click() { ChooseEzUsbSlot(*this, p_, 0); }

void mdiAnalyzer::mnuEzUsb1_Click() { ChooseEzUsbSlot(*this, p_, 1); }

void mdiAnalyzer::mnuEzUsb2_Click() { ChooseEzUsbSlot(*this, p_, 2); }

void mdiAnalyzer::mnuEzUsb3_Click() { ChooseEzUsbSlot(*this, p_, 3); }

}  // namespace ui
