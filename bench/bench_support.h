#pragma once

#include <cstdint>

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

// Heap allocations of the process so far; counted by bench/allocation_counter.cpp, which the
// benchmark links.
int64_t AllocationCount();

}  // namespace bench
