/*
 * Checks the text log TracingEzUsb writes while it passes calls on to another driver. Each test
 * wraps a scripted driver, makes calls through the wrapper and compares the lines of a temporary
 * file with the expected text. The file is read while the tracers are still alive, so a line has
 * to reach it by then, not at close. Two tests also open a port tracer on the same path and expect
 * both tracers' lines in call order.
 */
#include "links/ezusb_trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/fake_clock.h"
#include "links/usb_fixture.h"
#include "links/usb_spi.h"
#include "platform/tracing_port_io.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> v;
  for (std::string line; std::getline(f, line);) v.push_back(line);
  return v;
}

class TraceTest : public ::testing::Test {
 protected:
  // mkstemp creates the file under a unique name; only that name is kept, since the tracers open
  // the path themselves.
  TraceTest() {
    char name[] = "/tmp/ezusb_trace_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
  }
  ~TraceTest() override { unlink(path_.c_str()); }
  std::string path_;
};

TEST_F(TraceTest, OneLinePerCallWithTheBytesBothWays) {
  usbtest::ScriptedEzUsb usb;
  usbtest::FakeCard& card = usb.AddCard("Ezusb-0");
  card.reads = {{true, {0x0A, 0x5C}}};
  TracingEzUsb trace(path_, &usb);
  ASSERT_TRUE(trace.is_open());
  tk::HeadlessApp app;
  Program p(app, usbtest::WithDriver(&trace));
  p.state.UsbReady = true;
  p.state.CurrentUsbAdapter.DeviceName = "Ezusb-0";
  p.state.UsbSpiChipSelect = 1;
  p.state.UsbDataPolarity = true;
  const int32_t word[] = {0x8310};
  UsbSpiTransfer(p, word, {});
  // The reply bytes 0A 5C join high byte first: 0x0A5C = 10 x 256 + 92 = 2652.
  EXPECT_EQ(p.state.UsbSpiIn[1], 2652);

  // Two hex digits a byte: 356 zero bytes go in, matching the 356 returned at the end of the line.
  const std::string zeros(2 * 356, '0');
  const auto lines = Lines(path_);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "open Ezusb-0 100");
  EXPECT_THAT(lines[1], StartsWith("ioctl Ezusb-0 00222000 in " + zeros + " out "));
  EXPECT_THAT(lines[1], ::testing::EndsWith(" ok 356"));
  // The word sent, 0x8310, ends the five bytes, high byte first.
  EXPECT_EQ(lines[2], "ioctl Ezusb-0 00222051 in 00000000 out 0d01018310 ok 5");
  EXPECT_EQ(lines[4], "ioctl Ezusb-0 0022204e in 01000000 out 0a5c ok 2");
  EXPECT_EQ(lines[5], "close Ezusb-0 100");
}

TEST_F(TraceTest, FailuresAndTheSharedFileWithThePortTrace) {
  usbtest::ScriptedEzUsb usb;
  platform::TracingPortIo port(path_, nullptr);
  TracingEzUsb trace(path_, &usb);
  port.Out(0x378, 0x3C);
  EXPECT_EQ(trace.Open("Ezusb-2"), 0);
  uint8_t out[4] = {};
  // Starts at 99 so that the 0 ending the logged line cannot be this leftover value.
  uint32_t returned = 99;
  const uint8_t block[4] = {1, 0, 0, 0};
  // Handle 7 never came from Open, so the line has no device name to show and gives the number
  // instead.
  EXPECT_FALSE(trace.IoControl(7, platform::ezusb::kBulkRead, block, 4, out, 4, returned));
  port.Inp(0x379);
  EXPECT_THAT(Lines(path_),
              ElementsAre("out 0378 3c", "open Ezusb-2 0",
                          "ioctl handle-7 0022204e in 01000000 out  fail 0", "in 0379 ff"));
}

// --trace-times: both traces stamp their lines from one start, in whole microseconds, so the
// gaps between lines in the shared file are the times between the calls.
TEST_F(TraceTest, TimesAreMicrosecondsSinceTheTraceBegan) {
  usbtest::ScriptedEzUsb usb;
  test::FakeClock clock(0.0);
  double t = 7000.0;
  clock.SetNow(t);
  platform::TracingPortIo port(path_, nullptr);
  TracingEzUsb trace(path_, &usb);
  port.SetTimes(&clock, t);
  trace.SetTimes(&clock, t);
  port.Out(0x378, 0x3C);
  clock.SetNow(t += 0.1e-3);
  port.Inp(0x379);
  clock.SetNow(t += 0.0000015);  // 1.5 us: rounded down
  EXPECT_EQ(trace.Open("Ezusb-2"), 0);
  // The stamp, 3600250101, is beyond a signed 32-bit count.
  clock.SetNow(t += 3600.25);  // an hour later
  port.Out(0x378, 0x00);
  clock.SetNow(t -= 3600.5);  // a clock before the start writes 0, never a sign
  port.Out(0x378, 0x01);
  EXPECT_THAT(Lines(path_), ElementsAre("0 out 0378 3c", "100 in 0379 ff", "101 open Ezusb-2 0",
                                        "3600250101 out 0378 00", "0 out 0378 01"));
}

}  // namespace
