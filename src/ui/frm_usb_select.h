#pragma once

#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/program.h"
#include "forms/frm_usb_select_design.h"
#include "links/usb_select.h"

namespace ui {

// The dialog that picks one of the attached USB SPI adapter cards, or none. Shown modally by the
// Interface menu and at start-up; every showing searches the slots again. Closing it works as
// OK and only hides it; Escape only hides it, and the caller keeps the link it had.
class frmUSBselect final : public forms::frmUSBselectDesign {
 public:
  explicit frmUSBselect(Program& p);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;
  bool Form_Escape() override;

  void cmdFindEzUsb_Click();
  void optUsbPort_Click(int16_t index);
  void cmdDebugUsb_Click();
  void cmdOK_Click();

  // Why the last scan found no usable card, in a line for the user: a missing card, one this
  // user may not open, one held by another program. Empty when a card is usable. Probes slot 0
  // once more, so call it only after a scan that found nothing.
  static std::string NoCardReason(Program& p);

  // Whether the last showing ended with Escape rather than OK or the close box.
  bool escaped() const { return escaped_; }

 private:
  Program& p_;
  bool escaped_ = false;
};

// The window with its handlers: every frmUSBselect the program makes is this class.
inline frmUSBselect& Handlers(forms::frmUSBselectDesign& w) {
  return static_cast<frmUSBselect&>(w);
}

// The adapter list both USB dialogs show, a row per card slot: every row cleared and its option
// disabled, the slots scanned again, each card found given its row (descriptor, firmware
// revision, bus speed) and its option back, the chosen card's option selected ("None" when none
// is chosen), and below the list the reason when no card is usable. `clear_row(slot)` and
// `fill_row(slot, info)` do the columns only one of the dialogs has; `fill_row` runs before the
// card's option is enabled and selected.
template <typename Dialog, typename ClearRow, typename FillRow>
void ScanAdapterList(Program& p, Dialog& d, ClearRow clear_row, FillRow fill_row) {
  ProgramState& s = p.state;
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    clear_row(slot);
    d.optUsbPort(slot).SetEnabled(false);
    d.txtDescript0(slot).SetText("");
    d.txtDriverRev(slot).SetText("");
    d.txtSpeed(slot).SetText("");
  }
  UsbSelectAdapter(p);
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    // Read afresh each pass: selecting an option sends to the card, and a failure there may
    // change the state.
    const UsbAdapterInfo& info = s.UsbAdapterTable[static_cast<size_t>(slot)];
    if (!info.Present) continue;
    fill_row(slot, info);
    d.optUsbPort(slot).SetEnabled(true);
    if (s.UsbAdapterIndex == slot) d.optUsbPort(slot).SetValue(true);
    d.txtDescript0(slot).SetText(info.Descriptor1);
    d.txtDriverRev(slot).SetText(Format(info.FirmwareRev, "0.0"));
    d.txtSpeed(slot).SetText(Format(LeadingNumber(info.BusSpeed), "0.0"));
  }
  if (s.UsbAdapterIndex == -1) d.optUsbPort(Dialog::kNoneOption).SetValue(true);
  d.lblScanStatus.SetCaption(frmUSBselect::NoCardReason(p));
}

}  // namespace ui
