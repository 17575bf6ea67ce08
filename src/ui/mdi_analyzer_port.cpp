// Parallel port link: the Interface menu's parallel port item, the port dialog's result, the
// label pop-ups and the address pop-up's items.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/program.h"
#include "devices/chip_controls.h"
#include "links/port_driver.h"
#include "toolkit/control.h"
#include "ui/frm_port.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

bool IsNtFamilyOrLinux(const std::string& os) {
  return os == "WinXP" || os == "WinNT" || os == "Linux";
}

// The strip and the Interface menu after the parallel link was chosen: the address, or no link
// at all when the address is 0 (no port lives there).
void ShowParallelLink(mdiAnalyzer& w, ProgramState& s) {
  if (s.PortAddress != 0) {
    w.mnuPort.SetChecked(true);
    w.mnuUSB.SetChecked(false);
    w.txtInterface.SetText("Parallel");
    w.txtPort.SetText(Hex(static_cast<uint16_t>(s.PortAddress)));
  } else {
    w.ShowNoLink();
    s.LinkKind = Link::kNone;
  }
}

// The self-test lines sit on different data lines of the two links: the boxes are driven again
// on the new link.
void AfterLinkChange(Program& p) { ReapplySelfTestBoxes(p); }

// The address pop-up's items choose that port as the dialog's OK does, and show it as the
// dialog's return does.
void SelectPortAddress(mdiAnalyzer& w, Program& p, int16_t address) {
  ProgramState& s = p.state;
  s.PortAddress = address;
  s.LinkKind = Link::kParallel;
  PrepareLinkAccess(p);
  ShowParallelLink(w, s);
  AfterLinkChange(p);
}

}  // namespace

void mdiAnalyzer::PrepareSavedPortAccess() {
  // The 9x family reaches the port without preparation and leaves the menu unchecked.
  if (!IsNtFamilyOrLinux(p_.state.OsName)) return;
  PrepareLinkAccess(p_);
  mnuPort.SetChecked(true);
}

void mdiAnalyzer::mnuPort_Click() {
  ProgramState& s = p_.state;
  frmPort& dialog = Handlers(p_.windows->frmPort());
  dialog.ShowModal();
  // OK chose the parallel link (or none, for address 0). Cancel and the close box change
  // nothing: the strip is refreshed only when the parallel link is the one in use, so a USB link
  // is neither shown as "Parallel" nor dropped because the port address is 0.
  if (!dialog.accepted() && s.LinkKind != Link::kParallel) return;
  ShowParallelLink(*this, s);
  if (dialog.accepted()) AfterLinkChange(p_);
}

void mdiAnalyzer::lblInterface_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/,
                                         float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(mnuInterface);
}

void mdiAnalyzer::lblPort_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (button != tk::kRightButton) return;
  ProgramState& s = p_.state;
  if (s.LinkKind != Link::kUsb) {
    PopupMenu(mnuPortAddress);
    return;
  }
  // Only the slots that hold a card can be chosen; a slot filled since the last scan is offered
  // again, not left disabled from an earlier showing.
  tk::Menu* const items[] = {&mnuEzUsb0, &mnuEzUsb1, &mnuEzUsb2, &mnuEzUsb3};
  for (size_t slot = 0; slot < std::size(items) && slot < s.UsbAdapterTable.size(); ++slot) {
    items[slot]->SetEnabled(s.UsbAdapterTable[slot].Present);
  }
  PopupMenu(mnuEzUsb);
}

void mdiAnalyzer::mnuPort378_Click() { SelectPortAddress(*this, p_, 0x378); }

void mdiAnalyzer::mnuPort278_Click() { SelectPortAddress(*this, p_, 0x278); }

void mdiAnalyzer::mnuPort3BC_Click() { SelectPortAddress(*this, p_, 0x3BC); }

}  // namespace ui
