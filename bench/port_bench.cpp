// The parallel-port frames on the simulated bench (bus timing off) against the bare port calls
// they are made of. Each frame runs once through a recording port to capture its exact
// sequence of writes and reads; the "bare" benchmark replays that sequence straight into the
// bench's PortIo, so both sides cost the bench the same decoding and differ only in the
// frame's own work: bit assembly, the waits and the gyro frame's yield.
//
// Two clocks: "nowait" has a Spin that does nothing, so the ratio is the frame code's overhead
// (goal <= 1.2); "waits" is the real busy loop at a rate measured at start, so the shortest
// waits (40 passes) and the 0.1 / 0.5 ms waits are in the time, as the program runs.
// The *_ratio benchmarks run both sides in alternating blocks and report the ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/program.h"
#include "links/frames.h"
#include "platform/clock.h"
#include "platform/port_io.h"
#include "sim/bench.h"
#include "toolkit/headless.h"

namespace {

// Passes of the real busy loop in 10 microseconds on this machine.
int32_t LoopsPer10us() {
  platform::SystemClock clock;
  constexpr int32_t kPasses = 20'000'000;
  const double t0 = clock.MonotonicSeconds();
  clock.Spin(kPasses);
  const double t = clock.MonotonicSeconds() - t0;
  return std::max<int32_t>(1, static_cast<int32_t>(kPasses * 1e-5 / t));
}

struct Access {
  bool out;
  uint16_t port;
  uint8_t value;
};

// Passes every access on to the bench and keeps a copy.
class Recorder final : public platform::PortIo {
 public:
  explicit Recorder(platform::PortIo& inner) : inner_(inner) {}
  void Out(uint16_t port, uint8_t value) override {
    log.push_back({true, port, value});
    inner_.Out(port, value);
  }
  uint8_t Inp(uint16_t port) override {
    log.push_back({false, port, 0});
    return inner_.Inp(port);
  }
  std::vector<Access> log;

 private:
  platform::PortIo& inner_;
};

struct Rig {
  explicit Rig(bool waits, const char* model)
      : clock(waits ? static_cast<platform::Clock*>(&real) : &nowait),
        bench(*clock, Config()),
        p(app, Services()) {
    p.state.DeviceModel = model;
    p.state.LinkKind = Link::kParallel;
    p.state.PortAddress = 0x378;
    p.state.DelayCalibrated = true;
    p.state.DelayLoops = waits ? LoopsPer10us() : 100;
    p.state.MinDelayMs = static_cast<float>(40.0 / p.state.DelayLoops * 0.01);
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
  }
  static sim::BenchConfig Config() {
    sim::BenchConfig c;
    c.bus_timing = false;
    return c;
  }
  platform::Services Services() {
    platform::Services s;
    s.clock = clock;
    s.port = &bench.port();
    return s;
  }

  bench::NoWaitClock nowait;
  platform::SystemClock real;
  platform::Clock* clock;
  sim::Bench bench;
  tk::HeadlessApp app;
  Program p;
};

using FrameFn = std::function<int32_t(Program&)>;

struct Frame {
  const char* name;
  const char* model;
  FrameFn run;
};

const Frame kFrames[] = {
    {"GyroFrame", "QV7730", [](Program& p) { return GyroFrame(p, static_cast<int16_t>(0x8315)); }},
    {"AccelFrame", "QV2410",
     [](Program& p) { return AccelFrame(p, static_cast<int16_t>(0x8484)); }},
    {"AccelTempFrame", "QV2410",
     [](Program& p) { return static_cast<int32_t>(AccelTempFrame(p).value_or(0)); }},
    {"MuxFrame", "QV7720",
     [](Program& p) {
       MuxFrame(p, 0x378, 34);
       return 0;
     }},
    {"AdcFrame", "QV7720", [](Program& p) { return AdcFrame(p, 0x378); }},
};

// The accesses one frame makes, captured on a recording port in front of the bench.
std::vector<Access> Sequence(Rig& rig, const Frame& frame) {
  Recorder recorder(rig.bench.port());
  platform::PortIo* port = rig.p.os.port;
  rig.p.os.port = &recorder;
  frame.run(rig.p);
  rig.p.os.port = port;
  return recorder.log;
}

void RunFrame(benchmark::State& state, const Frame& frame, bool waits) {
  Rig rig(waits, frame.model);
  const size_t calls = Sequence(rig, frame).size();
  for (auto _ : state) benchmark::DoNotOptimize(frame.run(rig.p));
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["calls"] = static_cast<double>(calls);
}

void RunBare(benchmark::State& state, const Frame& frame, bool waits) {
  Rig rig(waits, frame.model);
  const std::vector<Access> sequence = Sequence(rig, frame);
  platform::PortIo& port = rig.bench.port();
  for (auto _ : state) {
    uint8_t sink = 0;
    for (const Access& a : sequence) {
      if (a.out) {
        port.Out(a.port, a.value);
      } else {
        sink ^= port.Inp(a.port);
      }
    }
    benchmark::DoNotOptimize(sink);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["calls"] = static_cast<double>(sequence.size());
}

// Frame and bare sequence in alternating blocks of one run, so that a change of machine load
// falls on both sides alike; reports their times per frame and the ratio.
void RunPaired(benchmark::State& state, const Frame& frame, bool waits) {
  Rig rig(waits, frame.model);
  const std::vector<Access> sequence = Sequence(rig, frame);
  platform::PortIo& port = rig.bench.port();
  constexpr int kBlock = 64;
  using Steady = std::chrono::steady_clock;
  Steady::duration frame_time{}, bare_time{};
  int64_t frames = 0;
  for (auto _ : state) {
    const Steady::time_point t0 = Steady::now();
    for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(frame.run(rig.p));
    const Steady::time_point t1 = Steady::now();
    uint8_t sink = 0;
    for (int i = 0; i < kBlock; ++i) {
      for (const Access& a : sequence) {
        if (a.out) {
          port.Out(a.port, a.value);
        } else {
          sink ^= port.Inp(a.port);
        }
      }
    }
    benchmark::DoNotOptimize(sink);
    const Steady::time_point t2 = Steady::now();
    frame_time += t1 - t0;
    bare_time += t2 - t1;
    frames += kBlock;
  }
  const double frame_ns = std::chrono::duration<double, std::nano>(frame_time).count() / frames;
  const double bare_ns = std::chrono::duration<double, std::nano>(bare_time).count() / frames;
  state.counters["frame_ns"] = frame_ns;
  state.counters["bare_ns"] = bare_ns;
  state.counters["ratio"] = bare_ns > 0 ? frame_ns / bare_ns : 0;
  state.counters["calls"] = static_cast<double>(sequence.size());
}

}  // namespace

int main(int argc, char** argv) {
  for (const Frame& f : kFrames) {
    for (bool waits : {false, true}) {
      const std::string clock = waits ? "waits" : "nowait";
      benchmark::RegisterBenchmark((std::string(f.name) + "/" + clock).c_str(),
                                   [&f, waits](benchmark::State& s) { RunFrame(s, f, waits); });
      benchmark::RegisterBenchmark((std::string(f.name) + "_bare/" + clock).c_str(),
                                   [&f, waits](benchmark::State& s) { RunBare(s, f, waits); });
      benchmark::RegisterBenchmark((std::string(f.name) + "_ratio/" + clock).c_str(),
                                   [&f, waits](benchmark::State& s) { RunPaired(s, f, waits); });
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
