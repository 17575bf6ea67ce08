// A long run on the simulated bench, for one link and one kind of run, measuring whether the
// program holds its memory:
//
//   soak_bench --link=parallel|usb --run=plot|log|test|loop [--fft=0|1] [--trace=0|1]
//              [--seconds=600] [--samples=2048] [--model=QV7730]
//
// plot: Plot Data in Continuous Loop; log: Log Data in Continuous Loop (every input of the model
// and the temperature, plotted while logging); test: Run Test after Run Test; loop: the SPI
// console's Loop (USB only, five words a transfer). --fft=1 turns FFT On first; --trace=1 traces
// the port and the adapter requests to a file in the working directory, as --trace does (the
// file is emptied every few seconds so a long run does not fill the disk; the program's trace
// holds nothing in memory either way). The bench has no bus timing and the busy-wait spins
// nothing, so the run goes as fast as the code does and a leak per sample shows at its worst.
// The windows run on the headless toolkit.
//
// Reported, one table row: samples (console: transfers) and their rate; resident memory
// (VmRSS) after the first minute (or a tenth of the run, if shorter) and at the end, and the
// growth between (goal: <= 1 MB); heap allocations per sample from then to the end.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "core/program.h"
#include "core/startup.h"
#include "devices/logging.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/ezusb_trace.h"
#include "links/usb_select.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "platform/tracing_port_io.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card_driver.h"
#include "toolkit/headless.h"
#include "ui/frm_usb_debug.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace {

using bench::ResidentKb;
using bench::Seconds;
using bench::Steady;

struct Options {
  bool usb = false;
  std::string run = "plot";
  bool fft = false;
  bool trace = false;
  double seconds = 600;
  int32_t samples = 2048;
  std::string model = "QV7730";
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](std::string_view key) -> const char* {
      return a.rfind(key, 0) == 0 ? argv[i] + key.size() : nullptr;
    };
    if (const char* v = value("--link=")) {
      o.usb = std::string_view(v) == "usb";
      if (!o.usb && std::string_view(v) != "parallel") return false;
    } else if (const char* v = value("--run=")) {
      o.run = v;
    } else if (const char* v = value("--fft=")) {
      o.fft = std::atoi(v) != 0;
    } else if (const char* v = value("--trace=")) {
      o.trace = std::atoi(v) != 0;
    } else if (const char* v = value("--seconds=")) {
      o.seconds = std::atof(v);
    } else if (const char* v = value("--samples=")) {
      o.samples = std::atoi(v);
    } else if (const char* v = value("--model=")) {
      o.model = v;
    } else {
      return false;
    }
  }
  const bool known = o.run == "plot" || o.run == "log" || o.run == "test" || o.run == "loop";
  return known && (o.run != "loop" || o.usb) && o.seconds > 0;
}

// The program on the bench with the model set up on the parallel port, then on the chosen link.
struct Rig {
  explicit Rig(const Options& o)
      : bench(clock, Config()),
        port_access(bench),
        target(bench),
        usb(AdapterVendorId(), &target, sim::UsbCardConfig()),
        p(app, Services(o.trace)) {
    ProgramState& s = p.state;
    bench::SavedOnParallel(s, o.model, bench.base(), o.samples);
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    target.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    p.windows = std::make_unique<ui::ProgramWindows>(p);
    forms::WindowsOf(p).mdiAnalyzer().Show();
    if (o.usb) {
      UsbSelectAdapter(p);
      s.LinkKind = Link::kUsb;
    }
    app.messages.clear();
  }
  static sim::BenchConfig Config() {
    sim::BenchConfig c;
    c.bus_timing = false;
    return c;
  }
  // Traced as main.cpp traces: the port access hands out the traced form of whatever port it
  // claims, and the adapter driver is wrapped, both appending to one file.
  platform::Services Services(bool trace) {
    platform::Services s;
    s.clock = &clock;
    s.sysinfo = &sysinfo;  // Linux: the load step claims the saved port
    s.port_access = &port_access;
    s.ezusb = &usb;
    if (trace) {
      port_trace.emplace(kTraceFile, nullptr);
      traced_access.emplace(port_access, *port_trace);
      usb_trace.emplace(kTraceFile, &usb);
      s.port_access = &*traced_access;
      s.ezusb = &*usb_trace;
    }
    return s;
  }

  static constexpr char kTraceFile[] = "soak_trace.txt";
  bench::NoWaitClock clock;
  platform::UnameSysInfo sysinfo;
  sim::Bench bench;
  sim::SimPortAccess port_access;
  sim::BenchUsbTarget target;
  sim::SimEzUsb usb;
  std::optional<platform::TracingPortIo> port_trace;
  std::optional<platform::TracingPortAccess> traced_access;
  std::optional<TracingEzUsb> usb_trace;
  tk::HeadlessApp app;
  Program p;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: soak_bench --link=parallel|usb --run=plot|log|test|loop [--fft=0|1] "
                 "[--trace=0|1] [--seconds=600] [--samples=2048] [--model=QV7730]\n");
    return 2;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "soak_bench_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;
  std::filesystem::current_path(dir);

  Rig rig(o);
  ProgramState& s = rig.p.state;
  ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(rig.p).mdiAnalyzer());
  if (s.LinkKind != (o.usb ? Link::kUsb : Link::kParallel) ||
      (o.usb ? !s.UsbReady : rig.p.os.port == nullptr)) {
    std::fprintf(stderr, "soak_bench: the simulated link did not come up\n");
    return 1;
  }
  w.txtLoopDelay.SetText("0");
  if (o.fft) w.mnuFFTon_Click();

  const double first_minute = std::min(60.0, o.seconds / 10);
  const Steady::time_point t0 = Steady::now();
  int64_t samples = 0;
  int32_t last_index = 0;
  int64_t yields = 0;
  long rss_first = -1;
  int64_t samples_first = 0;
  int64_t allocations_first = 0;
  double next_truncate = 5;
  bool stopped = false;
  rig.app.on_yield = [&] {
    if (o.run == "loop") {
      ++samples;
    } else {
      const int32_t index = s.SampleIndex;
      samples += index >= last_index ? index - last_index : index;
      last_index = index;
    }
    if ((++yields & 1023) != 0 || stopped) return;
    const double t = Seconds(Steady::now() - t0);
    if (rss_first < 0 && t >= first_minute) {
      rss_first = ResidentKb();
      samples_first = samples;
      allocations_first = bench::AllocationCount();
    }
    if (o.trace && t >= next_truncate) {
      [[maybe_unused]] const int r = ::truncate(Rig::kTraceFile, 0);
      next_truncate = t + 5;
    }
    if (t >= o.seconds) {
      stopped = true;
      if (o.run == "loop") {
        ui::Handlers(forms::WindowsOf(rig.p).frmUSBdebug()).cmdLoop_Click();
      } else {
        w.cmdStop_Click();
      }
    }
  };

  if (o.run == "plot") {
    w.chkContinuous.SetValue(1);
    w.cmdSingleSweep_Click();
  } else if (o.run == "log") {
    const bool accel = o.model == "QV2410" || o.model == "QV2450";
    s.LogInputEnabled = {true, accel, !accel, !accel};
    BuildLogInputList(s);
    s.LogTemperature = true;
    s.PlotWhileLogging = true;
    w.chkContinuous.SetValue(1);
    w.cmdLogData_Click();
  } else if (o.run == "test") {
    while (!stopped) {
      rig.app.messages.clear();
      w.mnuTest_Click();
    }
  } else {
    rig.app.on_modal = [&](tk::Form& f) {
      auto& d = static_cast<ui::frmUSBdebug&>(f);
      d.txtNumWords.SetTextFromUser("5");
      d.cmdLoop_Click();
      d.Hide();
    };
    forms::WindowsOf(rig.p).frmUSBdebug().ShowModal();
  }
  const double seconds = Seconds(Steady::now() - t0);
  const int64_t allocations = bench::AllocationCount() - allocations_first;
  const long rss_end = ResidentKb();
  rig.app.on_yield = nullptr;

  const int64_t later = samples - samples_first;
  const bool met = rss_first >= 0 && rss_end - rss_first <= 1024;
  std::printf("| %s | %s%s%s | %.0f s | %lld | %.0f/s | %.1f MB | %.1f MB | %+ld kB%s | %.3f |\n",
              o.usb ? "USB" : "parallel", o.run.c_str(), o.fft ? ", FFT On" : "",
              o.trace ? ", traced" : "", seconds, static_cast<long long>(samples),
              samples / seconds, rss_first / 1024.0, rss_end / 1024.0, rss_end - rss_first,
              met ? "" : " (goal NOT MET)",
              later > 0 ? static_cast<double>(allocations) / static_cast<double>(later) : 0.0);
  size_t reports = 0;
  for (const auto& m : rig.app.messages) {
    if (m.text.rfind("Test", 0) == 0) {
      ++reports;
    } else {
      std::printf("  message: %s\n", m.text.c_str());
    }
  }

  std::filesystem::current_path("/");
  // SOAK_KEEP=1 leaves the folder (the Log Data file) for scripts/soak.sh to check its rows.
  const char* keep = std::getenv("SOAK_KEEP");
  if (keep != nullptr && std::string_view(keep) == "1") {
    std::printf("  kept: %s\n", dir.c_str());
  } else {
    std::filesystem::remove_all(dir);
  }
  return met && rig.app.messages.size() == reports ? 0 : 1;
}
