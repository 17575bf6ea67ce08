// The self-test run ("Run Test") on the simulated bench, and its report.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/format.h"
#include "devices/chip_controls.h"
#include "devices/device_fixture.h"
#include "devices/self_test_run.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"

namespace {

using devtest::DeviceBench;

// What the controls were while sample i was read: the first yield after each read sees them.
struct Seen {
  int16_t pos, neg, power_down, input;
  uint16_t word;  // the control word the board latched (parallel accelerometers and gyros)
};

struct SelfTestCase {
  const char* model;
  int link;
  // Expected averages A1..A4 and their tolerance.
  double a1, a2, a3, a4, tolerance;
};

std::ostream& operator<<(std::ostream& os, const SelfTestCase& c) {
  return os << c.model << " link " << c.link;
}

class SelfTestRunTest : public testing::TestWithParam<SelfTestCase> {};

// The bench: a steady rate of 5 degrees/s with 50 degrees/s of self-test shift either way; the
// accelerometers' X at 0.25 g with 0.5 g of self-test, Y at -0.10 g, and code 0 while powered
// down ((0 - 2048) x 1/820 or 1/256); 1 LSB of noise. The QV7720's board takes its self-test from
// the multiplexer word, which follows the Part Setup boxes (untouched by the test): its phases
// show no shift, and its last phase reads input 1, whose row (scale 1, offset 0) is not the
// board's, so A4 is the rate's raw code, 8191 + 5 x 81.92.
TEST_P(SelfTestRunTest, FourPhasesAndTheirReport) {
  const SelfTestCase& c = GetParam();
  DeviceBench b("rate_offset=5,noise=1,seed=9");
  b.Start(c.model, c.link);
  ReapplySelfTestBoxes(b.p);  // as the link commands do: the drives on the adapter's lines
  ProgramState& s = b.p.state;
  const bool accel = std::string(c.model).rfind("QV24", 0) == 0;
  const bool gyro_plan = std::string(c.model) == "QV7730" || std::string(c.model) == "QV7790";
  // The state to come back to: the second input plotted, and a control on.
  if (accel) {
    b.w().optAdcIn(1).Click();
    b.w().ChkPowerdown.Click();
  } else {
    b.w().optAdcIn(2).Click();
    if (gyro_plan) b.w().ckSelfTestNeg.Click();
  }
  const int16_t input_before = s.InputSelect;
  const int16_t pos_before = s.SelfTestPosBits;
  const int16_t neg_before = s.SelfTestNegBits;
  const int16_t pd_before = s.PowerDownBits;
  const int16_t neg_line = c.link == 1 ? 32 : 8;
  b.w().txtLoopDelay.SetText("5");  // not waited by the test

  std::map<int32_t, Seen> seen;
  b.app.on_yield = [&] {
    if (seen.count(s.SampleIndex) != 0) return;
    uint16_t word = 0;
    if (c.link == 1 && accel) word = b.bench.accel(c.model).last_word();
    if (c.link == 1 && gyro_plan) word = b.bench.gyro(c.model).last_word();
    seen[s.SampleIndex] = {s.SelfTestPosBits, s.SelfTestNegBits, s.PowerDownBits, s.InputSelect,
                           word};
  };
  const double t0 = b.clock.MonotonicSeconds();
  b.w().mnuTest.Click();
  b.app.on_yield = nullptr;

  const int32_t n = 2048;
  ASSERT_EQ(s.SampleCount, n);
  // The 5 ms read delay would take 10 s; the frames alone take well under half of that.
  EXPECT_LT(b.clock.MonotonicSeconds() - t0, n * 0.005 / 2) << "no read delay between samples";
  for (int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(seen.count(i), 1u) << i;
    const Seen& v = seen[i];
    const int phase = i < n / 4 ? 1 : i < n / 2 ? 2 : i < 3 * n / 4 ? 3 : 4;
    ASSERT_EQ(v.pos, phase == 2 ? 16 : 0) << "sample " << i;
    if (gyro_plan) {
      ASSERT_EQ(v.neg, phase == 3 ? neg_line : 0) << "sample " << i;
      ASSERT_EQ(v.power_down, 0) << "sample " << i;
      ASSERT_EQ(v.input, 0) << "sample " << i;
      if (c.link == 1) ASSERT_EQ(v.word, 0x8315) << "sample " << i << ": the rate input";
    } else {
      ASSERT_EQ(v.neg, neg_before) << "sample " << i << ": left alone";
      ASSERT_EQ(v.power_down, phase == 3 ? 4 : 0) << "sample " << i;
      ASSERT_EQ(v.input, phase == 4 ? 1 : 0) << "sample " << i;
      if (c.link == 1 && accel) {
        // Bit 8 asks for power-down, bit 11 chooses Y.
        ASSERT_EQ(v.word, 0x8484 | (phase == 3 ? 0x100 : 0) | (phase == 4 ? 0x800 : 0))
            << "sample " << i;
      }
    }
  }

  const std::array<float, 5>& a = s.TestAverage;
  EXPECT_NEAR(a[1], c.a1, c.tolerance);
  EXPECT_NEAR(a[2], c.a2, c.tolerance);
  EXPECT_NEAR(a[3], c.a3, c.tolerance);
  EXPECT_NEAR(a[4], c.a4, std::max(c.tolerance, std::abs(c.a4) * 1e-3));

  const ChannelInfo& c0 = s.ChannelTable[0];
  const ChannelInfo& c1 = s.ChannelTable[1];
  auto codes = [](float v, const ChannelInfo& ch) {
    return static_cast<float>(v / ch.scale + static_cast<float>(ch.offset));
  };
  auto span = [](float v, const ChannelInfo& ch) { return static_cast<float>(v / ch.scale); };
  std::string expected;
  if (accel) {
    expected =
        "Test\t\t    G\t  Lsb\r\n---------------\t-------\t-------\r\n"
        "Avg X Accel = \t" +
        Format(a[1], "0.000") + "\t" + Format(codes(a[1], c0), "0.0") + "\r\nAvg Y Accel = \t" +
        Format(a[4], "0.000") + "\t" + Format(codes(a[4], c1), "0.0") + "\r\nSelf Test =\t" +
        Format(a[2] - a[1], "0.000") + "\t" + Format(span(a[2] - a[1], c0), "0.0") +
        "\r\nPowerdown = \t" + Format(a[3], "0.000") + "\t" + Format(codes(a[3], c0), "0.0") +
        "\r\n";
  } else {
    expected =
        "Test\t\t dgr/s\t  Lsb\r\n---------------\t-------\t-------\r\n"
        "Avg Gyro =  \t" +
        Format(a[1], "0.00") + "\t" + Format(codes(a[1], c0), "0.0") + "\r\n+Self Test = \t" +
        Format(a[2] - a[1], "0.00") + "\t" + Format(span(a[2] - a[1], c0), "0.0") +
        "\r\n -Self Test = \t" + Format(a[3] - a[1], "0.00") + "\t" +
        Format(span(a[3] - a[1], c0), "0.0") + "\r\nAvg Gyro =  \t" + Format(a[4], "0.00") + "\t" +
        Format(codes(a[4], c0), "0.0");
  }
  ASSERT_EQ(b.app.messages.size(), 1u);
  EXPECT_EQ(b.app.messages[0].text, expected);
  EXPECT_EQ(b.app.messages[0].title, "Zephrin Evaluation");

  EXPECT_EQ(s.InputSelect, input_before);
  EXPECT_EQ(s.SelfTestPosBits, pos_before);
  EXPECT_EQ(s.SelfTestNegBits, neg_before);
  EXPECT_EQ(s.PowerDownBits, pd_before);
  if (c.link == 2) {
    EXPECT_EQ(s.UsbStaticBits, neg_before + pos_before + 96) << "the adapter's lines are back";
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(b.data().lblTest(i).visible()) << i;
  EXPECT_EQ(b.data().lblTsample.caption(), Format(s.SamplePeriodS * 1000.0f, "0.00"));
  EXPECT_EQ(b.w().ckSelfTestPos.value(), 0) << "the boxes are not touched";
}

INSTANTIATE_TEST_SUITE_P(
    Models, SelfTestRunTest,
    testing::Values(SelfTestCase{"QV2410", 1, 0.25, 0.75, -2048.0 / 820, -0.10, 0.01},
                    SelfTestCase{"QV2450", 2, 0.25, 0.75, -8.0, -0.10, 0.02},
                    SelfTestCase{"QV7720", 1, 5.0, 5.0, 5.0, 8191 + 5 * 81.92, 0.5},
                    SelfTestCase{"QV7730", 1, 5.0, 55.0, -45.0, 5.0, 0.5},
                    SelfTestCase{"QV7790", 2, 5.0, 55.0, -45.0, 5.0, 1.0}),
    [](const auto& info) {
      return std::string(info.param.model) + (info.param.link == 1 ? "Parallel" : "Usb");
    });

TEST(SelfTestRun, StopDoesNotShortenIt) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.app.on_yield = [&] {
    if (b.p.state.SampleIndex == 100) b.w().cmdStop.Click();
  };
  b.w().mnuTest.Click();
  EXPECT_EQ(b.p.state.SampleCount, 2048);
  EXPECT_EQ(b.app.messages.size(), 1u);
}

// The boundaries are quotients of the plot's range compared exactly with the sample count: a
// quarter that is not whole never switches, and the range, not the sample count, places them.
TEST(SelfTestRun, PhaseBoundariesComeFromThePlotRange) {
  struct Case {
    int32_t samples, range;
    int32_t pos_on, pd_on, input1;  // first sample index under each; -1: never
  };
  for (const Case& c : {Case{1026, 1026, -1, 513, -1}, Case{2048, 1024, 256, 512, 768},
                        Case{1024, 1024, 256, 512, 768}}) {
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV2410");
    ProgramState& s = b.p.state;
    s.PlotSamples = c.samples;
    s.PlotRange = c.range;
    std::map<int32_t, Seen> seen;
    b.app.on_yield = [&] {
      if (seen.count(s.SampleIndex) == 0) {
        seen[s.SampleIndex] = {s.SelfTestPosBits, 0, s.PowerDownBits, s.InputSelect, 0};
      }
    };
    b.w().mnuTest.Click();
    ASSERT_EQ(s.SampleCount, c.samples);
    auto first = [&](auto pred) {
      for (int32_t i = 0; i < c.samples; ++i) {
        if (pred(seen[i])) return i;
      }
      return -1;
    };
    EXPECT_EQ(first([](const Seen& v) { return v.pos != 0; }), c.pos_on) << c.samples;
    EXPECT_EQ(first([](const Seen& v) { return v.power_down != 0; }), c.pd_on) << c.samples;
    EXPECT_EQ(first([](const Seen& v) { return v.input == 1; }), c.input1) << c.samples;
  }
}

TEST(SelfTestRun, RefusedWithoutLinkAndEmptyReportForAnUnknownModel) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.LinkKind = Link::kNone;
  b.w().mnuTest.Click();
  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Please select an interface first"});
  EXPECT_FALSE(b.data().lblTest(0).visible());

  b.UseParallel();
  b.p.state.DeviceModel = "QV9999";  // as an edited settings file can leave it
  b.app.messages.clear();
  b.w().mnuTest.Click();
  EXPECT_EQ(b.p.state.SampleCount, 2048);
  EXPECT_EQ(b.Messages(), std::vector<std::string>{""});
}

// A failed transfer ends the test: no report made of the last good value repeated over the
// phases still to come, the controls back as they were, and no link, as after Plot Data.
TEST(SelfTestRun, AdapterFailureEndsItWithoutAReport) {
  DeviceBench b;
  b.Start("QV7790", 2);
  ProgramState& s = b.p.state;
  s.FftOn = true;
  b.usb.card(0)->UnplugAfter(600);
  b.w().mnuTest.Click();
  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Error Writing SPI"});
  EXPECT_GT(s.SampleCount, 0);
  EXPECT_LT(s.SampleCount, 2048);
  EXPECT_EQ(s.SelfTestPosBits, 0);
  EXPECT_EQ(s.SelfTestNegBits, 0);
  EXPECT_EQ(s.InputSelect, 0);
  EXPECT_EQ(s.LinkKind, Link::kNone);
  EXPECT_EQ(b.w().txtInterface.text(), "None");
  EXPECT_FALSE(b.p.windows->IsLoaded("frmFFT"));
  EXPECT_TRUE(b.w().mnuTest.enabled());
}

// Phase k is averaged over (k - 1) N/4 + N/16 + 1 .. (k - 1) N/4 + N/16 + N/8.
TEST(CalcTestStats, AveragesTheMiddleOfEachPhase) {
  struct Case {
    int32_t n;
    std::array<float, 4> means;
  };
  for (const Case& c :
       {Case{2048, {256.5f, 768.5f, 1280.5f, 1792.5f}}, Case{256, {32.5f, 96.5f, 160.5f, 224.5f}},
        Case{1024, {128.5f, 384.5f, 640.5f, 896.5f}}}) {
    DeviceBench b;
    ProgramState& s = b.p.state;
    s.DeviceModel = "QV2410";
    s.PlotSamples = c.n;
    for (size_t i = 0; i < s.ValueBuf.size(); ++i) s.ValueBuf[i] = static_cast<float>(i);
    Calc_Test_Stats(b.p);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(s.TestAverage[static_cast<size_t>(k)], c.means[static_cast<size_t>(k - 1)])
          << "N " << c.n << " phase " << k;
    }
  }
  // Too short for a half phase: nothing is averaged, nothing divides by zero.
  DeviceBench b;
  b.p.state.DeviceModel = "QV7730";
  b.p.state.PlotSamples = 3;
  Calc_Test_Stats(b.p);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(b.p.state.TestAverage[static_cast<size_t>(k)], 0.0f);
}

TEST(SelfTestReport, LaysOutTheTablesExactly) {
  ProgramState s;
  s.ChannelTable[0] = {1.0f / 820, 2048, "G", "X accel"};
  s.ChannelTable[1] = {1.0f / 820, 2048, "G", "Y accel"};
  s.TestAverage = {0, 0.25f, 0.75f, -2.497561f, -0.1f};
  s.DeviceModel = "QV2410";
  EXPECT_EQ(SelfTestReport(s),
            "Test\t\t    G\t  Lsb\r\n"
            "---------------\t-------\t-------\r\n"
            "Avg X Accel = \t0.250\t2253.0\r\n"
            "Avg Y Accel = \t-0.100\t1966.0\r\n"
            "Self Test =\t0.500\t410.0\r\n"
            "Powerdown = \t-2.498\t0.0\r\n");

  s.ChannelTable[0] = {static_cast<float>(1 / 10.2375), 2048, "Dgr/S", "Gyro"};
  s.TestAverage = {0, 20.0f, 70.0f, -30.0f, 19.996f};
  for (const char* model : {"QV7720", "QV7730", "QV7790"}) {
    s.DeviceModel = model;
    EXPECT_EQ(SelfTestReport(s),
              "Test\t\t dgr/s\t  Lsb\r\n"
              "---------------\t-------\t-------\r\n"
              "Avg Gyro =  \t20.00\t2252.8\r\n"
              "+Self Test = \t50.00\t511.9\r\n"
              " -Self Test = \t-50.00\t-511.9\r\n"
              "Avg Gyro =  \t20.00\t2252.7")
        << model;
  }
  s.DeviceModel = "None";
  EXPECT_EQ(SelfTestReport(s), "");
}

}  // namespace
