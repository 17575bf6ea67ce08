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
  void Wait(float ms) {
    clock_.spins.clear();
    clock_.waits.clear();
    WaitMs(p_, ms);
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  Program p_ = MakeProgram(app_, clock_);
};

TEST_F(WaitMsTest, TimedWaitsLastWholeUnitsRoundedToEvenInFloat) {
  struct Case {
    float ms;
    int units;
  };
  const Case cases[] = {
      {0.025f, 2},  // 2.5 units
      {0.035f, 4},  // 3.5 units
      {0.015f, 2},  // 1.5 units
      {0.001f, 1},  // 0.1 units: raised to one
      {0.0041f, 1}, {0.1f, 10}, {1.0f, 100}, {15.0f, 1500},
  };
  for (const Case& c : cases) {
    const double t0 = clock_.MonotonicSeconds();
    Wait(c.ms);
    EXPECT_TRUE(clock_.spins.empty()) << c.ms << ": the loop count plays no part";
    ASSERT_EQ(clock_.waits.size(), 1u) << c.ms;
    EXPECT_NEAR(clock_.MonotonicSeconds() - t0, c.units * 1e-5, 1e-9) << c.ms;
  }
}

TEST_F(WaitMsTest, AtOrBelowShortestWaitRunsFortyPasses) {
  for (float ms : {0.0f, -5.0f, 0.0004f, 0.0001f, -std::numeric_limits<float>::infinity()}) {
    Wait(ms);
    EXPECT_EQ(clock_.spins, std::vector<int32_t>{40}) << ms;
    EXPECT_TRUE(clock_.waits.empty()) << ms;
  }
  Wait(0.00041f);  // just above: one unit on the clock
  EXPECT_TRUE(clock_.spins.empty());
  ASSERT_EQ(clock_.waits.size(), 1u);
  EXPECT_NEAR(clock_.waits[0], 1e-5, 1e-9);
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
  // The calibration's own passes are counted loops; the request itself is one timed wait of
  // two units after them.
  EXPECT_EQ(clock.wait_calls, 1);
  EXPECT_NEAR(clock.last_wait, 2e-5, 1e-9);
}

// Waits after a calibration end after what was asked, in whole units, however many loops the
// calibration counted: the frame waits, a read delay piece and the longest read delay.
void ExpectWaitsLastWhatIsAsked(Program& p, platform::Clock& clock) {
  for (float ms : {0.1f, 0.5f, 1.0f, 10.0f, 25.0f, 60000.0f}) {
    if (ms <= p.state.MinDelayMs) continue;  // the shortest loop, by the count
    const double t0 = clock.MonotonicSeconds();
    WaitMs(p, ms);
    const double want = std::nearbyint(ms / 0.01f) * 1e-5;
    EXPECT_NEAR(clock.MonotonicSeconds() - t0, want, 1e-7) << ms;  // the double of the time
  }
}

struct MachineCase {
  const char* what;
  double seconds_per_iteration;
  int coarse_passes;
};
void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.what; }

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
  ExpectWaitsLastWhatIsAsked(p, clock);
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
  ExpectWaitsLastWhatIsAsked(p, clock);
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
  ExpectWaitsLastWhatIsAsked(p, clock);
}

// The calibration from the clock: the same count for the machine the loop models, in a few
// milliseconds of the clock, whatever the machine, and waits that last what is asked after it.
struct QuickCase {
  const char* what;
  double seconds_per_iteration;
  int32_t loops;  // the count it must find
};
void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.what; }

class CalibrateFromClockTest : public testing::TestWithParam<QuickCase> {};

TEST_P(CalibrateFromClockTest, FindsTheCountInMilliseconds) {
  const QuickCase& c = GetParam();
  PointerApp app;
  test::FakeClock clock(c.seconds_per_iteration);
  clock.record = false;
  Program p = MakeProgram(app, clock);
  p.state.DelayCalibrated = false;
  const double t0 = clock.MonotonicSeconds();
  CalibrateDelayFromClock(p);

  EXPECT_TRUE(p.state.DelayCalibrated);
  EXPECT_EQ(app.changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(app.yields, 0);
  EXPECT_NEAR(p.state.DelayLoops, c.loops, c.loops * 1e-6 + 1);
  EXPECT_FLOAT_EQ(p.state.MinDelayMs, static_cast<float>(40.0 / p.state.DelayLoops * 0.01));
  EXPECT_EQ(clock.wait_calls, 0) << "counted loops only";
  // Five timed loops of about 0.25 ms and the shorter ones that found their length: the whole
  // calibration fits in the 2 ms that start-up gives it.
  if (c.seconds_per_iteration < 1e-6) EXPECT_LT(clock.MonotonicSeconds() - t0, 0.002);
  ExpectWaitsLastWhatIsAsked(p, clock);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CalibrateFromClockTest,
    testing::Values(QuickCase{"1 ns per pass", 1e-9, 10000},
                    QuickCase{"0.3 ns per pass", 3e-10, 33333},
                    // The loop stops at the 32-bit end, about 21 us: scaled from there.
                    QuickCase{"too fast to reach 0.25 ms", 1e-14, 1000000000},
                    // The first loop of 1000 passes is far longer than needed.
                    QuickCase{"one pass a millisecond", 1e-3, 1},
                    // Every timing 0 s: the count at its 32-bit end, still finite.
                    QuickCase{"frozen clock", 0.0, std::numeric_limits<int32_t>::max()}));

TEST(CalibrateFromClock, SetsWhatTheShortestWaitRuleReads) {
  tk::HeadlessApp app;
  test::FakeClock clock(1e-9);
  Program p = MakeProgram(app, clock);
  CalibrateDelayFromClock(p);
  ASSERT_EQ(p.state.DelayLoops, 10000);
  ASSERT_FLOAT_EQ(p.state.MinDelayMs, 0.00004f);
  clock.spins.clear();
  WaitMs(p, 0.00004f);  // at the shortest wait: the 40-pass loop
  EXPECT_EQ(clock.spins, std::vector<int32_t>{40});
  clock.spins.clear();
  WaitMs(p, 0.0001f);  // above it: one unit on the clock, no loop
  EXPECT_TRUE(clock.spins.empty());
}

}  // namespace
