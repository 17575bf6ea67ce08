#include "ui/frm_usb_debug.h"

#include <algorithm>
#include <cstddef>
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

constexpr int kNoneOption = 4;
constexpr int kWordFields = 16;
constexpr char kSelectFirst[] = "Please Select a Buffer first";

constexpr float kOptionHeight = 255;
constexpr float kFieldHeight = 285;
constexpr float kFieldRaise = 15;
constexpr float kButtonHeight = 375;
const tk::Rgb kLineColor = tk::RGB(128, 128, 128);

// The word count field feeds an 8-bit count of at most 16 words: every entry, however far out
// of range (negative, or beyond what 8 bits hold), is limited to 1..16 after rounding.
uint8_t WordCountOf(const std::string& text) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(LeadingNumber(text)), 1, kWordFields));
}

// The word delay is an 8-bit count of microseconds, 1..255.
uint8_t WordDelayOf(const std::string& text) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(LeadingNumber(text)), 1, 255));
}

}  // namespace

frmUSBdebug::frmUSBdebug(Program& p)
    : tk::Form(p.app, "frmUSBdebug", tk::FormKind::kDialog), p_(p) {
  SetCaption("USB SPI Card Setup");

  frameBufferSetup.SetCaption("Buffer Select");
  Label2.SetCaption("Device");
  Label3.SetCaption("Descriptor0");
  Label4.SetCaption("Descriptor1");
  Label6.SetCaption("Rev");
  Label7.SetCaption("Speed");
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    optUsbPort(slot).SetCaption("EzUsb" + std::to_string(slot));
  }
  optUsbPort(kNoneOption).SetCaption("None");
  cmdFindEzUsb.SetCaption("Search");

  frameSPIsetup.SetCaption("SPI Setup");
  frameSpiStatic.SetCaption("Static Bits");
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) {
    chkStaticBits(i).SetCaption("CS" + std::to_string(i));
  }
  cmdReadBits.SetCaption("Read");
  cmdSetSpiBits.SetCaption("Set Bits");
  frameSpiChan.SetCaption("Csel Channel");
  for (int i = optSpiChan.first(); i <= optSpiChan.last(); ++i) {
    optSpiChan(i).SetCaption("Chan" + std::to_string(i));
  }
  Label8.SetCaption("Data Input Polarity");
  cmdPolarity.SetCaption("Pos");
  Label5.SetCaption("Delay between words (uS)");
  txtLoopDelay.SetText("10");
  cmdReadDelay.SetCaption("Read");

  frameManual.SetCaption("Manual Setup");
  lblNumWords.SetCaption("# Words to Write");
  txtNumWords.SetText("1");
  Label1.SetCaption("Write (hex)");
  for (int k = 1; k <= kWordFields; ++k) txtWriteSpi(k).SetText("0");
  lblRead.SetCaption("Readback");
  cmdWriteSpi.SetCaption("Write");
  cmdLoop.SetCaption("Loop");

  cmdExit.SetCaption("OK");

  LayOut();
  WireHandlers();
}

void frmUSBdebug::LayOut() {
  Move(0, 0, 9240, 8880);

  // Buffer Select: one row per slot, the "None" row with the Search button last.
  frameBufferSetup.Move(120, 60, 8880, 2520);
  struct Column {
    float left, width;
  };
  constexpr Column kDevice{1320, 1260}, kDesc0{2700, 2700}, kDesc1{5520, 1560}, kRev{7200, 660},
      kSpeed{7980, 660};
  Label2.Move(kDevice.left, 290, kDevice.width, kOptionHeight);
  Label3.Move(kDesc0.left, 290, kDesc0.width, kOptionHeight);
  Label4.Move(kDesc1.left, 290, kDesc1.width, kOptionHeight);
  Label6.Move(kRev.left, 290, kRev.width, kOptionHeight);
  Label7.Move(kSpeed.left, 290, kSpeed.width, kOptionHeight);
  auto row = [](int i) { return 560 + 380.0f * static_cast<float>(i); };
  for (int i = 0; i <= kNoneOption; ++i) optUsbPort(i).Move(180, row(i), 1080, kOptionHeight);
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    const float top = row(slot) - kFieldRaise;
    txtUsbPort(slot).Move(kDevice.left, top, kDevice.width, kFieldHeight);
    txtDescript0(slot).Move(kDesc0.left, top, kDesc0.width, kFieldHeight);
    txtDescript1(slot).Move(kDesc1.left, top, kDesc1.width, kFieldHeight);
    txtDriverRev(slot).Move(kRev.left, top, kRev.width, kFieldHeight);
    txtSpeed(slot).Move(kSpeed.left, top, kSpeed.width, kFieldHeight);
  }
  cmdFindEzUsb.Move(kSpeed.left + kSpeed.width - 1200, row(kNoneOption) - 60, 1200, kButtonHeight);

  // SPI Setup: the static bits and the channel in frames of their own, polarity and delay right.
  frameSPIsetup.Move(120, 2640, 8880, 1980);
  frameSpiStatic.Move(120, 240, 2520, 1560);
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) {
    const int k = i - chkStaticBits.first();  // CS2 CS3 on the first line, CS4 CS5 below
    chkStaticBits(i).Move(180 + 1140.0f * static_cast<float>(k % 2),
                          300 + 360.0f * static_cast<float>(k / 2), 1000, kOptionHeight);
  }
  cmdReadBits.Move(180, 1020, 1000, kButtonHeight);
  cmdSetSpiBits.Move(1320, 1020, 1020, kButtonHeight);
  frameSpiChan.Move(2760, 240, 1560, 1560);
  for (int i = optSpiChan.first(); i <= optSpiChan.last(); ++i) {
    optSpiChan(i).Move(180, 300 + 300.0f * static_cast<float>(i - 1), 1200, kOptionHeight);
  }
  Line3.SetEnds(4440, 300, 4440, 1740);
  Line3.SetColor(kLineColor);
  Label8.Move(4560, 420, 2160, kOptionHeight);
  cmdPolarity.Move(6780, 360, 900, kButtonHeight);
  Label5.Move(4560, 1080, 2160, kOptionHeight);
  txtLoopDelay.Move(6780, 1080 - kFieldRaise, 900, kFieldHeight);
  cmdReadDelay.Move(7800, 1020, 900, kButtonHeight);

  // Manual Setup: the count and the buttons, then 16 words to write and 16 read back, each as
  // two rows of eight, word 1 at the top left.
  frameManual.Move(120, 4740, 8880, 2940);
  lblNumWords.Move(180, 360, 1500, kOptionHeight);
  txtNumWords.Move(1740, 360 - kFieldRaise, 600, kFieldHeight);
  cmdWriteSpi.Move(6480, 300, 1000, kButtonHeight);
  cmdLoop.Move(7620, 300, 1000, kButtonHeight);
  Line1.SetEnds(180, 780, 8700, 780);
  Line1.SetColor(kLineColor);
  auto grid = [](tk::ControlArray<tk::TextBox>& fields, float top) {
    for (int k = 1; k <= kWordFields; ++k) {
      const int i = k - 1;
      fields(k).Move(180 + 1050.0f * static_cast<float>(i % 8),
                     top + 340.0f * static_cast<float>(i / 8), 960, kFieldHeight);
    }
  };
  Label1.Move(180, 860, 1500, kOptionHeight);
  grid(txtWriteSpi, 1140);
  Line2.SetEnds(180, 1860, 8700, 1860);
  Line2.SetColor(kLineColor);
  lblRead.Move(180, 1940, 1500, kOptionHeight);
  grid(txtReadSpi, 2220);

  lblScanStatus.Move(120, 7800, 7440, 480);
  cmdExit.Move(7800, 7800, 1200, kButtonHeight);
}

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
  ProgramState& s = p_.state;
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    txtUsbPort(slot).SetText("None");
    optUsbPort(slot).SetEnabled(false);
    txtDescript0(slot).SetText("");
    txtDescript1(slot).SetText("");
    txtDriverRev(slot).SetText("");
    txtSpeed(slot).SetText("");
  }
  UsbSelectAdapter(p_);
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    // Read afresh each pass: selecting an option talks to the card and may change the state.
    const UsbAdapterInfo& info = s.UsbAdapterTable[static_cast<size_t>(slot)];
    if (!info.Present) continue;
    // No request fills the byte after the board kind: the column always shows it as 0.
    txtUsbPort(slot).SetText(info.BoardKind + " - 0");
    optUsbPort(slot).SetEnabled(true);
    if (s.UsbAdapterIndex == slot) optUsbPort(slot).SetValue(true);
    txtDescript0(slot).SetText(info.Descriptor1);
    txtDescript1(slot).SetText(info.Descriptor2);
    txtDriverRev(slot).SetText(Format(info.FirmwareRev, "0.0"));
    txtSpeed(slot).SetText(Format(LeadingNumber(info.BusSpeed), "0.0"));
  }
  if (s.UsbAdapterIndex == -1) SelectNone();
  lblScanStatus.SetCaption(frmUSBselect::NoCardReason(p_));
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
  n = std::clamp(n, 0, kWordFields);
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
  const int count = std::clamp<int>(s.UsbSpiWordCount, 1, kWordFields);
  s.UsbSpiWordCount = static_cast<uint8_t>(count);
  txtNumWords.SetText(std::to_string(count));

  for (int k = 1; k <= count; ++k) {
    const std::string& text = txtWriteSpi(k).text();
    int32_t& word = s.UsbSpiOut[static_cast<size_t>(k)];
    word = text.empty() ? 0 : HexToLong(text);
    txtWriteSpi(k).SetText(Hex(word));
  }
  for (int k = count + 1; k <= kWordFields; ++k) txtWriteSpi(k).SetText("");
  for (int k = 1; k <= kWordFields; ++k) txtReadSpi(k).SetText("");

  uint8_t n = static_cast<uint8_t>(count);
  UsbSpiTransfer(p_, n);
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
    uint8_t n = s.UsbSpiWordCount;
    UsbSpiTransfer(p_, n);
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
