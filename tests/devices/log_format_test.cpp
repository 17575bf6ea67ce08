// The data log's text on its own: header and rows from the state's fields, without a file, a
// window or a run.

#include "devices/log_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/state.h"

namespace {

// Checks the exact header text built from the state's fields, then the text of single rows. Each
// case's values are copied into a new ProgramState, and LogHeader's result must equal `expected`
// byte for byte, tabs and CR LF included. The row test instead passes one string through begin,
// append and end, the order in which a row is built.
struct HeaderCase {
  const char* name;
  const char* model;
  std::vector<int16_t> logged;  // LogInputList[1..]
  bool temperature;
  int16_t pos, neg, power_down;
  const char* expected;
};

// googletest finds this by argument-dependent lookup, so a failing case prints its name and not
// its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class LogHeaderText : public testing::TestWithParam<HeaderCase> {};

TEST_P(LogHeaderText, LinesFromTheFields) {
  const HeaderCase& c = GetParam();
  auto s = std::make_unique<ProgramState>();
  s->DeviceModel = c.model;
  s->PlotSamples = 256;
  s->ReadDelayMs = 2.5f;
  // With one logged input the expected column follows this field, not the list: the case with {1}
  // still expects "Rate", channel 0.
  s->InputSelect = 0;
  s->LogInputCount = static_cast<int16_t>(c.logged.size());
  // The list is filled from index 1, so {0, 2} puts 0 in slot 1 and 2 in slot 2.
  for (size_t k = 0; k < c.logged.size(); ++k) s->LogInputList[k + 1] = c.logged[k];
  s->LogTemperature = c.temperature;
  // A nonzero value gives its own header line and zero gives none; the negative line comes before
  // the positive one.
  s->SelfTestPosBits = c.pos;
  s->SelfTestNegBits = c.neg;
  s->PowerDownBits = c.power_down;
  const char* names[] = {"Rate", "X", "Ain1", "Ain2"};
  const char* units[] = {"dgr/s", "g", "V", "V"};
  for (int i = 0; i < 4; ++i) {
    s->ChannelTable[static_cast<size_t>(i)].name = names[i];
    s->ChannelTable[static_cast<size_t>(i)].units = units[i];
  }
  // Date and temperature are passed in, so the expected text doesn't depend on the clock; 24.125
  // is exact in binary.
  EXPECT_EQ(LogHeader(*s, "1/2/2027", 24.125f), c.expected);
}

// Without temperature the units line ends in a tab, but the names line doesn't. The case names
// become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogHeaderText,
    testing::Values(
        HeaderCase{"OneInputNoFlags",
                   "QV7730",
                   {0},
                   false,
                   0,
                   0,
                   0,
                   "QV7730\tDate\t1/2/2027\r\nTemperature\t24.125  dgrC\r\nNum Samples\t256\r\n"
                   "Loop Delay\t2.5 mS\r\n\tRate\r\nSample\tdgr/s\t\r\n"},
        HeaderCase{"TwoInputsAndTemperatureWithBothGyroFlags",
                   "QV7790",
                   {0, 2},
                   true,
                   16,
                   32,
                   0,
                   "QV7790\tDate\t1/2/2027\r\nTemperature\t24.125  dgrC\r\nNum Samples\t256\r\n"
                   "Loop Delay\t2.5 mS\r\nNeg Self Test On\r\nPos Self Test On\r\n"
                   "\tRate\tAin1\tTemp\r\nSample\tdgr/s\tV\tDgrC\r\n"},
        HeaderCase{"AccelerometerPowerDownOnly",
                   "QV2410",
                   {1},
                   false,
                   0,
                   0,
                   4,
                   "QV2410\tDate\t1/2/2027\r\nTemperature\t24.125  dgrC\r\nNum Samples\t256\r\n"
                   "Loop Delay\t2.5 mS\r\nPowerdown on\r\n\tRate\r\nSample\tdgr/s\t\r\n"},
        HeaderCase{"NoInputOnlyTemperature",
                   "QV7730",
                   {},
                   true,
                   0,
                   0,
                   0,
                   "QV7730\tDate\t1/2/2027\r\nTemperature\t24.125  dgrC\r\nNum Samples\t256\r\n"
                   "Loop Delay\t2.5 mS\r\n\tTemp\r\nSample\tDgrC\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogRowText, NumberThenEachValueThenTheLineEnd) {
  // The old text shows that BeginLogRow replaces the string's content and doesn't append to it.
  std::string row = "left over from the row before";
  BeginLogRow(row, 7);
  AppendLogValue(row, 0.25f);
  AppendLogValue(row, -1.5e-5f);
  AppendLogValue(row, 1.0f / 3.0f);
  EndLogRow(row);
  // Each value brings its own leading tab; 1/3 is cut to seven significant digits.
  EXPECT_EQ(row, "7\t0.25\t-1.5E-05\t0.3333333\r\n");

  BeginLogRow(row, 2048);
  EndLogRow(row);
  EXPECT_EQ(row, "2048\r\n") << "a row with no column is its number alone";
}

}  // namespace
