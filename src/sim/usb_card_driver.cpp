/*
 * Emulates the EZ-USB driver in memory: a device name opens a handle on the card in one of four
 * slots, and each request on that handle is answered from that card's descriptors, endpoints or
 * bulk transfers. A handle stores only a card pointer, while the slots own the cards, so a request
 * first looks for that pointer among the slots again. Cards must therefore be plugged in before
 * they are opened. Bulk requests can also wait on an optional clock to model the time spent on the
 * bus.
 */
#include "sim/usb_card_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sim {

namespace ez = platform::ezusb;

SimEzUsb::SimEzUsb(uint16_t vendor_id, UsbSpiTarget* target)
    : vendor_id_(vendor_id), target_(target) {
  handles_.reserve(8);
}

SimEzUsb::SimEzUsb(uint16_t vendor_id, UsbSpiTarget* target, const UsbCardConfig& config)
    : SimEzUsb(vendor_id, target) {
  // The first present slot in ascending order takes the faults and quirks: with cards in slots 1
  // and 3, slot 1 gets them.
  bool first = true;
  for (int slot = 0; slot < 4; ++slot) {
    const UsbCardConfig::Slot& s = config.slots[static_cast<size_t>(slot)];
    if (!s.present) continue;
    UsbCard& c = Plug(slot, s.kind, s.high_speed);
    if (first) {
      if (config.fail_write > 0) c.FailWriteAfter(config.fail_write);
      if (config.fail_read > 0) c.FailReadAfter(config.fail_read);
      // Zero is a real setting here (off the bus at once), so only a negative value means no
      // unplugging, unlike the two counts above.
      if (config.unplug >= 0) c.UnplugAfter(config.unplug);
      c.SetQuirks(config.quirks);
      first = false;
    }
  }
}

SimEzUsb::~SimEzUsb() = default;

UsbCard& SimEzUsb::Plug(int slot, UsbCardKind kind, bool high_speed) {
  // A slot outside 0..3 makes at() throw; a negative one becomes a huge index first.
  auto& s = slots_.at(static_cast<size_t>(slot));
  s = std::make_unique<UsbCard>(kind, vendor_id_, high_speed, target_);
  return *s;
}

void SimEzUsb::Unplug(int slot) { slots_.at(static_cast<size_t>(slot)).reset(); }

UsbCard* SimEzUsb::card(int slot) {
  if (slot < 0 || slot >= 4) return nullptr;
  UsbCard* c = slots_[static_cast<size_t>(slot)].get();
  return c != nullptr && c->plugged() ? c : nullptr;
}

int32_t SimEzUsb::Open(const std::string& device_name) {
  static constexpr char kPrefix[] = "Ezusb-";
  // sizeof counts the terminating zero, so n is 6 and only 7-character names pass.
  constexpr size_t n = sizeof(kPrefix) - 1;
  last_open_error_ = platform::EzUsbOpenError::kNoDevice;
  if (device_name.size() != n + 1 || device_name.compare(0, n, kPrefix) != 0) return 0;
  // Any last character other than 0 to 3 gives an index that card() turns into null.
  const UsbCard* c = card(device_name[n] - '0');
  if (c == nullptr) return 0;
  last_open_error_ = platform::EzUsbOpenError::kNone;
  const int32_t h = next_handle_++;
  handles_.push_back({h, c});
  return h;
}

void SimEzUsb::Close(int32_t handle) {
  auto it = FindHandle(handle);
  if (it != handles_.end()) handles_.erase(it);
}

std::vector<std::pair<int32_t, const UsbCard*>>::iterator SimEzUsb::FindHandle(int32_t handle) {
  return std::find_if(handles_.begin(), handles_.end(),
                      [handle](const auto& h) { return h.first == handle; });
}

bool SimEzUsb::IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
                         uint8_t* out, size_t out_len, uint32_t& returned) {
  returned = 0;
  ++requests_;
  auto it = FindHandle(handle);
  if (it == handles_.end()) return false;
  // The handle's card must still be in its slot and on the bus.
  UsbCard* c = nullptr;
  // Only addresses are compared, because the stored pointer may outlive its card; card() then also
  // rejects one that has left the bus.
  for (int slot = 0; slot < 4; ++slot) {
    if (slots_[static_cast<size_t>(slot)].get() == it->second) c = card(slot);
  }
  if (c == nullptr) return false;

  // A short buffer truncates the reply and still succeeds: 18 descriptor bytes into room for 8
  // return 8.
  const auto give = [&](const uint8_t* data, size_t n) {
    n = std::min(n, out_len);
    if (n > 0 && out != nullptr) std::memmove(out, data, n);
    returned = static_cast<uint32_t>(n);
    return true;
  };
  switch (code) {
    case ez::kGetDeviceDescriptor: {
      const auto d = c->DeviceDescriptor();
      return give(d.data(), d.size());
    }
    case ez::kGetStringDescriptor: {
      if (in == nullptr || in_len < 1) return false;
      const auto d = c->StringDescriptor(in[0]);
      return d && give(d->data(), d->size());
    }
    case ez::kGetPipeInfo: {
      std::array<uint8_t, ez::kPipeTableSize> table{};
      const auto endpoints = c->Endpoints();
      for (size_t k = 0; k < endpoints.size() && k < ez::kMaxPipes; ++k) {
        uint8_t* r = table.data() + ez::kPipeHeaderSize + ez::kPipeRecordSize * k;
        // Low byte first: a packet size of 512 is stored as 0x00, 0x02.
        r[ez::kPipeMaxPacketOffset] = static_cast<uint8_t>(endpoints[k].max_packet);
        r[ez::kPipeMaxPacketOffset + 1] = static_cast<uint8_t>(endpoints[k].max_packet >> 8);
        r[ez::kPipeEndpointOffset] = endpoints[k].address;
      }
      return give(table.data(), table.size());
    }
    case ez::kBulkRead:
    case ez::kBulkWrite: {
      if (in == nullptr || in_len < ez::kPipeBlockSize) return false;
      // The pipe index is little-endian; the top byte is widened before its shift so that it
      // cannot reach the sign bit of an int.
      const uint32_t pipe = static_cast<uint32_t>(in[0] | in[1] << 8 | in[2] << 16) |
                            static_cast<uint32_t>(in[3]) << 24;
      const auto endpoints = c->Endpoints();
      if (pipe >= endpoints.size()) return false;
      const uint8_t ep = endpoints[pipe].address;
      if (clock_ != nullptr) clock_->WaitUntil(clock_->MonotonicSeconds() + c->RequestSeconds());
      if (code == ez::kBulkWrite) {
        // Bit 7 of an endpoint address marks the IN direction, so 0x81 can only be read and 0x01
        // only written.
        if (ep & 0x80) return false;
        // For a write, the out buffer carries the host's data to the card.
        if (!c->BulkOut(ep, out, out_len)) return false;
        returned = static_cast<uint32_t>(out_len);
        return true;
      }
      if (!(ep & 0x80)) return false;
      const std::optional<size_t> n = c->BulkIn(ep, out, out_len);
      if (!n) return false;
      returned = static_cast<uint32_t>(*n);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace sim
