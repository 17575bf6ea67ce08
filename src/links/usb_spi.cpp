#include "links/usb_spi.h"

#include <algorithm>
#include <array>

#include "core/program.h"
#include "links/ezusb.h"
#include "toolkit/app.h"

namespace {

// The state keeps a transfer's words from entry 1.
static_assert(kUsbWords == kUsbMaxWords + 1);

constexpr int16_t kCommandPipe = 0;
constexpr int16_t kReplyPipe = 1;

// One packet on the command pipe, which must carry data to the card. True when the card took
// all of it.
bool Send(Program& p, int32_t handle, std::array<uint8_t, kUsbPacketSize>& packet, int32_t n) {
  int32_t length = n;
  return EzUsbBulkTransfer(p, handle, kCommandPipe, packet, length, 0, UsbPipeDirection::kOut) ==
             1 &&
         length == n;
}

// `n` reply bytes from the reply pipe into the packet buffer from byte 0. A short reply fails:
// its missing bytes would be left over from the packet sent; so does a reply pipe that does not
// send to the host, which would turn the read into a write and the packet into the "reply".
bool Receive(Program& p, int32_t handle, std::array<uint8_t, kUsbPacketSize>& packet, int32_t n) {
  int32_t length = n;
  return EzUsbBulkTransfer(p, handle, kReplyPipe, packet, length, 0, UsbPipeDirection::kIn) == 1 &&
         length == n;
}

void Fail(Program& p, const char* message) {
  p.app.MsgBox(message);
  p.state.UsbReady = false;
}

}  // namespace

int UsbSpiTransfer(Program& p, std::span<const int32_t> out, std::span<int32_t> in) {
  ProgramState& s = p.state;
  const size_t n = std::min<size_t>(out.size(), kUsbMaxWords);
  // Through a copy: `out` may be the state's own words of the last transfer.
  std::array<int32_t, kUsbMaxWords> words{};
  std::copy_n(out.begin(), n, words.begin());
  std::copy_n(words.begin(), n, s.UsbSpiOut.begin() + 1);
  // The reply of this transfer, or when none is made the last one's words.
  const auto answer = [&](int made) {
    const size_t shown = std::min(in.size(), n);
    for (size_t k = 0; k < shown; ++k) in[k] = s.UsbSpiIn[k + 1];
    return made;
  };
  if (!s.UsbReady) return answer(0);
  if (s.UsbSpiChipSelect < 1) s.UsbSpiChipSelect = 1;
  if (s.UsbSpiChipSelect > 5) s.UsbSpiChipSelect = 5;
  s.UsbSpiWordCount = static_cast<uint8_t>(n);
  if (n == 0) return 0;
  const auto packet_length = static_cast<int32_t>(2 * n + 3);

  const int32_t handle = EzUsbOpen(p, s.CurrentUsbAdapter.DeviceName);
  std::array<uint8_t, kUsbPacketSize> packet{};
  packet[0] = s.UsbDataPolarity ? kUsbCmdTransferPos : kUsbCmdTransferNeg;
  packet[1] = s.UsbSpiChipSelect;
  packet[2] = static_cast<uint8_t>(n);
  for (size_t k = 1; k <= n; ++k) {
    const auto word = static_cast<uint32_t>(words[k - 1]);
    packet[2 * k + 1] = static_cast<uint8_t>(word >> 8);
    packet[2 * k + 2] = static_cast<uint8_t>(word);
  }
  if (!Send(p, handle, packet, packet_length)) {
    Fail(p, "Error Writing SPI");
    EzUsbClose(p, handle);
    return answer(0);
  }
  if (!Receive(p, handle, packet, static_cast<int32_t>(2 * n))) {
    Fail(p, "Error Reading SPI");
    EzUsbClose(p, handle);
    return answer(0);
  }
  for (size_t k = 1; k <= n; ++k) s.UsbSpiIn[k] = packet[2 * k - 2] * 256 + packet[2 * k - 1];
  EzUsbClose(p, handle);
  return answer(static_cast<int>(n));
}

void UsbSpiSetStaticBits(Program& p, uint8_t& bits) {
  ProgramState& s = p.state;
  if (!s.UsbReady) return;
  const int32_t handle = EzUsbOpen(p, s.CurrentUsbAdapter.DeviceName);
  std::array<uint8_t, kUsbPacketSize> packet{};
  packet[0] = kUsbCmdSetStaticBits;
  packet[1] = bits;
  s.UsbStaticBits = bits;
  if (!Send(p, handle, packet, 2)) Fail(p, "Error Setting SPI Bits");
  EzUsbClose(p, handle);
}

void UsbSpiSetWordDelay(Program& p, uint8_t& delay) {
  ProgramState& s = p.state;
  if (!s.UsbReady) return;
  if (delay == 0) delay = 1;
  s.UsbWordDelay = delay;
  const int32_t handle = EzUsbOpen(p, s.CurrentUsbAdapter.DeviceName);
  std::array<uint8_t, kUsbPacketSize> packet{};
  packet[0] = kUsbCmdSetWordDelay;
  packet[1] = delay;
  if (!Send(p, handle, packet, 2)) Fail(p, "Error Setting up SPI");
  EzUsbClose(p, handle);
}

void UsbSpiReadSetup(Program& p) {
  ProgramState& s = p.state;
  if (!s.UsbReady) return;
  s.UsbWordDelay = 0;
  const int32_t handle = EzUsbOpen(p, s.CurrentUsbAdapter.DeviceName);
  std::array<uint8_t, kUsbPacketSize> packet{};
  packet[0] = kUsbCmdReadSetup;
  // A refused command is reported, and the reply is still asked for.
  if (!Send(p, handle, packet, 1)) Fail(p, "Error Setting up SPI");
  if (!Receive(p, handle, packet, 2)) {
    Fail(p, "Error Reading SPI");
    EzUsbClose(p, handle);
    return;
  }
  s.UsbWordDelay = packet[0];
  s.UsbStaticBits = packet[1] & 0x78;
  EzUsbClose(p, handle);
}
