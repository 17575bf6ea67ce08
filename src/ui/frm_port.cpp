#include "ui/frm_port.h"

#include <algorithm>
#include <cstdint>

#include "core/format.h"
#include "core/hex.h"
#include "core/program.h"
#include "links/port_access.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

constexpr int16_t kKeyReturn = 13;

// The address is a 16-bit register: show its 16-bit pattern, upper case, no leading zeros.
std::string PortHex(int16_t address) { return Hex(static_cast<uint16_t>(address)); }

}  // namespace

frmPort::frmPort(Program& p) : tk::Form(p.app, "frmPort", tk::FormKind::kDialog), p_(p) {
  SetCaption("Parallel Port Setup");
  // One row with the caption and the entry, the two buttons below; sizes in twips.
  Move(0, 0, 3900, 1980);
  Label1.SetCaption("Port Address (Hex)");
  Label1.Move(240, 300, 1860, 255);
  txtUser.Move(2160, 255, 1380, 285);
  cmdOK.SetCaption("OK");
  cmdOK.Move(480, 900, 1260, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Move(2040, 900, 1260, 375);

  cmdOK.on_click = [this] { cmdOK_Click(); };
  cmdCancel.on_click = [this] { cmdCancel_Click(); };
  // Return in the entry field takes the address, as the OK button does.
  txtUser.on_key_down = [this](int16_t key_code, int16_t /*shift*/) {
    if (key_code == kKeyReturn) cmdOK_Click();
  };
}

void frmPort::Form_Load() {
  // At the time plot window's top-left corner. Its position counts from the main window's
  // client area and the dialog's from the screen, so the main window's frame, menu bar and
  // strip are added: all of its outer height above the client area but one bottom border.
  const frmData& data = p_.windows->frmData();
  float left = data.left();
  float top = data.top();
  if (p_.windows->IsLoaded("mdiAnalyzer")) {
    const mdiAnalyzer& main = p_.windows->mdiAnalyzer();
    const float border = std::max(0.0f, (main.width() - main.client_width()) / 2);
    left += main.left() + border;
    top += main.top() + std::max(0.0f, main.height() - main.client_height() - border);
  }
  SetLeft(left);
  SetTop(top);
}

void frmPort::Form_Activate() {
  accepted_ = false;
  txtUser.SetText(PortHex(p_.state.PortAddress));
  txtUser.SetFocus();
}

void frmPort::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
  // The close box hides the dialog like Cancel; only the program unloads it (at exit).
  if (unload_mode == tk::kUnloadCloseBox) {
    cancel = 1;
    cmdCancel_Click();
  }
}

void frmPort::cmdOK_Click() {
  if (txtUser.text().empty()) return;
  ProgramState& s = p_.state;
  s.PortAddress = HexToInteger(txtUser.text());
  txtUser.SetText(PortHex(s.PortAddress));
  s.LinkKind = 1;
  PrepareLinkAccess(p_);
  accepted_ = true;
  Hide();
}

void frmPort::cmdCancel_Click() { Hide(); }

}  // namespace ui
