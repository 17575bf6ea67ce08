// JSON strings of the batch mode: valid whatever the bytes they are made of.

#include "ui/json_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

// The expected JSON includes the enclosing quotes. The bytes are a std::string so that a row can
// hold a NUL.
struct JsonCase {
  const char* what;
  std::string bytes;
  std::string json;
};
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.what; }

class JsonTextTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonTextTest, EscapesWhatJsonCannotHoldAsItIs) {
  EXPECT_EQ(ui::JsonText(GetParam().bytes), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonTextTest,
    testing::Values(
        JsonCase{"plain", "/tmp/run_1.txt", "\"/tmp/run_1.txt\""},
        JsonCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"controls", std::string("\t\n\x01\x7f", 4), "\"\\u0009\\u000a\\u0001\\u007f\""},
        JsonCase{"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        JsonCase{"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                 "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        JsonCase{"Latin-1 byte", "caf\xe9/x", "\"caf\\ufffd/x\""},
        JsonCase{"lone continuation", "\x80", "\"\\ufffd\""},
        JsonCase{"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        JsonCase{"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        JsonCase{"cut sequence", "\xe2\x82", "\"\\ufffd\\ufffd\""},
        JsonCase{"above U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        JsonCase{"cut before a quote", "\xe2\"", "\"\\ufffd\\\"\""}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a test name, so "UTF-8 kept"
      // becomes UTF_8_kept.
      std::string name;
      for (const char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
      return name;
    });

}  // namespace
