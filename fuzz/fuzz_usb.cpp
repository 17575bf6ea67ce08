// The adapter link on device-supplied bytes: a driver that answers every request from the fuzz
// input (success or failure, any byte count it likes, any contents) feeds the scan (device and
// string descriptors, firmware reply, pipe table), the transfer and setup replies and the bulk
// transfer loop. Bytes past the count the driver returns are poisoned with 0xEE, a value the
// driver never returns, so reading past what the device sent shows in the results.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/program.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "platform/ezusb_driver.h"
#include "toolkit/headless.h"

namespace {

constexpr uint8_t kPoison = 0xEE;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  // A device byte: anything but the poison value.
  uint8_t DeviceByte() {
    const uint8_t b = Byte();
    return b == kPoison ? 0 : b;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class FuzzDriver final : public platform::EzUsbDriver {
 public:
  void Feed(Input& in) { in_ = &in; }
  int32_t Open(const std::string&) override { return in_->Byte() & 1 ? ++handles_ : 0; }
  void Close(int32_t) override {}
  bool IoControl(int32_t, uint32_t code, const uint8_t*, size_t, uint8_t* out, size_t out_len,
                 uint32_t& returned) override {
    const uint8_t how = in_->Byte();
    // The count returned: usually what it wrote, sometimes any 16-bit number.
    size_t claim = how & 2 ? in_->Word() : in_->Byte();
    if (code == platform::ezusb::kBulkWrite) {  // `out` is the host's data: only counted
      returned = static_cast<uint32_t>(claim);
      return how & 1;
    }
    const size_t written = claim < out_len ? claim : out_len;
    for (size_t i = 0; i < out_len; ++i) out[i] = i < written ? in_->DeviceByte() : kPoison;
    returned = static_cast<uint32_t>(claim);
    return how & 1;
  }

 private:
  Input* in_ = nullptr;
  int32_t handles_ = 0;
};

void CheckText(const std::string& text) {
  // 0xEE would decode to U+00EE, two bytes C3 AE.
  if (text.find("\xC3\xAE") != std::string::npos) std::abort();
}

}  // namespace

namespace {

// One program for every input (its sample buffers are large); each run starts with the adapter
// fields cleared.
struct Bed {
  Bed() : p(app, Services()) {}
  platform::Services Services() {
    platform::Services os;
    os.ezusb = &driver;
    return os;
  }
  FuzzDriver driver;
  tk::HeadlessApp app;
  Program p;
};

void Reset(ProgramState& s) {
  s.UsbAdapterTable = {};
  s.UsbAdapterCount = 0;
  s.UsbAdapterIndex = 0;
  s.CurrentUsbAdapter = {};
  s.UsbReady = false;
  s.UsbSpiOut = {};
  s.UsbSpiIn = {};
  s.UsbSpiChipSelect = 0;
  s.UsbSpiWordCount = 0;
  s.UsbStaticBits = 0;
  s.UsbWordDelay = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Bed* bed = new Bed;
  Input in(data, size);
  bed->driver.Feed(in);
  bed->app.messages.clear();
  Program& p = bed->p;
  ProgramState& s = p.state;
  Reset(s);

  UsbSelectAdapter(p);
  for (const UsbAdapterInfo& info : s.UsbAdapterTable) {
    CheckText(info.Descriptor1);
    CheckText(info.Descriptor2);
    if (info.Present && info.BusSpeed != "2" && info.BusSpeed != "1.1") std::abort();
  }
  if (s.UsbReady != (s.UsbAdapterIndex >= 0)) std::abort();

  s.UsbReady = true;
  s.CurrentUsbAdapter.DeviceName = "Ezusb-0";
  s.UsbSpiChipSelect = in.Byte();
  s.UsbDataPolarity = in.Byte() & 1;
  const uint8_t asked = in.Byte();
  std::array<int32_t, 255> words{};
  for (int k = 0; k < 16; ++k) words[static_cast<size_t>(k)] = static_cast<int32_t>(in.Word());
  std::array<int32_t, 16> reply{};
  const int n = UsbSpiTransfer(p, std::span(words).first(asked), reply);
  if (n > 16 || (s.UsbReady && n != std::min<int>(asked, 16))) std::abort();
  if (s.UsbSpiChipSelect < 1 || s.UsbSpiChipSelect > 5) std::abort();
  // The reply handed back is the one the state keeps, made or not.
  for (int k = 1; k <= std::min<int>(asked, 16); ++k) {
    if (reply[static_cast<size_t>(k - 1)] != s.UsbSpiIn[static_cast<size_t>(k)]) std::abort();
  }
  if (s.UsbReady) {
    for (int k = 1; k <= n; ++k) {
      const int32_t w = s.UsbSpiIn[static_cast<size_t>(k)];
      if (w < 0 || w > 0xFFFF || (w >> 8) == kPoison || (w & 0xFF) == kPoison) std::abort();
    }
  }
  UsbSpiReadSetup(p);
  if (s.UsbReady && (s.UsbWordDelay == kPoison || (s.UsbStaticBits & ~0x78) != 0)) std::abort();

  const int32_t h = EzUsbOpen(p, "Ezusb-1");
  CheckText(EzUsbGetStringDescriptor(p, h, in.Byte()));
  EzUsbGetPipeMaxPacket(p, h, in.Byte());
  std::vector<uint8_t> buffer(in.Byte() % 64);
  int32_t length = static_cast<int32_t>(static_cast<int16_t>(in.Word()));
  const int16_t pipe = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
  const int32_t count = in.Byte() % 4;
  const int32_t r = EzUsbBulkTransfer(p, h, pipe, buffer, length, count);
  if (h == 0 ? r != -2 : (r != 0 && r != 1)) std::abort();
  if (r == 1 && (length < 0 || static_cast<size_t>(length) > buffer.size())) std::abort();
  EzUsbClose(p, h);
  return 0;
}
