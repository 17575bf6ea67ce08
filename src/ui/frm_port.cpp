#include "ui/frm_port.h"

#include <cstdint>
#include <vector>

#include "core/format.h"
#include "core/hex.h"
#include "core/program.h"
#include "devices/link_types.h"
#include "platform/port_access.h"
#include "ui/dialog_placement.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// The address is a 16-bit register: show its 16-bit pattern, upper case, no leading zeros.
std::string PortHex(int16_t address) { return Hex(static_cast<uint16_t>(address)); }

// The address the field offers: the one chosen before, or, while none is (0: no port lives
// there), the first port that exists, such as the simulated bench's.
int16_t ProposedAddress(Program& p) {
  if (p.state.PortAddress != 0 || p.os.port_access == nullptr) return p.state.PortAddress;
  const std::vector<uint16_t> ports = p.os.port_access->Ports();
  return ports.empty() ? p.state.PortAddress : static_cast<int16_t>(ports.front());
}

}  // namespace

frmPort::frmPort(Program& p) : forms::frmPortDesign(p.app), p_(p) {
  cmdOK.on_click = [this] { cmdOK_Click(); };
  cmdCancel.on_click = [this] { cmdCancel_Click(); };
  // Return in the entry field takes the address, as the OK button does.
  txtUser.on_key_down = [this](int16_t key_code, int16_t /*shift*/) {
    if (key_code == tk::kKeyReturn) cmdOK_Click();
  };
}

void frmPort::Form_Load() { PlaceAtTimePlotCorner(p_, *this); }

void frmPort::Form_Activate() {
  accepted_ = false;
  txtUser.SetText(PortHex(ProposedAddress(p_)));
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
  const int16_t address = HexToInteger(txtUser.text());
  txtUser.SetText(PortHex(address));
  // The parallel link at that address, its access prepared once per process.
  FindLinkType(Link::kParallel)->choose(p_, address);
  accepted_ = true;
  Hide();
}

void frmPort::cmdCancel_Click() { Hide(); }

}  // namespace ui
