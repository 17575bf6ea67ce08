// Acquisition runs: the read-delay check, sweeps on the simulated bench, Plot Data.

#include "devices/runs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/format.h"
#include "devices/device_fixture.h"
#include "devices/devices.h"
#include "plots/time_plot.h"
#include "temp_working_dir.h"
#include "toolkit/color.h"

namespace {

using devtest::DeviceBench;

constexpr tk::Rgb kTrace = tk::RGB(0, 0, 128);

struct SetupCase {
  int link;
  const char* model;
  const char* delay_text;
  float delay_before;
  bool ok;
  const char* message;  // nullptr: none
  float delay_after;
  const char* field_after;
};

std::ostream& operator<<(std::ostream& os, const SetupCase& c) {
  return os << "link " << c.link << " " << c.model << " delay '" << c.delay_text << "'";
}

class SetupOKTest : public testing::TestWithParam<SetupCase> {};

TEST_P(SetupOKTest, ChecksLinkAndModelAndTakesTheDelay) {
  const SetupCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  if (std::string(c.model) != "None") b.Choose(c.model);
  b.p.state.LinkKind = static_cast<Link>(c.link);
  b.p.state.ReadDelayMs = c.delay_before;
  b.w().txtLoopDelay.SetText(c.delay_text);

  const bool ok = SetupOK(b.p);

  EXPECT_EQ(ok, c.ok);
  if (c.message != nullptr) {
    ASSERT_EQ(b.app.messages.size(), 1u);
    EXPECT_EQ(b.app.messages[0].text, c.message);
    EXPECT_EQ(b.app.messages[0].title, "Zephrin Evaluation");
  } else {
    EXPECT_TRUE(b.app.messages.empty());
  }
  EXPECT_EQ(b.p.state.ReadDelayMs, c.delay_after);
  EXPECT_EQ(b.w().txtLoopDelay.text(), c.field_after);
  if (c.link == 0) {
    EXPECT_EQ(b.w().txtInterface.text(), "None");
    EXPECT_EQ(b.w().txtPort.text(), "None");
  } else if (std::string(c.model) == "None") {
    EXPECT_EQ(b.w().txtDevice.text(), "None");
    EXPECT_EQ(b.w().txtInterface.text(), "Parallel");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupOKTest,
    testing::Values(
        SetupCase{0, "QV7730", "25", 3, false, "Please select an interface first", 3, "25"},
        SetupCase{0, "None", "25", 3, false, "Please select an interface first", 3, "25"},
        SetupCase{1, "None", "25", 3, false, "Please select a device first", 3, "25"},
        SetupCase{1, "QV7730", "25", 3, true, nullptr, 25, "25.00"},
        SetupCase{1, "QV2410", "12.345ms", 3, true, nullptr, 12.345f, "12.35"},
        SetupCase{1, "QV2410", "abc", 3, true, nullptr, 0, "0.00"},
        SetupCase{1, "QV2410", "70000", 3, true, nullptr, 60000, "60000.00"},
        SetupCase{1, "QV2410", "1e999", 3, true, nullptr, 60000, "60000.00"},
        SetupCase{1, "QV2410", "-5", 3, true, nullptr, 0, "0.00"},
        SetupCase{1, "QV2410", "", 12.5f, true, nullptr, 12.5f, "12.50"}));

TEST(ReadDelay, CutIntoPiecesOfAboutTenMilliseconds) {
  struct Case {
    float delay;
    int32_t chunks;
    float chunk_ms;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{14, 1, 14}, Case{15, 2, 7.5f}, Case{25, 2, 12.5f},
                        Case{5, 1, 5}, Case{60000, 6000, 10}}) {
    const DelayChunks d = SplitReadDelay(c.delay);
    EXPECT_EQ(d.chunks, c.chunks) << c.delay;
    EXPECT_EQ(d.chunk_ms, c.chunk_ms) << c.delay;
  }
}

// The delay is really waited, in its pieces, with a yield before each: the window stays live
// and the sample period grows by the delay.
TEST(Sweep, WaitsTheReadDelayInPiecesAfterEachSample) {
  for (const float delay : {0.0f, 14.0f, 15.0f, 25.0f}) {
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV2450");
    b.p.state.PlotSamples = 64;
    b.p.state.ReadDelayMs = delay;
    int64_t yields_in_run = 0;
    b.app.on_yield = [&] { ++yields_in_run; };
    ASSERT_TRUE(Sweep(b.p));
    const double period_ms = b.p.state.SamplePeriodS * 1000.0;
    EXPECT_GE(period_ms, delay) << delay;
    EXPECT_LT(period_ms, delay + 1.0) << delay;
    // Per sample: one yield after the read, two in the plot step, one per piece of the delay.
    const int64_t pieces = SplitReadDelay(delay).chunks;
    EXPECT_GE(yields_in_run, 64 * (3 + pieces)) << delay;
    EXPECT_LT(yields_in_run, 64 * (3 + pieces) + 10) << delay;
  }
}

TEST(Sweep, StopDuringTheFirstSampleEndsWithOneSample) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.ReadDelayMs = 30;
  b.p.state.FftOn = true;
  bool pressed = false;
  b.app.on_yield = [&] {
    if (!pressed && b.p.state.SampleCount == 1) {
      pressed = true;
      b.w().cmdStop.Click();
    }
  };
  EXPECT_FALSE(Sweep(b.p));
  const ProgramState& s = b.p.state;
  EXPECT_EQ(s.SampleCount, 1);
  EXPECT_EQ(s.SampleIndex, s.PlotSamples);
  EXPECT_EQ(s.StatAverage, s.ValueBuf[0]);
  EXPECT_EQ(b.data().lblPkPk.caption(), "0.00");
  EXPECT_EQ(b.data().lblAverage.caption(), Format(s.ValueBuf[0], "0.00"));
  EXPECT_FALSE(b.p.windows->IsLoaded("frmFFT")) << "a stopped run computes no spectrum";
}

TEST(Sweep, RunWithinOneClockTickTakesAMillisecond) {
  DeviceBench b(devtest::kSteady, 0.0);  // the clock never moves
  b.UseParallel();
  b.Choose("QV2410");
  b.p.state.PlotSamples = 256;
  ASSERT_TRUE(Sweep(b.p));
  EXPECT_EQ(b.p.state.SamplePeriodS, 0.001f / 256);
  EXPECT_EQ(b.p.state.SampleRateHz, 1.0f / (0.001f / 256));
  EXPECT_EQ(b.data().lblTsample.caption(), "0.00");
}

struct ModelLink {
  const char* model;
  int link;
};
void PrintTo(const ModelLink& c, std::ostream* os) { *os << c.model << " on link " << c.link; }

class FullSweepTest : public testing::TestWithParam<ModelLink> {};

TEST_P(FullSweepTest, StoresConvertsAndDrawsEverySampleThatFits) {
  const ModelLink& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  b.Choose(c.model);
  if (c.link == 2) b.UseUsb();
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  SetupTimeXAxis(b.p);  // as the plot-length command does
  s.ReadDelayMs = 2;
  b.w().txtLoopDelay.SetText("2");

  b.w().cmdSingleSweep.Click();

  ASSERT_EQ(s.SampleCount, 256);
  EXPECT_TRUE(b.Messages().empty());
  const int32_t code = s.CodeBuf[1];
  EXPECT_GT(code, 0);
  const ChannelInfo& ch = s.ChannelTable[0];
  for (int k = 1; k <= 256; ++k) {
    ASSERT_EQ(s.CodeBuf[static_cast<size_t>(k)], code) << "steady input, sample " << k;
    ASSERT_EQ(s.ValueBuf[static_cast<size_t>(k - 1)],
              static_cast<float>((code - ch.offset) * static_cast<double>(ch.scale)));
  }

  // Sample n's segment ends at (n + 1) steps: the last one would end past the right edge.
  const tk::Picture& pic = b.data().pic1;
  int trace = 0;
  for (const tk::DrawOp& op : pic.ops()) {
    if (op.kind != tk::DrawOp::Kind::kLine || op.color != kTrace) continue;
    ++trace;
    EXPECT_LE(op.x2, pic.scale_width());
    EXPECT_GE(op.y2, 0);
    EXPECT_LE(op.y2, pic.scale_height());
  }
  EXPECT_GE(s.PlotCount, 255);
  EXPECT_LE(s.PlotCount, 256);
  EXPECT_EQ(trace, s.PlotCount + 1) << "one segment per point and the lead-in of the first";

  EXPECT_EQ(b.data().lblTsample.caption(), Format(s.SamplePeriodS * 1000.0f, "0.00"));
  EXPECT_GE(s.SamplePeriodS, 0.002f);
  EXPECT_EQ(b.data().lblAverage.caption(), Format(s.ValueBuf[0], "0.00"));
  EXPECT_NE(b.data().lblTemp.caption(), "---  ");
  EXPECT_EQ(b.app.focus, &b.w().cmdSingleSweep);
  EXPECT_FALSE(b.app.busy);
}

INSTANTIATE_TEST_SUITE_P(Models, FullSweepTest,
                         testing::Values(ModelLink{"QV2410", 1}, ModelLink{"QV2450", 2},
                                         ModelLink{"QV7720", 1}, ModelLink{"QV7730", 1},
                                         ModelLink{"QV7790", 2}, ModelLink{"QV7720", 2}),
                         [](const auto& info) {
                           return std::string(info.param.model) +
                                  (info.param.link == 1 ? "Parallel" : "Usb");
                         });

struct SignalCase {
  const char* model;
  int link;
  double mean, pk_pk, tolerance;
};

std::ostream& operator<<(std::ostream& os, const SignalCase& c) {
  return os << c.model << " link " << c.link;
}

class SignalTest : public testing::TestWithParam<SignalCase> {};

// Mean, peak-to-peak and the spectrum's peak follow the bench's sine on real (virtual) time.
TEST_P(SignalTest, StatisticsAndSpectrumFollowTheBenchSignal) {
  const SignalCase& c = GetParam();
  DeviceBench b("rate_offset=5,rate_amp=30,rate_hz=7,vib_g=0.05,vib_hz=7,noise=1,seed=3");
  b.UseParallel();
  b.Choose(c.model);
  if (c.link == 2) b.UseUsb();
  b.w().mnuFFTon.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 2048;
  b.w().txtLoopDelay.SetText("1");

  b.w().cmdSingleSweep.Click();

  ASSERT_EQ(s.SampleCount, 2048);
  EXPECT_NEAR(s.StatAverage, c.mean, c.tolerance);
  EXPECT_NEAR(s.StatMaximum - s.StatMinimum, c.pk_pk, 2 * c.tolerance);
  EXPECT_EQ(b.data().lblAverage.caption(), Format(s.StatAverage, "0.00"));
  EXPECT_NEAR(s.SampleRateHz, 1.0 / s.SamplePeriodS, 1e-3);
  ASSERT_TRUE(b.p.windows->IsLoaded("frmFFT"));
  EXPECT_NEAR(s.FftPeakHz, 7.0, 2.5 * s.FftBinHz) << "bin width " << s.FftBinHz;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         testing::Values(SignalCase{"QV7730", 1, 5.0, 60.0, 1.0},
                                         SignalCase{"QV7790", 2, 5.0, 60.0, 1.5},
                                         SignalCase{"QV7720", 1, 5.0, 60.0, 1.0},
                                         SignalCase{"QV2410", 1, 0.25, 0.10, 0.01},
                                         SignalCase{"QV2450", 2, 0.25, 0.10, 0.02}));

TEST(PlotData, ContinuousRunSweepsUntilStop) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.w().chkContinuous.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 128;
  devtest::RunCounter sweeps;
  b.app.on_yield = [&] {
    if (sweeps.Seen(s.SampleIndex) == 3 && s.SampleIndex == 10) b.w().cmdStop.Click();
  };
  b.w().cmdSingleSweep.Click();
  EXPECT_EQ(sweeps.runs, 3);
  EXPECT_TRUE(s.StopRequest);
  EXPECT_EQ(s.SampleCount, 10) << "the run ends after the sample it was stopped in";
  EXPECT_EQ(b.app.focus, &b.w().cmdStop);
  EXPECT_FALSE(b.app.busy);
  EXPECT_EQ(s.LinkKind, Link::kParallel);
}

TEST(PlotData, RefusedWithoutLinkAndHidesSelfTestLabels) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7790");
  for (int i = 0; i < 4; ++i) b.data().lblTest(i).SetVisible(true);
  b.p.state.LinkKind = Link::kNone;
  b.w().cmdSingleSweep.Click();
  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Please select an interface first"});
  EXPECT_TRUE(b.data().lblTest(0).visible()) << "nothing else happens";

  b.UseParallel();
  b.p.state.PlotSamples = 256;
  b.w().cmdSingleSweep.Click();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(b.data().lblTest(i).visible()) << i;
  EXPECT_EQ(b.p.state.SampleCount, 256);
}

TEST(PlotData, AdapterFailureStopsTheRunAndDropsTheLink) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.UseUsb();
  b.w().mnuUSB.SetChecked(true);
  b.p.state.FftOn = true;
  b.p.state.PlotSamples = 256;
  b.usb.card(0)->UnplugAfter(20);

  b.w().cmdSingleSweep.Click();

  const ProgramState& s = b.p.state;
  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Error Writing SPI"});
  EXPECT_LT(s.SampleCount, 10);
  EXPECT_GT(s.SampleCount, 0);
  EXPECT_EQ(s.LinkKind, Link::kNone);
  EXPECT_EQ(b.w().txtInterface.text(), "None");
  EXPECT_EQ(b.w().txtPort.text(), "None");
  EXPECT_FALSE(b.w().mnuUSB.checked());
  EXPECT_FALSE(b.p.windows->IsLoaded("frmFFT"));
}

// 3000 Plot Data clicks queued up during a continuous run, one at each yield: each is refused,
// none runs nested inside the run (where each would have nested inside the one before, until
// the stack ran out), and the program goes on.
TEST(PlotData, ThousandsOfClicksDuringARunAreRefused) {
  DeviceBench b;
  b.Start("QV7730", 1);
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  b.w().chkContinuous.SetValue(1);
  int clicks = 0;
  int depth = 0;
  int deepest = 0;
  b.app.on_yield = [&] {
    if (clicks < 3000) {
      ++clicks;
      ++depth;
      deepest = std::max(deepest, depth);
      b.w().cmdSingleSweep.Click();
      --depth;
    } else {
      b.w().cmdStop.Click();
    }
  };

  b.w().cmdSingleSweep.Click();
  b.app.on_yield = nullptr;

  EXPECT_EQ(clicks, 3000);
  EXPECT_EQ(deepest, 1);  // no click yielded: none started a run
  EXPECT_FALSE(s.RunActive);
  EXPECT_TRUE(b.Messages().empty());
  b.w().chkContinuous.SetValue(0);
  b.w().cmdSingleSweep.Click();
  EXPECT_EQ(s.SampleCount, 256);
}

// A read that fails after sample 10 read nothing: the sweep keeps the ten samples it read, not
// an eleventh holding the tenth's code again.
TEST(PlotData, FailedReadKeepsOnlyTheSamplesReadBeforeIt) {
  DeviceBench b;
  b.Start("QV7730", 2);
  b.p.state.PlotSamples = 256;
  b.w().chkContinuous.SetValue(1);
  b.app.on_yield = [&] {
    if (b.p.state.SampleIndex != 10) return;
    b.usb.card(0)->FailReadAfter(1);
    b.app.on_yield = nullptr;
  };

  b.w().cmdSingleSweep.Click();

  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Error Reading SPI"});
  EXPECT_EQ(b.p.state.SampleCount, 10);
  EXPECT_EQ(b.p.state.LinkKind, Link::kNone);
}

// The buffers hold samples 0..65540; a sweep takes no more than that whatever PlotSamples says,
// and draws only what fits the plot.
TEST(Sweep, NeverWritesPastTheBuffers) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  ProgramState& s = b.p.state;
  s.LinkKind = Link::kNone;  // reads return 0 at once
  s.PlotSamples = 70000;
  std::fill(s.CodeBuf.begin(), s.CodeBuf.end(), -1);
  ASSERT_EQ(s.CodeBuf.size(), static_cast<size_t>(kBufLast + 1));
  EXPECT_TRUE(Sweep(b.p));
  EXPECT_EQ(s.SampleCount, kBufLast);
  EXPECT_EQ(s.CodeBuf[kBufLast], 0);
  EXPECT_LE(s.PlotCount, s.PlotRange);

  s.PlotSamples = 500;
  s.CodeBuf.resize(101);
  s.ValueBuf.resize(100);
  EXPECT_TRUE(Sweep(b.p));
  EXPECT_EQ(s.SampleCount, 100);
}

// Closing the main window while a continuous run waits ends the run and the program: the run
// comes back from its yield and touches no window, so none is made anew.
class ClosingTest : public testing::Test {
 protected:
  void SetUp() override { workdir_.emplace("ze_dev"); }
  void TearDown() override { workdir_.reset(); }
  std::optional<TempWorkingDir> workdir_;
  const std::filesystem::path& dir() const { return workdir_->path(); }
};

TEST_F(ClosingTest, ExitDuringAContinuousRun) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2450");
  b.w().chkContinuous.Click();
  b.w().txtLoopDelay.SetText("100");
  ProgramState& s = b.p.state;
  int32_t count = -1;
  int yields_in_sample = 0;
  bool closed = false;
  b.app.on_yield = [&] {
    if (s.SampleCount != count) {
      count = s.SampleCount;
      yields_in_sample = 0;
    }
    // The sixth yield of the third sample is one of its delay's pieces.
    if (++yields_in_sample == 6 && count == 3 && !closed) {
      closed = true;
      b.w().mnuExit.Click();
    }
  };
  b.w().cmdSingleSweep.Click();
  EXPECT_TRUE(closed);
  EXPECT_EQ(s.SampleCount, 3);
  EXPECT_TRUE(b.p.windows->LoadedForms().empty()) << "no window made anew";
  EXPECT_TRUE(std::filesystem::exists("ZephrinEval.cfg"));
  EXPECT_TRUE(b.Messages().empty());
}

// Exit or the close box during a 60 s read delay: the run returns at the next piece of the
// delay, so the process ends right after the settings are written, not a minute later.
TEST_F(ClosingTest, ExitDuringALongReadDelayEndsTheRunAtTheNextPiece) {
  for (const bool log : {false, true}) {
    for (const bool close_box : {false, true}) {
      SCOPED_TRACE(std::string(log ? "Log Data" : "Plot Data") +
                   (close_box ? ", close box" : ", Exit"));
      DeviceBench b;
      b.UseParallel();
      b.Choose("QV7730");
      b.w().txtLoopDelay.SetText("60000");
      ProgramState& s = b.p.state;
      int yields_in_first = 0;
      double closed_at = -1;
      b.app.on_yield = [&] {
        // The fifth yield of the first sample is the third piece of its delay.
        if (s.SampleCount == 1 && ++yields_in_first == 5 && closed_at < 0) {
          closed_at = b.clock.MonotonicSeconds();
          if (close_box) {
            b.w().UserClose();
          } else {
            b.w().mnuExit.Click();
          }
        }
      };
      (log ? b.w().cmdLogData : b.w().cmdSingleSweep).Click();
      ASSERT_GE(closed_at, 0);
      EXPECT_LE(b.clock.MonotonicSeconds() - closed_at, 0.0100001) << "at most one piece";
      EXPECT_EQ(s.SampleCount, 1);
      EXPECT_TRUE(b.p.windows->LoadedForms().empty());
      EXPECT_TRUE(std::filesystem::exists("ZephrinEval.cfg"));
    }
  }
}

// Exit from the adapter's error box, shown inside a sample's read: the run returns without its
// timing and statistics tail, which would make the data window anew.
TEST_F(ClosingTest, ExitFromTheAdaptersErrorBoxInARead) {
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "Log Data" : "Plot Data");
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV7730");
    b.UseUsb();
    b.p.state.PlotSamples = 256;
    b.usb.card(0)->UnplugAfter(20);
    b.app.on_message = [&](const tk::HeadlessApp::Message&) { b.w().mnuExit.Click(); };
    (log ? b.w().cmdLogData : b.w().cmdSingleSweep).Click();
    EXPECT_GT(b.p.state.SampleCount, 0);
    EXPECT_TRUE(b.p.windows->LoadedForms().empty()) << "no window made anew";
    EXPECT_TRUE(std::filesystem::exists("ZephrinEval.cfg"));
  }
}

// The run's period comes from the monotonic clock in double: at 21:00 a float of seconds since
// midnight steps 7.8 ms, which over 256 samples would be 30 us of error per sample.
TEST(RunClock, SamplePeriodAtNinePmIsExactToTheMicrosecond) {
  for (const double start : {21 * 3600.0, 21 * 3600.0 + 0.0031, 21 * 3600.0 + 0.0072}) {
    DeviceBench b(devtest::kSteady, 0.0);  // the shortest waits take no virtual time
    b.UseParallel();
    b.Choose("QV7730");
    b.w().txtLoopDelay.SetText("1");
    b.p.state.PlotSamples = 256;
    b.clock.SetNow(start);
    b.w().cmdSingleSweep.Click();
    // Per sample: the gyro frame's 0.1 ms after the frame, then the 1 ms read delay.
    EXPECT_NEAR(b.p.state.SamplePeriodS, 1.1e-3, 1e-9) << start;
    EXPECT_NEAR(b.p.state.SampleRateHz, 1 / 1.1e-3, 1e-3) << start;
    EXPECT_EQ(b.data().lblTsample.caption(), "1.10");
  }
}

// A redraw (scale, midscale, resize) leaves the statistics of the run: it replots samples the
// run already counted, and the panel must not show the figures of the first 2000 of them.
TEST(Sweep, RedrawAfterTheRunLeavesEveryStatistic) {
  const std::vector<std::pair<const char*, std::function<void(DeviceBench&)>>> redraws = {
      {"Y scale 1/2", [](DeviceBench& b) { b.w().mnuScaleHalf.Click(); }},
      {"Y scale 1/32", [](DeviceBench& b) { b.w().mnuScale32.Click(); }},
      {"midscale to average", [](DeviceBench& b) { b.w().mnuSetPlottoAvg.Click(); }},
      {"resize", [](DeviceBench& b) { b.data().SetWidth(b.data().width() - 1500); }},
  };
  for (const auto& [what, redraw] : redraws) {
    SCOPED_TRACE(what);
    DeviceBench b("rate_amp=30,noise=2");
    b.UseParallel();
    b.Choose("QV7730");
    b.p.state.PlotSamples = 2048;
    b.w().cmdSingleSweep.Click();
    const ProgramState& s = b.p.state;
    ASSERT_EQ(s.SampleCount, 2048);
    const std::vector<float> stats = {s.StatAverage, s.StatMinimum, s.StatMaximum, s.StatAcRms,
                                      s.StatSumSquares};
    ui::frmData& f = b.data();
    const std::vector<std::string> panel = {f.lblAverage.caption(), f.lblMin.caption(),
                                            f.lblMax.caption(),     f.lblPkPk.caption(),
                                            f.lblRMS.caption(),     f.lblTsample.caption()};
    redraw(b);
    EXPECT_EQ((std::vector<float>{s.StatAverage, s.StatMinimum, s.StatMaximum, s.StatAcRms,
                                  s.StatSumSquares}),
              stats);
    EXPECT_EQ(
        (std::vector<std::string>{f.lblAverage.caption(), f.lblMin.caption(), f.lblMax.caption(),
                                  f.lblPkPk.caption(), f.lblRMS.caption(), f.lblTsample.caption()}),
        panel);
  }
}

// Over an adapter card with bus timing, Ts is the card's time per sample: one command OUT and
// one reply IN, 125 us each at high speed and 1 ms each at full speed.
TEST(RunClock, SamplePeriodOverATimedCardIsItsTimePerTransfer) {
  for (const bool high : {true, false}) {
    DeviceBench b(devtest::kSteady, 0.0);
    b.usb.Plug(0, sim::UsbCardKind::kFifo4, high);
    b.usb.SetBusClock(&b.clock);
    b.Start("QV7730", 2);
    b.w().txtLoopDelay.SetText("0");
    b.p.state.PlotSamples = 256;
    b.w().cmdSingleSweep.Click();
    EXPECT_NEAR(b.p.state.SamplePeriodS, high ? 250e-6 : 2e-3, 1e-9) << high;
    EXPECT_EQ(b.data().lblTsample.caption(), high ? "0.25" : "2.00");
    EXPECT_EQ(b.p.state.CurrentUsbAdapter.BusSpeed, high ? "2" : "1.1");
  }
}

}  // namespace
