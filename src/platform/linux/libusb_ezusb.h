#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ezusb_driver.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace platform {

// The EZ-USB driver requests on libusb-1.0. "Ezusb-0".."Ezusb-3" are the first four attached
// devices with the adapter's vendor id, ordered by bus number and then port path.
//
// The libusb handle and the claimed first interface stay open underneath the program's
// Open/Close pairs: Open hands out a handle id for an already connected slot without touching
// the device, Close only retires the id, and the pipe table and device descriptor come from what
// was read when the slot was connected. A sample therefore costs its two bulk transfers. A slot
// is dropped when a request finds the device gone (LIBUSB_ERROR_NO_DEVICE) and connected afresh
// at its next Open; the device descriptor request (issued only by the scan) checks that the
// slot's device is still the one at that position.
class LibUsbEzUsb final : public EzUsbDriver {
 public:
  explicit LibUsbEzUsb(uint16_t vendor_id, unsigned timeout_ms = 1000);
  ~LibUsbEzUsb() override;
  LibUsbEzUsb(const LibUsbEzUsb&) = delete;
  LibUsbEzUsb& operator=(const LibUsbEzUsb&) = delete;

  int32_t Open(const std::string& device_name) override;
  bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len, uint8_t* out,
                 size_t out_len, uint32_t& returned) override;
  void Close(int32_t handle) override;
  EzUsbOpenError LastOpenError() const override { return last_open_error_; }

  // What the driver did to the bus beyond transfers, for tests and measurements.
  struct Counters {
    int64_t enumerations = 0;  // device list reads
    int64_t connects = 0;      // libusb_open + claim
    int64_t transfers = 0;     // bulk or interrupt transfers
    int64_t control_requests = 0;
  };
  const Counters& counters() const { return counters_; }

 private:
  struct Pipe {
    uint8_t endpoint = 0;
    uint16_t max_packet = 0;
    uint8_t type = 0;  // LIBUSB_TRANSFER_TYPE_*
  };
  struct Identity {
    uint8_t bus = 0;
    std::vector<uint8_t> ports;
    uint8_t address = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Slot {
    libusb_device_handle* handle = nullptr;
    int interface_number = -1;
    Identity identity;
    std::array<uint8_t, 18> device_descriptor{};
    std::vector<Pipe> pipes;
    std::optional<uint16_t> language;
    uint64_t generation = 0;
  };
  struct HandleEntry {
    int slot = 0;
    uint64_t generation = 0;
    bool fresh = false;  // the slot was connected by this handle's Open
  };

  bool EnsureContext();
  // The adapter devices, in slot order, with a reference each; free with UnrefAll.
  std::vector<std::pair<libusb_device*, Identity>> Enumerate();
  static void UnrefAll(std::vector<std::pair<libusb_device*, Identity>>& devices);
  bool Connect(int slot);
  void Drop(int slot);
  Slot* Lookup(int32_t handle);
  // Drops the slot when the device has gone; returns ok.
  bool Check(int slot, int result);

  bool DeviceDescriptor(int32_t handle, uint8_t* out, size_t out_len, uint32_t& returned);
  bool StringDescriptor(Slot& s, int slot, uint8_t index, uint8_t* out, size_t out_len,
                        uint32_t& returned);
  bool PipeTable(const Slot& s, uint8_t* out, size_t out_len, uint32_t& returned);
  bool Bulk(Slot& s, int slot, bool read, const uint8_t* in, size_t in_len, uint8_t* out,
            size_t out_len, uint32_t& returned);

  uint16_t vendor_id_;
  unsigned timeout_ms_;
  libusb_context* ctx_ = nullptr;
  bool init_failed_ = false;
  std::array<Slot, 4> slots_;
  std::map<int32_t, HandleEntry> handles_;
  int32_t next_handle_ = 1;
  EzUsbOpenError last_open_error_ = EzUsbOpenError::kNone;
  Counters counters_;
};

// "Ezusb-0".."Ezusb-3" -> 0..3; anything else -> -1.
int EzUsbSlotOfName(const std::string& device_name);

}  // namespace platform
