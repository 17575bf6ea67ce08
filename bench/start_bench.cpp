// The window's start: from the program object made to the main window shown and its first events
// processed, on the real clock (the calibration included), on the simulated bench as
// `zephrin-eval --simulate` starts, from a settings file it writes into the working directory: a
// QV7730 on the parallel port at 378, which the bench answers (a first start without one stops
// at the message box that asks for an interface). On the Qt backend this needs a display: run it
// under Xvfb,
//   xvfb-run -a start_bench qt
//
//   start_bench [headless|qt] [long]
//   start_bench watch [fft]
//
// "long" also times the calibration's long timed passes (800 ms passes and the 3 s one) that the
// start used to run, for comparison. "watch" (Qt, under Xvfb) starts with 512 samples, turns FFT
// On when asked, clicks Plot Data 50 ms later and prints, with the time since, each change of
// what a driver polling every millisecond sees: run going or not, Plot Data enabled, the busy
// pointer, the focused control and the active window.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "core/delay.h"
#include "core/program.h"
#include "forms/windows.h"
#include "platform/clock.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/app.h"
#include "toolkit/headless.h"
#include "toolkit/qt/qt_app.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace {

using bench::Seconds;

std::function<void(Program&)> g_watch;
using bench::Steady;

int Run(tk::App& app, const char* backend, bool long_passes, int32_t plot_samples = 2048) {
  {
    std::ofstream cfg("ZephrinEval.cfg", std::ios::binary);
    cfg << "Device = QV7730\r\nInterface = 1\r\nPlot Samples = " << plot_samples
        << "\r\nPort Address = 888\r\n";
  }
  platform::SystemClock clock;
  platform::UnameSysInfo sysinfo;
  sim::BenchConfig config;
  config.bus_timing = false;
  sim::Bench bench(clock, config);
  sim::SimPortAccess port_access(bench);
  platform::Services os;
  os.clock = &clock;
  os.sysinfo = &sysinfo;
  os.port_access = &port_access;
  const Steady::time_point t0 = Steady::now();
  Program p(app, os);
  bench.SetModelSource([&p] { return std::string_view(p.state.DeviceModel); });
  p.windows = std::make_unique<ui::ProgramWindows>(p);
  Main(p);
  const bool shown = forms::WindowsOf(p).mdiAnalyzer().visible();
  app.DoEvents();
  const double start_s = Seconds(Steady::now() - t0);
  std::printf("%s backend: main window %s %.4f s after start (DelayLoops %d, MinDelayMs %g)\n",
              backend, shown ? "shown" : "NOT shown", start_s, p.state.DelayLoops,
              static_cast<double>(p.state.MinDelayMs));
  const Steady::time_point c0 = Steady::now();
  CalibrateDelayFromClock(p);
  std::printf("  calibration from the clock alone: %.4f s (DelayLoops %d)\n",
              Seconds(Steady::now() - c0), p.state.DelayLoops);
  if (g_watch) g_watch(p);
  if (long_passes) {
    const Steady::time_point l0 = Steady::now();
    CalibrateDelay(p);
    std::printf("  long timed passes (800 ms and 3 s): %.4f s (DelayLoops %d)\n",
                Seconds(Steady::now() - l0), p.state.DelayLoops);
  }
  return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string backend = argc > 1 ? argv[1] : "headless";
  const bool long_passes = argc > 2 && std::string(argv[2]) == "long";
  if (backend == "qt") {
    tk::qt::QtApp app(argc, argv);
    return Run(app, "Qt", long_passes);
  }
  if (backend == "watch") {
    tk::qt::QtApp app(argc, argv);
    const bool fft = argc > 2 && std::string(argv[2]) == "fft";
    g_watch = [&](Program& p) {
      ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(p).mdiAnalyzer());
      if (fft) w.mnuFFTon.Click();
      auto* button = qobject_cast<QPushButton*>(app.ControlWidget(w.cmdSingleSweep));
      std::vector<std::string> seen;
      QTimer poll;
      int ticks = 0;
      const Steady::time_point w0 = Steady::now();
      QObject::connect(&poll, &QTimer::timeout, [&] {
        ++ticks;
        std::string st =
            std::string(p.state.RunActive ? "active" : "idle") +
            (button->isEnabled() ? " enabled" : " disabled") +
            (QApplication::overrideCursor() ? " busy" : " normal") + " focus=" +
            (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                         : std::string("none")) +
            " active=" +
            (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                          : std::string("none"));
        const std::string key = st;
        if (seen.empty() || seen.back().substr(seen.back().find(' ') + 1) != key) {
          char at[32];
          std::snprintf(at, sizeof at, "%.1fms ", Seconds(Steady::now() - w0) * 1000);
          seen.push_back(at + key);
        }
      });
      poll.start(1);
      QTimer::singleShot(50, [&] { button->click(); });
      const Steady::time_point until = Steady::now() + std::chrono::seconds(2);
      while (Steady::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      for (auto& x : seen) std::printf("  %s\n", x.c_str());
      std::printf("  ticks %d\n", ticks);
    };
    return Run(app, fft ? "Qt watch fft" : "Qt watch", false, 512);
  }
  tk::HeadlessApp app;
  return Run(app, "headless", long_passes);
}
