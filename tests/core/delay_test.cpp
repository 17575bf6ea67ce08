#include "core/delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "toolkit/headless.h"

namespace {

// A busy pointer that remembers every change.
class PointerApp : public tk::HeadlessApp {
 public:
  void SetBusy(bool b) override {
    HeadlessApp::SetBusy(b);
    changes.push_back(b);
  }
  std::vector<bool> changes;
};

Program MakeProgram(tk::App& app, platform::Clock& clock) {
  platform::Services os;
  os.clock = &clock;
  return Program(app, os);
}

// Waits on a machine whose calibration is already known: 1000 passes per 10 us unit.
class WaitMsTest : public testing::Test {
 protected:
  void SetUp() override {
    p_.state.DelayCalibrated = true;
    p_.state.DelayLoops = 1000;
    p_.state.MinDelayMs = 0.0004f;
  }
  std::vector<int32_t> Wait(float ms) {
    clock_.spins.clear();
    WaitMs(p_, ms);
    return clock_.spins;
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  Program p_ = MakeProgram(app_, clock_);
};

TEST_F(WaitMsTest, UnitsRoundToEvenInFloat) {
  struct Case {
    float ms;
    size_t units;
  };
  const Case cases[] = {
      {0.025f, 2},  // 2.5 units
      {0.035f, 4},  // 3.5 units
      {0.015f, 2},  // 1.5 units
      {0.001f, 1},  // 0.1 units: raised to one
      {0.0041f, 1}, {0.1f, 10}, {1.0f, 100}, {15.0f, 1500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wait(c.ms), std::vector<int32_t>(c.units, 1000)) << c.ms;
  }
}

TEST_F(WaitMsTest, AtOrBelowShortestWaitRunsFortyPasses) {
  for (float ms : {0.0f, -5.0f, 0.0004f, 0.0001f, -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(Wait(ms), std::vector<int32_t>{40}) << ms;
  }
  EXPECT_EQ(Wait(0.00041f), std::vector<int32_t>{1000});  // just above: one unit
}

TEST_F(WaitMsTest, DoesNotChangeTheRequest) {
  const float ms = 0.025f;
  WaitMs(p_, ms);
  EXPECT_EQ(ms, 0.025f);
  EXPECT_EQ(app_.yields, 0);  // never yields to the window system
}

TEST(WaitMsUncalibrated, ZeroAndNegativeTakeTheShortPathWithoutCalibrating) {
  tk::HeadlessApp app;
  test::FakeClock clock;
  Program p = MakeProgram(app, clock);
  for (float ms : {0.0f, -1.0f}) {
    WaitMs(p, ms);
    EXPECT_FALSE(p.state.DelayCalibrated);
  }
  EXPECT_EQ(clock.spins, (std::vector<int32_t>{40, 40}));
}

TEST(WaitMsUncalibrated, FirstRealWaitCalibratesThenWaits) {
  PointerApp app;
  test::FakeClock clock(1e-9);
  clock.record = false;
  Program p = MakeProgram(app, clock);
  WaitMs(p, 0.025f);
  EXPECT_TRUE(p.state.DelayCalibrated);
  EXPECT_EQ(app.changes, (std::vector<bool>{true, false}));
  // The two units of the request come after the calibration, with its count.
  clock.record = true;
  const int64_t before = clock.total_iterations;
  WaitMs(p, 0.025f);
  EXPECT_EQ(clock.spins, (std::vector<int32_t>{p.state.DelayLoops, p.state.DelayLoops}));
  EXPECT_EQ(clock.total_iterations - before, 2 * int64_t{p.state.DelayLoops});
}

struct MachineCase {
  const char* what;
  double seconds_per_iteration;
  int coarse_passes;
};

class CalibrateTest : public testing::TestWithParam<MachineCase> {};

TEST_P(CalibrateTest, CountMatchesTheMachine) {
  const MachineCase& c = GetParam();
  SCOPED_TRACE(c.what);
  PointerApp app;
  test::FakeClock clock(c.seconds_per_iteration);
  clock.record = false;
  Program p = MakeProgram(app, clock);
  p.state.DelayCalibrated = false;
  CalibrateDelay(p);

  EXPECT_TRUE(p.state.DelayCalibrated);
  EXPECT_EQ(app.changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(app.busy);
  // Coarse passes of 80000 units each, then one fine pass of 300000 units.
  EXPECT_EQ(clock.spin_calls, c.coarse_passes * 80000LL + 300000LL);
  // 10 microseconds of passes, within the rounding of the float times.
  const double want = 1e-5 / c.seconds_per_iteration;
  EXPECT_NEAR(p.state.DelayLoops, want, want * 1e-5 + 1);
  EXPECT_FLOAT_EQ(p.state.MinDelayMs, static_cast<float>(40.0 / p.state.DelayLoops * 0.01));
  // A calibrated 10 ms wait now takes 10 ms of virtual time.
  const double t0 = clock.MonotonicSeconds();
  WaitMs(p, 10.0f);
  EXPECT_NEAR(clock.MonotonicSeconds() - t0, 0.01, 0.01 * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CalibrateTest,
    testing::Values(
        // 400, 800, ... 6400 passes: the fifth pass takes 0.512 s.
        MachineCase{"1 ns per pass", 1e-9, 5},
        MachineCase{"slow, first pass over half a second", 1e-7, 1},
        // 17 doublings reach 200 x 2^17 passes, still only about 0.02 s: scaled from there.
        MachineCase{"too fast for the coarse search", 1e-14, 17}));

TEST(Calibrate, FrozenClockKeepsTheCountFinite) {
  PointerApp app;
  test::FakeClock clock(0.0);
  clock.record = false;
  Program p = MakeProgram(app, clock);
  CalibrateDelay(p);
  // Every pass measured 0 s: 17 coarse passes, both times clamped, the count at its 32-bit end.
  EXPECT_EQ(clock.spin_calls, 17 * 80000LL + 300000LL);
  EXPECT_EQ(p.state.DelayLoops, std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(std::isfinite(p.state.MinDelayMs));
  EXPECT_GT(p.state.MinDelayMs, 0.0f);
  EXPECT_EQ(app.changes, (std::vector<bool>{true, false}));
}

TEST(Calibrate, ClockSoSlowTheCountWouldReachZero) {
  // One pass takes a second: 400 passes x 80000 units is hours, the count scales below one.
  PointerApp app;
  test::FakeClock clock(1.0);
  clock.record = false;
  Program p = MakeProgram(app, clock);
  CalibrateDelay(p);
  EXPECT_EQ(p.state.DelayLoops, 1);
  EXPECT_FLOAT_EQ(p.state.MinDelayMs, 0.4f);
}

}  // namespace
