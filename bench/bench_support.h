#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/startup.h"
#include "core/state.h"
#include "platform/clock.h"

namespace bench {

// The real clock, with a busy-wait that spins nothing: the figures are the code's own cost.
// Its time of day is the monotonic clock, so a run across midnight measures right.
class NoWaitClock final : public platform::Clock {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(MonotonicSeconds()); }
  double MonotonicSeconds() override { return real_.MonotonicSeconds(); }
  void Spin(int32_t) override {}
  void SpinRepeated(int32_t, int32_t) override {}
  void WaitUntil(double) override {}

 private:
  platform::SystemClock real_;
};

using Steady = std::chrono::steady_clock;

inline double Seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

// Resident memory in kB, from /proc/self/status; -1 where it cannot be read.
inline long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The state a benchmark's program starts from, as the settings file and the calibration leave
// it: `model` saved on the parallel port at `base`, `samples` a run, and the busy-wait
// calibrated at 100 loops per 10 us (the no-wait clock spins nothing anyway).
inline void SavedOnParallel(ProgramState& s, const std::string& model, uint16_t base,
                            int32_t samples) {
  SetStartValues(s);
  s.DeviceModel = model;
  s.LinkKind = Link::kParallel;
  s.PortAddress = static_cast<int16_t>(base);
  s.PlotSamples = samples;
  SettlePlotSamples(s);
  s.DelayCalibrated = true;
  s.DelayLoops = 100;
  s.MinDelayMs = static_cast<float>(40.0 / s.DelayLoops * 0.01);
}

// Heap allocations of the process so far; counted by bench/allocation_counter.cpp, which the
// benchmark links.
int64_t AllocationCount();

}  // namespace bench
