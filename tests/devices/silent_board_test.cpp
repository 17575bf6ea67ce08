// A board that does not answer: the codes a data line held at one level gives for each frame and
// link, and the notice a run gives when every sample read one of them.

#include "devices/silent_board.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "devices/device_fixture.h"
#include "devices/devices.h"
#include "devices/runs.h"
#include "forms/frm_fft_design.h"
#include "forms/windows.h"
#include "platform/port_io.h"
#include "sim/usb_card_driver.h"
#include "temp_working_dir.h"
#include "ui/frm_data.h"
#include "ui/frm_port.h"
#include "ui/mdi_analyzer.h"

namespace {

using devtest::DeviceBench;

// The bench's port with its status input held low: every received bit reads 1.
class StatusHeldLow final : public platform::PortIo {
 public:
  explicit StatusHeldLow(platform::PortIo& inner) : inner_(inner) {}
  void Out(uint16_t port, uint8_t value) override { inner_.Out(port, value); }
  uint8_t Inp(uint16_t port) override { return port == 0x379 ? 0x00 : inner_.Inp(port); }

 private:
  platform::PortIo& inner_;
};

// An adapter card's SPI input held high: every reply word is all ones.
class SpiHeldHigh final : public sim::UsbSpiTarget {
 public:
  uint16_t Transfer(int, uint16_t, uint8_t, bool) override { return 0xFFFF; }
};

struct FrameCase {
  const char* model;
  int link;
  int input;
  int32_t low;
  int32_t high;
};

std::ostream& operator<<(std::ostream& os, const FrameCase& c) {
  return os << c.model << " link " << c.link << " input " << c.input;
}

class SilentCodesTest : public testing::TestWithParam<FrameCase> {};

// Every frame decoded from a line that never moves: nothing attached (the port's status idles
// high, the card's SPI input reads low), then the line held at the other level.
TEST_P(SilentCodesTest, AreWhatEachFrameReadsFromALineAtOneLevel) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(SilentCodesFor(c.model).low, c.low);
  EXPECT_EQ(SilentCodesFor(c.model).high, c.high);

  DeviceBench b("board=off");
  b.Start(c.model, c.link);
  b.w().optAdcIn(c.input).Click();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b.Read(), c.low) << "nothing attached, read " << k;

  DeviceBench held;
  SpiHeldHigh ones;
  sim::SimEzUsb card(AdapterVendorId(), &ones, sim::UsbCardConfig());
  StatusHeldLow port(held.bench.port());
  held.p.os.port = &port;
  held.p.os.ezusb = &card;
  held.Start(c.model, c.link);
  held.w().optAdcIn(c.input).Click();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(held.Read(), c.high) << "line held, read " << k;
}

INSTANTIATE_TEST_SUITE_P(
    FramesAndLinks, SilentCodesTest,
    testing::Values(FrameCase{"QV7730", 1, 0, 0, 4095}, FrameCase{"QV7790", 1, 2, 0, 4095},
                    FrameCase{"QV2410", 1, 0, 0, 4095}, FrameCase{"QV2450", 1, 1, 0, 4095},
                    FrameCase{"QV7720", 1, 0, 0, 16383}, FrameCase{"QV7720", 1, 3, 0, 16383},
                    FrameCase{"QV7730", 2, 0, 0, 4095}, FrameCase{"QV7790", 2, 3, 0, 4095},
                    FrameCase{"QV2410", 2, 0, 0, 4095}, FrameCase{"QV2450", 2, 1, 0, 4095},
                    FrameCase{"QV7720", 2, 0, 0, 16383}, FrameCase{"QV7720", 2, 2, 0, 16383}));

struct RunCase {
  const char* what;
  const char* bench;
  int link;
  bool continuous;
  bool log;
  const char* notice;  // the start of the one message, or nullptr for none
};

std::ostream& operator<<(std::ostream& os, const RunCase& c) { return os << c.what; }

class SilentRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(SilentRunTest, SaysSoOnceAndMarksTheTemperature) {
  const RunCase& c = GetParam();
  TempWorkingDir dir("ze_silent");
  DeviceBench b(c.bench);
  b.Start("QV7730", c.link);
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  if (c.continuous) b.w().chkContinuous.Click();
  int runs = 0;
  int32_t last = 0;
  b.app.on_yield = [&] {
    if (s.SampleIndex < last) ++runs;
    last = s.SampleIndex;
    if (runs == 3) b.w().cmdStop.Click();  // three blocks of a continuous loop
  };
  (c.log ? b.w().cmdLogData : b.w().cmdSingleSweep).Click();
  if (c.continuous) EXPECT_GE(runs, 3);

  const std::vector<std::string> messages = b.Messages();
  if (c.notice == nullptr) {
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(b.data().lblTemp.caption(), "25.00");
    return;
  }
  ASSERT_EQ(messages.size(), 1u) << "once, not per block";
  EXPECT_EQ(messages[0].rfind(c.notice, 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("every sample of the run read 0"), std::string::npos);
  EXPECT_NE(messages[0].find("powered"), std::string::npos);
  EXPECT_EQ(b.data().lblTemp.caption(), "no data");
  // The data stay as they were read: the code 0 converted, -200.05 degrees/s.
  EXPECT_EQ(b.data().lblAverage.caption(), "-200.05");
  EXPECT_EQ(s.CodeBuf[1], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SilentRunTest,
    testing::Values(RunCase{"board present", "", 1, false, false, nullptr},
                    RunCase{"board present, USB", "", 2, false, false, nullptr},
                    RunCase{"no board, sweep", "board=off", 1, false, false,
                            "No answer from the QV7730 board on the parallel port at 378"},
                    RunCase{"no board, continuous", "board=off", 1, true, false,
                            "No answer from the QV7730 board on the parallel port at 378"},
                    RunCase{"no board, log", "board=off", 1, false, true,
                            "No answer from the QV7730 board on the parallel port at 378"},
                    RunCase{"no board, continuous log", "board=off", 1, true, true,
                            "No answer from the QV7730 board on the parallel port at 378"},
                    RunCase{"no board, USB", "board=off", 2, false, false,
                            "No answer from the QV7730 board on the USB adapter Ezusb-0"}),
    [](const testing::TestParamInfo<RunCase>& info) {
      std::string name;
      for (const char* ch = info.param.what; *ch != 0; ++ch) {
        if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
      }
      return name;
    });

struct ConstantCase {
  const char* what;
  const char* model;
  int link;
  int input;          // the input read (and the one logged, alone)
  bool log;           // Log Data rather than Plot Data
  const char* bench;  // noise is off on this bench
  bool silent;        // no board: the notice, and no temperature on either panel
};

std::ostream& operator<<(std::ostream& os, const ConstantCase& c) { return os << c.what; }

class ConstantInputTest : public testing::TestWithParam<ConstantCase> {};

// A grounded or full-scale auxiliary input with noise off reads one code every sample, as a
// board that is not there does; the temperature read beside it tells the two apart.
TEST_P(ConstantInputTest, IsAMeasurementWhenTheBoardAnswers) {
  const ConstantCase& c = GetParam();
  TempWorkingDir dir("ze_constant");
  DeviceBench b(c.bench);
  b.Start(c.model, c.link);
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  s.FftOn = true;
  b.w().optAdcIn(c.input).Click();
  if (c.log) {
    s.LogInputEnabled = {};
    s.LogInputEnabled[static_cast<size_t>(c.input)] = true;
    s.LogInputCount = 1;
    s.LogInputList[1] = static_cast<int16_t>(c.input);
  }
  (c.log ? b.w().cmdLogData : b.w().cmdSingleSweep).Click();
  // Every sample read the one code: the input is constant either way.
  for (int32_t k = 2; k <= 256; ++k) ASSERT_EQ(s.CodeBuf[k], s.CodeBuf[1]) << "sample " << k;

  const std::vector<std::string> messages = b.Messages();
  const std::string spectrum_temp = forms::WindowsOf(b.p).frmFFT().lblTemp.caption();
  if (c.silent) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("No answer from the ", 0), 0u) << messages[0];
    EXPECT_EQ(b.data().lblTemp.caption(), "no data");
    EXPECT_EQ(spectrum_temp, "no data") << "both panels say the same";
    EXPECT_TRUE(RunFoundSilentBoard(s));
    if (c.log) EXPECT_EQ(b.w().txtFileIndex.text(), "2") << "the notice does not stop the index";
    return;
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(RunFoundSilentBoard(s));
  // The bench's 25 degrees C, as the board's converter resolves it, on both panels.
  EXPECT_NEAR(std::stod(b.data().lblTemp.caption()), 25.0, 0.05) << b.data().lblTemp.caption();
  EXPECT_NEAR(std::stod(spectrum_temp), 25.0, 0.05) << spectrum_temp;
  // The file index went on to the next log.
  if (c.log) EXPECT_EQ(b.w().txtFileIndex.text(), "2");
}

INSTANTIATE_TEST_SUITE_P(
    GroundedAndFullScale, ConstantInputTest,
    testing::Values(
        ConstantCase{"QV7720 Ain1 at 5 V", "QV7720", 1, 2, false, "aux1_v=5", false},
        ConstantCase{"QV7720 Ain2 at 0 V", "QV7720", 1, 3, false, "aux2_v=0", false},
        ConstantCase{"QV7720 Ain2 at 0 V, USB", "QV7720", 2, 3, false, "aux2_v=0", false},
        ConstantCase{"QV7720 Ain1 at 5 V, USB", "QV7720", 2, 2, false, "aux1_v=5", false},
        ConstantCase{"QV7730 log of Ain2 at 0 V", "QV7730", 1, 3, true, "aux2_v=0", false},
        ConstantCase{"QV7730 log of Ain2 at 0 V, USB", "QV7730", 2, 3, true, "aux2_v=0", false},
        ConstantCase{"QV7730 Ain1 at 5 V", "QV7730", 1, 2, false, "aux1_v=5", false},
        ConstantCase{"QV7730 Ain1 at 5 V, USB", "QV7730", 2, 2, false, "aux1_v=5", false},
        ConstantCase{"no board, QV7720", "QV7720", 1, 3, false, "aux2_v=0,board=off", true},
        ConstantCase{"no board, QV7720, USB", "QV7720", 2, 3, false, "aux2_v=0,board=off", true},
        ConstantCase{"no board, QV7730 log", "QV7730", 1, 3, true, "board=off", true},
        ConstantCase{"no board, QV7730 log, USB", "QV7730", 2, 3, true, "board=off", true}),
    [](const testing::TestParamInfo<ConstantCase>& info) {
      std::string name;
      for (const char* ch = info.param.what; *ch != 0; ++ch) {
        if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
      }
      return name;
    });

// Each Plot Data says it again: the once is per command, not per process.
TEST(SilentRun, EachCommandSaysItAgain) {
  DeviceBench b("board=off");
  b.UseParallel();
  b.Choose("QV2410");
  b.p.state.PlotSamples = 256;
  b.w().cmdSingleSweep.Click();
  b.w().cmdSingleSweep.Click();
  ASSERT_EQ(b.Messages().size(), 2u);
  EXPECT_EQ(b.Messages()[1].rfind("No answer from the QV2410 board", 0), 0u);

  // A powered-down accelerometer reads 0 on purpose.
  b.app.messages.clear();
  b.w().ChkPowerdown.Click();
  b.w().cmdSingleSweep.Click();
  EXPECT_TRUE(b.Messages().empty());
}

// The parallel link given up during the run (the port dialog's OK with address 0): the link
// that was read from is gone, so no notice names a board on it, nor on any other link.
TEST(SilentRun, LinkGivenUpDuringTheRunNamesNoBoard) {
  DeviceBench b("board=off");
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.PlotSamples = 256;
  b.app.on_modal = [&](tk::Form&) {
    ui::frmPort& port = ui::Handlers(forms::WindowsOf(b.p).frmPort());
    port.txtUser.SetText("0");
    port.cmdOK.Click();
  };
  int yields = 0;
  b.app.on_yield = [&] {
    if (++yields == 20) b.w().mnuPort.Click();
  };
  b.w().cmdSingleSweep.Click();
  ASSERT_EQ(b.p.state.LinkKind, Link::kNone);
  for (const std::string& m : b.Messages()) {
    EXPECT_EQ(m.find("No answer"), std::string::npos) << m;
  }
  EXPECT_FALSE(RunFoundSilentBoard(b.p.state));
}

}  // namespace
