#include "ui/frm_usb_select.h"

#include <cstddef>
#include <string>

#include "core/format.h"
#include "core/program.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "platform/ezusb_driver.h"
#include "ui/dialog_placement.h"
#include "ui/frm_data.h"
#include "ui/frm_usb_debug.h"

namespace ui {

frmUSBselect::frmUSBselect(Program& p) : forms::frmUSBselectDesign(p.app), p_(p) {
  optUsbPort.OnClick([this](int16_t index) { optUsbPort_Click(index); });
  cmdFindEzUsb.on_click = [this] { cmdFindEzUsb_Click(); };
  cmdDebugUsb.on_click = [this] { cmdDebugUsb_Click(); };
  cmdOK.on_click = [this] { cmdOK_Click(); };
}

void frmUSBselect::Form_Load() { PlaceAtTimePlotCorner(p_, *this); }

void frmUSBselect::Form_Activate() { cmdFindEzUsb_Click(); }

void frmUSBselect::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
  // The close box confirms like OK; only the program unloads the dialog (at exit).
  if (unload_mode == tk::kUnloadCloseBox) {
    cancel = 1;
    cmdOK_Click();
  }
}

bool frmUSBselect::Form_Escape() {
  // There is no Cancel button, so Escape is the one way out that chooses nothing.
  escaped_ = true;
  Hide();
  return true;
}

void frmUSBselect::cmdFindEzUsb_Click() {
  // This list has no columns beyond the shared ones, so both row callbacks are empty.
  ScanAdapterList(
      p_, *this, [](int) {}, [](int, const UsbAdapterInfo&) {});
}

void frmUSBselect::optUsbPort_Click(int16_t index) {
  ProgramState& s = p_.state;
  if (index == kNoneOption) {
    s.UsbReady = false;
    // Also ends a loop still running in the debug console, which tests this flag on each pass.
    s.StopRequest = true;
    return;
  }
  // The index addresses the table directly, so anything outside 0 to kUsbSlots - 1 must stop here.
  if (index < 0 || index >= kUsbSlots) return;
  s.CurrentUsbAdapter = s.UsbAdapterTable[static_cast<size_t>(index)];
  // Both do nothing once UsbReady is false ("None", a failure): only Search makes a card usable.
  UsbSpiSetWordDelay(p_, s.UsbWordDelay);
  UsbSpiSetStaticBits(p_, s.UsbStaticBits);
}

void frmUSBselect::cmdDebugUsb_Click() { forms::WindowsOf(p_).frmUSBdebug().ShowModal(); }

void frmUSBselect::cmdOK_Click() {
  escaped_ = false;
  p_.state.LinkKind = p_.state.UsbReady ? Link::kUsb : Link::kNone;
  Hide();
}

std::string frmUSBselect::NoCardReason(Program& p) {
  const ProgramState& s = p.state;
  // The order matters: a usable card returns before the probe, and a counted but unselected one is
  // explained without trying slot 0 again.
  if (s.UsbAdapterIndex >= 0) return "";
  if (s.UsbAdapterCount > 0) {
    return "An adapter card answered but its board information could not be read.";
  }
  // The backends name the cards in bus order, so slot 0 stands for all of them.
  switch (UsbAdapterOpenError(p)) {
    case platform::EzUsbOpenError::kPermission:
      return "An adapter card is present but this user may not open it: install the udev rule "
             "(see Help) and replug the card.";
    case platform::EzUsbOpenError::kBusy:
      return "Another program is using the adapter card.";
    case platform::EzUsbOpenError::kUnavailable:
      return "USB access is not available on this system.";
    case platform::EzUsbOpenError::kNone:
    case platform::EzUsbOpenError::kNoDevice:
      break;
  }
  return "No adapter card found.";
}

}  // namespace ui
