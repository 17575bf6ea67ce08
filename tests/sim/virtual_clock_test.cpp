// The bench's virtual clock: each port access, card request and wait moves it by its modelled
// time, and nothing else does; the delay calibration and the signals run on it.

#include "sim/virtual_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "core/delay.h"
#include "core/program.h"
#include "links/ezusb.h"
#include "links/frames.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "sim/bench.h"
#include "sim/bench_fixture.h"
#include "sim/bus_model.h"
#include "sim/signals.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card_driver.h"
#include "toolkit/headless.h"

namespace {

using simtest::kPortAccessS;

// The bench as main.cpp wires it for clock=virtual: the program, the port's bus and the cards'
// bus all on the one clock, bus timing on, the delay calibrated on that clock.
struct Rig {
  Rig()
      : bench(clock, test::QuietConfig("bus_timing=on")),
        target(bench),
        usb(AdapterVendorId(), &target),
        p(app, Services()) {
    usb.Plug(0, sim::UsbCardKind::kFifo4, true);
    usb.SetBusClock(&clock);
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    target.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    p.state.DeviceModel = "QV7730";
    p.state.PortAddress = 0x378;
    p.state.DelayCalibrated = false;
    CalibrateDelay(p);
  }
  platform::Services Services() {
    platform::Services os;
    os.clock = &clock;
    os.port = &bench.port();
    os.ezusb = &usb;
    return os;
  }
  // The adapter chosen as the program chooses it, its chip select and static lines set.
  void SelectCard() {
    p.state.LinkKind = Link::kUsb;
    UsbSelectAdapter(p);
    ASSERT_TRUE(p.state.UsbReady);
    p.state.UsbSpiChipSelect = 1;
    uint8_t bits = 0x60;
    UsbSpiSetStaticBits(p, bits);
  }
  void TransferOneWord() {
    const int32_t word = test::GyroWord(0);
    int32_t reply = 0;
    EXPECT_EQ(UsbSpiTransfer(p, std::span(&word, 1), std::span(&reply, 1)), 1);
  }

  sim::VirtualClock clock;
  sim::Bench bench;
  sim::BenchUsbTarget target;
  sim::SimEzUsb usb;
  tk::HeadlessApp app;
  Program p;
};

struct Case {
  const char* name;
  std::function<void(Rig&)> setup;  // not timed
  std::function<void(Rig&)> step;   // timed
  double seconds;                   // what the step takes on the virtual clock
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void Nothing(Rig&) {}

std::vector<Case> Cases() {
  using namespace simtest;
  return {
      {"DataWrite", Nothing, [](Rig& r) { r.bench.port().Out(0x378, 0x3F); }, kPortAccessS},
      {"StatusRead", Nothing, [](Rig& r) { r.bench.port().Inp(0x379); }, kPortAccessS},
      {"AddressWithNoRegister", Nothing, [](Rig& r) { r.bench.port().Out(0x37A, 0); },
       kPortAccessS},
      {"TenAccesses", Nothing,
       [](Rig& r) {
         for (int i = 0; i < 5; ++i) r.bench.port().Out(0x378, 0);
         for (int i = 0; i < 5; ++i) r.bench.port().Inp(0x379);
       },
       10 * kPortAccessS},
      {"AccessWithoutBusTiming", [](Rig& r) { r.bench.config().bus_timing = false; },
       [](Rig& r) { r.bench.port().Out(0x378, 0); }, 0.0},
      {"GyroFrameOnTheParallelPort", [](Rig& r) { r.p.state.LinkKind = Link::kParallel; },
       [](Rig& r) { GyroFrame(r.p, test::GyroWord(0)); }, kGyroFrameS},
      {"CardTransferAtHighSpeed", [](Rig& r) { r.SelectCard(); },
       [](Rig& r) { r.TransferOneWord(); }, kUsbTransferRequests * kHighSpeedRequestS},
      {"CardTransferAtFullSpeed",
       [](Rig& r) {
         r.usb.Plug(0, sim::UsbCardKind::kFifo4, false);
         r.SelectCard();
       },
       [](Rig& r) { r.TransferOneWord(); }, kUsbTransferRequests * kFullSpeedRequestS},
      {"CardTransferWithoutBusClock",
       [](Rig& r) {
         r.usb.SetBusClock(nullptr);
         r.SelectCard();
       },
       [](Rig& r) { r.TransferOneWord(); }, 0.0},
      {"WaitMsOfTen", Nothing, [](Rig& r) { WaitMs(r.p, 10.0f); }, 10e-3},
      {"ReadDelayOf25InTwoPieces", Nothing,
       [](Rig& r) {
         WaitMs(r.p, 12.5f);
         WaitMs(r.p, 12.5f);
       },
       25e-3},
      {"WaitMsOfAMinute", Nothing, [](Rig& r) { WaitMs(r.p, 60000.0f); }, 60.0},
      {"ShortestWait", Nothing, [](Rig& r) { WaitMs(r.p, 0.0f); }, kShortestWaitS},
      {"WaitUntilAhead", Nothing,
       [](Rig& r) { r.clock.WaitUntil(r.clock.MonotonicSeconds() + 0.25); }, 0.25},
      {"WaitUntilPassedStays", Nothing,
       [](Rig& r) { r.clock.WaitUntil(r.clock.MonotonicSeconds() - 1.0); }, 0.0},
      {"Spin", Nothing, [](Rig& r) { r.clock.Spin(1000); }, 1000 * kPassS},
      {"SpinOfNoneOrFewer", Nothing,
       [](Rig& r) {
         r.clock.Spin(0);
         r.clock.Spin(-5);
         r.clock.SpinRepeated(-1, 100);
         r.clock.SpinRepeated(100, 0);
       },
       0.0},
      {"SpinRepeatedBeyond32Bits", Nothing, [](Rig& r) { r.clock.SpinRepeated(300000, 26214400); },
       300000.0 * 26214400 * kPassS},
      {"ReadingCostsNothing", Nothing,
       [](Rig& r) {
         for (int i = 0; i < 1000; ++i) {
           r.clock.MonotonicSeconds();
           r.clock.SecondsSinceMidnight();
         }
       },
       0.0},
  };
}

class VirtualClockSteps : public testing::TestWithParam<Case> {};

TEST_P(VirtualClockSteps, MoveTheClockByTheirModelledTime) {
  Rig rig;
  GetParam().setup(rig);
  const double before = rig.clock.MonotonicSeconds();
  GetParam().step(rig);
  EXPECT_NEAR(rig.clock.MonotonicSeconds() - before, GetParam().seconds, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Bench, VirtualClockSteps, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Every pass of the loop is exactly a nanosecond, so the calibration lands on 10000 passes per
// 10 us; its passes took the modelled time they asked for (400 to 6400 passes a unit over
// 80000 units, then 10000 over 300000), not wall time.
struct CalibrationCase {
  bool fine_pass;
  double seconds;
};
void PrintTo(const CalibrationCase& c, std::ostream* os) {
  *os << (c.fine_pass ? "with" : "without") << " the fine pass";
}

class VirtualClockCalibration : public testing::TestWithParam<CalibrationCase> {};

TEST_P(VirtualClockCalibration, FindsTheCountTheLoopModels) {
  sim::VirtualClock clock;
  tk::HeadlessApp app;
  platform::Services os;
  os.clock = &clock;
  Program p(app, os);
  CalibrateDelay(p, GetParam().fine_pass);
  EXPECT_EQ(p.state.DelayLoops, 10000);
  EXPECT_FLOAT_EQ(p.state.MinDelayMs, 40.0f / 10000 * 0.01f);
  EXPECT_NEAR(clock.MonotonicSeconds(), GetParam().seconds, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Passes, VirtualClockCalibration,
                         testing::Values(CalibrationCase{true, 0.992 + 3.0},
                                         CalibrationCase{false, 0.992}),
                         [](const testing::TestParamInfo<CalibrationCase>& info) {
                           return info.param.fine_pass ? "WithFinePass" : "CoarseOnly";
                         });

// The time of day runs on from the real one at start, and past midnight to 0.
TEST(VirtualClock, TimeOfDayFollowsFromTheStart) {
  sim::VirtualClock clock(86399.5);
  EXPECT_FLOAT_EQ(clock.SecondsSinceMidnight(), 86399.5f);
  EXPECT_EQ(clock.MonotonicSeconds(), 0.0);
  clock.WaitUntil(0.25);
  EXPECT_FLOAT_EQ(clock.SecondsSinceMidnight(), 86399.75f);
  clock.WaitUntil(1.0);
  EXPECT_NEAR(clock.SecondsSinceMidnight(), 0.5f, 1e-3f);
  clock.WaitUntil(3600.0);
  EXPECT_NEAR(clock.SecondsSinceMidnight(), 3599.5f, 1e-3f);
}

// The bench's sines run on the virtual clock: a quarter period of modelled time after the bench
// was made the rate is at its crest, whatever the wall clock did meanwhile.
TEST(VirtualClock, SignalsFollowIt) {
  sim::VirtualClock clock;
  clock.WaitUntil(12.0);
  sim::Signals signals(clock, test::QuietConfig("rate_amp=30,rate_hz=5"));
  EXPECT_EQ(signals.Now(), 0.0);
  clock.WaitUntil(12.0 + 1.0 / 20);
  EXPECT_NEAR(signals.Now(), 0.05, 1e-12);
  EXPECT_NEAR(signals.RateDps(signals.Now()), 30.0, 1e-9);
  clock.WaitUntil(12.0 + 3.0 / 20 + 100.0);
  EXPECT_NEAR(signals.RateDps(signals.Now()), -30.0, 1e-9);
}

}  // namespace
