// Parallel port link: the Interface menu's parallel port item, the port dialog's result, the
// label pop-ups and the address pop-up's items. What the link sets up and shows is its row's
// (devices/links/parallel/).

#include <cstdint>

#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/link_types.h"
#include "forms/windows.h"
#include "toolkit/control.h"
#include "ui/frm_port.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

const LinkType& ParallelLink() { return *FindLinkType(Link::kParallel); }

// The strip and the Interface menu after the parallel link was chosen: the address, or no link
// at all when the address is 0 (no port lives there).
void ShowParallelLink(mdiAnalyzer& w, Program& p) {
  ProgramState& s = p.state;
  if (s.PortAddress != 0) {
    ShowLink(p, ParallelLink());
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
  ParallelLink().choose(p, address);
  ShowParallelLink(w, p);
  AfterLinkChange(p);
}

}  // namespace

void mdiAnalyzer::mnuPort_Click() {
  ProgramState& s = p_.state;
  const LinkType& parallel = ParallelLink();
  if (RefuseMuxBoardLink(p_, parallel)) return;
  frmPort& dialog = Handlers(forms::WindowsOf(p_).frmPort());
  dialog.ShowModal();
  // OK chose the parallel link (or none, for address 0). Cancel and the close box change
  // nothing: the strip is refreshed only when the parallel link is the one in use, so a USB link
  // is neither shown as "Parallel" nor dropped because the port address is 0.
  if (!dialog.accepted() && s.LinkKind != parallel.kind) return;
  ShowParallelLink(*this, p_);
  if (dialog.accepted()) AfterLinkChange(p_);
}

void mdiAnalyzer::lblInterface_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/,
                                         float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(mnuInterface);
}

void mdiAnalyzer::lblPort_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (button != tk::kRightButton) return;
  // Without a link the label offers the parallel port's addresses, which choose that link.
  const LinkType* link = LinkTypeOf(p_.state);
  (link != nullptr ? *link : ParallelLink()).port_popup(p_);
}

void mdiAnalyzer::mnuPort378_Click() { SelectPortAddress(*this, p_, 0x378); }

void mdiAnalyzer::mnuPort278_Click() { SelectPortAddress(*this, p_, 0x278); }

void mdiAnalyzer::mnuPort3BC_Click() { SelectPortAddress(*this, p_, 0x3BC); }

}  // namespace ui
