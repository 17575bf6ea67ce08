#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ezusb_driver.h"

struct Program;
struct UsbAdapterInfo;

// The EZ-USB driver requests: opening a card by its device name, string descriptors, the pipe
// table, bulk transfers on one pipe, and the scan that fills UsbAdapterTable. The only code that
// talks to p.os.ezusb.

inline constexpr uint16_t kProductFifo4 = 0xED03;
inline constexpr uint16_t kProductMcp = 0xEF00;

// The vendor id the adapter cards report: ZEPHRIN_ADAPTER_VID from the environment (hexadecimal,
// with or without 0x) when it holds a valid 16-bit number, else the build's ZE_ADAPTER_VENDOR_ID.
uint16_t AdapterVendorId();
// "0x1209", "1209", "0X1209" -> 0x1209; empty text, other characters or more than 16 bits: none.
std::optional<uint16_t> ParseVendorId(std::string_view text);

// "Ezusb-" followed by the slot number.
std::string EzUsbDeviceName(int slot);

// A handle, or 0 when the device cannot be opened (or there is no driver).
int32_t EzUsbOpen(Program& p, const std::string& device_name);
// Closing handle 0 does nothing.
void EzUsbClose(Program& p, int32_t handle);
// Why Ezusb-0 gives no handle (kNone when it opens), for the windows to say "no card" or "no
// permission" after a scan that found nothing. The open error of the last slot a scan probes
// tells nothing about the first.
platform::EzUsbOpenError UsbAdapterOpenError(Program& p);

// String descriptor `index` as text: the low byte of each UTF-16 code unit, bytes 0x80..0xFF as
// the Latin-1 characters (stored as UTF-8). "None" on any failure; it may be empty.
std::string EzUsbGetStringDescriptor(Program& p, int32_t handle, int16_t index);
// Fills the 356-byte pipe table (input and output of one request). The request's result.
bool EzUsbGetPipeInfo(Program& p, int32_t handle, std::span<uint8_t> pipe_table);
// Maximum packet size of pipe 0..16; 0 on failure or for another pipe index.
uint16_t EzUsbGetPipeMaxPacket(Program& p, int32_t handle, uint8_t pipe);
// Which way a caller means a bulk transfer to go; the pipe table decides which way it goes.
enum class UsbPipeDirection { kAny, kIn, kOut };

// One bulk transfer on `pipe` (0..16): a read when the pipe's endpoint sends to the host, else a
// write of the first `length` bytes of `buffer`. `length` in: bytes to move, never more than
// `buffer` holds; out: bytes moved by the last request. A read is repeated `count` times more,
// each appended after the last. 1 success, 0 failure (also a pipe outside 0..16, or a pipe that
// goes the other way than `expect`: a reply read must not turn into a write of the host's own
// buffer), -2 no handle (nothing touched).
int32_t EzUsbBulkTransfer(Program& p, int32_t handle, int16_t pipe, std::span<uint8_t> buffer,
                          int32_t& length, int32_t count,
                          UsbPipeDirection expect = UsbPipeDirection::kAny);

// Probes Ezusb-0..Ezusb-3 and fills UsbAdapterTable and UsbAdapterCount.
void ScanUsbAdapters(Program& p);
// Reads the descriptors, firmware revision and bus speed of an identified card into `info`;
// on failure shows "Error getting Board Info" and clears its Present.
void ReadBoardInfo(Program& p, int32_t handle, UsbAdapterInfo& info);
