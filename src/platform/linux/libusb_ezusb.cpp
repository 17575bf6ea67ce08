/*
 * Answers the EZ-USB device-control requests with libusb calls on up to four cards. Open turns a
 * name into a slot, connects the slot if it has no libusb handle, and gives out an id stamped with
 * the slot's generation. IoControl picks a helper by request code: pipe and device descriptor
 * replies come from data cached in the slot, while string and bulk requests go to the device.
 * Results of those two pass through Check, which drops the slot when the device is gone and so
 * makes its earlier ids stale.
 */
#include "platform/linux/libusb_ezusb.h"

#include <libusb.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace ez = ezusb;

int EzUsbSlotOfName(const std::string& device_name) {
  static constexpr char kPrefix[] = "Ezusb-";
  constexpr size_t n = sizeof(kPrefix) - 1;
  // The exact length is checked first, so "Ezusb-12" gives -1 instead of being read as slot 1.
  if (device_name.size() != n + 1 || device_name.compare(0, n, kPrefix) != 0) return -1;
  const char c = device_name[n];
  return c >= '0' && c <= '3' ? c - '0' : -1;
}

LibUsbEzUsb::LibUsbEzUsb(uint16_t vendor_id, unsigned timeout_ms)
    : vendor_id_(vendor_id), timeout_ms_(timeout_ms) {}

LibUsbEzUsb::~LibUsbEzUsb() {
  for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot) Drop(slot);
  if (ctx_ != nullptr) libusb_exit(ctx_);
}

// libusb starts at the first Open, so a program that never uses the adapter never touches USB.
bool LibUsbEzUsb::EnsureContext() {
  if (ctx_ != nullptr) return true;
  if (init_failed_) return false;
  if (libusb_init(&ctx_) != LIBUSB_SUCCESS) {
    ctx_ = nullptr;
    init_failed_ = true;
    return false;
  }
  return true;
}

std::vector<std::pair<libusb_device*, LibUsbEzUsb::Identity>> LibUsbEzUsb::Enumerate() {
  std::vector<std::pair<libusb_device*, Identity>> found;
  libusb_device** list = nullptr;
  ++counters_.enumerations;
  const ssize_t n = libusb_get_device_list(ctx_, &list);
  for (ssize_t i = 0; i < n; ++i) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(list[i], &d) != LIBUSB_SUCCESS) continue;
    if (d.idVendor != vendor_id_) continue;
    Identity id;
    id.bus = libusb_get_bus_number(list[i]);
    id.address = libusb_get_device_address(list[i]);
    uint8_t ports[8];
    const int depth = libusb_get_port_numbers(list[i], ports, sizeof(ports));
    if (depth > 0) id.ports.assign(ports, ports + depth);
    // Freeing the list below also drops its references, so each device kept needs one of its own.
    found.emplace_back(libusb_ref_device(list[i]), std::move(id));
  }
  if (list != nullptr) libusb_free_device_list(list, 1);
  // Slot numbers are positions in this order. Port paths compare element by element, so on one bus
  // {1, 4} comes before {2}. The address, which can change when a device is plugged in again, only
  // breaks ties.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.second.bus != b.second.bus) return a.second.bus < b.second.bus;
    if (a.second.ports != b.second.ports) return a.second.ports < b.second.ports;
    return a.second.address < b.second.address;
  });
  return found;
}

void LibUsbEzUsb::UnrefAll(std::vector<std::pair<libusb_device*, Identity>>& devices) {
  for (auto& d : devices) libusb_unref_device(d.first);
  devices.clear();
}

// Opens the device at position `slot` of the listing. Everything is gathered in `fresh` and moved
// into the slot only after the interface is claimed, so a failure leaves the slot as it was.
bool LibUsbEzUsb::Connect(int slot) {
  auto devices = Enumerate();
  if (slot >= static_cast<int>(devices.size())) {
    UnrefAll(devices);
    last_open_error_ = EzUsbOpenError::kNoDevice;
    return false;
  }
  libusb_device* dev = devices[static_cast<size_t>(slot)].first;
  Slot fresh;
  fresh.identity = devices[static_cast<size_t>(slot)].second;
  // Records the reason, closes the handle if one was opened and gives back the references. Errors
  // not named here become kNoDevice.
  const auto fail = [&](int r) {
    last_open_error_ = r == LIBUSB_ERROR_ACCESS   ? EzUsbOpenError::kPermission
                       : r == LIBUSB_ERROR_BUSY   ? EzUsbOpenError::kBusy
                       : r == LIBUSB_ERROR_NO_MEM ? EzUsbOpenError::kUnavailable
                                                  : EzUsbOpenError::kNoDevice;
    if (fresh.handle != nullptr) libusb_close(fresh.handle);
    UnrefAll(devices);
    return false;
  };

  libusb_device_descriptor d{};
  if (int r = libusb_get_device_descriptor(dev, &d); r != LIBUSB_SUCCESS) return fail(r);
  // libusb gives the 16-bit fields in host byte order, so the 18 wire bytes are rebuilt low byte
  // first: a bcdUSB of 0x0200 becomes 00 02.
  const uint8_t raw[18] = {d.bLength,
                           d.bDescriptorType,
                           static_cast<uint8_t>(d.bcdUSB),
                           static_cast<uint8_t>(d.bcdUSB >> 8),
                           d.bDeviceClass,
                           d.bDeviceSubClass,
                           d.bDeviceProtocol,
                           d.bMaxPacketSize0,
                           static_cast<uint8_t>(d.idVendor),
                           static_cast<uint8_t>(d.idVendor >> 8),
                           static_cast<uint8_t>(d.idProduct),
                           static_cast<uint8_t>(d.idProduct >> 8),
                           static_cast<uint8_t>(d.bcdDevice),
                           static_cast<uint8_t>(d.bcdDevice >> 8),
                           d.iManufacturer,
                           d.iProduct,
                           d.iSerialNumber,
                           d.bNumConfigurations};
  std::copy(std::begin(raw), std::end(raw), fresh.device_descriptor.begin());

  // The first interface of the configuration in use; its endpoints in descriptor order are the
  // pipes 0, 1, 2, ...
  libusb_config_descriptor* config = nullptr;
  // An unconfigured device has no active configuration; its first one is read instead.
  if (libusb_get_active_config_descriptor(dev, &config) != LIBUSB_SUCCESS || config == nullptr) {
    config = nullptr;
    if (int r = libusb_get_config_descriptor(dev, 0, &config); r != LIBUSB_SUCCESS) return fail(r);
  }
  if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
    const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
    fresh.interface_number = alt.bInterfaceNumber;
    const int count = std::min<int>(alt.bNumEndpoints, ez::kMaxPipes);
    for (int i = 0; i < count; ++i) {
      const libusb_endpoint_descriptor& e = alt.endpoint[i];
      // Bits 0 to 10 of wMaxPacketSize are the size and the bits above count extra transactions,
      // so 0x1400 is stored as 0x400, 1024 bytes.
      fresh.pipes.push_back({e.bEndpointAddress, static_cast<uint16_t>(e.wMaxPacketSize & 0x7FF),
                             static_cast<uint8_t>(e.bmAttributes & 0x3)});
    }
  }
  libusb_free_config_descriptor(config);
  if (fresh.interface_number < 0) return fail(LIBUSB_ERROR_NOT_FOUND);

  ++counters_.connects;
  if (int r = libusb_open(dev, &fresh.handle); r != LIBUSB_SUCCESS) {
    fresh.handle = nullptr;
    return fail(r);
  }
  libusb_set_auto_detach_kernel_driver(fresh.handle, 1);  // not supported everywhere: ignored
  if (int r = libusb_claim_interface(fresh.handle, fresh.interface_number); r != LIBUSB_SUCCESS) {
    return fail(r);
  }
  UnrefAll(devices);
  // `fresh` starts at generation 0, so the slot's count is carried on. After a first connect at 1,
  // Drop makes it 2 and the next connect 3, and an id stamped 1 no longer matches.
  fresh.generation = slots_[static_cast<size_t>(slot)].generation + 1;
  slots_[static_cast<size_t>(slot)] = std::move(fresh);
  last_open_error_ = EzUsbOpenError::kNone;
  return true;
}

// References to the slot survive this but see an empty one, so the old handle and pipes must not
// be used afterwards.
void LibUsbEzUsb::Drop(int slot) {
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (s.handle != nullptr) {
    libusb_release_interface(s.handle, s.interface_number);
    libusb_close(s.handle);
  }
  const uint64_t generation = s.generation + 1;
  s = Slot{};
  s.generation = generation;
}

int32_t LibUsbEzUsb::Open(const std::string& device_name) {
  const int slot = EzUsbSlotOfName(device_name);
  if (slot < 0) {
    last_open_error_ = EzUsbOpenError::kNoDevice;
    return 0;
  }
  if (!EnsureContext()) {
    last_open_error_ = EzUsbOpenError::kUnavailable;
    return 0;
  }
  bool fresh = false;
  if (slots_[static_cast<size_t>(slot)].handle == nullptr) {
    if (!Connect(slot)) return 0;
    fresh = true;
  }
  // Ids run from 1 to INT32_MAX - 1: the increment cannot overflow, and 0 stays free to mean
  // failure.
  if (next_handle_ == INT32_MAX) next_handle_ = 1;
  const int32_t id = next_handle_++;
  handles_[id] = {slot, slots_[static_cast<size_t>(slot)].generation, fresh};
  last_open_error_ = EzUsbOpenError::kNone;
  return id;
}

void LibUsbEzUsb::Close(int32_t handle) { handles_.erase(handle); }

// Gives null for an id that was closed or never issued, and for one whose slot was dropped or
// reconnected since the id was stamped.
LibUsbEzUsb::Slot* LibUsbEzUsb::Lookup(int32_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return nullptr;
  Slot& s = slots_[static_cast<size_t>(it->second.slot)];
  if (s.handle == nullptr || s.generation != it->second.generation) return nullptr;
  return &s;
}

bool LibUsbEzUsb::Check(int slot, int result) {
  if (result == LIBUSB_ERROR_NO_DEVICE) Drop(slot);
  return result >= 0;
}

bool LibUsbEzUsb::IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
                            uint8_t* out, size_t out_len, uint32_t& returned) {
  returned = 0;
  // Handled before Lookup because this request can bring a stale id back to life, which Lookup
  // would refuse.
  if (code == ez::kGetDeviceDescriptor) return DeviceDescriptor(handle, out, out_len, returned);
  Slot* s = Lookup(handle);
  if (s == nullptr) return false;
  const int slot = handles_[handle].slot;
  switch (code) {
    case ez::kGetPipeInfo:
      return PipeTable(*s, out, out_len, returned);
    case ez::kGetStringDescriptor:
      if (in == nullptr || in_len < 1) return false;
      return StringDescriptor(*s, slot, in[0], out, out_len, returned);
    case ez::kBulkRead:
    case ez::kBulkWrite:
      return Bulk(*s, slot, code == ez::kBulkRead, in, in_len, out, out_len, returned);
    default:
      return false;
  }
}

bool LibUsbEzUsb::DeviceDescriptor(int32_t handle, uint8_t* out, size_t out_len,
                                   uint32_t& returned) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return false;
  HandleEntry& entry = it->second;
  Slot* s = Lookup(handle);
  // If this id's Open made the connection, Connect has already listed the bus, so the first
  // request skips a second listing. `fresh` is cleared below, so later requests do check.
  if (s != nullptr && !entry.fresh) {
    // The scan asks this once per slot: make sure the slot still holds the same device.
    auto devices = Enumerate();
    const bool same = entry.slot < static_cast<int>(devices.size()) &&
                      devices[static_cast<size_t>(entry.slot)].second == s->identity;
    UnrefAll(devices);
    if (!same) {
      Drop(entry.slot);
      s = nullptr;
    }
  }
  if (s == nullptr) {
    if (!Connect(entry.slot)) return false;
    s = &slots_[static_cast<size_t>(entry.slot)];
    // The caller's id moves to the new generation and works again without another Open. Other ids
    // on the slot keep their old stamp and stay stale.
    entry.generation = s->generation;
  }
  entry.fresh = false;
  const size_t n = std::min(out_len, s->device_descriptor.size());
  if (out != nullptr && n > 0) std::memcpy(out, s->device_descriptor.data(), n);
  returned = static_cast<uint32_t>(n);
  return true;
}

bool LibUsbEzUsb::StringDescriptor(Slot& s, int slot, uint8_t index, uint8_t* out, size_t out_len,
                                   uint32_t& returned) {
  uint8_t buf[255];
  // Strings other than 0 need a language id, fetched once per connection and kept in the slot.
  // Index 0 is the language list itself.
  if (index != 0 && !s.language) {
    ++counters_.control_requests;
    const int r = libusb_get_string_descriptor(s.handle, 0, 0, buf, sizeof(buf));
    if (!Check(slot, r)) return false;
    // The first language id of descriptor 0, when the device sent a whole one.
    if (r < 4 || buf[1] != LIBUSB_DT_STRING || buf[0] < 4) return false;
    // The id is little-endian after the two header bytes: 04 03 09 04 gives 0x0409.
    s.language = static_cast<uint16_t>(buf[2] | (buf[3] << 8));
  }
  ++counters_.control_requests;
  const int r =
      libusb_get_string_descriptor(s.handle, index, index == 0 ? 0 : *s.language, buf, sizeof(buf));
  if (!Check(slot, r)) return false;
  const size_t n = std::min({out_len, static_cast<size_t>(r), sizeof(buf)});
  if (out != nullptr && n > 0) std::memcpy(out, buf, n);
  returned = static_cast<uint32_t>(n);
  return true;
}

bool LibUsbEzUsb::PipeTable(const Slot& s, uint8_t* out, size_t out_len, uint32_t& returned) {
  std::array<uint8_t, ez::kPipeTableSize> table{};
  // Pipe k starts at 16 + 20 * k, so pipe 2 is at byte 56. Connect keeps at most 17 pipes, which
  // end exactly at byte 356; unused records stay zero.
  for (size_t k = 0; k < s.pipes.size(); ++k) {
    uint8_t* record = table.data() + ez::kPipeHeaderSize + ez::kPipeRecordSize * k;
    record[ez::kPipeMaxPacketOffset] = static_cast<uint8_t>(s.pipes[k].max_packet);
    record[ez::kPipeMaxPacketOffset + 1] = static_cast<uint8_t>(s.pipes[k].max_packet >> 8);
    record[ez::kPipeEndpointOffset] = s.pipes[k].endpoint;
    record[ez::kPipeEndpointOffset + 1] = s.pipes[k].type;
  }
  const size_t n = std::min(out_len, table.size());
  if (out != nullptr && n > 0) std::memcpy(out, table.data(), n);
  returned = static_cast<uint32_t>(n);
  return true;
}

bool LibUsbEzUsb::Bulk(Slot& s, int slot, bool read, const uint8_t* in, size_t in_len, uint8_t* out,
                       size_t out_len, uint32_t& returned) {
  if (in == nullptr || in_len < ez::kPipeBlockSize) return false;
  // The top byte is widened before its shift, since 0x80 or more shifted by 24 would not fit a
  // signed int.
  const uint32_t pipe = static_cast<uint32_t>(in[0] | (in[1] << 8) | (in[2] << 16)) |
                        (static_cast<uint32_t>(in[3]) << 24);
  if (pipe >= s.pipes.size()) return false;
  const Pipe& p = s.pipes[pipe];
  const bool pipe_in = (p.endpoint & LIBUSB_ENDPOINT_IN) != 0;
  // The endpoint address alone sets the transfer's direction, so a write request on an input pipe
  // would overwrite the caller's data.
  if (pipe_in != read) return false;
  if (p.type != LIBUSB_TRANSFER_TYPE_BULK && p.type != LIBUSB_TRANSFER_TYPE_INTERRUPT) {
    return false;
  }
  if (out_len == 0) return true;  // nothing to move
  if (out == nullptr) return false;
  const int length = static_cast<int>(std::min<size_t>(out_len, INT_MAX));
  int transferred = 0;
  ++counters_.transfers;
  const int r =
      p.type == LIBUSB_TRANSFER_TYPE_BULK
          ? libusb_bulk_transfer(s.handle, p.endpoint, out, length, &transferred, timeout_ms_)
          : libusb_interrupt_transfer(s.handle, p.endpoint, out, length, &transferred, timeout_ms_);
  // Set even when the transfer failed, because a timeout can strike after part of the data has
  // moved.
  returned = static_cast<uint32_t>(std::clamp(transferred, 0, length));
  // A stalled endpoint refuses transfers until its halt is cleared. This request still fails, but
  // the next one can get through.
  if (r == LIBUSB_ERROR_PIPE) libusb_clear_halt(s.handle, p.endpoint);
  return Check(slot, r);
}

}  // namespace platform
