#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ezusb_driver.h"

namespace usbtest {

namespace ez = platform::ezusb;

// One answer of the fake driver: the bytes it writes into the output buffer (as many as fit) and
// the byte count it reports (by default the bytes written; a test may make it lie).
struct Reply {
  Reply(bool ok_in = true, std::vector<uint8_t> bytes_in = {},
        std::optional<uint32_t> returned_in = std::nullopt)
      : ok(ok_in), bytes(std::move(bytes_in)), returned(returned_in) {}
  bool ok;
  std::vector<uint8_t> bytes;
  std::optional<uint32_t> returned;
};

// A card as the fake driver answers for it. Every request is answered from the `script` entry
// for its code while that holds replies, otherwise from the card's fields.
struct FakeCard {
  uint16_t vendor = 0x0547;
  uint16_t product = 0xED03;
  std::map<uint8_t, std::vector<uint8_t>> strings;  // raw string descriptors by index
  std::array<uint16_t, ez::kMaxPipes> max_packet{64, 64, 0, 512};
  std::array<uint8_t, ez::kMaxPipes> endpoint{0x02, 0x86, 0x04, 0x88};
  std::deque<Reply> reads;  // bulk reads in order; none left: the read fails
  bool writes_ok = true;
  std::map<uint32_t, std::deque<Reply>> script;
};

// A raw string descriptor for ASCII text.
inline std::vector<uint8_t> StringDescriptor(const std::string& text) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char c : text) {
    d.push_back(static_cast<uint8_t>(c));
    d.push_back(0);
  }
  return d;
}

struct Call {
  enum Kind { kOpen, kIoctl, kClose };
  Kind kind = kOpen;
  std::string device;  // kOpen
  int32_t handle = 0;
  uint32_t code = 0;
  std::vector<uint8_t> in;
  size_t out_len = 0;
  std::vector<uint8_t> sent;  // a bulk write's data
};

// The driver for tests: cards by device name, every call recorded.
class ScriptedEzUsb : public platform::EzUsbDriver {
 public:
  std::map<std::string, FakeCard> cards;
  std::vector<Call> calls;

  FakeCard& AddCard(const std::string& device, uint16_t product = 0xED03) {
    FakeCard& c = cards[device];
    c.product = product;
    c.strings[1] = StringDescriptor("Zephrin USB SPI Adapter");
    c.strings[2] = StringDescriptor("FIFO4 SPI");
    return c;
  }

  int32_t Open(const std::string& device) override {
    Call call;
    call.device = device;
    calls.push_back(call);
    auto it = cards.find(device);
    if (it == cards.end()) return 0;
    const int32_t h = next_handle_++;
    open_[h] = device;
    return h;
  }

  void Close(int32_t handle) override {
    Call call;
    call.kind = Call::kClose;
    call.handle = handle;
    calls.push_back(call);
    open_.erase(handle);
  }

  bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len, uint8_t* out,
                 size_t out_len, uint32_t& returned) override {
    Call call;
    call.kind = Call::kIoctl;
    call.handle = handle;
    call.code = code;
    call.in.assign(in, in + in_len);
    call.out_len = out_len;
    if (code == ez::kBulkWrite) call.sent.assign(out, out + out_len);
    calls.push_back(call);
    returned = 0;
    auto it = open_.find(handle);
    if (it == open_.end()) return false;
    const Reply r = Answer(cards[it->second], call);
    const size_t n = std::min(r.bytes.size(), out_len);
    if (n > 0) std::memcpy(out, r.bytes.data(), n);
    returned = r.returned.value_or(static_cast<uint32_t>(code == ez::kBulkWrite ? out_len : n));
    return r.ok;
  }

  std::vector<Call> Ioctls() const {
    std::vector<Call> v;
    for (const Call& c : calls)
      if (c.kind == Call::kIoctl) v.push_back(c);
    return v;
  }
  std::vector<Call> Ioctls(uint32_t code) const {
    std::vector<Call> v;
    for (const Call& c : calls)
      if (c.kind == Call::kIoctl && c.code == code) v.push_back(c);
    return v;
  }
  int OpenHandles() const { return static_cast<int>(open_.size()); }

 private:
  static Reply Answer(FakeCard& card, const Call& call) {
    auto s = card.script.find(call.code);
    if (s != card.script.end() && !s->second.empty()) {
      Reply r = s->second.front();
      s->second.pop_front();
      return r;
    }
    switch (call.code) {
      case ez::kGetDeviceDescriptor: {
        std::vector<uint8_t> d(18, 0);
        d[0] = 18;
        d[1] = 1;
        d[8] = static_cast<uint8_t>(card.vendor);
        d[9] = static_cast<uint8_t>(card.vendor >> 8);
        d[10] = static_cast<uint8_t>(card.product);
        d[11] = static_cast<uint8_t>(card.product >> 8);
        return {true, d};
      }
      case ez::kGetStringDescriptor: {
        auto it = card.strings.find(call.in.at(0));
        if (it == card.strings.end()) return {false, {}};
        return {true, it->second};
      }
      case ez::kGetPipeInfo: {
        std::vector<uint8_t> t(ez::kPipeTableSize, 0);
        for (int i = 0; i < ez::kMaxPipes; ++i) {
          const size_t at = ez::kPipeHeaderSize + ez::kPipeRecordSize * static_cast<size_t>(i);
          t[at] = static_cast<uint8_t>(card.max_packet[static_cast<size_t>(i)]);
          t[at + 1] = static_cast<uint8_t>(card.max_packet[static_cast<size_t>(i)] >> 8);
          t[at + 2] = card.endpoint[static_cast<size_t>(i)];
        }
        return {true, t};
      }
      case ez::kBulkWrite:
        return {card.writes_ok, {}};
      case ez::kBulkRead: {
        if (card.reads.empty()) return {false, {}};
        Reply r = card.reads.front();
        card.reads.pop_front();
        return r;
      }
      default:
        return {false, {}};
    }
  }

  int32_t next_handle_ = 100;
  std::map<int32_t, std::string> open_;
};

}  // namespace usbtest
