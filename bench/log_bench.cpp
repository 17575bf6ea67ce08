// A long continuous "Log Data" on the simulated bench: a QV7730 gyro board on the parallel port
// (bus timing off), every input the model offers (rate, Ain1, Ain2) and the temperature, runs of
// 32768 rows back to back until Stop is pressed once the duration has passed:
//
//   log_bench [--seconds=60] [--samples=32768] [--plot=1] [--model=QV7730] [--dir=DIR] [--keep]
//
// --seconds=600 is the ten-minute log. The windows run on the headless toolkit (nothing is
// painted) and the busy-wait spins nothing, so a row costs the frames on the bench, the
// conversions, the temperature read, the text and its write, the yields and (with --plot=1, the
// default setup) the time plot's bookkeeping. The bench's signals follow the real clock.
//
// Reported:
//  - rows written per second of wall time, over the whole log;
//  - resident memory (VmRSS) after the first run and at the end, and its growth (goal: none
//    beyond 1 MB: nothing may pile up from run to run);
//  - heap allocations per row;
//  - the check of the file: one header, then every row of every run, numbered 1.. in each run,
//    each with its five fields.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "core/program.h"
#include "core/startup.h"
#include "devices/logging.h"
#include "devices/runs.h"
#include "forms/windows.h"
#include "platform/clock.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/headless.h"
#include "ui/frm_log_setup.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace {

using bench::ResidentKb;
using bench::Seconds;
using bench::Steady;

struct Options {
  double seconds = 60;
  int32_t samples = 32768;
  bool plot = true;
  std::string model = "QV7730";
  std::string dir;
  bool keep = false;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](std::string_view key) -> const char* {
      return a.rfind(key, 0) == 0 ? argv[i] + key.size() : nullptr;
    };
    if (const char* v = value("--seconds=")) {
      o.seconds = std::atof(v);
    } else if (const char* v = value("--samples=")) {
      o.samples = std::atoi(v);
    } else if (const char* v = value("--plot=")) {
      o.plot = std::atoi(v) != 0;
    } else if (const char* v = value("--model=")) {
      o.model = v;
    } else if (const char* v = value("--dir=")) {
      o.dir = v;
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: log_bench [--seconds=60] [--samples=32768] [--plot=1] "
                   "[--model=QV7730] [--dir=DIR] [--keep]\n");
      return false;
    }
  }
  return o.seconds > 0 && o.samples >= 1 && o.samples <= 65540;
}

// The program on the bench, started as the main window's load step starts it with the model
// saved on the parallel port.
struct Rig {
  Rig(const Options& o) : bench(clock, Config()), port_access(bench), p(app, Services()) {
    bench::SavedOnParallel(p.state, o.model, bench.base(), o.samples);
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    p.windows = std::make_unique<ui::ProgramWindows>(p);
    forms::WindowsOf(p).mdiAnalyzer().Show();
    app.messages.clear();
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

  bench::NoWaitClock clock;
  platform::UnameSysInfo sysinfo;
  sim::Bench bench;
  sim::SimPortAccess port_access;
  tk::HeadlessApp app;
  Program p;
};

// Reads the log back: the header up to the units line, then runs of rows numbered from 1, each
// with `fields` fields. Returns the rows, or -1 at the first fault (printed).
int64_t CheckFile(const std::string& path, size_t fields, const std::vector<int32_t>& runs) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int header = 0;
  while (std::getline(in, line)) {
    ++header;
    if (line.rfind("Sample\t", 0) == 0) break;
  }
  int64_t rows = 0;
  size_t run = 0;
  int32_t expect = 1;
  while (std::getline(in, line)) {
    if (line.empty() || line.back() != '\r') {
      std::fprintf(stderr, "row %lld: no CR LF\n", static_cast<long long>(rows + 1));
      return -1;
    }
    if (run < runs.size() && expect > runs[run]) {
      ++run;
      expect = 1;
    }
    const size_t tabs = static_cast<size_t>(std::count(line.begin(), line.end(), '\t'));
    if (tabs + 1 != fields || std::atol(line.c_str()) != expect) {
      std::fprintf(stderr, "row %lld: \"%s\" (expected number %d, %zu fields)\n",
                   static_cast<long long>(rows + 1), line.c_str(), expect, fields);
      return -1;
    }
    ++expect;
    ++rows;
  }
  if (header < 6 || run + 1 != runs.size() || expect != runs.back() + 1) {
    std::fprintf(stderr, "the file ends in run %zu at row %d\n", run + 1, expect - 1);
    return -1;
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  std::filesystem::path dir = o.dir;
  if (dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "log_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    dir = pattern;
  }
  std::filesystem::current_path(dir);

  Rig rig(o);
  ProgramState& s = rig.p.state;
  ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(rig.p).mdiAnalyzer());
  if (s.LinkKind != Link::kParallel || rig.p.os.port == nullptr) {
    std::fprintf(stderr, "log_bench: the simulated link did not come up\n");
    return 1;
  }
  w.txtLoopDelay.SetText("0");
  w.chkContinuous.SetValue(1);
  // Every input the model offers, the temperature, and the plot as chosen.
  const bool accel = o.model == "QV2410" || o.model == "QV2450";
  const std::vector<int> inputs = accel ? std::vector<int>{0, 1} : std::vector<int>{0, 2, 3};
  rig.app.on_modal = [&](tk::Form&) {
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(rig.p).frmLogSetup());
    for (int i = 0; i < 4; ++i) {
      d.chkInput(i).SetValue(std::find(inputs.begin(), inputs.end(), i) != inputs.end() ? 1 : 0);
    }
    d.chkLogTemp.SetValue(1);
    d.chkPlotData.SetValue(o.plot ? 1 : 0);
    d.cmdOK.Click();
  };
  w.cmdSetupDlog.Click();
  rig.app.on_modal = nullptr;

  // Per yield: a run that ended (the index went back), the first run's memory, and Stop once
  // the time is up. The clock is read every 4096 yields.
  const Steady::time_point t0 = Steady::now();
  std::vector<int32_t> runs;
  runs.reserve(1 << 16);
  int32_t last_index = 0;
  long rss_first = -1;
  int64_t yields = 0;
  bool stopped = false;
  rig.app.on_yield = [&] {
    if (s.SampleIndex < last_index) {
      runs.push_back(last_index);
      if (rss_first < 0) rss_first = ResidentKb();
    }
    last_index = s.SampleIndex;
    if (!stopped && (++yields & 4095) == 0 && Seconds(Steady::now() - t0) >= o.seconds) {
      stopped = true;
      w.cmdStop_Click();
    }
  };
  const int64_t alloc0 = bench::AllocationCount();
  w.cmdLogData_Click();
  const double seconds = Seconds(Steady::now() - t0);
  const int64_t allocations = bench::AllocationCount() - alloc0;
  runs.push_back(s.SampleCount);
  const long rss_end = ResidentKb();
  rig.app.on_yield = nullptr;

  int64_t logged = 0;
  for (int32_t r : runs) logged += r;
  const std::string path = s.LogFilePath;
  const int64_t in_file = CheckFile(path, 1 + inputs.size() + 1, runs);
  const auto bytes = std::filesystem::file_size(path);

  std::printf("log_bench: %s, %zu inputs and the temperature, %d rows a run, plot %s\n",
              o.model.c_str(), inputs.size(), o.samples, o.plot ? "on" : "off");
  std::printf("  wall time            %.1f s\n", seconds);
  std::printf("  runs                 %zu (the last one stopped at row %d)\n", runs.size(),
              runs.back());
  std::printf("  rows logged          %lld, %.0f rows/s\n", static_cast<long long>(logged),
              logged / seconds);
  std::printf("  file                 %.1f MB, %s\n", bytes / 1e6,
              in_file == logged ? "every row in place" : "ROWS MISSING OR WRONG");
  std::printf("  resident memory      %ld kB after the first run, %ld kB at the end: %+ld kB%s\n",
              rss_first, rss_end, rss_end - rss_first,
              rss_first >= 0 && rss_end - rss_first <= 1024 ? " (goal <= 1024 kB: met)"
                                                            : " (goal <= 1024 kB: NOT MET)");
  std::printf("  heap allocations     %.3f per row\n",
              logged > 0 ? static_cast<double>(allocations) / logged : 0.0);
  std::printf("  messages             %zu\n", rig.app.messages.size());
  for (const auto& m : rig.app.messages) std::printf("    %s\n", m.text.c_str());

  if (!o.keep) std::filesystem::remove(path);
  if (o.dir.empty() && !o.keep) {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
  }
  return in_file == logged && rig.app.messages.empty() ? 0 : 1;
}
