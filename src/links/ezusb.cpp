/*
 * Turns driver control requests into the operations the program needs on an adapter card: text
 * descriptors, pipe data, bulk transfers and a scan of the slots. Requests pass through one helper
 * that handles a missing driver or handle and bounds the returned count. A scan opens each slot,
 * checks the device descriptor, lets ReadBoardInfo query a recognised card, and closes the handle
 * again. Results go into the adapter table in the program state, where Present tells whether an
 * entry can be used.
 */
#include "links/ezusb.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/program.h"
#include "platform/ezusb_driver.h"
#include "toolkit/app.h"

#ifndef ZE_ADAPTER_VENDOR_ID
// Defined only when the build has not set it, so a build flag can choose another default.
#define ZE_ADAPTER_VENDOR_ID 0x0547
#endif

namespace ez = platform::ezusb;

namespace {

// Doubles as the failure result of EzUsbGetStringDescriptor, which ReadBoardInfo recognises by
// comparing text; both rely on this one spelling.
constexpr char kNone[] = "None";

// Low byte first: the bytes 47 05 give 0x0547.
uint16_t Le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

// A request through the driver; `returned` never exceeds `out_len`, whatever the driver says.
bool Request(Program& p, int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
             uint8_t* out, size_t out_len, uint32_t& returned) {
  // Cleared before the early return, so a caller never reads a count left over from an earlier
  // request.
  returned = 0;
  if (p.os.ezusb == nullptr || handle == 0) return false;
  const bool ok = p.os.ezusb->IoControl(handle, code, in, in_len, out, out_len, returned);
  // EzUsbBulkTransfer advances its buffer offset by this count, so a larger value would carry it
  // past the end.
  returned = std::min<uint32_t>(returned, static_cast<uint32_t>(out_len));
  return ok;
}

// Latin-1 byte as UTF-8.
void AppendLatin1(std::string& text, uint8_t c) {
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else {
    // Two-byte UTF-8: the top two bits go in the lead byte, the low six in the next. 0xE9 becomes
    // C3 A9.
    text.push_back(static_cast<char>(0xC0 | (c >> 6)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::optional<uint16_t> ParseVendorId(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  // Checked after the prefix is gone, so "0x" alone gives none. Four digits at most keep the value
  // within 16 bits; leading zeros count as digits.
  if (text.empty() || text.size() > 4) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return static_cast<uint16_t>(v);
}

uint16_t AdapterVendorId() {
  if (const char* env = std::getenv("ZEPHRIN_ADAPTER_VID")) {
    // Text that does not parse is ignored and the build's id is used instead.
    if (auto v = ParseVendorId(env)) return *v;
  }
  return static_cast<uint16_t>(ZE_ADAPTER_VENDOR_ID);
}

std::string EzUsbDeviceName(int slot) { return "Ezusb-" + std::to_string(slot); }

int32_t EzUsbOpen(Program& p, const std::string& device_name) {
  if (p.os.ezusb == nullptr) return 0;
  return p.os.ezusb->Open(device_name);
}

void EzUsbClose(Program& p, int32_t handle) {
  if (handle == 0 || p.os.ezusb == nullptr) return;
  p.os.ezusb->Close(handle);
}

// Opens slot 0 afresh so that LastOpenError speaks of that slot, and closes the handle at once
// when the open succeeds.
platform::EzUsbOpenError UsbAdapterOpenError(Program& p) {
  if (p.os.ezusb == nullptr) return platform::EzUsbOpenError::kUnavailable;
  const int32_t handle = EzUsbOpen(p, EzUsbDeviceName(0));
  if (handle != 0) {
    EzUsbClose(p, handle);
    return platform::EzUsbOpenError::kNone;
  }
  return p.os.ezusb->LastOpenError();
}

std::string EzUsbGetStringDescriptor(Program& p, int32_t handle, int16_t index) {
  if (handle == 0) return kNone;
  const std::array<uint8_t, ez::kStringRequestSize> request = {static_cast<uint8_t>(index), 0, 0, 0,
                                                               0x1B};

  // First the descriptor's header, for its total length L.
  std::array<uint8_t, 4> head{};
  uint32_t returned = 0;
  if (!Request(p, handle, ez::kGetStringDescriptor, request.data(), request.size(), head.data(),
               head.size(), returned)) {
    return kNone;
  }
  // One byte, so at most 255, which always fits the 256-byte buffer below.
  const size_t length = head[0];

  std::array<uint8_t, 256> desc{};  // L + 1 bytes at most
  if (!Request(p, handle, ez::kGetStringDescriptor, request.data(), request.size(), desc.data(),
               length, returned)) {
    return kNone;
  }
  // The characters follow the 2-byte header; only what the driver returned is read.
  const size_t end = std::min<size_t>(length, returned);
  std::string text;
  // Steps over the high byte of each unit. With end = 10 it takes bytes 2, 4, 6 and 8, four
  // characters; an end of 2 or less gives empty text.
  for (size_t i = 2; i + 1 <= end; i += 2) AppendLatin1(text, desc[i]);
  return text;
}

bool EzUsbGetPipeInfo(Program& p, int32_t handle, std::span<uint8_t> pipe_table) {
  // The driver is told it may write a whole table, so a smaller buffer is refused before the
  // request.
  if (pipe_table.size() < ez::kPipeTableSize) return false;
  uint32_t returned = 0;
  return Request(p, handle, ez::kGetPipeInfo, pipe_table.data(), ez::kPipeTableSize,
                 pipe_table.data(), ez::kPipeTableSize, returned);
}

namespace {

// Points into the caller's table, so it is good only while that table lives. The index has to pass
// ValidPipe first.
const uint8_t* PipeRecord(const std::array<uint8_t, ez::kPipeTableSize>& table, int pipe) {
  return table.data() + ez::kPipeHeaderSize + ez::kPipeRecordSize * static_cast<size_t>(pipe);
}

bool ValidPipe(int pipe) { return pipe >= 0 && pipe < ez::kMaxPipes; }

}  // namespace

uint16_t EzUsbGetPipeMaxPacket(Program& p, int32_t handle, uint8_t pipe) {
  if (handle == 0 || !ValidPipe(pipe)) return 0;
  std::array<uint8_t, ez::kPipeTableSize> table{};
  if (!EzUsbGetPipeInfo(p, handle, table)) return 0;
  return Le16(PipeRecord(table, pipe) + ez::kPipeMaxPacketOffset);
}

// Looks the pipe up in the table on each call to learn its direction. The early returns leave
// `length` as it came in, so a caller has to check the result before trusting it as a count.
int32_t EzUsbBulkTransfer(Program& p, int32_t handle, int16_t pipe, std::span<uint8_t> buffer,
                          int32_t& length, int32_t count, UsbPipeDirection expect) {
  if (handle == 0) return -2;
  if (!ValidPipe(pipe)) return 0;
  std::array<uint8_t, ez::kPipeTableSize> table{};
  if (!EzUsbGetPipeInfo(p, handle, table)) return 0;

  const uint32_t pipe_index = static_cast<uint32_t>(pipe);
  // The pipe number as four bytes, lowest first; any remaining bytes are zero.
  const std::array<uint8_t, ez::kPipeBlockSize> block = {
      static_cast<uint8_t>(pipe_index), static_cast<uint8_t>(pipe_index >> 8),
      static_cast<uint8_t>(pipe_index >> 16), static_cast<uint8_t>(pipe_index >> 24)};
  const auto clamp = [](int32_t want, size_t room) {
    return want <= 0 ? size_t{0} : std::min(static_cast<size_t>(want), room);
  };

  uint32_t returned = 0;
  bool ok = false;
  // Bit 7 of a USB endpoint address marks a transfer to the host: 0x81 is a read, 0x01 a write.
  const bool read = PipeRecord(table, pipe)[ez::kPipeEndpointOffset] > 0x80;
  if ((expect == UsbPipeDirection::kIn && !read) || (expect == UsbPipeDirection::kOut && read)) {
    return 0;
  }
  if (read) {
    size_t offset = 0;
    // Runs count + 1 times, a negative count being taken as 0. The 64-bit counter can step past
    // the largest int32_t without overflow.
    for (int64_t pass = 0; pass <= std::max(count, 0); ++pass) {
      // With a 100-byte buffer, length 64 and count 1, a full first pass moves 64 bytes and the
      // second asks for the 36 left. As no pass returns more than it asked for, the subtraction
      // cannot wrap.
      const size_t want = clamp(length, buffer.size() - offset);
      ok = Request(p, handle, ez::kBulkRead, block.data(), block.size(), buffer.data() + offset,
                   want, returned);
      length = static_cast<int32_t>(returned);
      offset += returned;
    }
  } else {
    // The bytes to send travel in the request's output buffer; the input block only names the
    // pipe.
    ok = Request(p, handle, ez::kBulkWrite, block.data(), block.size(), buffer.data(),
                 clamp(length, buffer.size()), returned);
    length = static_cast<int32_t>(returned);
  }
  return ok ? 1 : 0;
}

void ScanUsbAdapters(Program& p) {
  ProgramState& s = p.state;
  s.UsbAdapterCount = 0;
  for (UsbAdapterInfo& info : s.UsbAdapterTable) {
    info.DeviceName.clear();
    info.Present = false;
  }
  const uint16_t vendor = AdapterVendorId();
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    const int32_t handle = EzUsbOpen(p, EzUsbDeviceName(slot));
    // An empty slot does not end the scan, so a card in slot 2 is found with slots 0 and 1 empty,
    // and keeps table index 2.
    if (handle == 0) continue;
    // A fresh buffer per slot, and the request must have delivered the ids: a failed request
    // must not identify this slot from the previous card's descriptor.
    std::array<uint8_t, ez::kDescriptorBufferSize> desc{};
    uint32_t returned = 0;
    const bool ok = Request(p, handle, ez::kGetDeviceDescriptor, desc.data(), desc.size(),
                            desc.data(), desc.size(), returned);
    // In a USB device descriptor the vendor id is at byte 8 and the product id at byte 10, hence
    // the 12 bytes required below.
    const uint16_t product = Le16(&desc[10]);
    const char* kind = product == kProductFifo4 ? "FIFO4"
                       : product == kProductMcp ? "MCP"
                                                : nullptr;
    // Another product of the same vendor is passed over silently.
    if (ok && returned >= 12 && Le16(&desc[8]) == vendor && kind != nullptr) {
      ++s.UsbAdapterCount;
      UsbAdapterInfo& info = s.UsbAdapterTable[static_cast<size_t>(slot)];
      // Has to be set before ReadBoardInfo, which returns at once for an entry that is not
      // present.
      info.Present = true;
      info.DeviceName = EzUsbDeviceName(slot);
      info.BoardKind = kind;
      ReadBoardInfo(p, handle, info);
    }
    EzUsbClose(p, handle);
  }
}

// Runs its queries in order and stops at the first failure. Fields read up to then keep their
// values, so only Present tells whether the entry is complete.
void ReadBoardInfo(Program& p, int32_t handle, UsbAdapterInfo& info) {
  if (!info.Present || handle == 0) return;
  const auto fail = [&] {
    p.app.MsgBox("Error getting Board Info");
    info.Present = false;
  };
  info.Descriptor1 = EzUsbGetStringDescriptor(p, handle, 1);
  if (info.Descriptor1 == kNone) return fail();
  info.Descriptor2 = EzUsbGetStringDescriptor(p, handle, 2);
  if (info.Descriptor2 == kNone) return fail();

  std::array<uint8_t, 3> buffer{};  // command 0: report firmware revision
  int32_t length = 1;
  if (EzUsbBulkTransfer(p, handle, 0, buffer, length, 0, UsbPipeDirection::kOut) != 1 ||
      length < 1) {
    return fail();
  }
  // Set again because the write above replaced it with its own count; the reply is two bytes.
  length = 2;
  if (EzUsbBulkTransfer(p, handle, 1, buffer, length, 0, UsbPipeDirection::kIn) != 1 ||
      length < 2) {
    return fail();
  }
  // Whole part first, then tenths: the bytes 2 and 5 give 2.5.
  info.FirmwareRev = static_cast<float>(buffer[0] + buffer[1] / 10.0);

  const uint16_t max_packet = EzUsbGetPipeMaxPacket(p, handle, 3);
  if (max_packet == 0) return fail();
  // Full-speed bulk pipes carry at most 64 bytes a packet, so a larger size means a high-speed
  // link.
  info.BusSpeed = max_packet > 64 ? "2" : "1.1";
}
