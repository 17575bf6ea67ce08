/*
 * Checks hex text converted to a 32-bit and to a signed 16-bit value, with both conversions run on
 * the same table of texts. The two agree up to 7FFF; from 8000 on, the 16-bit result is the same
 * bit pattern read as negative, so FFFF gives 65535 and -1.
 */
#include "core/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HexCase {
  std::string text;
  int32_t as_long;
  int16_t as_integer;
};
void PrintTo(const HexCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HexTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexTest, BothConversions) {
  const HexCase& c = GetParam();
  EXPECT_EQ(HexToLong(c.text), c.as_long) << c.text;
  EXPECT_EQ(HexToInteger(c.text), c.as_integer) << c.text;
}

// A character that is no hex digit counts as a zero digit and still holds its place: "1G" is 0x10,
// and "378 " is 0x3780. The literal with the NUL is split so that the 2 isn't read as part of the
// octal escape.
INSTANTIATE_TEST_SUITE_P(
    Digits, HexTest,
    testing::Values(HexCase{"", 0, 0}, HexCase{"378", 888, 888}, HexCase{"3bc", 956, 956},
                    HexCase{"3BC", 956, 956}, HexCase{"FFFF", 65535, -1},
                    HexCase{"ffff", 65535, -1}, HexCase{"8000", 32768, -32768},
                    HexCase{"7FFF", 32767, 32767}, HexCase{"1G", 16, 16}, HexCase{"0x12", 18, 18},
                    HexCase{"&H10", 16, 16}, HexCase{" 378", 888, 888},
                    HexCase{"378 ", 0x3780, 0x3780}, HexCase{"zzzz", 0, 0},
                    HexCase{std::string("1\0"
                                        "2",
                                        3),
                            0x102, 0x102},
                    HexCase{"\xff\x80", 0, 0},
                    // More than four characters: the last four are the digits.
                    HexCase{"12345", 0x2345, 0x2345}, HexCase{"0x0378", 0x0378, 0x0378},
                    HexCase{"1FFFF", 65535, -1}, HexCase{"ABCD8000", 32768, -32768},
                    HexCase{std::string(1000, 'F'), 65535, -1}));

}  // namespace
