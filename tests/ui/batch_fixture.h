#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "links/ezusb.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card.h"
#include "sim/usb_card_driver.h"
#include "toolkit/headless.h"
#include "ui/batch.h"
#include "ui/batch_options.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace batchtest {

// The bench's own signals (rate and vibration sines, noise from a fixed seed, drift) without
// its bus timing; `extra` on top. Time is virtual, so runs are the same every time.
inline sim::BenchConfig BenchSettings(std::string_view extra = {}) {
  sim::BenchConfig c;
  std::string text = "bus_timing=off";
  if (!extra.empty()) text += "," + std::string(extra);
  std::string error;
  EXPECT_TRUE(sim::ParseBenchConfig(text, c, error)) << error;
  return c;
}

inline sim::UsbCardConfig Cards(std::string_view text = {}) {
  sim::UsbCardConfig c;
  std::string rest;
  std::string error;
  EXPECT_TRUE(sim::ParseUsbCardConfig(text, c, rest, error)) << error;
  EXPECT_EQ(rest, "");
  return c;
}

// The program as main.cpp wires it on the simulated bench (port access through the bench, the
// adapter cards on the bench's boards, Linux as the system), on the headless toolkit and a
// virtual clock: 10 microseconds of busy-wait move it by 10 microseconds.
class Box {
 public:
  explicit Box(std::string_view bench = {}, std::string_view cards = {})
      : clock(1e-7),
        bench_(clock, BenchSettings(bench)),
        port_access_(bench_),
        target_(bench_),
        usb_(AdapterVendorId(), &target_, Cards(cards)),
        p(app, Services()) {
    clock.record = false;
    auto source = [this] {
      if (on_access) on_access();
      return std::string_view(p.state.DeviceModel);
    };
    bench_.SetModelSource(source);
    target_.SetModelSource(source);
    p.windows = std::make_unique<ui::ProgramWindows>(p);
  }

  // Runs `zephrin-eval --batch ARGS...` in this box; the options must parse.
  int Batch(const std::vector<std::string>& args) {
    ui::BatchOptions o;
    std::string error;
    EXPECT_TRUE(ui::ParseBatchOptions(args, o, error)) << error;
    ui::BatchStreams io{out, err};
    io.progress = progress;
    io.stop_signal = &stop_signal;
    return ui::RunBatch(p, app, o, io);
  }

  platform::Services Services() {
    platform::Services os;
    os.clock = &clock;
    os.sysinfo = &sysinfo_;
    os.port_access = &port_access_;
    os.ezusb = &usb_;
    return os;
  }

  test::FakeClock clock;
  tk::HeadlessApp app;
  std::ostringstream out;
  std::ostringstream err;
  bool progress = false;
  volatile std::sig_atomic_t stop_signal = 0;
  // Runs at every access of the port or of the card's SPI side.
  std::function<void()> on_access;

 private:
  sim::Bench bench_;
  sim::SimPortAccess port_access_;
  sim::BenchUsbTarget target_;
  sim::SimEzUsb usb_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};

 public:
  Program p;
};

// One line of --json output as its members' texts: strings unquoted (no escapes are expected
// in these tests), numbers, null, true and false as written, arrays and objects whole.
inline std::map<std::string, std::string> JsonMembers(const std::string& line) {
  std::map<std::string, std::string> m;
  size_t i = 0;
  auto expect = [&](char c) {
    EXPECT_LT(i, line.size());
    EXPECT_EQ(line[i], c) << line << " at " << i;
    ++i;
  };
  auto string = [&] {
    expect('"');
    const size_t end = line.find('"', i);
    std::string s = line.substr(i, end - i);
    i = end + 1;
    return s;
  };
  expect('{');
  while (i < line.size() && line[i] != '}') {
    const std::string key = string();
    expect(':');
    if (line[i] == '"') {
      m[key] = string();
    } else {
      const size_t start = i;
      int depth = 0;
      while (i < line.size() && (depth > 0 || (line[i] != ',' && line[i] != '}'))) {
        if (line[i] == '[' || line[i] == '{') ++depth;
        if (line[i] == ']' || line[i] == '}') --depth;
        ++i;
      }
      m[key] = line.substr(start, i - start);
    }
    if (line[i] == ',') ++i;
  }
  expect('}');
  EXPECT_EQ(i, line.size()) << line;
  return m;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) lines.push_back(l);
  return lines;
}

}  // namespace batchtest
