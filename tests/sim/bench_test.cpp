/*
 * Checks the simulated bench through its parallel port: the program's own frame routines clock
 * control words into modelled chips, and the codes that come back are compared with values worked
 * out from the bench settings. BenchFixture joins a virtual clock, the bench and a program. A gyro
 * or accelerometer frame returns the conversion that the frame before it started, so the read
 * helpers send their word twice, while the pipeline tests send single frames to see the delay
 * itself. Time moves only through the virtual clock, which makes the expected codes repeatable. A
 * few tests drive a bench directly, without a program.
 */
#include "sim/bench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "links/frames.h"
#include "links/qv7720_mux_adc.h"
#include "sim/bench_fixture.h"

namespace {

using test::AccelWord;
using test::BenchFixture;
using test::GyroWord;

// Two frames: the first selects the input, the second returns its conversion.
int32_t ReadGyro(BenchFixture& f, int input) {
  // The first reply is dropped, as it belongs to whatever was selected before. The second frame
  // sends the same word, so it also starts another conversion of this input, which waits for the
  // next caller.
  GyroFrame(f.p, GyroWord(input));
  return GyroFrame(f.p, GyroWord(input));
}
int32_t ReadAccel(BenchFixture& f, int input) {
  AccelFrame(f.p, AccelWord(input));
  return AccelFrame(f.p, AccelWord(input));
}
int32_t ReadQv7720(BenchFixture& f, const char* channel, int16_t self_test = 0) {
  std::string name = channel;
  // No throwaway read is needed here: the multiplexer is set first and the converter read after
  // it, so one read already gives the named channel.
  setMux(f.p, "378", name, self_test);
  return ReadMuxAdc(f.p, "378");
}

struct ConvertCase {
  const char* model;
  int input;
  const char* config;
  int32_t code;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing parameter with it, so it
// has to stay in the namespace of its type.
void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << c.model << " input " << c.input << " " << c.config;
}

class GyroBoards : public testing::TestWithParam<ConvertCase> {};

TEST_P(GyroBoards, ReturnWhatTheChipWasToldToConvert) {
  BenchFixture f(GetParam().model, GetParam().config);
  EXPECT_EQ(ReadGyro(f, GetParam().input), GetParam().code);
}

// Codes are 12 bits wide with zero rate at 2048. At 1000 degrees/s the sum would be 2048 + 4095 =
// 6143, so the converter stops at 4095. The last case is 4.4 x 4095 / 5 = 3603.6, rounded up.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GyroBoards,
    testing::Values(ConvertCase{"QV7730", 0, "rate_offset=10", 2150},    // 2048 + 10 x 10.2375
                    ConvertCase{"QV7790", 0, "rate_offset=-120", 1557},  // 2048 - 120 x 4.095
                    ConvertCase{"QV7790", 0, "rate_offset=1000", 4095},  // held at full scale
                    ConvertCase{"QV7730", 1, "temp_c=40", 2151},         // 2048 + 15 x 6.88
                    ConvertCase{"QV7790", 1, "temp_c=10", 1945},         // 2048 - 15 x 6.88
                    ConvertCase{"QV7790", 2, "aux1_v=2", 1638},          // 2 x 4095 / 5
                    ConvertCase{"QV7730", 3, "aux2_v=4.4", 3604}));

class AccelBoards : public testing::TestWithParam<ConvertCase> {};

TEST_P(AccelBoards, ReturnWhatTheChipWasToldToConvert) {
  BenchFixture f(GetParam().model, GetParam().config);
  EXPECT_EQ(ReadAccel(f, GetParam().input), GetParam().code);
}

// Zero g sits at 2048. The fourth case is 2048 - 2 x 256 = 1536. The last would reach 2048 + 3 x
// 820 = 4508, which does not fit 12 bits and is held at 4095.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AccelBoards,
    testing::Values(ConvertCase{"QV2410", 0, "accel_tilt_g=0.5", 2458},  // 2048 + 0.5 x 820
                    ConvertCase{"QV2410", 1, "accel_y_g=-0.25", 1843},   // 2048 - 0.25 x 820
                    ConvertCase{"QV2450", 0, "accel_tilt_g=1.5", 2432},  // 2048 + 1.5 x 256
                    ConvertCase{"QV2450", 1, "accel_y_g=-2", 1536},
                    ConvertCase{"QV2410", 0, "accel_tilt_g=3", 4095}));

struct TempCase {
  const char* model;
  const char* config;
  int16_t count;
};
void PrintTo(const TempCase& c, std::ostream* os) { *os << c.model << " " << c.config; }

class AccelTemperature : public testing::TestWithParam<TempCase> {};

TEST_P(AccelTemperature, SensorGivesQuarterDegreeCounts) {
  BenchFixture f(GetParam().model, GetParam().config);
  // One frame is enough: unlike the axis reads, the temperature read answers with the present
  // value, with no conversion left over from an earlier frame.
  EXPECT_EQ(AccelTempFrame(f.p), GetParam().count);
}

// A count is a quarter of a degree, so -28 degrees is -112. At 0.1 degrees the count of 0.4 rounds
// to 0, and 130 degrees would be 520, beyond the limit of 511.
INSTANTIATE_TEST_SUITE_P(Temperatures, AccelTemperature,
                         testing::Values(TempCase{"QV2410", "temp_c=25", 100},
                                         TempCase{"QV2450", "temp_c=-28", -112},
                                         TempCase{"QV2410", "temp_c=0.1", 0},
                                         TempCase{"QV2450", "temp_c=-40", -160},
                                         TempCase{"QV2410", "temp_c=130", 511}));  // held

class Qv7720Board : public testing::TestWithParam<ConvertCase> {};

TEST_P(Qv7720Board, AdcConvertsTheChannelTheMultiplexerHolds) {
  BenchFixture f("QV7720", GetParam().config);
  // The order matters: ConvertCase::input is the index into this list.
  const char* names[] = {"Rate", "Temper", "ADC1", "ADC2"};
  EXPECT_EQ(ReadQv7720(f, names[GetParam().input]), GetParam().code);
}

// This converter has 14 bits, so zero rate is at 8191 and 5 V is the full 16383.
INSTANTIATE_TEST_SUITE_P(
    Channels, Qv7720Board,
    testing::Values(ConvertCase{"QV7720", 0, "rate_offset=10", 9010},  // 8191 + 10 x 81.92
                    ConvertCase{"QV7720", 1, "temp_c=25", 8056},       // shows as 25.01 degrees
                    ConvertCase{"QV7720", 2, "aux1_v=1", 3277},        // 16383 / 5
                    ConvertCase{"QV7720", 3, "aux2_v=5", 16383}));

TEST(Qv7720Board, MultiplexerHoldsTheWordSent) {
  // The word is a channel bit plus the self-test bits: Rate is 32 and a self-test of 1 adds 2,
  // giving 34; ADC2 is 128 and a self-test of -1 adds 1, giving 129. The lower-case name shows
  // that case does not matter.
  for (auto [name, self_test, word] :
       {std::tuple{"Rate", 1, 34}, {"ADC2", -1, 129}, {"Temper", 0, 16}, {"adc1", 0, 64}}) {
    BenchFixture f("QV7720");
    std::string chan = name;
    int16_t st = static_cast<int16_t>(self_test);
    setMux(f.p, "378", chan, st);
    EXPECT_EQ(f.bench.qv7720().mux_word(), word) << name;
  }
}

// --- Pipeline ---------------------------------------------------------------------------------

TEST(Pipeline, GyroReturnsTheInputTheFrameBeforeSelected) {
  BenchFixture f("QV7730", "rate_offset=10,aux1_v=2");
  EXPECT_EQ(GyroFrame(f.p, GyroWord(0)), 0);  // nothing converted yet
  // This frame already asks for the auxiliary input but still returns the rate, 2048 + 10 x
  // 10.2375, that the first frame selected. The 2 V input, 2 x 4095 / 5 = 1638, follows one frame
  // later.
  EXPECT_EQ(GyroFrame(f.p, GyroWord(2)), 2150);
  EXPECT_EQ(GyroFrame(f.p, GyroWord(2)), 1638);
  EXPECT_EQ(GyroFrame(f.p, GyroWord(0)), 1638);
  EXPECT_EQ(GyroFrame(f.p, GyroWord(0)), 2150);
}

TEST(Pipeline, AccelReturnsTheAxisTheFrameBeforeSelected) {
  BenchFixture f("QV2410", "accel_tilt_g=0.5,accel_y_g=-0.25");
  // The reply is ignored because no axis has been converted yet; the frame is sent for its select
  // of X.
  AccelFrame(f.p, AccelWord(0));
  EXPECT_EQ(AccelFrame(f.p, AccelWord(1)), 2458);
  EXPECT_EQ(AccelFrame(f.p, AccelWord(1)), 1843);
}

TEST(Pipeline, FirstReadAfterAnInputChangeGivesTheOldInput) {
  BenchFixture f("QV7790", "rate_offset=10");
  EXPECT_EQ(ReadGyro(f, 0), 2089);  // 2048 + 10 x 4.095
  // The second frame of ReadGyro has already converted at the old rate, and that code waits in the
  // chip. The new setting therefore shows one frame late, as 2048 - 10 x 4.095 = 2007.
  f.bench.config().rate_offset = -10;
  EXPECT_EQ(GyroFrame(f.p, GyroWord(0)), 2089);
  EXPECT_EQ(GyroFrame(f.p, GyroWord(0)), 2007);
}

TEST(Pipeline, FrameCutShortLatchesNoWord) {
  BenchFixture f("QV7730", "rate_offset=10,aux1_v=2");
  ReadGyro(f, 0);
  // A select with eight clocks and a deselect, as a crashed frame might leave it.
  platform::PortIo& port = f.bench.port();
  port.Out(0x378, 60);
  port.Out(0x378, 61);
  // Each pass gives one clock, so the chip sees eight of the sixteen bits of a control word. It
  // must neither take the fragment as a word nor replace the conversion it holds.
  for (int i = 0; i < 8; ++i) {
    port.Out(0x378, 57);
    port.Out(0x378, 59);
  }
  port.Out(0x378, 60);
  EXPECT_EQ(GyroFrame(f.p, GyroWord(2)), 2150);  // the rate conversion still waits
}

// --- Self-test and power-down -----------------------------------------------------------------

struct LinesCase {
  int16_t pos;
  int16_t neg;
  int32_t code;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << "pos " << c.pos << " neg " << c.neg; }

class GyroSelfTest : public testing::TestWithParam<LinesCase> {};

TEST_P(GyroSelfTest, ShiftsTheRateOutput) {
  BenchFixture f("QV7730", "gyro_st_dps=50");
  // The bits are set before the read because the frames carry them to the self-test lines. The
  // first frame of ReadGyro converts with them applied, and the second returns that code.
  f.p.state.SelfTestPosBits = GetParam().pos;
  f.p.state.SelfTestNegBits = GetParam().neg;
  EXPECT_EQ(ReadGyro(f, 0), GetParam().code);
  // With the lines released the shift has to go away, leaving zero rate at mid-scale.
  f.p.state.SelfTestPosBits = 0;
  f.p.state.SelfTestNegBits = 0;
  EXPECT_EQ(ReadGyro(f, 0), 2048);
}

// With both lines raised the two shifts of 512 codes cancel.
INSTANTIATE_TEST_SUITE_P(Lines, GyroSelfTest,
                         testing::Values(LinesCase{16, 0, 2560},  // 2048 + 50 x 10.2375
                                         LinesCase{0, 32, 1536},  // 2048 - 50 x 10.2375
                                         LinesCase{16, 32, 2048}));

TEST(AccelSelfTest, MovesXOnly) {
  BenchFixture f("QV2410", "accel_st_g=0.5,accel_tilt_g=0,accel_y_g=-0.1");
  f.p.state.SelfTestPosBits = 16;
  EXPECT_EQ(ReadAccel(f, 0), 2458);  // 2048 + 0.5 x 820
  EXPECT_EQ(ReadAccel(f, 1), 1966);  // unmoved: 2048 - 0.1 x 820
  f.p.state.SelfTestPosBits = 0;
  EXPECT_EQ(ReadAccel(f, 0), 2048);
}

TEST(AccelPowerDown, RestsAtCodeZeroUntilTheNextWordWithoutIt) {
  BenchFixture f("QV2450", "accel_tilt_g=1");
  EXPECT_EQ(ReadAccel(f, 0), 2304);
  // The reply is the X conversion ReadAccel left behind, 2048 + 256; power-down takes effect for
  // the frame after this one.
  EXPECT_EQ(AccelFrame(f.p, AccelWord(0, true)), 2304);  // 0x8584: asks for power-down
  EXPECT_TRUE(f.bench.accel("QV2450").powered_down());
  EXPECT_EQ(AccelFrame(f.p, AccelWord(0, true)), 0);
  // The waking word still gets the 0 of the powered-down chip, since the conversion it starts is
  // returned by the next frame.
  EXPECT_EQ(AccelFrame(f.p, AccelWord(0)), 0);  // wakes, converts
  EXPECT_FALSE(f.bench.accel("QV2450").powered_down());
  EXPECT_EQ(AccelFrame(f.p, AccelWord(0)), 2304);
  EXPECT_EQ(f.bench.accel("QV2450").last_word(), 0x8484);
}

TEST(Qv7720SelfTest, MultiplexerBitsShiftTheRate) {
  BenchFixture f("QV7720", "gyro_st_dps=50");
  // Here the self-test travels in the multiplexer word and not in the port's self-test bits. The
  // shift is 50 x 81.92 = 4096 codes either way.
  EXPECT_EQ(ReadQv7720(f, "Rate", 1), 12287);  // 8191 + 50 x 81.92
  EXPECT_EQ(ReadQv7720(f, "Rate", -1), 4095);
  EXPECT_EQ(ReadQv7720(f, "Rate", 0), 8191);
}

// --- Time and noise ---------------------------------------------------------------------------

TEST(Signals, RateFollowsTheClockAtItsFrequency) {
  BenchFixture f("QV7730", "rate_amp=30,rate_hz=7");
  const double start = f.clock.now;
  const struct {
    double t;
    int32_t code;
  } points[] = {{1.0 / 28, 2355}, {2.0 / 28, 2048}, {3.0 / 28, 1741}, {1.0 + 1.0 / 28, 2355}};
  // One period at 7 Hz is 4/28 s, so the first three points are the peak, the zero crossing and
  // the trough: 2048 + 30 x 10.2375 = 2355, 2048 and 1741. The fourth is the peak again, seven
  // whole periods later.
  for (const auto& point : points) {
    f.clock.now = start + point.t;
    GyroFrame(f.p, GyroWord(0));  // converts now
    EXPECT_NEAR(GyroFrame(f.p, GyroWord(0)), point.code, 1) << point.t;
  }
}

TEST(Signals, AccelVibratesAroundTheTilt) {
  BenchFixture f("QV2410", "accel_tilt_g=0.25,vib_g=0.1,vib_hz=3");
  const double start = f.clock.now;
  f.clock.now = start + 1.0 / 12;  // a quarter period: the peak
  AccelFrame(f.p, AccelWord(0));
  EXPECT_NEAR(AccelFrame(f.p, AccelWord(0)), 2048 + 287, 1);  // 0.35 g x 820
}

TEST(Signals, TemperatureDriftsSlowly) {
  BenchFixture f("QV2410", "temp_c=25,temp_drift=0.5");
  const double start = f.clock.now;
  EXPECT_EQ(AccelTempFrame(f.p), 100);
  // Ten minutes are 600 s, so the extremes come 150 s and 450 s after the start: 25.5 x 4 = 102
  // and 24.5 x 4 = 98 counts.
  f.clock.now = start + 150;  // a quarter of the ten-minute drift
  EXPECT_EQ(AccelTempFrame(f.p), 102);
  f.clock.now = start + 450;
  EXPECT_EQ(AccelTempFrame(f.p), 98);
}

// Returns n - 1 codes, so n must be at least 1. A new fixture for each call starts the noise
// sequence afresh from the seed, which is what makes two runs comparable.
std::vector<int32_t> NoisyRates(uint64_t seed, int n) {
  BenchFixture f("QV7790", "noise=2,seed=" + std::to_string(seed));
  std::vector<int32_t> codes;
  // One frame per sample is enough, as the selected input stays the same and each reply is the
  // conversion of the frame before.
  for (int i = 0; i < n; ++i) codes.push_back(GyroFrame(f.p, GyroWord(0)));
  codes.erase(codes.begin());  // the first frame returns the empty pipeline
  return codes;
}

TEST(Signals, NoiseIsSeededAndHasTheConfiguredRms) {
  const std::vector<int32_t> a = NoisyRates(7, 2001);
  EXPECT_EQ(a, NoisyRates(7, 2001));
  EXPECT_NE(a, NoisyRates(8, 2001));
  double sum = 0, squares = 0;
  for (int32_t c : a) {
    sum += c - 2048;
    squares += (c - 2048.0) * (c - 2048.0);
  }
  const double mean = sum / a.size();
  const double rms = std::sqrt(squares / a.size() - mean * mean);
  // With 2000 samples of 2 LSB noise the mean has a standard error of 2 / sqrt(2000), about 0.045,
  // so 0.2 is a wide bound. Rounding lifts the rms to sqrt(4 + 1/12), about 2.02.
  EXPECT_NEAR(mean, 0.0, 0.2);
  EXPECT_NEAR(rms, 2.0, 0.2);  // 2 LSB and the rounding's 0.29
}

// --- The port and the boards on it ------------------------------------------------------------

TEST(BenchPort, BoardFollowsTheSelectedModelAndKeepsEachPipeline) {
  BenchFixture f("QV7730", "rate_offset=10,accel_tilt_g=0.5");
  ReadGyro(f, 0);
  GyroFrame(f.p, GyroWord(0));  // QV7730 now holds a rate conversion
  f.p.state.DeviceModel = "QV2410";
  EXPECT_EQ(ReadAccel(f, 0), 2458);
  f.p.state.DeviceModel = "None";
  EXPECT_EQ(AccelFrame(f.p, AccelWord(0)), 0);  // nothing plugged in: status high
  EXPECT_EQ(f.bench.port().Inp(0x379), 0xFF);
  f.p.state.DeviceModel = "QV7730";
  // Frames sent while other models were selected never reached this board, so its rate conversion
  // is still waiting.
  EXPECT_EQ(GyroFrame(f.p, GyroWord(0)), 2150);
}

TEST(BenchPort, FixedModelAndOtherRegisters) {
  test::ManualClock clock;
  sim::Bench bench(clock, test::QuietConfig());
  bench.SetModel("QV2450");
  platform::PortIo& port = bench.port();
  port.Out(0x378, 0xA5);
  EXPECT_EQ(port.Inp(0x378), 0xA5);  // data register reads back
  EXPECT_EQ(port.Inp(0x37A), 0xFF);
  port.Out(0x278, 0x00);  // another port: the board does not see it
  EXPECT_EQ(port.Inp(0x378), 0xA5);
  // Every call above counts, including the write to the other port.
  EXPECT_EQ(bench.accesses(), 5);
}

// A board added for a model of a known kind answers at its own sensitivity, also when the model
// was selected before its board was there (the source's text does not change when it comes).
TEST(BenchPort, AddedBoardIsPluggedInForTheSelectedModel) {
  BenchFixture f("QV2499");
  EXPECT_EQ(ReadAccel(f, 0), 0) << "no board for it yet";
  ASSERT_TRUE(f.bench.AddBoard({"QV2499", sim::BoardKind::kAccelerometer, 100.0}));
  // Selecting the model again is not needed. The tilt comes from the bench defaults, which the
  // quiet settings leave alone.
  EXPECT_EQ(ReadAccel(f, 0), 2048 + std::lround(f.bench.config().accel_tilt_g * 100.0))
      << "the tilt at 100 codes per g";
  EXPECT_NE(f.bench.FindAccel("QV2499"), nullptr);
  EXPECT_EQ(f.bench.FindGyro("QV2499"), nullptr);
  // The refusal goes by model name, even though the kind differs, and the existing accelerometer
  // stays in place.
  EXPECT_FALSE(f.bench.AddBoard({"QV2450", sim::BoardKind::kGyro, 1.0})) << "QV2450 has its board";
  EXPECT_NE(f.bench.FindAccel("QV2450"), nullptr);
}

TEST(BenchPort, BusTimingSpendsAboutAMicrosecondPerAccess) {
  test::ManualClock clock;
  sim::BenchConfig config = test::QuietConfig("bus_timing=on");
  sim::Bench bench(clock, config);
  // The clock must advance when read, because the bus spends its microsecond by watching it. Steps
  // of 0.1 microseconds let each access overshoot a little, hence an upper bound of 13 for ten
  // accesses.
  clock.per_read = 0.1e-6;
  const double start = clock.now;
  for (int i = 0; i < 10; ++i) bench.port().Out(0x378, 0);
  EXPECT_GE(clock.now - start, 10e-6);
  EXPECT_LT(clock.now - start, 13e-6);
  clock.per_read = 0;  // a clock that never moves does not hang the bus
  bench.port().Inp(0x379);
}

TEST(SimPortAccess, OnlyTheBenchAddressHasAPort) {
  test::ManualClock clock;
  sim::Bench bench(clock, test::QuietConfig("port=278"));
  sim::SimPortAccess access(bench);
  platform::PortAccessStatus status;
  EXPECT_EQ(access.Acquire(0x278, status), &bench.port());
  EXPECT_EQ(status.failure, platform::PortAccessFailure::kNone);
  // The same status object is used again, so the failed call has to overwrite the earlier result.
  // The list of ports tells the user which address would work.
  EXPECT_EQ(access.Acquire(0x378, status), nullptr);
  EXPECT_EQ(status.failure, platform::PortAccessFailure::kNoPort);
  EXPECT_EQ(status.ports, std::vector<uint16_t>{0x278});
  EXPECT_TRUE(status.simulated) << "the advice then names the bench, not kernel modules";
  EXPECT_EQ(access.Ports(), std::vector<uint16_t>{0x278});
}

}  // namespace
