/*
 * Checks how a comma-separated KEY=VALUE text becomes simulated-bench settings. Each test passes
 * its own config and error string to the parser, then checks the fields or the exact error text.
 * Good input covers defaults, number formats and switches, while a table of bad items runs through
 * one parameterized test. The help text is searched for key names.
 */
#include "sim/bench_config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BenchConfig, EmptyTextKeepsTheDefaults) {
  sim::BenchConfig c;
  std::string error;
  EXPECT_TRUE(sim::ParseBenchConfig("", c, error));
  // Items that are blank once trimmed are skipped, so stray commas are no error and change no
  // field.
  EXPECT_TRUE(sim::ParseBenchConfig(" , ,", c, error));
  EXPECT_EQ(c.rate_amp, 30.0);
  EXPECT_EQ(c.rate_hz, 7.0);
  EXPECT_EQ(c.vib_hz, 3.0);
  EXPECT_TRUE(c.bus_timing);
  EXPECT_EQ(c.port, 0x378);
}

TEST(BenchConfig, ReadsEveryKindOfKey) {
  sim::BenchConfig c;
  std::string error;
  // The port is read as hexadecimal without a prefix: 3BC gives 0x3BC, which is 956. ASSERT stops
  // here on failure, since the field checks below would mean nothing.
  ASSERT_TRUE(sim::ParseBenchConfig(
      "rate_amp=12.5, rate_hz=3,rate_offset=-4,accel_tilt_g=0.1,vib_g=0,vib_hz=50,noise=0,"
      "temp_c=-10.5,seed=42,bus_timing=off,port=3BC,aux1_v=1e0",
      c, error))
      << error;
  EXPECT_EQ(c.rate_amp, 12.5);
  EXPECT_EQ(c.rate_hz, 3.0);
  EXPECT_EQ(c.rate_offset, -4.0);
  EXPECT_EQ(c.accel_tilt_g, 0.1);
  EXPECT_EQ(c.vib_hz, 50.0);
  EXPECT_EQ(c.noise, 0.0);
  EXPECT_EQ(c.temp_c, -10.5);
  EXPECT_EQ(c.seed, 42u);
  EXPECT_FALSE(c.bus_timing);
  EXPECT_EQ(c.port, 0x3BC);
  EXPECT_EQ(c.aux1_v, 1.0);
}

// The run's clock: real unless the settings ask for the bench's modelled time.
TEST(BenchConfig, ClockIsRealOrVirtual) {
  sim::BenchConfig c;
  std::string error;
  EXPECT_FALSE(c.virtual_clock);
  ASSERT_TRUE(sim::ParseBenchConfig("clock=virtual", c, error)) << error;
  EXPECT_TRUE(c.virtual_clock);
  // The same config is reused, so this parse must turn true back to false; a fresh one would pass
  // on its default.
  ASSERT_TRUE(sim::ParseBenchConfig(" clock = real ", c, error)) << error;
  EXPECT_FALSE(c.virtual_clock);
  EXPECT_NE(sim::BenchConfigHelp().find("  clock=real  "), std::string::npos);
}

struct BadCase {
  const char* text;
  const char* error;
};
// GoogleTest finds this by argument-dependent lookup and prints the item's text for the parameter.
void PrintTo(const BadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class BenchConfigBad : public testing::TestWithParam<BadCase> {};

TEST_P(BenchConfigBad, NamesTheItem) {
  sim::BenchConfig c;
  std::string error;
  EXPECT_FALSE(sim::ParseBenchConfig(GetParam().text, c, error));
  EXPECT_EQ(error, GetParam().error);
}

// An unknown key is reported by name alone, a bad value with its whole item. Port 10000 is
// hexadecimal, 65536, one past the 16-bit range.
INSTANTIATE_TEST_SUITE_P(Items, BenchConfigBad,
                         testing::Values(BadCase{"volume=11", "unknown key: volume"},
                                         BadCase{"rate_amp", "expected KEY=VALUE: rate_amp"},
                                         BadCase{"rate_amp=fast", "bad value: rate_amp=fast"},
                                         BadCase{"rate_amp=1x", "bad value: rate_amp=1x"},
                                         BadCase{"rate_hz=-1", "bad value: rate_hz=-1"},
                                         BadCase{"noise=nan", "bad value: noise=nan"},
                                         BadCase{"seed=-1", "bad value: seed=-1"},
                                         BadCase{"bus_timing=maybe", "bad value: bus_timing=maybe"},
                                         BadCase{"port=0", "bad value: port=0"},
                                         BadCase{"clock=fast", "bad value: clock=fast"},
                                         BadCase{"clock=", "bad value: clock="},
                                         BadCase{"port=10000", "bad value: port=10000"}));

TEST(BenchConfig, HelpListsEveryKey) {
  const std::string help = sim::BenchConfigHelp();
  for (const char* key :
       {"rate_amp=", "rate_hz=", "rate_offset=", "accel_tilt_g=", "vib_g=", "vib_hz=", "noise=",
        "temp_c=", "seed=", "bus_timing=", "port=", "clock="}) {
    // EXPECT lets the loop go on, so one run names each missing key.
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
}

}  // namespace
