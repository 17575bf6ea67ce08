/*
 * Feeds word lists to the command line parser and compares the options, the argument text and the
 * error text it returns. Tables of accepted lines, of stray words in batch mode and of wrapped
 * paragraphs drive the parameterised tests, and single tests cover the options that take a file
 * name. Parsing and batch checking are separate steps: the parser accepts a stray word as argument
 * text, and a second call on its result refuses it. The last tests register extra models at run
 * time and expect the help texts and the --device check to follow.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/registered_model.h"
#include "ui/batch_options.h"

namespace {

// One accepted command line and what it must parse to. The words are those after the program name:
// {"QV7730"} alone already gives the argument text "QV7730".
struct ArgsCase {
  std::vector<std::string> args;
  std::string command_line;
  bool simulate;
  std::string simulate_settings;
  std::string trace_file;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArgsCase. The brackets make blanks inside a word visible, as in [ x].
void PrintTo(const ArgsCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << '[' << a << ']';
  if (c.args.empty()) *os << "no arguments";
}

class CommandLineTest : public testing::TestWithParam<ArgsCase> {};

// The error is required to be empty for every row, so a refused line does not belong in this
// table; those are listed in UnusableOptionsAreErrors.
TEST_P(CommandLineTest, OptionsAndArgumentText) {
  const ArgsCase& c = GetParam();
  const ui::Options o = ui::ParseCommandLine(c.args);
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.command_line, c.command_line);
  EXPECT_EQ(o.simulate, c.simulate);
  EXPECT_EQ(o.simulate_settings, c.simulate_settings);
  EXPECT_EQ(o.trace_file, c.trace_file);
}

// In {"QV", "7730", " x"} the two blanks before x are the joining one and the word's own.
// --simulate takes a value only after "=", so the QV2410 that follows it stays argument text,
// whereas --trace also takes the next word. Just the first "=" splits option from value:
// "--simulate=seed=7,noise=0.5" keeps "seed=7,noise=0.5" whole.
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

// The flags count wherever they stand before "--". -h both sets the help flag and, as the table
// above shows, stays in the argument text.
TEST(CommandLine, HelpAndVersionAreFlags) {
  EXPECT_TRUE(ui::ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ui::ParseCommandLine({"QV2410", "-h"}).help);
  EXPECT_FALSE(ui::ParseCommandLine({"--", "-h"}).help) << "after -- it is only text";
  EXPECT_TRUE(ui::ParseCommandLine({"QV2410", "--version"}).version);
  const std::string usage = ui::UsageText();
  for (const char* option :
       {"--simulate", "--simulate=KEY=VALUE", "--trace FILE", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// The short form is a capital V, and it works with --batch as well as alone.
TEST(CommandLine, ShortVersionFlag) {
  EXPECT_TRUE(ui::ParseCommandLine({"-V"}).version);
  EXPECT_TRUE(ui::ParseCommandLine({"--batch", "-V"}).version);
  EXPECT_FALSE(ui::ParseCommandLine({"--", "-V"}).version) << "after -- it is only text";
  EXPECT_NE(ui::UsageText().find("-V, --version"), std::string::npos);
}

// The error here is the one from BatchArgumentError, not the parser's own Options::error, which
// has to stay empty for these rows.
struct StrayCase {
  std::vector<std::string> args;
  std::string error;  // empty: accepted
};
void PrintTo(const StrayCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << '[' << a << ']';
}

class BatchStrayWordTest : public testing::TestWithParam<StrayCase> {};

// A batch names its model with --device; a word beside the options is refused, not ignored.
TEST_P(BatchStrayWordTest, IsRefused) {
  // The parser must accept the line first. A failure of the first check therefore means the parser
  // refused the word, and a failure of the second that the batch rule judged it differently.
  const ui::Options o = ui::ParseCommandLine(GetParam().args);
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(ui::BatchArgumentError(o), GetParam().error);
}

// The same word can be right or stray: QV7730 is accepted as the value of --device and refused
// when it stands alone. After "--" even --json is a plain word and is quoted in the error. -h and
// -V pass although they are single-dash words, so the batch rule has to let them through.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchStrayWordTest,
    testing::Values(
        StrayCase{{"--batch", "--device", "QV7730", "--plot"}, ""},
        StrayCase{{"--batch", "--device", "QV7730", "--plot", "stray"},
                  "unexpected argument 'stray' in batch mode (the model is --device MODEL)"},
        StrayCase{{"--batch", "QV7730", "--plot"},
                  "unexpected argument 'QV7730' in batch mode (the model is --device MODEL)"},
        StrayCase{{"--batch", "--plot", "--", "--json"},
                  "unexpected argument '--json' in batch mode (the model is --device MODEL)"},
        StrayCase{{"--batch", "-h"}, ""}, StrayCase{{"--batch", "-V"}, ""},
        // Without --batch the words are the model text, as they always were.
        StrayCase{{"QV7730", "stray"}, ""}));

// Both spellings, with a blank and with "=", give the same name. A missing name is an error both
// when the option is the last word and when nothing follows the "=".
TEST(CommandLine, ReadyFileTakesItsName) {
  EXPECT_EQ(ui::ParseCommandLine({"--ready-file", "up.txt", "QV2410"}).ready_file, "up.txt");
  const ui::Options o = ui::ParseCommandLine({"--ready-file=up.txt", "QV2410"});
  EXPECT_EQ(o.ready_file, "up.txt");
  EXPECT_EQ(o.command_line, "QV2410");
  EXPECT_NE(ui::UsageText().find("--ready-file FILE"), std::string::npos);
  EXPECT_NE(ui::ParseCommandLine({"--ready-file"}).error, "");
  EXPECT_NE(ui::ParseCommandLine({"--ready-file="}).error, "");
}

// --settings names the file read at start and written at exit; without it the working folder's
// ZephrinEval.cfg (Program's default) is used.
TEST(CommandLine, SettingsTakesItsFileName) {
  // An empty settings_file means that the option was not given, which is why "--settings=" has to
  // be an error and not an empty name.
  EXPECT_EQ(ui::ParseCommandLine({"QV2410"}).settings_file, "");
  const ui::Options o = ui::ParseCommandLine({"--settings", "bench/a.cfg", "QV2410"});
  EXPECT_EQ(o.settings_file, "bench/a.cfg");
  EXPECT_EQ(o.command_line, "QV2410") << "the file name is not argument text";
  EXPECT_EQ(ui::ParseCommandLine({"--settings=/tmp/b.cfg"}).settings_file, "/tmp/b.cfg");
  EXPECT_EQ(ui::ParseCommandLine({"--batch", "--settings", "c.cfg", "--plot"}).settings_file,
            "c.cfg");
  EXPECT_NE(ui::ParseCommandLine({"--settings"}).error, "");
  EXPECT_NE(ui::ParseCommandLine({"--settings="}).error, "");
  EXPECT_NE(ui::UsageText().find("--settings FILE"), std::string::npos);
}

// --trace-times stands before --trace here, so whether a trace file is there can be judged only
// after all the words are read.
TEST(CommandLine, TraceTimesGoWithATrace) {
  const ui::Options o = ui::ParseCommandLine({"--trace-times", "--trace", "t.log", "QV7730"});
  EXPECT_TRUE(o.trace_times);
  EXPECT_EQ(o.trace_file, "t.log");
  EXPECT_EQ(o.command_line, "QV7730");
  EXPECT_FALSE(ui::ParseCommandLine({"--trace=t.log"}).trace_times);
  EXPECT_EQ(ui::ParseCommandLine({"--trace-times"}).error, "--trace-times needs --trace FILE");
  EXPECT_NE(ui::UsageText().find("--trace-times"), std::string::npos);
}

TEST(CommandLine, UnusableOptionsAreErrors) {
  // The rows cover an unknown option, wrong capitals, a missing value, an empty value and a value
  // given to a flag. The offending word is last in each row, so args.back() names it in a failure.
  const std::vector<std::vector<std::string>> cases = {
      {"--x"}, {"QV2410", "--Simulate"}, {"--trace"}, {"--trace="}, {"--simulate="}, {"--help=1"}};
  for (const auto& args : cases) {
    EXPECT_NE(ui::ParseCommandLine(args).error, "") << args.back();
  }
  EXPECT_NE(ui::ParseCommandLine({"--bogus"}).error.find("--bogus"), std::string::npos);
}

// The lead goes before the first word and counts towards the width; the indent starts the lines
// after the first. The expected text includes the newline that ends the last line.
struct WrapCase {
  const char* what;
  const char* lead;
  const char* text;
  size_t width;
  const char* indent;
  const char* wrapped;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class WrapTextTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, BreaksAtBlanksWithinTheWidth) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(ui::WrapText(c.lead, c.text, c.width, c.indent), c.wrapped);
}

// "a bb ccc" has 8 characters, so it fits a width of 8 and breaks at 7. With the 6 character lead,
// "aa, bb" ends exactly at 12, and " or" would pass it, so "or cc" moves to an indented line. A
// word longer than the width is left whole on its own line. The names in the first field become
// test names and so must be unique, without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    testing::Values(WrapCase{"FitsOnOneLine", "", "a bb ccc", 8, "", "a bb ccc\n"},
                    WrapCase{"BreaksBeforeTheWordThatWouldPass", "", "a bb ccc", 7, "",
                             "a bb\nccc\n"},
                    WrapCase{"LeadCountsAndIndentStartsTheNextLines", "  -x  ", "aa, bb or cc", 12,
                             "      ", "  -x  aa, bb\n      or cc\n"},
                    WrapCase{"LongWordStandsAlone", "", "a abcdefgh b", 4, "", "a\nabcdefgh\nb\n"},
                    WrapCase{"RunsOfBlanksAreOne", "", "a   b", 80, "", "a b\n"},
                    WrapCase{"NoWords", "lead", "", 80, "", "lead\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// Every line of a help text that lists the models within its column.
void ExpectListsWithinTheColumn(const std::string& text) {
  // Only lines that hold QV7799 are measured. That takes in the longer registered name too, since
  // it begins with the same characters.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("QV7799") != std::string::npos) EXPECT_LE(line.size(), ui::kHelpWidth) << line;
  }
}

// The help texts and --device name the models of the table: a model registered at run time is
// in them at once, and the command line's list leaves out the multiplexer board as it refuses it.
TEST(CommandLine, HelpAndDeviceNamesFollowTheModelTable) {
  // These checks run before any model is added and pin the built-in lists. The sentence joins its
  // last name with "and", the choices with "or", and the MODEL list lacks QV7720.
  EXPECT_NE(ui::UsageText().find("Evaluate QV2410, QV2450, QV7720, QV7730 and QV7790 sensor chips"
                                 " on their evaluation\nboards over"),
            std::string::npos);
  EXPECT_NE(ui::UsageText().find("MODEL (QV2410, QV2450, QV7730 or QV7790, exactly so written)"),
            std::string::npos);
  EXPECT_NE(ui::BatchUsageText().find(
                "  --device MODEL             QV2410, QV2450, QV7720, QV7730 or QV7790\n"),
            std::string::npos);

  // Both objects stay in scope to the end of the test, so the texts fetched below are made while
  // the two models are registered.
  const test::RegisteredModel own(test::OwnGyro("QV7799"));
  const test::RegisteredModel long_name(test::OwnGyro("QV7799-WITH-A-LONG-EVALUATION-BOARD-NAME"));
  ASSERT_TRUE(own.registered());
  const std::string usage = ui::UsageText();
  const std::string batch = ui::BatchUsageText();
  // The 40 character name does not fit after "and", so it has to move whole to the next line. In
  // the batch text below, the continued list is indented to line up under the first model name.
  EXPECT_NE(usage.find("QV7790, QV7799 and\nQV7799-WITH-A-LONG-EVALUATION-BOARD-NAME sensor chips"),
            std::string::npos)
      << usage;
  EXPECT_NE(usage.find("QV7730, QV7790, QV7799 or"), std::string::npos) << usage;
  EXPECT_NE(batch.find("QV7790, QV7799 or\n                             QV7799-WITH"),
            std::string::npos)
      << batch;
  ExpectListsWithinTheColumn(usage);
  ExpectListsWithinTheColumn(batch);

  ui::BatchOptions o;
  std::string error;
  EXPECT_TRUE(ui::ParseBatchOptions({"--device", "QV7799", "--plot"}, o, error)) << error;
  EXPECT_EQ(o.device, "QV7799");
  // The refusal lists the models of the table in order, QV7720 and the registered ones included,
  // and quotes the word that was given.
  EXPECT_FALSE(ui::ParseBatchOptions({"--device", "QV7800", "--plot"}, o, error));
  EXPECT_EQ(error,
            "--device: QV2410, QV2450, QV7720, QV7730, QV7790, QV7799 or "
            "QV7799-WITH-A-LONG-EVALUATION-BOARD-NAME, not 'QV7800'");
}

// The multiplexer board hangs on the parallel port only, whichever model of that kind it is.
TEST(CommandLine, MultiplexerBoardIsRefusedOnTheAdapterByItsName) {
  // A model with a name of its own but the multiplexer's kind. It shows that the refusal goes by
  // kind, while the message carries the name the user typed, QV7721 and not QV7720.
  Model mux = test::OwnGyro("QV7721");
  mux.kind = ModelKind::kQv7720;
  const test::RegisteredModel own(mux);
  for (const char* model : {"QV7720", "QV7721"}) {
    ui::BatchOptions o;
    std::string error;
    EXPECT_FALSE(
        ui::ParseBatchOptions({"--device", model, "--interface", "usb", "--plot"}, o, error));
    EXPECT_EQ(error, std::string("the ") + model + " board is reached over the parallel port only");
    EXPECT_TRUE(
        ui::ParseBatchOptions({"--device", model, "--interface", "parallel", "--plot"}, o, error))
        << error;
  }
}

}  // namespace
