// The libusb backend end to end: simulated adapter cards served to the real libusb through a
// umockdev testbed, driven by the program's adapter operations. Runs under umockdev-wrapper.

#include <errno.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/program.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "live_allocations.h"
#include "platform/clock.h"
#include "platform/linux/libusb_ezusb.h"
#include "platform_linux/umockdev_card_server.h"
#include "sim/bench.h"
#include "sim/usb_bench_target.h"
#include "toolkit/headless.h"

namespace {

using platform::EzUsbOpenError;

class StillClock final : public platform::Clock {
 public:
  float SecondsSinceMidnight() override { return 0; }
  double MonotonicSeconds() override { return 50.0; }
  void Spin(int32_t) override {}
  void WaitUntil(double) override {}
};

sim::BenchConfig QuietBench() {
  sim::BenchConfig c;
  c.noise = 0;
  c.bus_timing = false;
  c.rate_amp = 0;
  c.rate_offset = -15;
  c.temp_drift = 0;
  return c;
}

const int32_t kRateCode = static_cast<int32_t>(std::lround(2048 - 15 * 4.095));  // QV7790

class LibUsbUmockdevTest : public ::testing::Test {
 protected:
  LibUsbUmockdevTest() : bench_(clock_, QuietBench()), target_(bench_) {
    target_.SetModel("QV7790");
  }

  void AddCard(int port, sim::UsbCardKind kind = sim::UsbCardKind::kFifo4, bool high = true) {
    server_.AddCard(port, kind, AdapterVendorId(), high, &target_);
  }
  // The driver starts libusb at its first Open, after the devices are in the testbed.
  Program& P() {
    if (!driver_) {
      driver_ = std::make_unique<platform::LibUsbEzUsb>(AdapterVendorId());
      platform::Services s;
      s.ezusb = driver_.get();
      p_ = std::make_unique<Program>(app_, s);
    }
    return *p_;
  }
  void SelectGyro() {
    UsbSelectAdapter(P());
    ASSERT_TRUE(P().state.UsbReady);
    P().state.UsbDataPolarity = false;
    P().state.UsbSpiChipSelect = 1;
    uint8_t bits = 0x60, delay = 10;
    UsbSpiSetWordDelay(P(), delay);
    UsbSpiSetStaticBits(P(), bits);
  }
  // One sample as the gyro read over USB does it: five words, the rate in the second reply.
  int32_t GyroSample() {
    const int32_t words[] = {0x8310, 0x8710, 0x8B10, 0x8F10, 0x8310};
    int32_t in[5] = {};
    UsbSpiTransfer(P(), words, in);
    return in[1] & 0xFFF;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : app_.messages) v.push_back(m.text);
    return v;
  }

  usbtest::UmockdevCardServer server_;
  StillClock clock_;
  sim::Bench bench_;
  sim::BenchUsbTarget target_;
  tk::HeadlessApp app_;
  std::unique_ptr<platform::LibUsbEzUsb> driver_;
  std::unique_ptr<Program> p_;
};

TEST_F(LibUsbUmockdevTest, ScanFindsTheCardsInPortOrder) {
  AddCard(3);
  AddCard(1, sim::UsbCardKind::kMcp, false);
  server_.AddCard(2, sim::UsbCardKind::kFifo4, AdapterVendorId() ^ 0x1111, true, &target_);
  UsbSelectAdapter(P());
  const auto& t = P().state.UsbAdapterTable;
  ASSERT_TRUE(t[0].Present);
  ASSERT_TRUE(t[1].Present);
  EXPECT_FALSE(t[2].Present);
  EXPECT_EQ(P().state.UsbAdapterCount, 2);
  EXPECT_EQ(t[0].BoardKind, "MCP");  // port 1
  EXPECT_EQ(t[0].BusSpeed, "1.1");
  EXPECT_EQ(t[0].Descriptor2, "MCP SPI");
  EXPECT_EQ(t[1].BoardKind, "FIFO4");  // port 3; the other vendor's device at port 2 is no slot
  EXPECT_EQ(t[1].Descriptor1, "Zephrin USB SPI Adapter");
  EXPECT_FLOAT_EQ(t[1].FirmwareRev, 1.3f);
  EXPECT_EQ(t[1].BusSpeed, "2");
  EXPECT_TRUE(P().state.UsbReady);
  EXPECT_EQ(P().state.CurrentUsbAdapter.DeviceName, "Ezusb-0");
  EXPECT_TRUE(app_.messages.empty());
  EXPECT_EQ(driver_->LastOpenError(), EzUsbOpenError::kNoDevice);  // Ezusb-2 and 3: no card
}

TEST_F(LibUsbUmockdevTest, RepeatedSamplesReadTheBenchWithTwoTransfersEach) {
  AddCard(1);
  SelectGyro();
  GyroSample();  // primes the chip's pipeline
  const auto bus_before = server_.counts(1);
  const auto driver_before = driver_->counters();
  constexpr int kSamples = 200;
  for (int i = 0; i < kSamples; ++i) ASSERT_EQ(GyroSample(), kRateCode) << i;
  // Each reply also carries the other inputs of the bench.
  EXPECT_EQ(P().state.UsbSpiIn[3] & 0xFFF, 2048);
  EXPECT_EQ(P().state.UsbSpiIn[4] & 0xFFF, std::lround(1.25 * 4095 / 5));

  const auto bus = server_.counts(1);
  EXPECT_EQ(bus.bulk - bus_before.bulk, 2 * kSamples);
  EXPECT_EQ(bus.control, bus_before.control);  // no descriptor request per sample
  EXPECT_EQ(bus.claims, bus_before.claims);    // no reopening
  const auto& d = driver_->counters();
  EXPECT_EQ(d.enumerations, driver_before.enumerations);
  EXPECT_EQ(d.connects, driver_before.connects);
  EXPECT_TRUE(app_.messages.empty());
}

// Samples on the real libusb backend hold no memory: the live heap of the whole process (the
// driver, libusb's transfers, the testbed and the card behind it) is the same after 1,000 and
// after 5,000 samples.
TEST_F(LibUsbUmockdevTest, RepeatedSamplesLeaveNoAllocationBehind) {
  AddCard(1);
  SelectGyro();
  for (int i = 0; i < 1000; ++i) GyroSample();
  const soak::LiveHeap first = soak::LiveAllocations();
  for (int i = 0; i < 4000; ++i) GyroSample();
  // The testbed answers on its own thread, which may still be freeing a request's buffers as a
  // sample returns (longer on a loaded machine): a difference must last over 50 more samples to
  // count. A block left behind per sample would only grow over them.
  soak::LiveHeap second = soak::LiveAllocations();
  for (int tries = 0; tries < 50 && second != first; ++tries) {
    GyroSample();
    second = soak::LiveAllocations();
  }
  EXPECT_EQ(second.blocks, first.blocks);
  EXPECT_EQ(second.bytes, first.bytes);
  EXPECT_EQ(GyroSample(), kRateCode);
  EXPECT_TRUE(app_.messages.empty());
}

TEST_F(LibUsbUmockdevTest, UnplugMidRunFailsTheRequestAndReplugIsFoundAgain) {
  const struct {
    const char* name;
    int after;  // bulk transfers the card still takes
    const char* message;
  } cases[] = {{"before the write", 0, "Error Writing SPI"},
               {"between write and read", 1, "Error Reading SPI"}};
  AddCard(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_.messages.clear();
    SelectGyro();
    for (int i = 0; i < 5; ++i) GyroSample();
    const int32_t last = P().state.UsbSpiIn[2];
    server_.WithCard(1, [&](sim::UsbCard& card) { card.UnplugAfter(c.after); });
    GyroSample();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(P().state.UsbReady);
    EXPECT_EQ(P().state.UsbSpiIn[2], last);

    // Search: the card is gone, without a message.
    UsbSelectAdapter(P());
    EXPECT_EQ(P().state.UsbAdapterCount, 0);
    EXPECT_FALSE(P().state.UsbReady);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(driver_->LastOpenError(), EzUsbOpenError::kNoDevice);

    // Plugged in again: found at the next search and working.
    server_.Replug(1);
    SelectGyro();
    GyroSample();
    EXPECT_EQ(GyroSample(), kRateCode);
    EXPECT_EQ(Messages().size(), 1u);
  }
}

TEST_F(LibUsbUmockdevTest, AFailedReadIsReportedAndTheCardStaysUsable) {
  AddCard(1);
  SelectGyro();
  GyroSample();
  server_.WithCard(1, [](sim::UsbCard& card) { card.FailReadAfter(1); });
  GyroSample();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error Reading SPI"});
  EXPECT_FALSE(P().state.UsbReady);
  SelectGyro();
  GyroSample();
  EXPECT_EQ(GyroSample(), kRateCode);
}

// Drops the capabilities that let root open a file whatever its mode, for this thread only.
void DropFileCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  syscall(SYS_capset, &header, data);
}

// What the windows need to tell the user why no card was found.
TEST_F(LibUsbUmockdevTest, OpenErrorTellsPermissionAndBusyFromNoCard) {
  AddCard(1);
  AddCard(2);
  ASSERT_EQ(chmod(server_.NodePath(1).c_str(), 0), 0);
  server_.SetClaimError(2, EBUSY);
  std::vector<EzUsbOpenError> errors;
  std::thread user([&] {
    DropFileCapabilities();
    for (const char* name : {"Ezusb-0", "Ezusb-1", "Ezusb-2", "Ezusb-9"}) {
      EXPECT_EQ(EzUsbOpen(P(), name), 0) << name;
      errors.push_back(driver_->LastOpenError());
    }
    UsbSelectAdapter(P());
    errors.push_back(UsbAdapterOpenError(P()));
  });
  user.join();
  // The last entry: after a scan that found nothing, the first slot tells why.
  EXPECT_EQ(errors,
            (std::vector<EzUsbOpenError>{EzUsbOpenError::kPermission, EzUsbOpenError::kBusy,
                                         EzUsbOpenError::kNoDevice, EzUsbOpenError::kNoDevice,
                                         EzUsbOpenError::kPermission}));
  EXPECT_EQ(P().state.UsbAdapterCount, 0);
  EXPECT_TRUE(app_.messages.empty());
}

TEST_F(LibUsbUmockdevTest, NoCardMeansNoSlotAndNoMessage) {
  UsbSelectAdapter(P());
  EXPECT_EQ(P().state.UsbAdapterCount, 0);
  EXPECT_EQ(P().state.UsbAdapterIndex, -1);
  EXPECT_TRUE(app_.messages.empty());
  EXPECT_EQ(driver_->LastOpenError(), EzUsbOpenError::kNoDevice);
}

}  // namespace
