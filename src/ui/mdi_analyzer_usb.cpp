// USB adapter link: the Interface menu's USB item and the EzUsb pop-up's items. What the link
// sets up and shows is its row's (devices/links/usb/).

#include <cstdint>

#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/link_types.h"
#include "forms/windows.h"
#include "ui/frm_usb_select.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

const LinkType& UsbLink() { return *FindLinkType(Link::kUsb); }

}  // namespace

void mdiAnalyzer::mnuUSB_Click() {
  ProgramState& s = p_.state;
  const LinkType& usb = UsbLink();
  // The QV7720 board's multiplexer and ADC hang on the parallel port only.
  if (RefuseMuxBoardLink(p_, usb)) return;
  const bool was_usb = s.LinkKind == usb.kind;
  // The dialog's search and option clicks change the card fields; Escape gives them back.
  const Link link = s.LinkKind;
  const bool ready = s.UsbReady;
  const UsbAdapterInfo card = s.CurrentUsbAdapter;
  const int16_t index = s.UsbAdapterIndex;
  frmUSBselect& dialog = Handlers(forms::WindowsOf(p_).frmUSBselect());
  dialog.ShowModal();
  if (dialog.escaped()) {
    s.LinkKind = link;
    s.UsbReady = ready;
    s.CurrentUsbAdapter = card;
    s.UsbAdapterIndex = index;
    return;
  }
  if (usb.ready(s)) {
    ShowLink(p_, usb);
    // Coming from the parallel port (or no link) the self-test drive sits on the other link's
    // line; put it on the card's static bits as the boxes show it.
    if (!was_usb && s.LinkKind == usb.kind) ReapplySelfTestBoxes(p_);
  } else {
    ShowNoLink();
    s.LinkKind = Link::kNone;
    UncheckLinks(p_);
  }
}

void mdiAnalyzer::mnuEzUsb0_Click() { UsbLink().choose(p_, 0); }

void mdiAnalyzer::mnuEzUsb1_Click() { UsbLink().choose(p_, 1); }

void mdiAnalyzer::mnuEzUsb2_Click() { UsbLink().choose(p_, 2); }

void mdiAnalyzer::mnuEzUsb3_Click() { UsbLink().choose(p_, 3); }

}  // namespace ui
