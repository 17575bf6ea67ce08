// The plot views on 32768 samples, on the simulated bench (a QV7730 gyro board on the parallel
// port, bus timing off), in a scratch working directory for the log files:
//
//   plot_view_bench [headless|qt] [runs]
//
// "qt" needs a display: xvfb-run -a -s "-screen 0 1600x1000x24" plot_view_bench qt
//
// Reported (medians over the runs):
//  - host microseconds per sample of a Log Data run with the plot on: one logged input and one
//    trace; the rate input, both auxiliary inputs and the temperature logged with the plot's
//    extra inputs off (the reads' own cost) and on (four traces);
//    goal: four traces <= 1.5 x one trace per sample; each measured twice: on the simulated
//    board (the whole host time), and against a link that answers at once (the program's own
//    part: frames, waits, yields, plot, statistics and log file, without the board's bit-level
//    model);
//  - with those four traces of 32768 samples on the plot: one step of a cursor drag and one
//    zoom step (Ctrl+wheel, in and out in turn), from the call to the display list made (and on
//    Qt, painted into the backing image and the widget); goal <= 16 ms, one frame.

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/runs.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/port_io.h"
#include "platform/services.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"
#include "toolkit/qt/qt_app.h"
#include "ui/frm_log_setup.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_view_commands.h"
#include "ui/program_windows.h"

namespace {

using bench::Seconds;
using bench::Steady;

constexpr int32_t kSamples = 32768;

struct Rig {
  Rig(tk::App& app_in, tk::HeadlessApp* headless_in, tk::qt::QtApp* qt_in)
      : bench(clock, Config()),
        port_access(bench),
        p(app_in, Services()),
        headless(headless_in),
        qt(qt_in) {
    bench::SavedOnParallel(p.state, "QV7730", bench.base(), kSamples);
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    p.windows = std::make_unique<ui::ProgramWindows>(p);
    forms::WindowsOf(p).mdiAnalyzer().Show();
    const Steady::time_point until = Steady::now() + std::chrono::milliseconds(qt ? 500 : 0);
    do {
      p.app.DoEvents();
    } while (Steady::now() < until);
    if (!SetupOK(p) || p.os.port == nullptr) {
      std::fprintf(stderr, "plot_view_bench: the simulated link did not come up\n");
      std::exit(1);
    }
    main().txtLoopDelay.SetText("0");
  }
  static sim::BenchConfig Config() {
    sim::BenchConfig c;
    c.bus_timing = false;
    return c;
  }
  platform::Services Services() {
    platform::Services s;
    s.clock = &clock;
    s.sysinfo = &sysinfo;
    s.port_access = &port_access;
    return s;
  }
  ui::mdiAnalyzer& main() { return ui::Handlers(forms::WindowsOf(p).mdiAnalyzer()); }
  tk::Picture& pic() { return forms::WindowsOf(p).frmData().pic1; }

  // The Datalog Setup dialog answered: these inputs, the temperature or not, the plot on.
  void Configure(const std::vector<int>& inputs, bool temperature) {
    auto answer = [&, this](tk::Form&) {
      ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(p).frmLogSetup());
      for (int i = 0; i < 4; ++i) {
        d.chkInput(i).SetValue(std::find(inputs.begin(), inputs.end(), i) != inputs.end() ? 1 : 0);
      }
      d.chkLogTemp.SetValue(temperature ? 1 : 0);
      d.chkPlotData.SetValue(1);
      d.cmdOK.Click();
    };
    if (headless != nullptr) {
      headless->on_modal = answer;
      main().cmdSetupDlog.Click();
      headless->on_modal = nullptr;
    } else {
      // The Qt dialog is modal; answering it from its own event is the backend's business, so
      // the dialog's form is set directly and its OK run, as a click would.
      ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(p).frmLogSetup());
      for (int i = 0; i < 4; ++i) {
        d.chkInput(i).SetValue(std::find(inputs.begin(), inputs.end(), i) != inputs.end() ? 1 : 0);
      }
      d.chkLogTemp.SetValue(temperature ? 1 : 0);
      d.chkPlotData.SetValue(1);
      d.cmdOK_Click();
    }
  }

  // One Log Data run into a new file; host microseconds per sample.
  double LogRunUs() {
    main().txtFileIndex.SetText(std::to_string(++file_index));
    const Steady::time_point t0 = Steady::now();
    main().cmdLogData_Click();
    const double s = Seconds(Steady::now() - t0);
    if (p.state.SampleCount != kSamples) {
      std::fprintf(stderr, "plot_view_bench: a log run took %d samples\n", p.state.SampleCount);
    }
    return s * 1e6 / kSamples;
  }

  void Paint() {
    if (qt == nullptr) return;
    const Steady::time_point t0 = Steady::now();
    qt->FlushPainting();
    const Steady::time_point t1 = Steady::now();
    if (QWidget* w = qt->ControlWidget(pic())) w->repaint();
    flush_ms.push_back(Seconds(t1 - t0) * 1000);
    screen_ms.push_back(Seconds(Steady::now() - t1) * 1000);
  }
  std::vector<double> flush_ms, screen_ms;

  // A link that answers at once: every write taken, every read the next bit of a made-up
  // conversion, a slow triangle over the codes (a board's signal changes, and a line stuck at one
  // level is reported as no board; noise would make the live plot's drawing cost more than a
  // board's). The runs then do the program's own work per sample (frames, waits, yields, plot,
  // statistics, log file) without the simulated board's bit-level model.
  class StubPort final : public platform::PortIo {
   public:
    void Out(uint16_t, uint8_t value) override {
      // Gyro boards take the select line inverted: bit 0 low is the sensor deselected.
      if ((value & 1) == 0) {
        if (selected_) ++frames_;
        selected_ = false;
        bit_ = 0;
      } else {
        selected_ = true;
      }
    }
    uint8_t Inp(uint16_t) override {
      const uint32_t t = (frames_ >> 2) & 2047;
      const uint32_t code = 1024 + (t < 1024 ? t : 2047 - t);
      const int i = 15 - (bit_++ & 15);  // most significant first; clocks 4 to 15 the code
      return ((code << 1) >> i & 1) != 0 ? 0 : 0x40;  // the data line is inverted
    }

   private:
    uint32_t frames_ = 0;
    uint32_t bit_ = 0;
    bool selected_ = false;
  };
  void UseStub(bool on) {
    if (board_port == nullptr) board_port = p.os.port;
    p.os.port = on ? &stub : board_port;
  }
  StubPort stub;
  platform::PortIo* board_port = nullptr;

  bench::NoWaitClock clock;
  platform::UnameSysInfo sysinfo;
  sim::Bench bench;
  sim::SimPortAccess port_access;
  Program p;
  tk::HeadlessApp* headless;
  tk::qt::QtApp* qt;
  int file_index = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct Sweeps {
  std::vector<double> one, four_reads, four;
};

// One input and one trace; three inputs and the temperature with one trace; the same with the
// four traces: `runs` of each in turn.
void MeasureSweeps(Rig& rig, int runs, Sweeps& out) {
  for (int r = 0; r < runs; ++r) {
    if (rig.p.plot_view.traces[0]) ui::ToggleTraceInputs(rig.p);
    rig.Configure({0}, false);
    out.one.push_back(rig.LogRunUs());
    rig.Configure({0, 2, 3}, true);
    out.four_reads.push_back(rig.LogRunUs());
    ui::ToggleTraceInputs(rig.p);
    out.four.push_back(rig.LogRunUs());
  }
}

int Run(Rig& rig, const char* backend, int runs) {
  rig.LogRunUs();  // warm-up
  Sweeps board, own;
  MeasureSweeps(rig, runs, board);
  rig.UseStub(true);
  MeasureSweeps(rig, runs, own);
  rig.UseStub(false);
  rig.LogRunUs();  // the simulated board's codes on the plot again

  // Four traces of 32768 samples on the plot: a cursor dragged across, then zoom steps.
  ui::ToggleTimeCursors(rig.p);
  rig.Paint();
  const float w = rig.pic().scale_width(), h = rig.pic().scale_height();
  std::vector<double> drag_ms, zoom_ms, drag_list_ms, zoom_list_ms;
  for (int i = 0; i < 20; ++i) {
    const Steady::time_point t0 = Steady::now();
    ui::DragTimeCursor(rig.p, 'a', w * (0.1f + 0.04f * static_cast<float>(i)), h / 2);
    const Steady::time_point t1 = Steady::now();
    rig.Paint();
    drag_ms.push_back(Seconds(Steady::now() - t0) * 1000);
    drag_list_ms.push_back(Seconds(t1 - t0) * 1000);
  }
  for (int i = 0; i < 20; ++i) {
    const Steady::time_point t0 = Steady::now();
    ui::ZoomTimeAt(rig.p, static_cast<int16_t>(i % 2 == 0 ? 1 : -1), w / 2);
    const Steady::time_point t1 = Steady::now();
    rig.Paint();
    zoom_ms.push_back(Seconds(Steady::now() - t0) * 1000);
    zoom_list_ms.push_back(Seconds(t1 - t0) * 1000);
  }
  size_t ops = rig.pic().ops().size();

  std::printf("%s backend, %d samples, %d runs (medians)\n", backend, kSamples, runs);
  auto report = [](const char* title, const Sweeps& sw) {
    const double o = Median(sw.one), fr = Median(sw.four_reads), f = Median(sw.four);
    std::printf("  %s\n", title);
    std::printf("    log, 1 input, 1 trace           %8.3f us/sample\n", o);
    std::printf("    log, 3 inputs + temp, 1 trace   %8.3f us/sample  (%.2f x)\n", fr, fr / o);
    std::printf("    log, 3 inputs + temp, 4 traces  %8.3f us/sample  (%.2f x; goal <= 1.5)\n", f,
                f / o);
    std::printf("    the extra traces' own cost      %8.3f us/sample\n", f - fr);
  };
  report("whole host time, simulated board included:", board);
  report("the program's own part (a link that answers at once, no board model):", own);
  std::printf("  cursor drag step                  %8.3f ms median, %.3f worst (goal <= 16)\n",
              Median(drag_ms), Worst(drag_ms));
  std::printf("  zoom step                         %8.3f ms median, %.3f worst (goal <= 16)\n",
              Median(zoom_ms), Worst(zoom_ms));
  std::printf("    of which the display list made    %8.3f ms median (drag), %.3f (zoom)\n",
              Median(drag_list_ms), Median(zoom_list_ms));
  std::printf("    flush %8.3f ms median, screen %.3f\n", Median(rig.flush_ms),
              Median(rig.screen_ms));
  std::printf("  display list after the last step  %zu entries\n", ops);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string backend = argc > 1 ? argv[1] : "headless";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  // The log files go to a scratch directory, removed at the end.
  std::error_code ec;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("plot_view_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir, ec);
  std::filesystem::current_path(dir, ec);
  int status = 2;
  if (backend == "headless") {
    tk::HeadlessApp app;
    Rig rig(app, &app, nullptr);
    status = Run(rig, "headless", runs);
  } else if (backend == "qt") {
    tk::qt::QtApp app(argc, argv);
    Rig rig(app, nullptr, &app);
    status = Run(rig, "Qt", runs);
  } else {
    std::fprintf(stderr, "usage: plot_view_bench [headless|qt] [runs]\n");
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(dir, ec);
  return status;
}
