#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"
#include "platform/clock.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/headless.h"

namespace test {

// Virtual time: it moves only when a test sets it, or by a nanosecond per busy-wait pass.
class ManualClock : public platform::Clock {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(now); }
  double MonotonicSeconds() override {
    now += per_read;
    return now;
  }
  void Spin(int32_t iterations) override {
    if (iterations > 0) now += iterations * 1e-9;
  }
  void WaitUntil(double deadline) override {
    if (deadline > now) now = deadline;
  }
  double now = 500.0;
  double per_read = 0.0;  // seconds each reading moves the clock on
};

// Quiet inputs: no noise, no sine, no drift, no bus timing; `overrides` on top of that.
inline sim::BenchConfig QuietConfig(std::string_view overrides = {}) {
  sim::BenchConfig c;
  c.rate_amp = 0;
  c.vib_g = 0;
  c.noise = 0;
  c.temp_drift = 0;
  c.bus_timing = false;
  std::string error;
  if (!sim::ParseBenchConfig(overrides, c, error)) c.port = 0;  // makes every test fail loudly
  return c;
}

// A program whose parallel link is the bench's port at 0x378, with the board following
// DeviceModel as in the program.
struct BenchFixture {
  explicit BenchFixture(std::string_view model, std::string_view overrides = {})
      : bench(clock, QuietConfig(overrides)), p(app, Services()) {
    p.state.DeviceModel = std::string(model);
    p.state.LinkKind = Link::kParallel;
    p.state.PortAddress = 0x378;
    p.state.DelayCalibrated = true;
    p.state.DelayLoops = 100;
    p.state.MinDelayMs = 0.004f;
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
  }
  platform::Services Services() {
    platform::Services s;
    s.clock = &clock;
    s.port = &bench.port();
    return s;
  }

  ManualClock clock;
  sim::Bench bench;
  tk::HeadlessApp app;
  Program p;
};

// The control words of the parallel-port sample reads.
inline int16_t GyroWord(int input) {
  return static_cast<int16_t>(0x8315 + ((input >> 1) & 1) * 0x800 + (input & 1) * 0x400);
}
inline int16_t AccelWord(int input, bool power_down = false) {
  return static_cast<int16_t>(0x8484 + (input & 1) * 0x800 + (power_down ? 0x100 : 0));
}

}  // namespace test
