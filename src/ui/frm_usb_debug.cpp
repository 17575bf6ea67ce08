#include "ui/frm_usb_debug.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "core/format.h"
#include "core/hex.h"
#include "core/program.h"
#include "devices/runs.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "toolkit/app.h"
#include "ui/dialog_placement.h"
#include "ui/frm_data.h"
#include "ui/frm_usb_select.h"

namespace ui {

namespace {

constexpr char kSelectFirst[] = "Please Select a Buffer first";

// The word count field feeds an 8-bit count of at most 16 words: every entry, however far out
// of range (negative, or beyond what 8 bits hold), is limited to 1..16 after rounding.
uint8_t WordCountOf(const std::string& text) {
  return static_cast<uint8_t>(
      std::clamp(RoundHalfEven(LeadingNumber(text)), 1, frmUSBdebug::kWordFields));
}

// The word delay is an 8-bit count of microseconds, 1..255.
uint8_t WordDelayOf(const std::string& text) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(LeadingNumber(text)), 1, 255));
}

}  // namespace

frmUSBdebug::frmUSBdebug(Program& p) : forms::frmUSBdebugDesign(p.app), p_(p) { WireHandlers(); }

void frmUSBdebug::WireHandlers() {
  optUsbPort.OnClick([this](int16_t index) { optUsbPort_Click(index); });
  optSpiChan.OnClick([this](int16_t index) { optSpiChan_Click(index); });
  cmdFindEzUsb.on_click = [this] { cmdFindEzUsb_Click(); };
  cmdPolarity.on_click = [this] { cmdPolarity_Click(); };
  txtLoopDelay.on_key_down = [this](int16_t key, int16_t shift) {
    txtLoopDelay_KeyDown(key, shift);
  };
  cmdReadDelay.on_click = [this] { cmdReadDelay_Click(); };
  cmdReadBits.on_click = [this] { cmdReadBits_Click(); };
  cmdSetSpiBits.on_click = [this] { cmdSetSpiBits_Click(); };
  cmdWriteSpi.on_click = [this] { cmdWriteSpi_Click(); };
  cmdLoop.on_click = [this] { cmdLoop_Click(); };
  cmdExit.on_click = [this] { cmdExit_Click(); };
}

void frmUSBdebug::Form_Load() { PlaceAtTimePlotCorner(p_, *this); }

void frmUSBdebug::Form_Activate() {
  const ProgramState& s = p_.state;
  cmdFindEzUsb_Click();
  if (s.UsbSpiChipSelect >= 1 && s.UsbSpiChipSelect <= 4) {
    optSpiChan(s.UsbSpiChipSelect).SetValue(true);
  }
  cmdPolarity.SetCaption(s.UsbDataPolarity ? "Pos" : "Neg");
}

void frmUSBdebug::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
  // The close box works as OK; only the program unloads the console (at exit).
  if (unload_mode == tk::kUnloadCloseBox) {
    cancel = 1;
    cmdExit_Click();
  }
}

void frmUSBdebug::cmdExit_Click() { Hide(); }

void frmUSBdebug::SelectNone() { optUsbPort(kNoneOption).SetValue(true); }

void frmUSBdebug::cmdFindEzUsb_Click() {
  // The console's list has two more columns: the board kind and descriptor 2.
  ScanAdapterList(
      p_, *this,
      [this](int slot) {
        txtUsbPort(slot).SetText("None");
        txtDescript1(slot).SetText("");
      },
      [this](int slot, const UsbAdapterInfo& info) {
        // No request fills the byte after the board kind: the column always shows it as 0.
        txtUsbPort(slot).SetText(info.BoardKind + " - 0");
        txtDescript1(slot).SetText(info.Descriptor2);
      });
}

void frmUSBdebug::optUsbPort_Click(int16_t index) {
  ProgramState& s = p_.state;
  if (index == kNoneOption) {
    frameSPIsetup.SetEnabled(false);
    frameManual.SetEnabled(false);
    s.UsbReady = false;
    s.StopRequest = true;
    return;
  }
  if (index < 0 || index >= kUsbSlots) return;
  s.CurrentUsbAdapter = s.UsbAdapterTable[static_cast<size_t>(index)];
  frameSPIsetup.SetEnabled(true);
  frameManual.SetEnabled(true);
  optSpiChan_Click(s.UsbSpiChipSelect);
  UsbSpiSetStaticBits(p_, s.UsbStaticBits);
  UsbSpiSetWordDelay(p_, s.UsbWordDelay);
  // Show what the card reports rather than what was sent.
  cmdReadDelay_Click();
  cmdReadBits_Click();
}

void frmUSBdebug::optSpiChan_Click(int16_t index) {
  // Nothing is sent: the channel travels with the next transfer.
  p_.state.UsbSpiChipSelect = static_cast<uint8_t>(index);
}

void frmUSBdebug::cmdPolarity_Click() {
  ProgramState& s = p_.state;
  if (cmdPolarity.caption() == "Pos") {
    cmdPolarity.SetCaption("Neg");
    s.UsbDataPolarity = false;
  } else {
    cmdPolarity.SetCaption("Pos");
    s.UsbDataPolarity = true;
  }
}

void frmUSBdebug::txtLoopDelay_KeyDown(int16_t key_code, int16_t /*shift*/) {
  if (key_code != tk::kKeyReturn) return;
  ProgramState& s = p_.state;
  if (s.UsbReady) {
    uint8_t delay = WordDelayOf(txtLoopDelay.text());
    UsbSpiSetWordDelay(p_, delay);
  } else {
    p_.app.MsgBox(kSelectFirst);
  }
  txtLoopDelay.SetText(std::to_string(s.UsbWordDelay));
}

void frmUSBdebug::cmdReadDelay_Click() {
  ProgramState& s = p_.state;
  if (s.UsbReady) {
    UsbSpiReadSetup(p_);
  } else {
    p_.app.MsgBox(kSelectFirst);
  }
  txtLoopDelay.SetText(std::to_string(s.UsbWordDelay));
}

void frmUSBdebug::cmdReadBits_Click() {
  ProgramState& s = p_.state;
  if (!s.UsbReady) {
    p_.app.MsgBox(kSelectFirst);
    txtLoopDelay.SetText(std::to_string(s.UsbWordDelay));
    return;
  }
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) chkStaticBits(i).SetValue(0);
  UsbSpiReadSetup(p_);
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) {
    const int bit = 1 << (i + 1);
    if ((s.UsbStaticBits & bit) != 0) chkStaticBits(i).SetValue(1);
  }
}

void frmUSBdebug::cmdSetSpiBits_Click() {
  ProgramState& s = p_.state;
  if (!s.UsbReady) {
    p_.app.MsgBox(kSelectFirst);
    SelectNone();
    s.StopRequest = true;
    return;
  }
  int bits = 0;
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) {
    if (chkStaticBits(i).value() > 0) bits += 1 << (i + 1);
  }
  uint8_t byte = static_cast<uint8_t>(bits);
  UsbSpiSetStaticBits(p_, byte);
  if (!s.UsbReady) SelectNone();
}

void frmUSBdebug::ShowReadback(int n) {
  const ProgramState& s = p_.state;
  n = std::clamp(n, 0, frmUSBdebug::kWordFields);
  for (int k = 1; k <= n; ++k) txtReadSpi(k).SetText(Hex(s.UsbSpiIn[static_cast<size_t>(k)]));
}

void frmUSBdebug::cmdWriteSpi_Click() {
  ProgramState& s = p_.state;
  if (!s.UsbReady) {
    p_.app.MsgBox(kSelectFirst);
    SelectNone();
    s.StopRequest = true;
    return;
  }
  // An empty field keeps the count of the last transfer.
  if (!txtNumWords.text().empty()) s.UsbSpiWordCount = WordCountOf(txtNumWords.text());
  const int count = std::clamp<int>(s.UsbSpiWordCount, 1, frmUSBdebug::kWordFields);
  s.UsbSpiWordCount = static_cast<uint8_t>(count);
  txtNumWords.SetText(std::to_string(count));

  std::array<int32_t, frmUSBdebug::kWordFields> words{};
  for (int k = 1; k <= count; ++k) {
    const std::string& text = txtWriteSpi(k).text();
    int32_t& word = words[static_cast<size_t>(k - 1)];
    word = text.empty() ? 0 : HexToLong(text);
    txtWriteSpi(k).SetText(Hex(word));
  }
  for (int k = count + 1; k <= frmUSBdebug::kWordFields; ++k) txtWriteSpi(k).SetText("");
  for (int k = 1; k <= frmUSBdebug::kWordFields; ++k) txtReadSpi(k).SetText("");

  // The state keeps the words sent and read back (UsbSpiOut, UsbSpiIn) for the loop and the
  // readback fields.
  UsbSpiTransfer(p_, std::span(words).first(static_cast<size_t>(count)), {});
  // After a failure the fields show what the last good transfer read.
  if (!s.UsbReady) SelectNone();
  ShowReadback(count);
}

void frmUSBdebug::cmdLoop_Click() {
  ProgramState& s = p_.state;
  if (cmdLoop.caption() != "Loop") {
    // The running loop sees the flag at its next check.
    s.StopRequest = true;
    cmdLoop.SetCaption("Loop");
    return;
  }
  // Not inside another run: the loop would end it and take turns with its transfers.
  ActiveRun run(p_);
  if (run.refused()) return;
  cmdLoop.SetCaption("Stop");
  s.StopRequest = false;
  // The words and the count are read from the fields once, here.
  cmdWriteSpi_Click();
  while (!s.StopRequest) {
    // The words of the last Write, as the state keeps them: a Write pressed during the loop
    // changes what the next pass sends.
    const int n = std::min<int>(s.UsbSpiWordCount, frmUSBdebug::kWordFields);
    UsbSpiTransfer(p_, std::span(s.UsbSpiOut).subspan(1, static_cast<size_t>(n)), {});
    if (!s.UsbReady) {
      s.StopRequest = true;
      SelectNone();
      cmdLoop.SetCaption("Loop");
    }
    ShowReadback(n);
    p_.app.DoEvents();
  }
  cmdLoop.SetCaption("Loop");
}

}  // namespace ui
