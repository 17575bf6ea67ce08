// The program's timed waits on the real clock, and how the load at calibration changes them.
//
// Two scenarios, each with a fresh calibration (CalibrateDelay, about 4 s):
//   busy-cal   every core spins while the calibration runs; the waits then run on an idle machine
//   busy-wait  the calibration runs on an idle machine; every other core spins during the waits
// For each request (0.1, 0.5, 1 and 25 ms) it measures WaitMs on the monotonic clock and prints
// the median and largest ratio measured / asked and the median overshoot in microseconds. Beside
// it, "counted" is the calibrated empty loop alone for the same request (DelayLoops passes per
// 10 us unit), which is how long a wait would be if its length came from the count.
//
// Usage: wait_bench [--repeats=N]   (default 200 waits per request, 40 for 25 ms)

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/delay.h"
#include "core/format.h"
#include "core/program.h"
#include "platform/clock.h"
#include "toolkit/headless.h"

namespace {

// Spins every core but one (the waiting thread's) while alive, or every core with `all`.
class Load {
 public:
  explicit Load(bool all) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned n = all ? cores : std::max(1u, cores - 1);
    for (unsigned i = 0; i < n; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct Figures {
  double median_ratio;
  double max_ratio;
  double median_over_us;
};

Figures Summarise(std::vector<double> seconds, double asked_s) {
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  return {median / asked_s, seconds.back() / asked_s, (median - asked_s) * 1e6};
}

void Measure(Program& p, platform::SystemClock& clock, int repeats) {
  for (float ms : {0.1f, 0.5f, 1.0f, 25.0f}) {
    const int n = ms >= 25.0f ? std::max(repeats / 5, 5) : repeats;
    std::vector<double> waits;
    std::vector<double> counted;
    for (int i = 0; i < n; ++i) {
      double t0 = clock.MonotonicSeconds();
      WaitMs(p, ms);
      waits.push_back(clock.MonotonicSeconds() - t0);
      const int32_t units = std::max(RoundHalfEven(ms / 0.01f), 1);
      t0 = clock.MonotonicSeconds();
      clock.SpinRepeated(units, p.state.DelayLoops);
      counted.push_back(clock.MonotonicSeconds() - t0);
    }
    const double asked = ms * 1e-3;
    const Figures w = Summarise(waits, asked);
    const Figures c = Summarise(counted, asked);
    std::printf("  %6.1f ms   WaitMs %.3f (max %.3f, +%.1f us)   counted %.3f (max %.3f)\n", ms,
                w.median_ratio, w.max_ratio, w.median_over_us, c.median_ratio, c.max_ratio);
  }
}

void Scenario(const char* name, bool busy_calibration, int repeats) {
  tk::HeadlessApp app;
  platform::SystemClock clock;
  platform::Services os;
  os.clock = &clock;
  Program p(app, os);
  {
    std::unique_ptr<Load> load;
    if (busy_calibration) load = std::make_unique<Load>(true);
    CalibrateDelay(p);
  }
  std::printf("%s: DelayLoops %d, MinDelayMs %.6g\n", name, p.state.DelayLoops, p.state.MinDelayMs);
  std::unique_ptr<Load> load;
  if (!busy_calibration) load = std::make_unique<Load>(false);
  Measure(p, clock, repeats);
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--repeats=", 10) == 0)
      repeats = std::max(1, std::atoi(argv[i] + 10));
  }
  std::printf("ratio measured / asked, median (largest), median overshoot\n");
  Scenario("busy-cal (every core busy while calibrating, idle while waiting)", true, repeats);
  Scenario("busy-wait (idle while calibrating, other cores busy while waiting)", false, repeats);
  return 0;
}
