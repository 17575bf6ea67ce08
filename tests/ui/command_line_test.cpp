/*
 * Checks how ui::ParseCommandLine splits an argument vector into options and argument text. A
 * table of accepted inputs compares the parsed fields and requires an empty error, while separate
 * tests cover help, version, the ready file, trace times and rejected options. Trouble is reported
 * through the error field of the returned options, so the tests read that field instead of
 * catching anything. The tests share no state and can run in any order.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArgsCase {
  std::vector<std::string> args;
  std::string command_line;
  bool simulate;
  std::string simulate_settings;
  std::string trace_file;
};
// Brackets keep the argument boundaries visible when a case fails: {"QV", "7730", " x"} prints as
// [QV][7730][ x], with the leading space still showing.
void PrintTo(const ArgsCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << '[' << a << ']';
  if (c.args.empty()) *os << "no arguments";
}

class CommandLineTest : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTest, OptionsAndArgumentText) {
  const ArgsCase& c = GetParam();
  const ui::Options o = ui::ParseCommandLine(c.args);
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.command_line, c.command_line);
  EXPECT_EQ(o.simulate, c.simulate);
  EXPECT_EQ(o.simulate_settings, c.simulate_settings);
  EXPECT_EQ(o.trace_file, c.trace_file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(
        ArgsCase{{}, "", false, "", ""}, ArgsCase{{"QV7730"}, "QV7730", false, "", ""},
        // The argument text keeps its words, joined with one space each, in order.
        ArgsCase{{"QV", "7730", " x"}, "QV 7730  x", false, "", ""},
        ArgsCase{{"--simulate", "QV2410"}, "QV2410", true, "", ""},
        ArgsCase{{"QV2410", "--simulate=seed=7,noise=0.5"}, "QV2410", true, "seed=7,noise=0.5", ""},
        ArgsCase{{"--trace", "run.log", "QV7790"}, "QV7790", false, "", "run.log"},
        ArgsCase{{"--trace=run.log"}, "", false, "", "run.log"},
        // Single-dash words are argument text, and so is everything after "--".
        ArgsCase{{"-h", "--", "--help"}, "-h --help", false, "", ""}));

TEST(CommandLine, HelpAndVersionAreFlags) {
  EXPECT_TRUE(ui::ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ui::ParseCommandLine({"QV2410", "--version"}).version);
  const std::string usage = ui::UsageText();
  for (const char* option :
       {"--simulate", "--simulate=KEY=VALUE", "--trace FILE", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(CommandLine, ReadyFileTakesItsName) {
  EXPECT_EQ(ui::ParseCommandLine({"--ready-file", "up.txt", "QV2410"}).ready_file, "up.txt");
  const ui::Options o = ui::ParseCommandLine({"--ready-file=up.txt", "QV2410"});
  EXPECT_EQ(o.ready_file, "up.txt");
  // The file name is used up by the option and must not leak into the argument text.
  EXPECT_EQ(o.command_line, "QV2410");
  EXPECT_NE(ui::UsageText().find("--ready-file FILE"), std::string::npos);
  EXPECT_NE(ui::ParseCommandLine({"--ready-file"}).error, "");
  EXPECT_NE(ui::ParseCommandLine({"--ready-file="}).error, "");
}

// --trace-times begins with the same letters as --trace, so the parser has to match whole names.
// The flag may also come before the file it depends on.
TEST(CommandLine, TraceTimesGoWithATrace) {
  const ui::Options o = ui::ParseCommandLine({"--trace-times", "--trace", "t.log", "QV7730"});
  EXPECT_TRUE(o.trace_times);
  EXPECT_EQ(o.trace_file, "t.log");
  EXPECT_EQ(o.command_line, "QV7730");
  EXPECT_FALSE(ui::ParseCommandLine({"--trace=t.log"}).trace_times);
  EXPECT_EQ(ui::ParseCommandLine({"--trace-times"}).error, "--trace-times needs --trace FILE");
  EXPECT_NE(ui::UsageText().find("--trace-times"), std::string::npos);
}

// The cases are, in turn, an unknown name, a name in the wrong case, a missing value, two empty
// values and a value given to a flag. The offending word is last in each list, so args.back()
// labels the failure.
TEST(CommandLine, UnusableOptionsAreErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--x"}, {"QV2410", "--Simulate"}, {"--trace"}, {"--trace="}, {"--simulate="}, {"--help=1"}};
  for (const auto& args : cases) {
    EXPECT_NE(ui::ParseCommandLine(args).error, "") << args.back();
  }
  EXPECT_NE(ui::ParseCommandLine({"--bogus"}).error.find("--bogus"), std::string::npos);
}

}  // namespace
