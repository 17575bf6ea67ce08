// Long runs hold their memory: for each link and run, the live heap (blocks and bytes) after
// 1,024 samples equals the live heap after 10,240, and nothing is allocated per sample between.
// Both points are the last sample of a 256-sample run, so the windows, the buffers and the spectrum
// stand the same way at both. A run that keeps anything per sample or per transfer (a record of
// every word sent, a growing list) shows here within seconds; the benchmark in bench/ runs the same
// for minutes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "devices/device_fixture.h"
#include "devices/logging.h"
#include "devices/self_test_run.h"
#include "forms/windows.h"
#include "links/ezusb_trace.h"
#include "live_allocations.h"
#include "platform/tracing_port_io.h"
#include "temp_working_dir.h"
#include "ui/frm_usb_debug.h"

namespace {

using devtest::DeviceBench;

enum class Run { kPlot, kLog, kSelfTest, kConsoleLoop };

struct SoakCase {
  const char* name;
  int link;  // 1 parallel port, 2 USB adapter
  Run run;
  bool fft;
  bool trace;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

constexpr int64_t kFirst = 1024;
constexpr int64_t kSecond = 10240;
constexpr int32_t kRunLength = 256;

class SoakTest : public testing::TestWithParam<SoakCase> {};

TEST_P(SoakTest, TheLiveHeapIsTheSameAfterTenTimesTheSamples) {
  const SoakCase& c = GetParam();
  TempWorkingDir dir("ze_soak");
  DeviceBench b;
  b.Start("QV7730", c.link);
  ProgramState& s = b.p.state;
  ui::mdiAnalyzer& w = b.w();
  w.txtLoopDelay.SetText("0");
  w.PlotLength(kRunLength);
  if (c.fft) w.mnuFFTon_Click();

  std::optional<platform::TracingPortIo> port_trace;
  std::optional<TracingEzUsb> usb_trace;
  if (c.trace) {
    port_trace.emplace("trace.txt", b.p.os.port);
    usb_trace.emplace("trace.txt", b.p.os.ezusb);
    ASSERT_TRUE(port_trace->is_open() && usb_trace->is_open());
    b.p.os.port = &*port_trace;
    b.p.os.ezusb = &*usb_trace;
  }

  // Samples so far, from the run's index as each yield sees it (the console: one transfer a
  // yield); the heap as it stood at the two points, and Stop after the second.
  int64_t samples = 0;
  int32_t last_index = 0;
  std::optional<soak::LiveHeap> first, second;
  bool stopped = false;
  b.app.on_yield = [&] {
    if (c.run == Run::kConsoleLoop) {
      ++samples;
    } else {
      const int32_t index = s.SampleIndex;
      samples += index >= last_index ? index - last_index : index;
      last_index = index;
    }
    if (!first && samples >= kFirst) first = soak::LiveAllocations();
    if (!second && samples >= kSecond) second = soak::LiveAllocations();
    if (second && !stopped) {
      stopped = true;
      if (c.run == Run::kConsoleLoop) {
        ui::Handlers(forms::WindowsOf(b.p).frmUSBdebug()).cmdLoop_Click();
      } else {
        w.cmdStop_Click();
      }
    }
  };

  switch (c.run) {
    case Run::kPlot:
      w.chkContinuous.SetValue(1);
      w.cmdSingleSweep_Click();
      break;
    case Run::kLog:
      // Every input of the gyro board (the rate alone when traced, to keep the trace short),
      // the temperature, and the plot while logging.
      s.LogInputEnabled = {true, false, !c.trace, !c.trace};
      BuildLogInputList(s);
      s.LogTemperature = true;
      s.PlotWhileLogging = true;
      w.chkContinuous.SetValue(1);
      w.cmdLogData_Click();
      break;
    case Run::kSelfTest:
      // One test after another, as a user repeating Run Test; each ends with its report.
      while (!stopped && b.app.messages.size() < 100) {
        b.app.messages.clear();
        w.mnuTest_Click();
      }
      break;
    case Run::kConsoleLoop:
      b.app.on_modal = [&](tk::Form& f) {
        auto& d = static_cast<ui::frmUSBdebug&>(f);
        d.txtNumWords.SetTextFromUser("5");
        d.cmdLoop_Click();
        d.Hide();
      };
      forms::WindowsOf(b.p).frmUSBdebug().ShowModal();
      break;
  }
  b.app.on_yield = nullptr;

  ASSERT_TRUE(first && second) << samples << " samples";
  if (c.run == Run::kSelfTest) {
    ASSERT_EQ(b.app.messages.size(), 1u);  // the last test's report
  } else {
    EXPECT_TRUE(b.app.messages.empty()) << b.app.messages.front().text;
  }
  EXPECT_EQ(second->blocks, first->blocks) << "live heap blocks";
  EXPECT_EQ(second->bytes, first->bytes) << "live heap bytes";
  // Nothing is allocated per sample or per transfer, freed or not: what a run makes is made
  // once a run (the self-test's report, the spectrum window's text), a few dozen blocks at most.
  // One a sample would be 9,216.
  constexpr int64_t kRunsBetween = (kSecond - kFirst) / kRunLength;
  EXPECT_LT(second->made - first->made, 32 * kRunsBetween) << "blocks allocated between";
}

INSTANTIATE_TEST_SUITE_P(
    EveryLinkAndRun, SoakTest,
    testing::Values(SoakCase{"ParallelPlot", 1, Run::kPlot, false, false},
                    SoakCase{"ParallelPlotFft", 1, Run::kPlot, true, false},
                    SoakCase{"ParallelPlotTraced", 1, Run::kPlot, false, true},
                    SoakCase{"ParallelLog", 1, Run::kLog, false, false},
                    SoakCase{"ParallelLogFftTraced", 1, Run::kLog, true, true},
                    SoakCase{"ParallelSelfTest", 1, Run::kSelfTest, false, false},
                    SoakCase{"UsbPlot", 2, Run::kPlot, false, false},
                    SoakCase{"UsbPlotFft", 2, Run::kPlot, true, false},
                    SoakCase{"UsbPlotTraced", 2, Run::kPlot, false, true},
                    SoakCase{"UsbLog", 2, Run::kLog, false, false},
                    SoakCase{"UsbLogFftTraced", 2, Run::kLog, true, true},
                    SoakCase{"UsbSelfTest", 2, Run::kSelfTest, false, false},
                    SoakCase{"UsbSelfTestTraced", 2, Run::kSelfTest, true, true},
                    SoakCase{"UsbConsoleLoop", 2, Run::kConsoleLoop, false, false},
                    SoakCase{"UsbConsoleLoopTraced", 2, Run::kConsoleLoop, false, true}),
    [](const testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

}  // namespace
