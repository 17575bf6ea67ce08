// The batch mode in-process, on the simulated bench and a virtual clock: each action on both
// links, the log files against the window's, the JSON members, the exit status of each failure,
// the settings file, progress.

#include "ui/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/format.h"
#include "devices/link_types.h"
#include "forms/windows.h"
#include "temp_working_dir.h"
#include "ui/batch_fixture.h"
#include "ui/batch_options.h"
#include "ui/command_line.h"
#include "ui/frm_log_setup.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"

namespace batchtest {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Settings(const std::string& model, int link, int port, int samples = 2048) {
  return "Device = " + model + "\r\nInterface =  " + std::to_string(link) +
         " \r\nPlot Samples =  " + std::to_string(samples) +
         " \r\nPort Address =  " + std::to_string(port) + " \r\n";
}

// --- each action, for a gyro and an accelerometer, on both links -------------------------

struct ActionCase {
  const char* model;
  const char* link;  // the --interface value
  const char* action;
};
void PrintTo(const ActionCase& c, std::ostream* os) {
  *os << c.model << " on " << c.link << ": " << c.action;
}

std::string Name(const testing::TestParamInfo<ActionCase>& info) {
  std::string n = std::string(info.param.model) + "_" + info.param.link + "_" + info.param.action;
  for (char& c : n) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
}

class ActionTest : public testing::TestWithParam<ActionCase> {
 protected:
  TempWorkingDir dir_{"ze_batch"};
};

TEST_P(ActionTest, PrintsOneJsonObjectWithTheRunsFigures) {
  const ActionCase& c = GetParam();
  const std::string action = c.action;
  Box box;
  std::vector<std::string> args = {"--device",  c.model, "--interface", c.link,
                                   "--samples", "256",   "--json"};
  if (action == "log") {
    args.insert(args.end(), {"--log", "run"});
  } else {
    args.push_back("--" + action);
  }

  ASSERT_EQ(box.Batch(args), 0) << box.err.str();

  const std::vector<std::string> lines = Lines(box.out.str());
  ASSERT_EQ(lines.size(), 1u) << box.out.str();
  std::map<std::string, std::string> j = JsonMembers(lines[0]);
  const bool gyro = std::string(c.model) == "QV7730";
  EXPECT_EQ(j["device"], c.model);
  EXPECT_EQ(j["interface"], std::string(c.link) == "usb" ? "usb:0" : "parallel:378");
  EXPECT_EQ(j["input"], "0");
  EXPECT_EQ(j["unit"], gyro ? "Dgr/S" : "G");
  const float temperature = std::stof(j["temperature_c"]);
  EXPECT_GT(temperature, 20.0f);
  EXPECT_LT(temperature, 30.0f);
  EXPECT_EQ(j["file"], action == "log" ? (dir_.path() / "run_1.txt").string() : "null");
  if (action != "read-temp") {
    EXPECT_EQ(j["samples"], "256");
    EXPECT_GT(std::stof(j["sample_period_s"]), 0.0f);
    const float average = std::stof(j["average"]);
    const float min = std::stof(j["min"]);
    const float max = std::stof(j["max"]);
    EXPECT_LE(min, average);
    EXPECT_LE(average, max);
    EXPECT_FLOAT_EQ(std::stof(j["peak_to_peak"]), max - min);
    EXPECT_GT(std::stof(j["ac_rms"]), 0.0f) << "noise and signal";
    if (action != "self-test") {
      // The bench: the rate sine around 0 degrees/s, the X tilt of 0.25 g.
      EXPECT_NEAR(average, gyro ? 0.0f : 0.25f, gyro ? 30.0f : 0.06f);
    }
  } else {
    EXPECT_EQ(j.count("samples"), 0u);
  }
  if (action == "spectrum") {
    EXPECT_GT(std::stof(j["peak"]), 0.0f);
    EXPECT_GT(std::stof(j["peak_hz"]), 0.0f);
  } else {
    EXPECT_EQ(j.count("peak"), 0u);
  }
  if (action == "self-test") {
    const std::string& rows = j["report"];
    EXPECT_NE(rows.find(gyro ? "\"test\":\"+Self Test =\"" : "\"test\":\"Self Test =\""),
              std::string::npos)
        << rows;
    int count = 0;
    for (size_t at = rows.find("\"test\""); at != std::string::npos;
         at = rows.find("\"test\"", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 4) << rows;
  }
  if (action == "log") {
    const std::string log = ReadFile(dir_.path() / "run_1.txt");
    EXPECT_EQ(log.rfind(std::string(c.model) + "\tDate\t", 0), 0u) << log.substr(0, 80);
    EXPECT_NE(log.find("\r\n256\t"), std::string::npos) << "the last row";
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "ZephrinEval.cfg")) << "not written back";
}

std::vector<ActionCase> ActionCases() {
  std::vector<ActionCase> cases;
  for (const char* model : {"QV7730", "QV2410"}) {
    for (const char* link : {"parallel", "usb"}) {
      for (const char* action : {"plot", "spectrum", "log", "self-test", "read-temp"}) {
        cases.push_back({model, link, action});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Bench, ActionTest, testing::ValuesIn(ActionCases()), Name);

// The text output: the statistics panel's figures as the window shows them, one run per block.
TEST(BatchTextTest, StatisticsAsThePanelShowsThem) {
  TempWorkingDir dir("ze_batch");
  Box box("noise=0,rate_amp=0,rate_offset=20");
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "256",
                       "--plot", "--runs", "2"}),
            0)
      << box.err.str();
  const std::string out = box.out.str();
  // 20 degrees/s on the QV7730: 2048 + 20 x 10.2375 = 2252.75 -> 2253 -> 20.02.
  const std::string block =
      "QV7730 on parallel:378, input 0 Gyro (Dgr/S), 256 samples\n"
      "Ts (mS)     ";
  ASSERT_EQ(out.rfind(block, 0), 0u) << out;
  EXPECT_NE(out.find("\n\n" + block), std::string::npos) << "a second block: " << out;
  for (const char* figure : {"Average     20.02\n", "Min         20.02\n", "Max         20.02\n",
                             "Pk Pk       0.00\n", "AC RMS      0.00\n", "Temp        25.00\n"}) {
    EXPECT_NE(out.find(figure), std::string::npos) << figure << out;
  }
}

// The spectrum of the bench's 7 Hz rate sine: its peak at 7 Hz, 30 degrees/s.
TEST(BatchTextTest, SpectrumPeakOfTheBenchTone) {
  TempWorkingDir dir("ze_batch");
  Box box("noise=0");
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "1024",
                       "--read-delay", "2", "--spectrum", "--json"}),
            0)
      << box.err.str();
  std::map<std::string, std::string> j = JsonMembers(Lines(box.out.str()).at(0));
  const float rate = 1.0f / std::stof(j["sample_period_s"]);
  const float bin = rate / 1024;
  EXPECT_NEAR(std::stof(j["peak_hz"]), 7.0f, bin);
  // No window: a tone between two bins shows down to 64 % of its amplitude.
  EXPECT_GT(std::stof(j["peak"]), 0.6f * 30.0f);
  EXPECT_LT(std::stof(j["peak"]), 30.5f);
}

// The self-test's JSON rows are the figures of its text report as values: one run (virtual
// time, a fixed seed) reported both ways, each row's label as the text shows it and its numbers
// those the text shows rounded to its pattern.
class BatchSelfTestReport : public testing::TestWithParam<const char*> {};

TEST_P(BatchSelfTestReport, JsonRowsAreTheTextReportsFigures) {
  TempWorkingDir dir("ze_batch");
  std::vector<std::string> args = {"--device",  GetParam(), "--interface", "parallel",
                                   "--samples", "256",      "--self-test"};
  Box text_box("noise=2");
  ASSERT_EQ(text_box.Batch(args), 0) << text_box.err.str();
  args.push_back("--json");
  Box json_box("noise=2");
  ASSERT_EQ(json_box.Batch(args), 0) << json_box.err.str();

  // The run's line, the report's heading and rule, its four figures, the temperature.
  const std::vector<std::string> lines = Lines(text_box.out.str());
  ASSERT_EQ(lines.size(), 8u) << text_box.out.str();
  const std::string rows = JsonMembers(Lines(json_box.out.str()).at(0))["report"];
  const std::regex row_pattern(R"re(\{"test":"([^"]*)","value":([^,]*),"lsb":([^}]*)\})re");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(rows.begin(), rows.end(), row_pattern);
       it != std::sregex_iterator(); ++it) {
    found.push_back(*it);
  }
  ASSERT_EQ(found.size(), 4u) << rows;
  for (size_t k = 0; k < 4; ++k) {
    const std::string& line = lines[3 + k];
    SCOPED_TRACE(line);
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos);
    std::string label = line.substr(0, tab1);
    label.erase(0, label.find_first_not_of(' '));
    label.erase(label.find_last_not_of(' ') + 1);
    EXPECT_EQ(found[k][1].str(), label);
    // The text's figure is the JSON value in the text's pattern ("0.00" for two decimals).
    auto shown = [](const std::string& json_value, std::string text) {
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(" \r") + 1);
      const size_t point = text.find('.');
      const std::string pattern =
          point == std::string::npos ? "0" : "0." + std::string(text.size() - point - 1, '0');
      EXPECT_EQ(Format(std::stof(json_value), pattern.c_str()), text) << json_value;
    };
    shown(found[k][2].str(), line.substr(tab1 + 1, tab2 - tab1 - 1));
    shown(found[k][3].str(), line.substr(tab2 + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Models, BatchSelfTestReport, testing::Values("QV2410", "QV7730"),
                         [](const auto& info) { return std::string(info.param); });

// --- log files: byte for byte those of the window -----------------------------------------

struct LogCase {
  const char* name;
  std::string settings;                 // the saved model and link both sides start from
  std::vector<std::string> batch_args;  // besides --batch
  std::vector<int> inputs;              // Datalog Setup's ticked boxes; none: not opened
  bool temperature;
  int runs;  // Continuous Loop, stopped during the last run's end
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogLikeWindowTest : public testing::TestWithParam<LogCase> {};

// The window: the same start-up, then a user's clicks (Samples, the file fields, Datalog Setup,
// Continuous Loop, Log Data) and, for several runs, Stop as the last row of the last run is in.
struct Figures {
  float average, minimum, maximum, ac_rms, temperature;
  bool operator==(const Figures&) const = default;
};
Figures FiguresOf(const ProgramState& s) {
  return {s.StatAverage, s.StatMinimum, s.StatMaximum, s.StatAcRms, s.Temperature};
}

std::string WindowLog(const LogCase& c, const fs::path& dir, Figures& figures) {
  Box box;
  WriteFile(dir / "ZephrinEval.cfg", c.settings);
  StartOptions start;
  start.skip_fine_calibration = true;
  Main(box.p, start);
  ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(box.p).mdiAnalyzer());
  ProgramState& s = box.p.state;
  w.DatalogLengthCBX.Choose(1);  // 512
  w.txtDlogFile.SetText("bench");
  w.txtFileIndex.SetText("7");
  if (!c.inputs.empty()) {
    box.app.on_modal = [&](tk::Form&) {
      ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(box.p).frmLogSetup());
      for (int i = 0; i < 4; ++i) {
        bool on = false;
        for (int k : c.inputs) on = on || k == i;
        d.chkInput(i).SetValue(on ? 1 : 0);
      }
      d.chkLogTemp.SetValue(c.temperature ? 1 : 0);
      d.cmdOK.Click();
    };
    w.cmdSetupDlog.Click();
    box.app.on_modal = nullptr;
  }
  if (c.runs > 1) w.chkContinuous.Click();
  int run = 0;
  int32_t last = 0;
  box.app.on_yield = [&] {
    if (s.SampleIndex < last) ++run;
    if (s.SampleIndex == 1 && last == 0) run = std::max(run, 1);
    last = s.SampleIndex;
    if (run >= c.runs && s.SampleIndex == s.PlotSamples) w.cmdStop.Click();
  };
  w.cmdLogData.Click();
  EXPECT_EQ(w.txtFileIndex.text(), "8");
  figures = FiguresOf(s);
  return ReadFile(dir / "bench_7.txt");
}

TEST_P(LogLikeWindowTest, SameBytes) {
  const LogCase& c = GetParam();
  std::string window;
  Figures window_figures{};
  {
    TempWorkingDir dir("ze_batch_window");
    window = WindowLog(c, dir.path(), window_figures);
  }
  TempWorkingDir dir("ze_batch");
  WriteFile(dir.path() / "ZephrinEval.cfg", c.settings);
  Box box;
  std::vector<std::string> args = {"--samples", "512", "--log", "bench:7"};
  args.insert(args.end(), c.batch_args.begin(), c.batch_args.end());
  ASSERT_EQ(box.Batch(args), 0) << box.err.str();

  const std::string batch = ReadFile(dir.path() / "bench_7.txt");
  ASSERT_GT(window.size(), 512u * 5);
  EXPECT_TRUE(batch == window) << "batch:\n"
                               << batch.substr(0, 400) << "\nwindow:\n"
                               << window.substr(0, 400);
  // Nine lines a run (the run, six figures, the temperature, the file), a blank line between.
  EXPECT_EQ(Lines(box.out.str()).size(), 10u * c.runs - 1) << box.out.str();
  EXPECT_EQ(ReadFile(dir.path() / "ZephrinEval.cfg"), c.settings) << "read, not written";
  // The batch leaves out the panel's refresh every 250 samples; the run's figures are the same.
  EXPECT_TRUE(FiguresOf(box.p.state) == window_figures);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, LogLikeWindowTest,
    testing::Values(
        LogCase{"GyroParallelTwoInputsAndTemperature",
                Settings("QV7730", 1, 888),
                {"--log-inputs", "0,2,temp"},
                {0, 2},
                true,
                1},
        LogCase{"AccelerometerUsb", Settings("QV2410", 2, 888), {}, {}, false, 1},
        LogCase{"GyroUsbThreeRuns", Settings("QV7790", 2, 888), {"--runs", "3"}, {}, false, 3},
        LogCase{"AccelerometerParallelBothAxes",
                Settings("QV2450", 1, 888),
                {"--log-inputs", "0,1"},
                {0, 1},
                false,
                1}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// --- exit status ---------------------------------------------------------------------------

class ExitStatusTest : public testing::Test {
 protected:
  TempWorkingDir dir_{"ze_batch"};
};

// The card leaves the bus during the sweep: the adapter's message on standard error with its
// title, the link back to none, exit 1.
TEST_F(ExitStatusTest, DroppedCardIsAFailedMeasurement) {
  Box box({}, "usb_unplug=300");
  EXPECT_EQ(box.Batch({"--device", "QV7730", "--interface", "usb", "--samples", "2048", "--plot"}),
            1);
  EXPECT_NE(box.err.str().find("Zephrin Evaluation: "), std::string::npos) << box.err.str();
  EXPECT_NE(box.err.str().find("zephrin-eval: the link dropped"), std::string::npos)
      << box.err.str();
  EXPECT_EQ(box.p.state.LinkKind, Link::kNone);
  EXPECT_NE(box.out.str().find("(stopped)"), std::string::npos) << "the run as far as it went";
}

// The card drops during a log: the rows already written stay, each whole.
TEST_F(ExitStatusTest, DroppedCardKeepsTheRowsOfTheLog) {
  Box box({}, "usb_unplug=300");
  EXPECT_EQ(
      box.Batch({"--device", "QV2410", "--interface", "usb", "--samples", "2048", "--log", "drop"}),
      1);
  const std::string log = ReadFile(dir_.path() / "drop_1.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  EXPECT_EQ(log.find("\r\n2048\t"), std::string::npos);
  EXPECT_NE(log.find("\r\n1\t"), std::string::npos);
}

// No board on the port, or nothing on the card's SPI side: the run takes its samples, the
// figures are printed, the program's notice names the board, and the exit status is 1.
TEST_F(ExitStatusTest, SilentBoardIsAFailedMeasurement) {
  for (const char* link : {"parallel", "usb"}) {
    for (const char* model : {"QV7730", "QV2410"}) {
      for (const char* action : {"--plot", "--self-test"}) {
        Box box("board=off");
        EXPECT_EQ(box.Batch({"--device", model, "--interface", link, "--samples", "256", action}),
                  1)
            << link << " " << model << " " << action << ": " << box.err.str();
        EXPECT_NE(box.err.str().find("Zephrin Evaluation: No answer from the " +
                                     std::string(model) + " board"),
                  std::string::npos)
            << box.err.str();
        EXPECT_NE(box.out.str().find(model), std::string::npos) << box.out.str();
        EXPECT_NE(box.out.str().find("\nTemp        no data\n"), std::string::npos)
            << "not measured, as the panel shows it: " << box.out.str();
      }
    }
  }
  Box box("board=off");
  EXPECT_EQ(box.Batch({"--device", "QV2410", "--interface", "usb", "--samples", "256", "--log",
                       "quiet", "--runs", "2"}),
            1);
  EXPECT_EQ(Lines(box.out.str()).size(), 19u) << "both runs reported";
  const std::string err = box.err.str();
  EXPECT_EQ(err.find("No answer"), err.rfind("No answer")) << "said once: " << err;
}

// Options that parse but make no measurement: the program's own message, exit 2.
TEST_F(ExitStatusTest, OptionsThatMakeNoMeasurement) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--device", "QV7730", "--plot"}, "Zephrin Evaluation: Please select an interface first"},
      {{"--interface", "parallel", "--plot"}, "Zephrin Evaluation: Please select a device first"},
      {{"--device", "QV7730", "--interface", "parallel", "--input", "1", "--plot"},
       "input 1 is not offered for QV7730 (0, 2, 3)"},
      {{"--device", "QV2410", "--interface", "usb", "--log", "x", "--log-inputs", "0,2"},
       "input 2 cannot be logged for QV2410 (0, 1)"},
  };
  for (const Case& c : cases) {
    Box box;
    EXPECT_EQ(box.Batch(c.args), 2) << c.err;
    EXPECT_NE(box.err.str().find(c.err), std::string::npos) << box.err.str();
    EXPECT_EQ(box.out.str(), "");
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "x_1.txt"));
}

// Options that do not parse: what is wrong, before anything starts.
TEST(BatchOptionsTest, BadOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--plot", "--log", "x"},
      {"--plot", "--frob"},
      {"--plot", "--device", "QV2411"},
      {"--plot", "--device", "qv7730"},
      {"--plot", "--interface", "serial"},
      {"--plot", "--interface", "parallel:0"},
      {"--plot", "--interface", "parallel:12345"},
      {"--plot", "--interface", "usb:4"},
      {"--plot", "--input", "4"},
      {"--plot", "--samples", "0"},
      {"--plot", "--samples", "65541"},
      {"--plot", "--samples", "2k"},
      {"--plot", "--read-delay", "-1"},
      {"--plot", "--read-delay", "60001"},
      {"--plot", "--read-delay", "fast"},
      {"--plot", "--runs", "0"},
      {"--plot", "--runs", "2", "--continuous"},
      {"--plot", "--log-inputs", "0"},
      {"--plot", "--overwrite"},
      {"--log", "x", "--overwrite=yes"},
      {"--log", "../x"},
      {"--log", "a/b"},
      {"--log", "x:"},
      {"--log", "x", "--log-inputs", "0,0"},
      {"--log", "x", "--log-inputs", "5"},
      {"--log", "x", "--log-inputs", "temp"},
      {"--plot", "--plot"},
      {"--plot", "--json=yes"},
      {"--plot", "--samples"},
      {"--read-temp", "--device", "QV7720", "--interface", "usb"},
  };
  for (const auto& args : cases) {
    ui::BatchOptions o;
    std::string error;
    std::string all;
    for (const auto& a : args) all += a + " ";
    EXPECT_FALSE(ui::ParseBatchOptions(args, o, error)) << all;
    EXPECT_FALSE(error.empty()) << all;
  }
  ui::BatchOptions o;
  std::string error;
  ASSERT_TRUE(ui::ParseBatchOptions({"--interface=parallel:0x3BC", "--samples=1000", "--log",
                                     "a:b:12", "--log-inputs", "3,temp,0"},
                                    o, error))
      << error;
  EXPECT_EQ(o.link, FindLinkType(Link::kParallel));
  EXPECT_EQ(o.link_where, 0x3BC);
  EXPECT_EQ(o.samples, 1000);
  EXPECT_EQ(o.log_name, "a:b");
  EXPECT_EQ(o.log_index, "12");
  EXPECT_EQ(o.log_inputs, (std::vector<int16_t>{3, 0}));
  EXPECT_TRUE(o.log_temperature);
}

// The process's command line hands the batch options, with their values, to the batch mode, and
// refuses them without --batch.
TEST(BatchOptionsTest, CommandLineCollectsThem) {
  const ui::Options o = ui::ParseCommandLine({"--simulate=seed=3", "--device", "QV7730", "--batch",
                                              "--log=run:2", "--json", "QV2410", "--samples"});
  EXPECT_EQ(o.error, "");
  EXPECT_TRUE(o.batch);
  EXPECT_EQ(o.simulate_settings, "seed=3");
  EXPECT_EQ(o.batch_args,
            (std::vector<std::string>{"--device", "QV7730", "--log=run:2", "--json", "--samples"}));
  EXPECT_EQ(o.command_line, "QV2410");
  EXPECT_EQ(ui::ParseCommandLine({"--device", "QV7730", "--plot"}).error, "--device needs --batch");
  EXPECT_EQ(ui::ParseCommandLine({"--plot=x"}).error, "--plot needs --batch");
}

// A parallel port that cannot be claimed, a slot with no card: the link did not open, exit 1.
TEST_F(ExitStatusTest, LinkThatDoesNotOpen) {
  {
    Box box;
    EXPECT_EQ(box.Batch({"--device", "QV2410", "--interface", "parallel:278", "--plot"}), 1);
    EXPECT_NE(box.err.str().find("Error: The required I/O drivers"), std::string::npos)
        << box.err.str();
    EXPECT_NE(box.err.str().find("the parallel port at 278 could not be opened"), std::string::npos)
        << box.err.str();
  }
  {
    Box box({}, "cards=none");
    EXPECT_EQ(box.Batch({"--device", "QV2410", "--interface", "usb", "--plot"}), 1);
    EXPECT_NE(box.err.str().find("no USB adapter card could be used"), std::string::npos)
        << box.err.str();
  }
  {
    Box box;
    EXPECT_EQ(box.Batch({"--device", "QV2410", "--interface", "usb:2", "--plot"}), 1);
    EXPECT_NE(box.err.str().find("slot 2"), std::string::npos) << box.err.str();
  }
  {
    Box box({}, "cards=0:FIFO4,2:MCP");
    EXPECT_EQ(box.Batch({"--device", "QV2410", "--interface", "usb:2", "--plot", "--json"}), 0)
        << box.err.str();
    EXPECT_NE(box.out.str().find("\"interface\":\"usb:2\""), std::string::npos) << box.out.str();
  }
}

// A log folder that refuses the file: the program's message naming it, no run, exit 1.
TEST_F(ExitStatusTest, UnwritableLogFolder) {
  const fs::path folder = dir_.path() / "locked";
  fs::create_directory(folder);
  fs::current_path(folder);
  chmod(folder.c_str(), 0555);
  if (access(folder.c_str(), W_OK) == 0) {
    // Permissions do not hold for this user (root): a folder that is gone refuses as well.
    fs::remove(folder);
  }
  Box box;
  EXPECT_EQ(box.Batch({"--device", "QV2410", "--interface", "parallel", "--log", "x"}), 1);
  EXPECT_NE(box.err.str().find("Zephrin Evaluation: Cannot create the data log file"),
            std::string::npos)
      << box.err.str();
  EXPECT_EQ(box.out.str(), "");
  fs::current_path(dir_.path());
  chmod(folder.c_str(), 0755);
}

// A log file of that name exists: refused before anything is read or written (exit 1, the file
// and the next free name on standard error), unless --overwrite, which replaces it as the
// window's Replace does; a free name logs as before, whatever else the folder holds.
struct ExistingLogCase {
  const char* name;
  std::vector<std::string> existing;  // files there before, each "yesterday\r\n"
  bool overwrite;
  int status;
  std::string error;  // standard error holds this line ("" for nothing about the file)
};

inline void PrintTo(const ExistingLogCase& c, std::ostream* os) { *os << c.name; }

class ExistingLogTest : public ExitStatusTest,
                        public testing::WithParamInterface<ExistingLogCase> {};

TEST_P(ExistingLogTest, RefusedUnlessOverwrite) {
  const ExistingLogCase& c = GetParam();
  for (const std::string& f : c.existing)
    std::ofstream(dir_.path() / f, std::ios::binary) << "yesterday\r\n";
  Box box;
  std::vector<std::string> args = {"--device",  "QV2410", "--interface", "parallel",
                                   "--samples", "256",    "--log",       "run"};
  if (c.overwrite) args.push_back("--overwrite");
  EXPECT_EQ(box.Batch(args), c.status) << box.err.str();
  const std::string log = ReadFile(dir_.path() / "run_1.txt");
  if (c.status == 0) {
    EXPECT_EQ(log.rfind("QV2410\tDate\t", 0), 0u) << log;
    EXPECT_NE(box.out.str().find("run_1.txt"), std::string::npos) << box.out.str();
    EXPECT_EQ(box.err.str().find("exists"), std::string::npos) << box.err.str();
  } else {
    EXPECT_EQ(log, "yesterday\r\n");
    EXPECT_EQ(box.out.str(), "") << "no run";
    EXPECT_NE(box.err.str().find(c.error + "\n"), std::string::npos) << box.err.str();
  }
  for (const std::string& f : c.existing) {
    if (f != "run_1.txt" || c.status != 0)
      EXPECT_EQ(ReadFile(dir_.path() / f), "yesterday\r\n") << f;
  }
  if (c.status != 0) {
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++files;
    EXPECT_EQ(files, c.existing.size()) << "no file made";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExistingLogTest,
    testing::Values(
        ExistingLogCase{"Refused",
                        {"run_1.txt"},
                        false,
                        1,
                        "zephrin-eval: run_1.txt exists; the next free name is run_2.txt; "
                        "--overwrite replaces it"},
        ExistingLogCase{"RefusedPastTakenNames",
                        {"run_1.txt", "run_2.txt"},
                        false,
                        1,
                        "zephrin-eval: run_1.txt exists; the next free name is run_3.txt; "
                        "--overwrite replaces it"},
        ExistingLogCase{"OverwriteReplaces", {"run_1.txt"}, true, 0, ""},
        ExistingLogCase{"FreeNameAsBefore", {"run_2.txt"}, false, 0, ""},
        ExistingLogCase{"FreeNameWithOverwrite", {}, true, 0, ""}),
    [](const testing::TestParamInfo<ExistingLogCase>& info) {
      return std::string(info.param.name);
    });

// A signal stops the run at its next yield: a continuous log ends with whole rows and one header
// (exit 0), a single run counts as interrupted (128 + the signal) and keeps its rows too.
TEST_F(ExitStatusTest, SignalStopsTheRun) {
  for (const bool continuous : {true, false}) {
    Box box;
    // The signal arrives in the middle of a run (the third of a continuous log): raised from
    // the bench's bus, as a handler would set it at any moment, and seen at the next yield.
    int64_t accesses = 0;
    const size_t runs_before = continuous ? 2 : 0;
    box.on_access = [&] {
      if (box.stop_signal != 0) return;
      const std::string out = box.out.str();
      if (static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) < runs_before) return;
      if (++accesses == 4000) box.stop_signal = SIGINT;
    };
    const std::string name = continuous ? "loop" : "once";
    std::vector<std::string> args = {"--device", "QV7730", "--interface", "parallel", "--samples",
                                     "256",      "--log",  name,          "--json"};
    if (continuous) args.push_back("--continuous");

    EXPECT_EQ(box.Batch(args), continuous ? 0 : 130) << box.err.str();

    const std::string log = ReadFile(dir_.path() / (name + "_1.txt"));
    std::vector<std::string> rows;
    size_t headers = 0;
    size_t at = 0;
    while (at < log.size()) {
      const size_t end = log.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
      const std::string line = log.substr(at, end - at);
      at = end + 2;
      if (line.rfind("QV7730\tDate\t", 0) == 0) ++headers;
      if (!line.empty() && isdigit(static_cast<unsigned char>(line[0]))) rows.push_back(line);
    }
    EXPECT_EQ(headers, 1u);
    int blocks = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      const size_t tab = rows[k].find('\t');
      ASSERT_NE(tab, std::string::npos) << rows[k];
      EXPECT_NE(rows[k].find_first_of("0123456789", tab), std::string::npos) << "a whole value";
      const int n = std::stoi(rows[k].substr(0, tab));
      if (n == 1) ++blocks;
      EXPECT_EQ(n, static_cast<int>(k % 256) + 1) << "rows numbered from 1 in each run";
    }
    EXPECT_EQ(blocks, continuous ? 3 : 1);
    EXPECT_LT(rows.size(), continuous ? 3u * 256 : 256u) << "stopped within the run";
    EXPECT_EQ(Lines(box.out.str()).size(), static_cast<size_t>(blocks)) << "one JSON line a run";
  }
}

// Settings are read as at start-up and written back only with --save-settings.
TEST(BatchSettingsTest, ReadAndWrittenOnlyWhenAsked) {
  TempWorkingDir dir("ze_batch");
  const std::string saved = Settings("QV2410", 2, 888);
  WriteFile(dir.path() / "ZephrinEval.cfg", saved);
  {
    Box box;
    ASSERT_EQ(box.Batch({"--samples", "256", "--plot", "--json"}), 0) << box.err.str();
    std::map<std::string, std::string> j = JsonMembers(Lines(box.out.str()).at(0));
    EXPECT_EQ(j["device"], "QV2410") << "the saved model";
    EXPECT_EQ(j["interface"], "usb:0") << "the saved link";
  }
  {
    Box box;
    ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--read-temp"}), 0);
    EXPECT_EQ(ReadFile(dir.path() / "ZephrinEval.cfg"), saved);
  }
  {
    Box box;
    ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "512",
                         "--read-temp", "--save-settings"}),
              0);
    EXPECT_EQ(ReadFile(dir.path() / "ZephrinEval.cfg"), Settings("QV7730", 1, 888, 512))
        << "written as closing the window writes it";
  }
}

// --save-settings leaves a read-only or an unread settings file whole and says so on standard
// error, as the window says it in a message box.
TEST(BatchSettingsTest, KeptFileIsToldOnStandardError) {
  TempWorkingDir dir("ze_batch");
  const std::filesystem::path file = dir.path() / "ZephrinEval.cfg";
  for (const bool read_only : {true, false}) {
    const std::string saved = read_only ? Settings("QV2410", 2, 888)
                                        : Settings("QV2410", 2, 888) + std::string(70000, ' ');
    std::filesystem::remove(file);
    WriteFile(file, saved);
    if (read_only) std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    Box box;
    box.Batch({"--device", "QV7730", "--interface", "parallel", "--read-temp", "--save-settings"});
    EXPECT_NE(box.err.str().find(read_only ? "ZephrinEval.cfg is read-only, so it was not replaced"
                                           : "ZephrinEval.cfg could not be read (it is larger "
                                             "than 65536 bytes), so it was not replaced"),
              std::string::npos)
        << box.err.str();
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile(file), saved);
  }
}

// Progress for a run over a second: samples done and rate on standard error, overwritten in
// place, gone before the results; nothing of it on standard output.
TEST(BatchProgressTest, ShownForLongRunsOnly) {
  TempWorkingDir dir("ze_batch");
  for (const bool long_run : {true, false}) {
    Box box;
    box.progress = true;
    ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "2048",
                         "--read-delay", long_run ? "1" : "0", "--plot", "--json"}),
              0);
    const std::string err = box.err.str();
    const size_t shown = err.find("/2048 samples, ");
    EXPECT_EQ(shown != std::string::npos, long_run) << err;
    if (long_run) {
      EXPECT_NE(err.find(" samples/s"), std::string::npos) << err;
      EXPECT_NE(err.rfind("\r\x1b[K"), std::string::npos) << "the line cleared";
    }
    EXPECT_EQ(Lines(box.out.str()).size(), 1u);
    EXPECT_EQ(box.out.str().find("samples/s"), std::string::npos);
  }
}

}  // namespace
}  // namespace batchtest
