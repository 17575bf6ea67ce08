#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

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

// Heap allocations of the process so far; counted by bench/allocation_counter.cpp, which the
// benchmark links.
int64_t AllocationCount();

}  // namespace bench
