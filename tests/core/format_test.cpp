/*
 * Pins down the exact results of the number conversions: rounding to 32-bit integers, text from
 * floats, doubles and integers, and numbers read back from text. Most tests run a table of inputs
 * with expected results through one function, and Format gets its table as a parameterized suite,
 * so each pattern case passes or fails separately. The functions share no state and the tests can
 * run in any order. Expectations are compared as whole strings, so a changed sign, space or
 * exponent form fails.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(RoundHalfEven, TiesGoToEvenAndRangeSaturates) {
  struct Case {
    double v;
    int32_t want;
  };
  // An exact half goes to the even neighbour: 1.5 and 2.5 both give 2, while 2.5000001 is past the
  // tie and gives 3. Results beyond 32 bits stop at the nearest end, so 1e12 gives 2147483647, and
  // NaN gives 0. 2147483647.4 lies above the largest integer yet rounds back into range.
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999999, 2},
      {2.5000001, 3},
      {-7.6, -8},
      {2147483646.5, 2147483646},
      {2147483647.4, 2147483647},
      {1e12, std::numeric_limits<int32_t>::max()},
      {-1e12, std::numeric_limits<int32_t>::min()},
      {-2147483648.5, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.want) << c.v;
}

struct FormatCase {
  double v;
  const char* pattern;
  const char* want;
};
// googletest finds this overload by argument type and prints the case through it; the value and
// pattern then identify a failure.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.v << " with \"" << c.pattern << '"';
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Shows) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Format(c.v, c.pattern), c.want) << c.v << " " << c.pattern;
}

// Ties here differ from RoundHalfEven: 2.5 with "0" shows 3, not 2. The tie is judged on the
// decimal digits, since the double nearest 2.675 lies slightly below it and rounding the binary
// value would give 2.67 instead of 2.68. The sign is decided after rounding: -0.004 becomes 0.00,
// but -0.006 becomes -0.01.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTest,
    testing::Values(
        // Every pattern on one value.
        FormatCase{3.14159, "0", "3"}, FormatCase{3.14159, "0.0", "3.1"},
        FormatCase{3.14159, "0.00", "3.14"}, FormatCase{3.14159, "0.000", "3.142"},
        FormatCase{3.14159, "0.0000", "3.1416"},
        // Half away from zero on the decimal value, including values whose binary form lies
        // just below the tie.
        FormatCase{0.125, "0.00", "0.13"}, FormatCase{-0.125, "0.00", "-0.13"},
        FormatCase{2.5, "0", "3"}, FormatCase{-2.5, "0", "-3"}, FormatCase{0.5, "0", "1"},
        FormatCase{2.675, "0.00", "2.68"}, FormatCase{1.005, "0.00", "1.01"},
        FormatCase{0.045, "0.00", "0.05"},
        // Carries through the integer part.
        FormatCase{9.9999, "0.00", "10.00"}, FormatCase{-999.96, "0.0", "-1000.0"},
        FormatCase{0.99995, "0.0000", "1.0000"},
        // At least one integer digit, padding of decimals, small magnitudes.
        FormatCase{0.0, "0.00", "0.00"}, FormatCase{0.05, "0.0000", "0.0500"},
        FormatCase{0.00004, "0.0000", "0.0000"}, FormatCase{0.00005, "0.0000", "0.0001"},
        FormatCase{1e-20, "0.00", "0.00"}, FormatCase{0.4, "0", "0"},
        FormatCase{60000, "0.00", "60000.00"}, FormatCase{123456789012.0, "0", "123456789012"},
        // A value that rounds to zero shows without a sign.
        FormatCase{-0.004, "0.00", "0.00"}, FormatCase{-0.0, "0.0", "0.0"},
        FormatCase{-0.4, "0", "0"}, FormatCase{-0.006, "0.00", "-0.01"},
        // A float widened to double keeps its own binary value.
        FormatCase{static_cast<double>(0.1f), "0.0000", "0.1000"},
        FormatCase{static_cast<double>(1.0f / 3.0f), "0.000", "0.333"},
        FormatCase{std::numeric_limits<double>::infinity(), "0.00", "Inf"}));

TEST(General, FloatShortestWithinSevenDigits) {
  struct Case {
    float v;
    const char* want;
  };
  // Seven significant digits decide the form as well as the rounding. 1234567 has seven integer
  // digits and stays plain; 12345678 has eight, so it rounds to 1.234568 and takes an exponent. At
  // the small end 0.0001 is still plain and 0.00001 turns into 1E-05. Exponents have a sign and at
  // least two digits, and negative zero loses its sign.
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {2.0f / 3.0f, "0.6666667"},
      {2048.0f, "2048"},
      {-2.5f, "-2.5"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {1e7f, "1E+07"},
      {16777216.0f, "1.677722E+07"},
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {0.00001f, "1E-05"},
      {1e-7f, "1E-07"},
      {-1.5e-7f, "-1.5E-07"},
      {1e38f, "1E+38"},
      {100.0f, "100"},
      {25.4f, "25.4"},
      {0.001f * 3, "0.003"},
      {std::numeric_limits<float>::infinity(), "Inf"},
      {-std::numeric_limits<float>::infinity(), "-Inf"},
      {std::nanf(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(General(c.v), c.want) << c.want;
}

// Data files keep every bit: the text reads back as the same float, where General rounds to
// seven digits; the decimal point whatever the locale.
TEST(Exact, ReadsBackAsTheSameFloat) {
  // 16777217 is 2^24 + 1, which a float can't hold, so the literal is already 16777216 before
  // Exact sees it.
  const float values[] = {105.46875f, 0.1f, -1.0f / 3.0f, 1e-5f, 16777217.0f, 0.0f, 2047.5f / 820};
  for (float v : values) EXPECT_EQ(std::stof(Exact(v)), v) << Exact(v);
  EXPECT_EQ(Exact(105.46875f), "105.46875");
  EXPECT_EQ(General(105.46875f), "105.4688");
  EXPECT_EQ(Exact(0.1f), "0.1");
}

// A double gets fifteen significant digits where a float gets seven. 123456789012345 just fits and
// stays plain, while 1e15 would need sixteen digits and becomes 1E+15. Widening 0.1f exposes its
// binary error within those fifteen digits, so the overload chosen changes the text.
TEST(General, DoubleAndInteger) {
  EXPECT_EQ(General(0.1), "0.1");
  EXPECT_EQ(General(0.1 + 0.2), "0.3");  // 0.30000000000000004 needs 17 digits
  EXPECT_EQ(General(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(General(1e10), "10000000000");
  EXPECT_EQ(General(1e15), "1E+15");
  EXPECT_EQ(General(123456789012345.0), "123456789012345");
  EXPECT_EQ(General(1e-300), "1E-300");
  EXPECT_EQ(General(-0.00005), "-5E-05");
  EXPECT_EQ(General(static_cast<double>(0.1f)), "0.100000001490116");

  EXPECT_EQ(General(int32_t{0}), "0");
  EXPECT_EQ(General(int32_t{-42}), "-42");
  EXPECT_EQ(General(std::numeric_limits<int32_t>::min()), "-2147483648");
}

// Every float that General shows reads back to the same float when it needed fewer than 8
// digits, and never shows more than 7 significant digits.
TEST(General, FloatReadsBack) {
  // The fixed seed and the wrap-around of unsigned arithmetic give the same 20000 values on each
  // run, so a failure can be repeated.
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    float v;
    // Sign and mantissa bits are kept and the exponent field is replaced by one from 87 to 166,
    // that is 2^-40 to 2^39. Zero, subnormals, infinity and NaN therefore can't occur, and the
    // relative check below stays meaningful.
    const uint32_t bits = (state & 0x807FFFFFu) | ((((state >> 23) & 0xFF) % 80 + 87) << 23);
    std::memcpy(&v, &bits, sizeof v);
    const std::string s = General(v);
    size_t digits = 0;
    bool leading = true;
    // Counts significant digits before any exponent; without an E, find gives npos and the whole
    // text is scanned. Zeros ahead of the first nonzero digit don't count, so 0.00012345 has five.
    for (char c : s.substr(0, s.find('E'))) {
      if (c < '0' || c > '9') continue;
      if (c != '0') leading = false;
      if (!leading) ++digits;
    }
    ASSERT_LE(digits, 7u) << s;
    const float back = std::strtof(s.c_str(), nullptr);
    // Rounding to seven digits moves a value by at most 5e-7 of itself, so 1e-6 leaves room for
    // the float rounding of the read.
    ASSERT_LE(std::fabs(back - v), std::fabs(v) * 1e-6f) << s;
  }
}

// The place before the digits holds a minus or a space, so 888 takes five characters. SettingsText
// writes its numbers in this form.
TEST(NumberPrint, SignPositionAndTrailingSpace) {
  EXPECT_EQ(NumberPrint(888), " 888 ");
  EXPECT_EQ(NumberPrint(0), " 0 ");
  EXPECT_EQ(NumberPrint(-5), "-5 ");
  EXPECT_EQ(NumberPrint(std::numeric_limits<int32_t>::min()), "-2147483648 ");
  EXPECT_EQ(NumberPrint(std::numeric_limits<int32_t>::max()), " 2147483647 ");
}

// Negatives show their full 32-bit two's complement pattern: -32768 gives FFFF8000, not 8000.
TEST(Hex, UpperCaseNoPrefixNegativesAsPattern) {
  EXPECT_EQ(Hex(0), "0");
  EXPECT_EQ(Hex(888), "378");
  EXPECT_EQ(Hex(0xABCD), "ABCD");
  EXPECT_EQ(Hex(-1), "FFFFFFFF");
  EXPECT_EQ(Hex(-32768), "FFFF8000");
  EXPECT_EQ(Hex(std::numeric_limits<int32_t>::min()), "80000000");
}

TEST(LeadingNumber, ReadsTheNumberATextStartsWith) {
  struct Case {
    const char* text;
    double want;
  };
  // Reading stops at the first character that can't continue the number, and text without a
  // leading number gives 0. An exponent lacking digits is dropped, so "2e+" is 2; "0x12" stops at
  // the x and gives 0; in "- 3" the space parts the sign from its digit.
  const Case cases[] = {
      {"12abc", 12},    {"  -3.5", -3.5}, {"abc", 0},    {"", 0},           {"1e3", 1000},
      {"1E-2x", 0.01},  {"1e", 1},        {"2e+", 2},    {".5", 0.5},       {"5.", 5},
      {"+7", 7},        {"-", 0},         {".", 0},      {"-.25ms", -0.25}, {"\t 42 ", 42},
      {"10.5.3", 10.5}, {"0x12", 0},      {"inf", 0},    {"nan", 0},        {"1,5", 1},
      {"007", 7},       {"- 3", 0},       {"1e-400", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.want) << c.text;
  EXPECT_EQ(LeadingNumber("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("-1e400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

// Unlike LeadingNumber, which takes 12 from "12abc", the entire text must be one number. Fractions
// are accepted, and of the blanks only spaces may surround it: a tab gives no result.
TEST(WholeNumber, OnlyANumberBetweenSpaces) {
  EXPECT_EQ(WholeNumber(" 2048 "), 2048.0);
  EXPECT_EQ(WholeNumber("-888 "), -888.0);
  EXPECT_EQ(WholeNumber("2.5"), 2.5);
  EXPECT_EQ(WholeNumber("1e3"), 1000.0);
  EXPECT_FALSE(WholeNumber(""));
  EXPECT_FALSE(WholeNumber("   "));
  EXPECT_FALSE(WholeNumber("12abc"));
  EXPECT_FALSE(WholeNumber("1 2"));
  EXPECT_FALSE(WholeNumber("\t5"));
}

}  // namespace
