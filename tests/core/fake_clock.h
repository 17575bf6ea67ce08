#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace test {

// A clock on virtual time: Spin advances it by iterations x seconds_per_iteration instead of
// spinning, so a machine of any speed calibrates instantly. seconds_per_iteration 0 is a clock
// that never moves. Every Spin is recorded.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(double seconds_per_iteration = 1e-9)
      : seconds_per_iteration_(seconds_per_iteration) {}

  float SecondsSinceMidnight() override { return static_cast<float>(now_); }
  double MonotonicSeconds() override { return now_; }
  void Spin(int32_t iterations) override {
    ++spin_calls;
    if (iterations > 0) {
      total_iterations += iterations;
      now_ += iterations * seconds_per_iteration_;
    }
    if (record) spins.push_back(iterations);
  }
  void WaitUntil(double deadline) override {
    ++wait_calls;
    last_wait = deadline - now_;
    if (record) waits.push_back(last_wait);
    if (deadline > now_) now_ = deadline;
  }

  void SetNow(double t) { now_ = t; }

  int64_t spin_calls = 0;
  int64_t total_iterations = 0;
  bool record = true;
  std::vector<int32_t> spins;  // the iteration count of each Spin, while `record` is set
  std::vector<double> waits;   // the length in seconds of each WaitUntil, while `record` is set
  int64_t wait_calls = 0;
  double last_wait = 0;  // seconds

 private:
  double seconds_per_iteration_;
  double now_ = 1000.0;
};

}  // namespace test
