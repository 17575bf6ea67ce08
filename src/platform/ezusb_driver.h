#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The EZ-USB general-purpose driver as the program uses it: open a card by device name
// ("Ezusb-0" .. "Ezusb-3"), issue synchronous device-control requests, close.
class EzUsbDriver {
 public:
  virtual ~EzUsbDriver() = default;
  // A non-zero handle, or 0 when the device cannot be opened.
  virtual int32_t Open(const std::string& device_name) = 0;
  // One request. `in` is the input buffer, `out` the output buffer of `out_len` bytes;
  // `returned` receives the bytes the driver returns. True on success.
  virtual bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
                         uint8_t* out, size_t out_len, uint32_t& returned) = 0;
  // Closing handle 0 does nothing.
  virtual void Close(int32_t handle) = 0;
};

}  // namespace platform
