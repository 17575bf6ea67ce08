// The USB adapter link (LinkKind 2): a USB-to-SPI adapter card clocks the words of one transfer
// to the board and back (links/usb_spi.h) on the card chosen from the scan (links/usb_select.h).
// The QV7720 board cannot be reached this way.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/sample_reads.h"
#include "devices/silent_board.h"
#include "forms/frm_usb_select_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "toolkit/app.h"
#include "toolkit/menu.h"

namespace {

constexpr int16_t kNegSelfTestLine = 8;   // the card's static output bit 3
constexpr int kStaticAlwaysOn = 32 + 64;  // the card's static bits 5 and 6
constexpr int32_t kWordAllOnes = 0xFFFF;  // a reply word from an SPI input held high

// Every input of a gyro or QV7720 board comes back in each transfer (words 1 to 4): a board that
// answers fills its temperature word even when the input read is constant.
void WatchReply(ProgramState& s, const std::array<int32_t, 5>& in) {
  WatchOtherWords(s, std::span<const int32_t>(in).subspan(1), kWordAllOnes);
}

// One adapter transfer of the words `out`, the reply in `in`. True when the card took the words
// and answered: a card that is not ready, or fails on the way, leaves `in` holding an older
// transfer's words.
template <size_t N>
bool Transfer(Program& p, const std::array<int32_t, N>& out, std::array<int32_t, N>& in) {
  return UsbSpiTransfer(p, out, in) > 0;
}

// The reply word (from 0) of a five-word gyro or QV7720 transfer that carries `input`: each
// input's conversion comes back with the word after the one that selected it.
size_t ReplyWordFor(int16_t input) {
  if (input == 0) return 1;
  if (input == 2) return 3;
  return 4;
}

std::string PortText(const ProgramState& s) { return s.CurrentUsbAdapter.DeviceName; }

tk::Menu& MenuItem(forms::mdiAnalyzerDesign& w) { return w.mnuUSB; }

// The gyro transfer's third word is the temperature channel.
void ReadGyroTempUsb(Program& p) { ReadGyroUsb(p); }

// The QV7720's multiplexer words travel inside the sample transfer, whose temperature word
// ReadQV7720Usb converts; for another model there is no such conversion to read.
void ReadMuxBoardTemperature(Program& p) {
  if (IsQv7720(p.state.DeviceModel)) ReadQV7720Usb(p);
}

// The static byte: both self-test drives and the two lines always on.
void DriveSelfTest(Program& p) {
  const ProgramState& s = p.state;
  uint8_t bits = static_cast<uint8_t>(s.SelfTestNegBits + s.SelfTestPosBits + kStaticAlwaysOn);
  UsbSpiSetStaticBits(p, bits);
}

// An accelerometer's temperature is refreshed through a ready card only: with the card not
// ready there is no reading to take and Temperature stays as it was.
void AfterSelfTestPos(Program& p) {
  if (IsAccelerometer(p.state.DeviceModel) && p.state.UsbReady) ReadAccelTempUsb(p);
}

bool Ready(const ProgramState& s) { return s.UsbReady; }

std::string SilentNotice(const std::string& model, const std::string& where,
                         const std::string& code) {
  return "No answer from the " + model + " board on the USB adapter " + where +
         ": every sample of the run read " + code +
         ", the code of an SPI data line that never changes.\r\n\r\nCheck that the board is "
         "powered, that it is plugged into the adapter card, and that it is the device chosen.";
}

// The EzUsb items switch the card without a scan: they copy the slot's record whatever it holds
// and preset the adapter fields for the model, as choosing the model does.
void Choose(Program& p, int32_t slot) {
  ProgramState& s = p.state;
  if (slot < 0 || static_cast<size_t>(slot) >= s.UsbAdapterTable.size()) return;
  s.CurrentUsbAdapter = s.UsbAdapterTable[static_cast<size_t>(slot)];
  forms::WindowsOf(p).mdiAnalyzer().txtPort.SetText(s.CurrentUsbAdapter.DeviceName);
  if (IsAccelerometer(s.DeviceModel)) {
    SetupForAccel(p);
  } else {
    SetupForGyro(p);
  }
}

// A ready card for the saved link, else the selection dialog; then "USB" and the card, or no
// link.
void Restore(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  if (s.OsName == "Win95") {
    p.app.MsgBox("USB not available for Windows95");
    s.LinkKind = Link::kNone;
    w.mnuUSB.SetChecked(false);
    w.mnuUSB.SetVisible(false);
    return;
  }
  UsbSelectAdapter(p);
  if (!s.UsbReady) forms::WindowsOf(p).frmUSBselect().ShowModal();
  if (s.UsbReady) {
    w.mnuUSB.SetChecked(true);
    w.txtInterface.SetText("USB");
    w.txtPort.SetText(PortText(s));
  } else {
    w.ShowNoLink();
    s.LinkKind = Link::kNone;
  }
}

// Only the slots that hold a card can be chosen; a slot filled since the last scan is offered
// again, not left disabled from an earlier showing.
void PortPopup(Program& p) {
  const ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  tk::Menu* const items[] = {&w.mnuEzUsb0, &w.mnuEzUsb1, &w.mnuEzUsb2, &w.mnuEzUsb3};
  for (size_t slot = 0; slot < std::size(items) && slot < s.UsbAdapterTable.size(); ++slot) {
    items[slot]->SetEnabled(s.UsbAdapterTable[slot].Present);
  }
  w.PopupMenu(w.mnuEzUsb);
}

// A card slot, 0 to 3.
bool ParseBatchWhere(std::string_view text, int32_t& where) {
  int32_t slot = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  if (slot < 0 || slot >= kUsbSlots) return false;
  where = slot;
  return true;
}

void BatchPreset(ProgramState& s, std::optional<int32_t> /*slot*/) { s.LinkKind = Link::kUsb; }

std::string BatchCheck(Program& p, std::optional<int32_t> slot) {
  const ProgramState& s = p.state;
  const auto in_slot = [&] { return s.CurrentUsbAdapter.DeviceName == EzUsbDeviceName(*slot); };
  if (s.LinkKind == Link::kUsb && slot && !in_slot()) {
    // The selection dialog, answered with the slot.
    forms::WindowsOf(p).mdiAnalyzer().mnuUSB.Click();
  }
  if (s.LinkKind != Link::kUsb || !s.UsbReady) {
    std::string reason = forms::WindowsOf(p).frmUSBselect().lblScanStatus.caption();
    if (reason.empty() && slot) reason = "no card in slot " + std::to_string(*slot);
    return "no USB adapter card could be used" + (reason.empty() ? "" : ": " + reason);
  }
  if (slot && !in_slot()) return "no usable USB adapter card in slot " + std::to_string(*slot);
  return {};
}

// The slot number of the card in use: "Ezusb-2" gives "2".
std::string BatchWhere(const ProgramState& s) {
  const std::string& name = s.CurrentUsbAdapter.DeviceName;
  const size_t dash = name.rfind('-');
  return dash == std::string::npos ? name : name.substr(dash + 1);
}

}  // namespace

int32_t ReadAccelUsb(Program& p) {
  ProgramState& s = p.state;
  const int32_t pd = PowerDownBit(s);
  s.UsbSpiChipSelect = 1;
  const std::array<int32_t, 3> out = {4 + pd, 12 + pd, 4 + pd};
  std::array<int32_t, 3> in{};
  // Both axes come back in each transfer.
  if (Transfer(p, out, in))
    WatchOtherWords(s, std::span<const int32_t>(in).subspan(1), kWordAllOnes);
  return (s.InputSelect == 0 ? in[1] : in[2]) & 0xFFF;
}

int32_t ReadGyroUsb(Program& p) {
  ProgramState& s = p.state;
  constexpr std::array<int32_t, 5> kOut = {0x8310, 0x8710, 0x8B10, 0x8F10, 0x8310};
  std::array<int32_t, 5> in{};
  if (Transfer(p, kOut, in)) {
    WatchReply(s, in);
    s.Temperature = GyroTemperature(in[2]);
  }
  return in[ReplyWordFor(s.InputSelect)] & 0xFFF;
}

int32_t ReadQV7720Usb(Program& p) {
  ProgramState& s = p.state;
  // The multiplexer words of rate, temperature, auxiliary 1, auxiliary 2, rate.
  constexpr std::array<int32_t, 5> kOut = {0x20, 0x10, 0x40, 0x80, 0x20};
  std::array<int32_t, 5> in{};
  // The reply words carry the ADC code shifted up one bit.
  auto code = [&](size_t k) { return (in[k] / 2) & 0x3FFF; };
  if (Transfer(p, kOut, in)) {
    WatchReply(s, in);
    s.Temperature = QV7720Temperature(code(2));
  }
  return code(ReplyWordFor(s.InputSelect));
}

void ReadAccelTempUsb(Program& p) {
  ProgramState& s = p.state;
  s.UsbSpiChipSelect = 2;
  const std::array<int32_t, 1> out = {0x400};
  std::array<int32_t, 1> in{};
  if (!Transfer(p, out, in)) return;
  WatchOtherWords(s, in, kWordAllOnes);
  // The card answers the sensor's count as 9-bit two's complement in bits 13..5.
  int32_t v = RoundHalfEven(in[0] / 32.0);
  if (v > 255) v -= 512;
  s.Temperature = static_cast<float>(v * 0.25);
}

extern const LinkType kUsbLink;
const LinkType kUsbLink = {
    .kind = Link::kUsb,
    .name = "usb",
    .interface_text = "USB",
    .port_text = PortText,
    .menu_item = MenuItem,
    // In ModelKind order: accelerometers, gyros, the QV7720.
    .sample_reads = {ReadAccelUsb, ReadGyroUsb, ReadQV7720Usb},
    .temperature_reads = {ReadAccelTempUsb, ReadGyroTempUsb, nullptr},
    .mux_board_temperature = ReadMuxBoardTemperature,
    // One transfer carries every input's word and its reply.
    .reads_trail_by_one = {false, false, false},
    .mux_board_refused_by_device_menu =
        "\r\nThis program cannot communicate with an {model} gryo using usb.\r\n\r\n"
        "Use the Interface Menu to change the interface from USB to Parallel.",
    .mux_board_refused_by_interface_menu =
        "\r\nThis program cannot use the usb port when the {model} device is selected.\r\n\r\n",
    // The drives are static output bits of the card, written at once.
    .neg_self_test_bits = kNegSelfTestLine,
    .drive_self_test = DriveSelfTest,
    .after_self_test_pos = AfterSelfTestPos,
    .ready = Ready,
    .silent_notice = SilentNotice,
    .choose = Choose,
    .restore = Restore,
    .port_popup = PortPopup,
    .batch_usage =
        "  --interface usb[:SLOT]     the USB adapter card in SLOT 0..3 (default the first)\n",
    .batch_expected = "usb[:SLOT] (0 to 3)",
    .parse_batch_where = ParseBatchWhere,
    .batch_preset = BatchPreset,
    .batch_check = BatchCheck,
    .batch_where = BatchWhere,
};
