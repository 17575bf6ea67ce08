// From exec to the main window's first paint, against a minimal Qt Widgets program that shows one
// window (a QLabel, so both load a font), exec'd alternately in one run. Under Xvfb:
//   xvfb-run -a -s "-screen 0 1366x768x24" sh -c 'openbox & sleep 1; start_exec_bench 21'
//
//   start_exec_bench [RUNS]
//
// The parent takes the monotonic clock just before posix_spawn and hands it to the child in
// ZE_BENCH_T0. The child is this same binary: "program" starts as `zephrin-eval --simulate` does
// (QtApp from argv, the bench's parallel port at 378, a saved QV7730 so no message stops it, the
// calibration from the clock) and prints, since exec, when each step of the start ended. The
// child ends once its main window's first paint is done: the paint event of the first widget
// inside it marks "first_paint_begin", and a zero timer, which runs when the event loop is back
// from painting and flushing that whole window, marks "first_paint". Ending at the paint event
// itself would stop the minimal program before its label draws its text, so it would never load
// a font while the program pays for its own. "minimal" is QApplication, a QLabel, show, first
// paint.

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "platform/clock.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/qt/qt_app.h"
#include "ui/main_sequence.h"
#include "ui/program_windows.h"

extern char** environ;

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double g_t0 = 0;

// One "step seconds" line on stdout, seconds since exec.
void Mark(const char* step) { std::printf("%s %.6f\n", step, Now() - g_t0); }

// Ends the child at the first paint of a widget inside the top-level window of that name; on
// the way, marks the first show and the first paint of every other top-level window.
class FirstPaint final : public QObject {
 public:
  QString top_name;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint && e->type() != QEvent::Show) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (w == nullptr) return false;
    const QString name = w->window()->objectName();
    if (e->type() == QEvent::Paint && name == top_name) {
      if (!painting_) {
        painting_ = true;
        Mark("first_paint_begin");
        QTimer::singleShot(0, [] {
          Mark("first_paint");
          std::fflush(stdout);
          std::_Exit(0);  // the teardown is not part of the start
        });
      }
      return false;
    }
    const std::string mark = (e->type() == QEvent::Paint ? "paint_" : "show_") + name.toStdString();
    if ((e->type() == QEvent::Paint || w->isWindow()) &&
        std::find(seen_.begin(), seen_.end(), mark) == seen_.end()) {
      seen_.push_back(mark);
      Mark(mark.c_str());
    }
    return false;
  }

 private:
  std::vector<std::string> seen_;
  bool painting_ = false;
};

// `main_window_size`: the label takes the size the main window's load step gives it (the screen
// less 100 by 500 twips), since a first paint touches every pixel of the window's backing store.
int Minimal(int argc, char** argv, bool main_window_size) {
  QApplication app(argc, argv);
  Mark("qt_init");
  FirstPaint paint;
  paint.top_name = QStringLiteral("minimal");
  app.installEventFilter(&paint);
  QLabel label(QStringLiteral("Minimal Qt Widgets window"));
  label.setObjectName(paint.top_name);
  label.resize(640, 480);
  if (QScreen* screen = QGuiApplication::primaryScreen(); main_window_size && screen) {
    const double px_per_twip = screen->logicalDotsPerInch() / 1440.0;
    label.resize(screen->size() -
                 QSize(static_cast<int>(100 * px_per_twip), static_cast<int>(500 * px_per_twip)));
  }
  label.show();
  Mark("shown");
  return app.exec();
}

int ProgramStart(int argc, char** argv) {
  {
    std::ofstream cfg("ZephrinEval.cfg", std::ios::binary);
    cfg << "Device = QV7730\r\nInterface = 1\r\nPlot Samples = 2048\r\nPort Address = 888\r\n";
  }
  Mark("cfg_written");
  tk::qt::QtApp app(argc, argv);
  Mark("qt_init");
  FirstPaint paint;
  paint.top_name = QStringLiteral("mdiAnalyzer");
  qApp->installEventFilter(&paint);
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
  Program p(app, os);
  bench.SetModelSource([&p] { return std::string_view(p.state.DeviceModel); });
  p.windows = std::make_unique<ui::ProgramWindows>(p);
  Mark("program_made");
  StartOptions start;
  start.after_settings = [](ProgramState&) { Mark("calibrated_and_settings_read"); };
  Main(p, start);
  Mark("main_window_shown");
  return QApplication::exec();
}

struct Run {
  std::vector<std::pair<std::string, double>> steps;
  double Last() const { return steps.empty() ? -1 : steps.back().second; }
};

Run SpawnChild(const char* self, const char* mode) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char t0[64];
  const double start = Now();
  std::snprintf(t0, sizeof t0, "%.9f", start);
  setenv("ZE_BENCH_T0", t0, 1);
  char* args[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, &actions, nullptr, args, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Run r;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    const size_t space = line.find(' ');
    if (space != std::string::npos) {
      r.steps.emplace_back(line.substr(0, space), std::atof(line.c_str() + space + 1));
    }
    at = end + 1;
  }
  if (r.steps.empty() || r.steps.back().first != "first_paint") r.steps.clear();
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* t0 = std::getenv("ZE_BENCH_T0"); t0 != nullptr && argc > 1) {
    g_t0 = std::atof(t0);
    Mark("main_entered");
    if (std::string(argv[1]) == "minimal") return Minimal(argc, argv, false);
    if (std::string(argv[1]) == "minimal_large") return Minimal(argc, argv, true);
    if (std::string(argv[1]) == "program") return ProgramStart(argc, argv);
    return 2;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 2;
  self[len] = '\0';
  std::vector<Run> minimal, program, large;
  for (int i = 0; i < runs; ++i) {
    minimal.push_back(SpawnChild(self, "minimal"));
    program.push_back(SpawnChild(self, "program"));
    large.push_back(SpawnChild(self, "minimal_large"));
    if (minimal.back().Last() < 0 || program.back().Last() < 0 || large.back().Last() < 0) {
      std::fprintf(stderr, "run %d: a child did not paint (is there a display?)\n", i);
      return 1;
    }
    std::printf(
        "run %2d: minimal %.4f s, program %.4f s, minimal at the main window's size %.4f s\n", i,
        minimal.back().Last(), program.back().Last(), large.back().Last());
  }
  auto last = [](const std::vector<Run>& rs) {
    std::vector<double> v;
    for (const Run& r : rs) v.push_back(r.Last());
    return Median(v);
  };
  const double mm = last(minimal), pm = last(program);
  std::printf(
      "median of %d, exec to first paint done: minimal %.4f s, program %.4f s, ratio %.2f\n", runs,
      mm, pm, pm / mm);
  auto step = [](const std::vector<Run>& rs, const std::string& name) {
    std::vector<double> v;
    for (const Run& r : rs) {
      for (const auto& [n, t] : r.steps) {
        if (n == name) v.push_back(t);
      }
    }
    return Median(v);
  };
  const double mb = step(minimal, "first_paint_begin"), pb = step(program, "first_paint_begin");
  std::printf(
      "median of %d, exec to first paint event: minimal %.4f s, program %.4f s, ratio %.2f\n", runs,
      mb, pb, pb / mb);
  const double lm = last(large);
  std::printf(
      "median of %d, exec to first paint done, minimal at the main window's size: %.4f s, "
      "ratio %.2f\n",
      runs, lm, pm / lm);
  for (const auto& [name, rs] : {std::pair{"minimal", &minimal}, std::pair{"program", &program}}) {
    std::printf("%s, median time since exec at each step (first seen, in the order of run 0):\n",
                name);
    std::vector<std::string> names;
    for (const Run& r : *rs) {
      for (const auto& [step, t] : r.steps) {
        if (std::find(names.begin(), names.end(), step) == names.end()) names.push_back(step);
      }
    }
    for (const std::string& step : names) {
      std::vector<double> v;
      for (const Run& r : *rs) {
        for (const auto& [n, t] : r.steps) {
          if (n == step) v.push_back(t);
        }
      }
      std::printf("  %-32s %.4f s (%zu of %zu runs)\n", step.c_str(), Median(v), v.size(),
                  rs->size());
    }
  }
  return 0;
}
