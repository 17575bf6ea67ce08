// A whole "Plot Data" sweep of 32768 samples with the time plot drawing every one, on the
// simulated bench (a QV7730 gyro board on the parallel port, bus timing off), against the same
// number of bare ReadSample calls and bare QPainter line-and-circle drawing, all in one run:
//
//   sweep_bench [headless|qt|batch|lengths] [runs]
//
// "lengths" runs headless sweeps of 512, 8192, 32768 and 65540 samples, in turn round after
// round, and reports each length's host microseconds per sample and its ratio to the shortest:
// what grows with the run's length (the statistics panel follows the trace every 250 samples).
//
// "headless" runs the windows on the headless toolkit (nothing is painted); "qt" on the Qt 6
// backend, which needs a display: run it under Xvfb,
//   xvfb-run -a -s "-screen 0 1600x1000x24" sweep_bench qt
// "batch" is `zephrin-eval --batch --plot --samples 32768 --runs N` in this process, on the
// same bench and clock: its host time per sample, to set against the Qt window's sweep.
// The busy-wait spins nothing (its calibration is not what is measured here), so a sample costs
// the frame on the bench, the conversion, the yields and the plot.
//
// Reported per backend (medians over the runs):
//  - host microseconds per sample of the sweep, of the bare reads and of the bare painting;
//  - the sweep's cost per plotted sample beyond the bare reads (goal <= 2.5 us), and the ratio
//    of the sweep to bare reads plus bare painting;
//  - on Qt, repaints of the plot per second during the sweep (goal >= 30);
//  - the Stop latency: from a press of the Stop button, posted from another thread at a moment
//    the sweep does not know, to the sweep's return (goal <= 20 ms);
//  - heap allocations per sample during the sweep;
//  - a mouse-wheel step on the full plot: from the wheel event to the plot replotted at the new
//    Y scale and painted (on Qt: the backing image and the widget; goal < 16 ms, one frame).

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "core/program.h"
#include "core/startup.h"
#include "devices/devices.h"
#include "devices/runs.h"
#include "forms/frm_data_design.h"
#include "forms/windows.h"
#include "platform/clock.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "plots/time_plot.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/app.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"
#include "toolkit/qt/qt_app.h"
#include "ui/batch.h"
#include "ui/batch_options.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace {

using bench::Seconds;
using bench::Steady;

constexpr int32_t kSamples = 32768;

// Counts the paint events of one widget.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int64_t paints = 0;
};

// The program on the bench, started the way the main window's load step starts it with a saved
// QV7730 on the parallel port: the link restored, the device set up, the time plot shown.
struct Rig {
  Rig(tk::App& app_in, tk::HeadlessApp* headless_in, tk::qt::QtApp* qt_in,
      int32_t samples = kSamples)
      : bench(clock, Config()),
        port_access(bench),
        p(app_in, Services()),
        headless(headless_in),
        qt(qt_in) {
    bench::SavedOnParallel(p.state, "QV7730", bench.base(), samples);
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    p.windows = std::make_unique<ui::ProgramWindows>(p);
    forms::WindowsOf(p).mdiAnalyzer().Show();
    Settle();
    if (!SetupOK(p) || p.os.port == nullptr) {
      std::fprintf(stderr, "sweep_bench: the simulated link did not come up\n");
      std::exit(1);
    }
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
  // Lets the window system map and lay out the windows.
  void Settle() {
    const Steady::time_point until = Steady::now() + std::chrono::milliseconds(qt ? 500 : 0);
    do {
      p.app.DoEvents();
    } while (Steady::now() < until);
  }
  forms::frmDataDesign& data() { return forms::WindowsOf(p).frmData(); }

  bench::NoWaitClock clock;
  platform::UnameSysInfo sysinfo;
  sim::Bench bench;
  sim::SimPortAccess port_access;
  Program p;
  tk::HeadlessApp* headless;
  tk::qt::QtApp* qt;
};

struct SweepFigures {
  double seconds = 0;
  int64_t plotted = 0;
  int64_t paints = 0;
  int64_t allocations = 0;
};

SweepFigures TimedSweep(Rig& rig, PaintCounter* counter) {
  SweepFigures f;
  const int64_t paints0 = counter != nullptr ? counter->paints : 0;
  const int64_t alloc0 = bench::AllocationCount();
  const Steady::time_point t0 = Steady::now();
  const bool completed = Sweep(rig.p);
  f.seconds = Seconds(Steady::now() - t0);
  f.allocations = bench::AllocationCount() - alloc0;
  f.paints = counter != nullptr ? counter->paints - paints0 : 0;
  f.plotted = rig.p.state.PlotCount;
  if (!completed) std::fprintf(stderr, "sweep_bench: a sweep stopped early\n");
  return f;
}

// The same sweep with the plot out of the way: a range of one sample puts the first step at the
// right edge, so the sweep draws nothing.
double SweepWithoutPlot(Rig& rig) {
  ProgramState& s = rig.p.state;
  s.PlotRange = 1;
  DrawTimeGrid(rig.p);
  const Steady::time_point t0 = Steady::now();
  Sweep(rig.p);
  const double t = Seconds(Steady::now() - t0);
  s.PlotRange = s.PlotSamples;
  DrawTimeGrid(rig.p);
  return t;
}

double BareReads(Rig& rig) {
  int16_t& input = rig.p.state.InputSelect;
  int64_t sink = 0;
  const Steady::time_point t0 = Steady::now();
  for (int32_t i = 0; i < kSamples; ++i) sink += ReadSample(rig.p, input);
  const double t = Seconds(Steady::now() - t0);
  if (sink == 42) std::puts("");
  return t;
}

// The drawing the plot asks for, straight onto an image the size of the plot: one segment in the
// trace pen and one small circle in the foreground pen per sample (or only one of the two).
enum class Shapes { kBoth, kLines, kCircles };
double BarePainting(Rig& rig, Shapes shapes = Shapes::kBoth) {
  const tk::Picture& pic = rig.data().pic1;
  const double px = 1.0 / 15;  // twips to pixels at 96 DPI
  const int w = std::max(1, static_cast<int>(pic.width() * px));
  const int h = std::max(1, static_cast<int>(pic.height() * px));
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QPen trace(QColor(0, 0, 128), 1);
  const QPen mark(QColor(0, 0, 0), 1);
  const double step = static_cast<double>(w) / kSamples;
  const Steady::time_point t0 = Steady::now();
  QPainter painter(&image);
  double y_prev = h / 2.0;
  for (int32_t i = 0; i < kSamples; ++i) {
    const double x = i * step;
    const double y = h / 2.0 + h / 4.0 * std::sin(i * 0.01);
    if (shapes != Shapes::kCircles) {
      painter.setPen(trace);
      painter.drawLine(QPointF(x, y_prev), QPointF(x + step, y));
    }
    if (shapes != Shapes::kLines) {
      painter.setPen(mark);
      painter.drawEllipse(QPointF(x, 0), 20 * px, 20 * px);
    }
    y_prev = y;
  }
  painter.end();
  return Seconds(Steady::now() - t0);
}

// Presses Stop `after` into a sweep, from another thread as a user's press arrives, and returns
// the time from the press to the sweep's return.
double StopLatency(Rig& rig, std::chrono::milliseconds after) {
  std::atomic<bool> pressed{false};
  Steady::time_point press_time;
  QPointer<QWidget> stop;
  if (rig.qt != nullptr)
    stop = rig.qt->ControlWidget(forms::WindowsOf(rig.p).mdiAnalyzer().cmdStop);
  if (rig.headless != nullptr) {
    // The headless toolkit has no event queue: the press is seen at the next yield.
    rig.headless->on_yield = [&] {
      if (pressed.exchange(false)) forms::WindowsOf(rig.p).mdiAnalyzer().cmdStop.Click();
    };
  }
  std::thread user([&] {
    std::this_thread::sleep_for(after);
    press_time = Steady::now();
    if (stop) {
      const QPointF at(stop->width() / 2.0, stop->height() / 2.0);
      QCoreApplication::postEvent(
          stop, new QMouseEvent(QEvent::MouseButtonPress, at, stop->mapToGlobal(at), Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          stop, new QMouseEvent(QEvent::MouseButtonRelease, at, stop->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    } else {
      pressed = true;
    }
  });
  const bool completed = Sweep(rig.p);
  const Steady::time_point end = Steady::now();
  user.join();
  if (rig.headless != nullptr) rig.headless->on_yield = nullptr;
  if (completed) return -1;  // the press came after the end
  return std::chrono::duration<double, std::milli>(end - press_time).count();
}

// Milliseconds per wheel step on the plot of the last sweep, one notch in and one out in turn,
// the pointer at different heights: median and worst.
std::pair<double, double> WheelStepMs(Rig& rig, int steps) {
  tk::Picture& pic = rig.data().pic1;
  QWidget* w = rig.qt != nullptr ? rig.qt->ControlWidget(pic) : nullptr;
  std::vector<double> ms;
  for (int i = 0; i < steps; ++i) {
    const int16_t notches = i % 2 == 0 ? 1 : -1;
    const double height = 0.2 + 0.6 * (i % 5) / 4.0;
    const Steady::time_point t0 = Steady::now();
    if (w != nullptr) {
      const QPointF at(w->width() / 2.0, w->height() * height);
      QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w, &e);
      rig.qt->FlushPainting();
      w->repaint();
    } else {
      pic.MouseWheel(notches, 0, pic.scale_width() / 2,
                     static_cast<float>(pic.scale_height() * height));
    }
    ms.push_back(Seconds(Steady::now() - t0) * 1000);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int Run(Rig& rig, const char* backend, int runs) {
  PaintCounter counter;
  if (rig.qt != nullptr) {
    if (QWidget* w = rig.qt->ControlWidget(rig.data().pic1)) w->installEventFilter(&counter);
  }
  TimedSweep(rig, &counter);  // warm-up
  std::vector<double> sweep_us, read_us, paint_us, paints_per_s, allocs, noplot_us, lines_us,
      circles_us;
  int64_t plotted = 0;
  for (int r = 0; r < runs; ++r) {
    const SweepFigures f = TimedSweep(rig, rig.qt != nullptr ? &counter : nullptr);
    sweep_us.push_back(f.seconds * 1e6 / kSamples);
    paints_per_s.push_back(static_cast<double>(f.paints) / f.seconds);
    allocs.push_back(static_cast<double>(f.allocations) / kSamples);
    plotted = f.plotted;
    read_us.push_back(BareReads(rig) * 1e6 / kSamples);
    paint_us.push_back(BarePainting(rig) * 1e6 / kSamples);
    noplot_us.push_back(SweepWithoutPlot(rig) * 1e6 / kSamples);
    lines_us.push_back(BarePainting(rig, Shapes::kLines) * 1e6 / kSamples);
    circles_us.push_back(BarePainting(rig, Shapes::kCircles) * 1e6 / kSamples);
  }
  const double sweep = Median(sweep_us), read = Median(read_us), paint = Median(paint_us);
  const double noplot = Median(noplot_us);
  const double sweep_ms = sweep * kSamples / 1000;
  std::vector<double> latencies;
  for (int r = 0; r < runs; ++r) {
    // A moment somewhere in the middle of the sweep, different each run.
    const auto after = std::chrono::milliseconds(
        static_cast<int64_t>(sweep_ms * (0.3 + 0.4 * r / std::max(1, runs - 1))));
    const double ms = StopLatency(rig, after);
    if (ms >= 0) latencies.push_back(ms);
  }
  std::sort(latencies.begin(), latencies.end());

  TimedSweep(rig, nullptr);  // a full plot to zoom
  const auto [wheel_ms, wheel_worst_ms] = WheelStepMs(rig, 20);

  std::printf("%s backend, %d samples, %lld plotted, %d runs (medians)\n", backend, kSamples,
              static_cast<long long>(plotted), runs);
  // A sample is drawn while PlotX + PlotXStep, PlotX a float sum of the steps, is below the
  // width: how many that is depends on the width the window has and on the roundings.
  std::printf("  plot width          %8.1f (scale units), PlotXStep %.9g\n",
              static_cast<double>(rig.data().pic1.scale_width()),
              static_cast<double>(rig.p.state.PlotXStep));
  std::printf("  sweep               %8.3f us/sample  (%.1f ms)\n", sweep, sweep_ms);
  std::printf("  bare ReadSample     %8.3f us/sample\n", read);
  std::printf(
      "  bare QPainter       %8.3f us/sample  (line + circle; %.3f lines only, %.3f "
      "circles only)\n",
      paint, Median(lines_us), Median(circles_us));
  std::printf("  sweep, no plotting  %8.3f us/sample  (the plot's share: %.3f)\n", noplot,
              sweep - noplot);
  std::printf("  beyond bare reads   %8.3f us/sample  (goal <= 2.5)\n", sweep - read);
  std::printf("  sweep / (reads + painting)  %.2f\n", sweep / (read + paint));
  if (rig.qt != nullptr) {
    std::printf("  repaints            %8.1f /s during the sweep  (goal >= 30)\n",
                Median(paints_per_s));
  }
  std::printf("  allocations         %8.4f per sample during the sweep\n", Median(allocs));
  std::printf("  wheel step redraw   %8.2f ms median, %.2f ms worst of 20  (goal < 16)\n", wheel_ms,
              wheel_worst_ms);
  if (latencies.empty()) {
    std::printf("  Stop latency        not measured (every press came after the end)\n");
  } else {
    std::printf("  Stop latency        %8.2f ms median, %.2f ms worst of %zu  (goal <= 20)\n",
                Median(latencies), latencies.back(), latencies.size());
  }
  return 0;
}

// The batch mode's sweeps: the program's own start-up and Plot Data on the headless backend,
// each run's sample period as the program measures it on the monotonic clock (host time, since
// the busy-wait spins nothing). The first run is the warm-up.
int RunBatchSweeps(int runs) {
  tk::HeadlessApp app;
  bench::NoWaitClock clock;
  platform::UnameSysInfo sysinfo;
  sim::Bench bench(clock, Rig::Config());
  sim::SimPortAccess port_access(bench);
  platform::Services os;
  os.clock = &clock;
  os.sysinfo = &sysinfo;
  os.port_access = &port_access;
  Program p(app, os);
  bench.SetModelSource([&p] { return std::string_view(p.state.DeviceModel); });
  p.windows = std::make_unique<ui::ProgramWindows>(p);

  ui::BatchOptions options;
  std::string error;
  if (!ui::ParseBatchOptions(
          {"--device", "QV7730", "--interface", "parallel", "--samples", std::to_string(kSamples),
           "--plot", "--runs", std::to_string(runs + 1), "--json", "--quiet"},
          options, error)) {
    std::fprintf(stderr, "sweep_bench: %s\n", error.c_str());
    return 1;
  }
  std::ostringstream out;
  std::ostringstream err;
  ui::BatchStreams io{out, err};
  const int64_t alloc0 = bench::AllocationCount();
  const int status = ui::RunBatch(p, app, options, io);
  const int64_t allocations = bench::AllocationCount() - alloc0;
  if (status != 0) {
    std::fprintf(stderr, "sweep_bench: the batch run ended with %d\n%s", status, err.str().c_str());
    return 1;
  }
  std::vector<double> us;
  std::istringstream lines(out.str());
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("\"sample_period_s\":");
    if (at == std::string::npos) continue;
    if (!first) us.push_back(std::atof(line.c_str() + at + 18) * 1e6);
    first = false;
  }
  std::printf("batch mode, %d samples, %zu runs (median)\n", kSamples, us.size());
  std::printf("  sweep               %8.3f us/sample  (%.1f ms)\n", Median(us),
              Median(us) * kSamples / 1000);
  std::printf("  allocations         %8.4f per sample, start-up and %d runs\n",
              static_cast<double>(allocations) / (kSamples * (runs + 1.0)), runs + 1);
  return 0;
}

// Host microseconds per sample of headless sweeps of several lengths, one rig per length, the
// lengths taken in turn each round so a drift of the machine touches all of them.
int RunLengths(int runs) {
  const int32_t lengths[] = {512, 8192, 32768, 65540};
  tk::HeadlessApp app;
  std::vector<std::unique_ptr<Rig>> rigs;
  for (int32_t n : lengths) rigs.push_back(std::make_unique<Rig>(app, &app, nullptr, n));
  std::vector<std::vector<double>> us(rigs.size());
  std::vector<int64_t> plotted(rigs.size());
  for (auto& rig : rigs) TimedSweep(*rig, nullptr);  // warm-up
  for (int r = 0; r < runs; ++r) {
    for (size_t k = 0; k < rigs.size(); ++k) {
      // At least about 30 ms of sweeping per length and round.
      const int reps = std::max(1, 65536 / lengths[k]);
      double seconds = 0;
      for (int i = 0; i < reps; ++i) {
        const SweepFigures f = TimedSweep(*rigs[k], nullptr);
        seconds += f.seconds;
        plotted[k] = f.plotted;
      }
      us[k].push_back(seconds * 1e6 / (static_cast<double>(lengths[k]) * reps));
    }
  }
  std::printf("headless sweeps, QV7730 on the parallel port, bus timing off, %d rounds (medians)\n",
              runs);
  const double base = Median(us[0]);
  for (size_t k = 0; k < rigs.size(); ++k) {
    const double m = Median(us[k]);
    std::printf("  %6d samples (%6lld plotted)  %8.3f us/sample  %.3f x the %d-sample sweep\n",
                lengths[k], static_cast<long long>(plotted[k]), m, m / base, lengths[0]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string backend = argc > 1 ? argv[1] : "headless";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (backend == "headless") {
    tk::HeadlessApp app;
    Rig rig(app, &app, nullptr);
    return Run(rig, "headless", runs);
  }
  if (backend == "qt") {
    tk::qt::QtApp app(argc, argv);
    Rig rig(app, nullptr, &app);
    return Run(rig, "Qt", runs);
  }
  if (backend == "batch") return RunBatchSweeps(runs);
  if (backend == "lengths") return RunLengths(runs);
  std::fprintf(stderr, "usage: sweep_bench [headless|qt|batch|lengths] [runs]\n");
  return 2;
}
