#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Why an Open gave no handle, for the windows to tell a missing card from a permission problem.
enum class EzUsbOpenError {
  kNone,         // the last Open succeeded
  kNoDevice,     // no card behind that device name
  kPermission,   // a card is there but this user may not open it (see the udev rule)
  kBusy,         // another program holds the card's interface
  kUnavailable,  // the USB library or driver could not be used at all
};

// The EZ-USB general-purpose driver as the program uses it: open a card by device name
// ("Ezusb-0" .. "Ezusb-3"), issue synchronous device-control requests, close.
class EzUsbDriver {
 public:
  virtual ~EzUsbDriver() = default;
  // A non-zero handle, or 0 when the device cannot be opened.
  virtual int32_t Open(const std::string& device_name) = 0;
  // One request. `in` is the input buffer, `out` the output buffer of `out_len` bytes;
  // `returned` receives the bytes the driver returns. True on success. `in` and `out` may be the
  // same buffer (the pipe table and device descriptor requests pass one buffer both ways).
  virtual bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
                         uint8_t* out, size_t out_len, uint32_t& returned) = 0;
  // Closing handle 0 does nothing.
  virtual void Close(int32_t handle) = 0;
  // The reason the most recent Open failed; kNone after one that succeeded.
  virtual EzUsbOpenError LastOpenError() const { return EzUsbOpenError::kNone; }
};

// The device-control requests the program issues, their buffers and the pipe-table layout.
// Shared by the caller (links/ezusb) and every driver behind the interface (libusb, simulated
// cards, test fakes). Multi-byte numbers in the buffers are little-endian.
namespace ezusb {
inline constexpr uint32_t kGetPipeInfo = 0x00222000;          // in/out: the pipe table
inline constexpr uint32_t kGetDeviceDescriptor = 0x00222004;  // in/out: descriptor buffer
inline constexpr uint32_t kGetStringDescriptor = 0x00222044;  // in: string request
inline constexpr uint32_t kBulkRead = 0x0022204E;             // in: pipe block; out: data read
inline constexpr uint32_t kBulkWrite = 0x00222051;            // in: pipe block; out: the data sent

inline constexpr size_t kPipeTableSize = 356;  // 16-byte interface header, 17 pipe records
inline constexpr size_t kPipeHeaderSize = 16;
inline constexpr size_t kPipeRecordSize = 20;
inline constexpr int kMaxPipes = 17;                  // pipes 0..16
inline constexpr size_t kPipeMaxPacketOffset = 0;     // 16-bit, within a record
inline constexpr size_t kPipeEndpointOffset = 2;      // 8-bit; bit 7 set: card to host
inline constexpr size_t kDescriptorBufferSize = 147;  // the 18-byte device descriptor first
inline constexpr size_t kStringRequestSize = 5;       // index, 0, 0, 0, 0x1B
inline constexpr size_t kPipeBlockSize = 4;           // the pipe index, 32-bit
}  // namespace ezusb

}  // namespace platform
