// The parallel-port link (LinkKind 1): the boards hang on a PC parallel port and every frame is
// clocked out bit by bit (links/frames.h). The QV7720 board's multiplexer and ADC are reached
// here only (links/qv7720_mux_adc.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "devices/link_types.h"
#include "devices/sample_reads.h"
#include "devices/silent_board.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "links/frames.h"
#include "links/port_driver.h"
#include "links/qv7720_mux_adc.h"
#include "platform/services.h"
#include "toolkit/app.h"
#include "toolkit/menu.h"

namespace {

constexpr int16_t kDefaultPort = 0x378;   // batch mode's port when none was ever chosen
constexpr int16_t kNegSelfTestLine = 32;  // data line 5 of the gyro frames
constexpr int32_t kGyroAllOnes = 0xFFF;   // a gyro frame's 12 bits from a line held high
constexpr int32_t kAdcAllOnes = 0x3FFF;   // the QV7720 board's 14-bit ADC from a line held high

int32_t A0(const ProgramState& s) { return s.AddrBit0 == 4 ? 1 : 0; }
int32_t A1(const ProgramState& s) { return s.AddrBit1 == 4 ? 1 : 0; }

// The address is a 16-bit register; show its 16-bit pattern (0x8000 and up are negative).
std::string PortText(const ProgramState& s) { return Hex(static_cast<uint16_t>(s.PortAddress)); }

tk::Menu& MenuItem(forms::mdiAnalyzerDesign& w) { return w.mnuPort; }

// QV7720: the multiplexer word for the input, then one ADC conversion, so the read returns the
// input it names. Input 1 sends no word and converts what was set last.
int32_t ReadQV7720Parallel(Program& p) {
  ProgramState& s = p.state;
  if (ProgramEnding(p)) return 0;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  int16_t self_test = 0;
  if (w.ckSelfTestPos.value() != 0) self_test = 1;
  if (w.ckSelfTestNeg.value() != 0) self_test = -1;  // negative wins
  std::string channel;
  switch (s.InputSelect) {
    case 0:
      channel = "Rate";
      break;
    case 2:
      channel = "ADC1";
      break;
    case 3:
      channel = "ADC2";
      break;
    default:
      break;
  }
  const std::string& port_field = w.txtPort.text();
  if (!channel.empty()) setMux(p, port_field, channel, self_test);
  return ReadMuxAdc(p, port_field);
}

// Address 1 is the gyro's temperature channel: the first frame selects it, the second returns
// its conversion.
void ReadGyroTempParallel(Program& p) {
  ProgramState& s = p.state;
  s.AddrBit0 = 4;
  s.AddrBit1 = 0;
  ReadGyroParallel(p);
  const int32_t code = ReadGyroParallel(p);
  WatchOtherWords(s, std::array{code}, kGyroAllOnes);
  s.Temperature = GyroTemperature(code);
}

// The QV7720 board's temperature channel: the multiplexer to TEMPER and one conversion, when
// the port field names a port to send them to; else Temperature keeps its value.
void ReadMuxBoardTemperature(Program& p) {
  ProgramState& s = p.state;
  const std::string& port_field = forms::WindowsOf(p).mdiAnalyzer().txtPort.text();
  if (!PortFieldAddress(port_field)) return;
  std::string channel = "Temper";
  int16_t self_test = 0;
  setMux(p, port_field, channel, self_test);
  const int32_t code = ReadMuxAdc(p, port_field);
  WatchOtherWords(s, std::array{code}, kAdcAllOnes);
  s.Temperature = QV7720Temperature(code);
}

bool AlwaysReady(const ProgramState&) { return true; }

std::string SilentNotice(const std::string& model, const std::string& where,
                         const std::string& code) {
  return "No answer from the " + model + " board on the parallel port at " + where +
         ": every sample of the run read " + code +
         ", the code of a data line that never changes.\r\n\r\nCheck that the board is "
         "powered, that the cable is plugged in at both ends, and that the board at this "
         "address is the device chosen.";
}

void Choose(Program& p, int32_t address) {
  ProgramState& s = p.state;
  s.PortAddress = static_cast<int16_t>(address);
  s.LinkKind = Link::kParallel;
  PrepareLinkAccess(p);
}

bool IsNtFamilyOrLinux(const std::string& os) {
  return os == "WinXP" || os == "WinNT" || os == "Linux";
}

void Restore(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  // The 9x family reaches the port without preparation and leaves the menu unchecked.
  if (IsNtFamilyOrLinux(s.OsName)) {
    PrepareLinkAccess(p);
    w.mnuPort.SetChecked(true);
  }
  w.txtInterface.SetText("Parallel");
  w.txtPort.SetText(PortText(s));
}

void PortPopup(Program& p) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  w.PopupMenu(w.mnuPortAddress);
}

// A port address as the port dialog takes it: hexadecimal, 1 to 4 digits, "0x" allowed; not 0.
bool ParseBatchWhere(std::string_view text, int32_t& where) {
  if (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X") text.remove_prefix(2);
  if (text.empty() || text.size() > 4) return false;
  uint32_t v = 0;
  for (char c : text) {
    int d = 0;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (v == 0) return false;
  where = static_cast<int16_t>(static_cast<uint16_t>(v));
  return true;
}

void BatchPreset(ProgramState& s, std::optional<int32_t> address) {
  if (address) {
    s.PortAddress = static_cast<int16_t>(*address);
  } else if (s.PortAddress == 0) {
    s.PortAddress = kDefaultPort;
  }
  s.LinkKind = Link::kParallel;
}

std::string BatchCheck(Program& p, std::optional<int32_t> /*address*/) {
  const ProgramState& s = p.state;
  if (s.LinkKind != Link::kParallel || (p.os.port_access != nullptr && p.os.port == nullptr)) {
    return "the parallel port at " + PortText(s) + " could not be opened";
  }
  return {};
}

}  // namespace

int32_t ReadAccelParallel(Program& p) {
  const ProgramState& s = p.state;
  const int32_t word = 0x8484 + A0(s) * 0x800 + PowerDownBit(s) * 0x100;
  return AccelFrame(p, static_cast<int16_t>(word));
}

int32_t ReadGyroParallel(Program& p) {
  const ProgramState& s = p.state;
  const int32_t word = 0x8315 + A1(s) * 0x800 + A0(s) * 0x400;
  return GyroFrame(p, static_cast<int16_t>(word));
}

void ReadAccelTempParallel(Program& p) {
  const std::optional<int16_t> count = AccelTempFrame(p);
  if (!count) return;
  // The count is signed: a line held high decodes to -1.
  WatchOtherWords(p.state, std::array{static_cast<int32_t>(*count)}, -1);
  p.state.Temperature = static_cast<float>(*count * 0.25);
}

extern const LinkType kParallelLink;
const LinkType kParallelLink = {
    .kind = Link::kParallel,
    .name = "parallel",
    .interface_text = "Parallel",
    .port_text = PortText,
    .menu_item = MenuItem,
    // In ModelKind order: accelerometers, gyros, the QV7720.
    .sample_reads = {ReadAccelParallel, ReadGyroParallel, ReadQV7720Parallel},
    .temperature_reads = {ReadAccelTempParallel, ReadGyroTempParallel, nullptr},
    .mux_board_temperature = ReadMuxBoardTemperature,
    // The SPI chips' frames return the conversion the frame before selected; the QV7720 read
    // sets its multiplexer and converts within one read.
    .reads_trail_by_one = {true, true, false},
    .mux_board_refused_by_device_menu = nullptr,
    .mux_board_refused_by_interface_menu = nullptr,
    // Both drives are held on their data lines in every frame from the next one on.
    .neg_self_test_bits = kNegSelfTestLine,
    .drive_self_test = nullptr,
    .after_self_test_pos = nullptr,
    .ready = AlwaysReady,
    .silent_notice = SilentNotice,
    .choose = Choose,
    .restore = Restore,
    .port_popup = PortPopup,
    .batch_usage =
        "  --interface parallel[:ADDRESS]\n"
        "                             the parallel port at ADDRESS (hex, default the "
        "saved\n"
        "                             one, else 378)\n",
    .batch_expected = "parallel[:ADDRESS] (hex)",
    .parse_batch_where = ParseBatchWhere,
    .batch_preset = BatchPreset,
    .batch_check = BatchCheck,
    .batch_where = PortText,
};
