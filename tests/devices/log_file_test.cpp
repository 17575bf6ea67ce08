// Data logging on the simulated bench: the files "Log Data" writes, read back as a tool reads
// them; continuous logs; files that cannot be written; the file name rules.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/plot_view.h"
#include "devices/device_fixture.h"
#include "devices/log_fixture.h"
#include "devices/logging.h"
#include "forms/windows.h"
#include "platform/append_file.h"
#include "special_files.h"
#include "toolkit/color.h"
#include "toolkit/picture.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_log_setup.h"
#include "ui/mdi_analyzer.h"

namespace {

using devtest::DeviceBench;
using logtest::Configure;
using logtest::ReadFile;
using logtest::ReadTsv;
using logtest::Rows;

class LogFileTest : public logtest::InTempDir {};

// The bench's steady inputs (rate_offset=20, the default tilt and auxiliary voltages, no noise)
// in the text a log writes them with:
//   QV2410 X: 2048 + 0.25 g x 820 = 2253 -> 205 / 820 = 0.25
//   QV7730 rate: 2048 + 20 x 10.2375 = 2252.75 -> 2253 -> 205 / 10.2375 = 20.02442
//   QV7730 Ain1: 1.25 V x 4095 / 5 = 1023.75 -> 1024 -> 1024 x 5 / 4095 = 1.250305
//   board temperature 25 degrees C
TEST_F(LogFileTest, DefaultSetupOfTheQV2410) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");

  b.w().cmdLogData.Click();

  EXPECT_TRUE(b.Messages().empty());
  const std::string text = ReadFile(dir() / "Datalog_1.txt");
  const std::string header =
      "QV2410\tDate\t12/22/2026\r\n"
      "Temperature\t25  dgrC\r\n"
      "Num Samples\t2048\r\n"
      "Loop Delay\t0 mS\r\n"
      "\tX accel\r\n"
      "Sample\tG\t\r\n";
  ASSERT_EQ(text.substr(0, header.size()), header);
  EXPECT_EQ(text, header + Rows(1, 2048, [](int k) { return std::to_string(k) + "\t0.25\r\n"; }));

  const logtest::Tsv t = ReadTsv(text);
  EXPECT_EQ(t.header.size(), 6u);
  ASSERT_EQ(t.rows.size(), 2048u);
  EXPECT_EQ(t.rows.front()[0], "1");
  EXPECT_EQ(t.rows.back()[0], "2048");

  const ProgramState& s = b.p.state;
  EXPECT_EQ(s.LogFilePath, (dir() / "Datalog_1.txt").string()) << "the working directory";
  EXPECT_EQ(b.w().txtFileIndex.text(), "2");
  EXPECT_EQ(s.SampleCount, 2048);
  EXPECT_EQ(s.CodeBuf[2048], 2253);
  EXPECT_EQ(s.ValueBuf[2047], 0.25f);
  EXPECT_EQ(b.data().lblTsample.caption(), Format(1000.0f / s.SampleRateHz, "0.00"));
  EXPECT_EQ(b.data().lblAverage.caption(), "0.25");
  EXPECT_FALSE(b.app.busy);
}

TEST_F(LogFileTest, TwoInputsAndTheTemperatureOfAQV7730) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.PlotSamples = 256;
  b.w().txtLoopDelay.SetText("2.5");
  Configure(b, {0, 2}, true);

  b.w().cmdLogData.Click();

  EXPECT_TRUE(b.Messages().empty());
  const std::string expected =
      "QV7730\tDate\t12/22/2026\r\n"
      "Temperature\t25  dgrC\r\n"
      "Num Samples\t256\r\n"
      "Loop Delay\t2.5 mS\r\n"
      "\tGyro\tAin1\tTemp\r\n"
      "Sample\tDgr/S\tVolts\tDgrC\r\n" +
      Rows(1, 256, [](int k) { return std::to_string(k) + "\t20.02442\t1.250305\t25\r\n"; });
  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), expected);
  EXPECT_EQ(b.p.state.InputSelect, 0);
  EXPECT_EQ(b.p.state.CodeBuf[256], 2253) << "the plotted input's code";
}

// With the extra inputs chosen the log keeps each logged input's values for the time plot, one
// trace each (and the temperature's), and writes the same file byte for byte.
TEST_F(LogFileTest, ExtraInputsOfTheTimePlotKeepEachLoggedInputAndLeaveTheFileAlone) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.PlotSamples = 256;
  b.w().txtLoopDelay.SetText("2.5");
  Configure(b, {0, 2}, true);
  b.w().mnuTimeInputs.Click();

  b.w().cmdLogData.Click();

  const PlotView& v = b.p.plot_view;
  ASSERT_EQ(v.trace_samples, 256);
  EXPECT_EQ(v.trace_input[0], 0);
  EXPECT_EQ(v.trace_input[1], 2);
  for (int32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(Format(v.trace_values[0][static_cast<size_t>(i)], "0.00000"), "20.02442");
    ASSERT_EQ(Format(v.trace_values[1][static_cast<size_t>(i)], "0.000000"), "1.250305");
    ASSERT_EQ(v.trace_values[kTemperatureSlot][static_cast<size_t>(i)], 25.0f);
  }
  const std::string expected =
      "QV7730\tDate\t12/22/2026\r\n"
      "Temperature\t25  dgrC\r\n"
      "Num Samples\t256\r\n"
      "Loop Delay\t2.5 mS\r\n"
      "\tGyro\tAin1\tTemp\r\n"
      "Sample\tDgr/S\tVolts\tDgrC\r\n" +
      Rows(1, 256, [](int k) { return std::to_string(k) + "\t20.02442\t1.250305\t25\r\n"; });
  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), expected);
  // The time plot draws them: each extra input in its own colour, with a legend.
  int second_input = 0;
  for (const tk::DrawOp& op : b.data().pic1.ops()) {
    second_input += op.color == tk::RGB(0, 140, 0) ? 1 : 0;
  }
  EXPECT_EQ(second_input, 255);
  EXPECT_TRUE(b.data().lblLegend.visible());
}

struct FlagCase {
  const char* model;
  const char* boxes;  // the Part Setup boxes the user ticks
  const char* flag_lines;
  const char* names_units;
  const char* value;
};

std::ostream& operator<<(std::ostream& os, const FlagCase& c) {
  return os << c.model << " " << c.boxes;
}

class LogFlagTest : public LogFileTest, public testing::WithParamInterface<FlagCase> {};

// Each control that is on gets its line, in order, and the rows show what the chip did:
// powered down the accelerometer returns code 0, (0 - 2048) / 820 = -2.497561 g; the negative
// self-test takes 50 degrees/s off the QV7730's rate, 2048 - 30 x 10.2375 -> 1741 -> -29.98779;
// the positive one adds 50 to the QV7790's, 2048 + 70 x 4.095 -> 2335 -> 70.08547.
TEST_P(LogFlagTest, FlagLinesFollowTheControls) {
  const FlagCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  b.Choose(c.model);
  b.p.state.PlotSamples = 256;
  const std::string boxes = c.boxes;
  if (boxes.find("pd") != std::string::npos) b.w().ChkPowerdown.Click();
  if (boxes.find("pos") != std::string::npos) b.w().ckSelfTestPos.Click();
  if (boxes.find("neg") != std::string::npos) b.w().ckSelfTestNeg.Click();

  b.w().cmdLogData.Click();

  const std::string value = c.value;
  const std::string expected =
      std::string(c.model) +
      "\tDate\t12/22/2026\r\n"
      "Temperature\t25  dgrC\r\n"
      "Num Samples\t256\r\n"
      "Loop Delay\t0 mS\r\n" +
      c.flag_lines + c.names_units +
      Rows(1, 256, [&](int k) { return std::to_string(k) + "\t" + value + "\r\n"; });
  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(Controls, LogFlagTest,
                         testing::Values(FlagCase{"QV2410", "pd pos",
                                                  "Powerdown on\r\nSelf Test On\r\n",
                                                  "\tX accel\r\nSample\tG\t\r\n", "-2.497561"},
                                         FlagCase{"QV7730", "neg", "Neg Self Test On\r\n",
                                                  "\tGyro\r\nSample\tDgr/S\t\r\n", "-29.98779"},
                                         FlagCase{"QV7790", "pos", "Pos Self Test On\r\n",
                                                  "\tGyro\r\nSample\tDgr/S\t\r\n", "70.08547"}));

// The file of a continuous QV2410 log of 128 samples stopped at sample 10 of its third run: one
// header, two whole blocks and the part of the third.
const std::string kXAccelLogStoppedInItsThirdRun = [] {
  auto row = [](int k) { return std::to_string(k) + "\t0.25\r\n"; };
  return std::string(
             "QV2410\tDate\t12/22/2026\r\n"
             "Temperature\t25  dgrC\r\n"
             "Num Samples\t128\r\n"
             "Loop Delay\t0 mS\r\n"
             "\tX accel\r\n"
             "Sample\tG\t\r\n") +
         Rows(1, 128, row) + Rows(1, 128, row) + Rows(1, 10, row);
}();

TEST_F(LogFileTest, ContinuousLogStoppedInItsThirdRun) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.w().chkContinuous.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 128;
  devtest::RunCounter counter;
  bool cleared = false;
  b.app.on_yield = [&] {
    const int runs = counter.Seen(s.SampleIndex);
    // Clearing the box does not end the log; Stop does.
    if (runs == 0 && s.SampleIndex == 5 && !cleared) {
      cleared = true;
      b.w().chkContinuous.Click();
    }
    if (runs == 2 && s.SampleIndex == 10) b.w().cmdStop.Click();
  };

  b.w().cmdLogData.Click();

  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), kXAccelLogStoppedInItsThirdRun);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(s.SampleCount, 10);
  EXPECT_TRUE(s.StopRequest);
  EXPECT_EQ(b.w().txtFileIndex.text(), "2") << "one file for the whole continuous log";
  EXPECT_FALSE(b.app.busy);
}

struct SignalCase {
  const char* model;
  int link;
  std::vector<int> inputs;
  bool temperature;
  // Expected column means in the inputs' order (the rate columns also swing by 30).
  std::vector<double> means;
  std::vector<double> tolerances;
};

std::ostream& operator<<(std::ostream& os, const SignalCase& c) {
  return os << c.model << " link " << c.link;
}

class LogSignalTest : public LogFileTest, public testing::WithParamInterface<SignalCase> {};

// Every row has its fields, and each column holds its own input: the rate swings 30 degrees/s
// around its offset at 7 Hz, the auxiliary inputs sit at 1.25 V and 3.3 V, the accelerometer's
// axes at 0.25 g and -0.10 g with 0.05 g of vibration. On the parallel port the SPI chips return
// each input one frame after selecting it; the QV7720's board converts the input it is set to.
TEST_P(LogSignalTest, ColumnsFollowTheBenchSignals) {
  const SignalCase& c = GetParam();
  DeviceBench b("rate_offset=5,rate_amp=30,rate_hz=7,vib_g=0.05,vib_hz=7,noise=1,seed=5");
  b.Start(c.model, c.link);
  b.w().mnuFFTon.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 2048;
  b.w().txtLoopDelay.SetText("1");
  Configure(b, c.inputs, c.temperature);
  b.w().cmdLogData.Click();

  EXPECT_TRUE(b.Messages().empty());
  const logtest::Tsv t = ReadTsv(ReadFile(dir() / "Datalog_1.txt"));
  EXPECT_TRUE(t.lines_end_in_crlf);
  ASSERT_EQ(t.rows.size(), 2048u);
  const size_t fields = 1 + c.inputs.size() + (c.temperature ? 1 : 0);
  std::vector<double> sum(fields, 0.0), lo(fields, 1e30), hi(fields, -1e30);
  for (size_t r = 0; r < t.rows.size(); ++r) {
    ASSERT_EQ(t.rows[r].size(), fields) << "row " << r + 1;
    ASSERT_EQ(t.rows[r][0], std::to_string(r + 1));
    for (size_t f = 1; f < fields; ++f) {
      const double v = std::stod(t.rows[r][f]);
      sum[f] += v;
      lo[f] = std::min(lo[f], v);
      hi[f] = std::max(hi[f], v);
    }
  }
  for (size_t k = 0; k < c.inputs.size(); ++k) {
    EXPECT_NEAR(sum[k + 1] / 2048, c.means[k], c.tolerances[k]) << "input " << c.inputs[k];
    if (c.inputs[k] == 0 && std::string(c.model).rfind("QV77", 0) == 0) {
      EXPECT_NEAR((hi[k + 1] - lo[k + 1]) / 2, 30.0, 1.5) << "rate amplitude";
    }
  }
  if (c.temperature) EXPECT_NEAR(sum.back() / 2048, 25.0, 1.0);
  // The spectrum of the completed run is shown, at the rate's frequency.
  ASSERT_TRUE(b.p.windows->IsLoaded("frmFFT"));
  EXPECT_TRUE(forms::WindowsOf(b.p).frmFFT().visible());
  EXPECT_NEAR(s.FftPeakHz, 7.0, 2.5 * s.FftBinHz);
}

INSTANTIATE_TEST_SUITE_P(
    Models, LogSignalTest,
    testing::Values(SignalCase{"QV7730", 1, {0, 2, 3}, true, {5.0, 1.25, 3.30}, {1.0, 0.01, 0.01}},
                    SignalCase{"QV7790", 2, {0, 3}, false, {5.0, 3.30}, {1.5, 0.01}},
                    SignalCase{"QV7720", 1, {0, 2, 3}, true, {5.0, 1.25, 3.30}, {1.0, 0.01, 0.01}},
                    SignalCase{"QV2410", 1, {0, 1}, false, {0.25, -0.10}, {0.01, 0.01}},
                    SignalCase{"QV2450", 2, {0, 1}, true, {0.25, -0.10}, {0.02, 0.02}}),
    [](const auto& info) {
      return std::string(info.param.model) + (info.param.link == 1 ? "Parallel" : "Usb");
    });

// The selected input not among the logged ones: the plot moves to the first logged input, so
// the buffers and the statistics are this run's and not the run before's.
TEST_F(LogFileTest, PlottedInputNotLogged) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  Configure(b, {0, 2}, false);
  b.w().optAdcIn(3).Click();
  b.w().cmdSingleSweep.Click();
  const std::vector<float> before(s.ValueBuf.begin(), s.ValueBuf.begin() + 256);
  ASSERT_NE(before[0], 0.0f);

  b.w().cmdLogData.Click();

  EXPECT_EQ(s.SampleCount, 256);
  // 20 degrees/s on the gyro: 2048 + 20 x 10.2375 -> 2253.
  for (int k = 1; k <= 256; ++k) ASSERT_EQ(s.CodeBuf[static_cast<size_t>(k)], 2253) << k;
  for (int k = 0; k < 256; ++k) ASSERT_NEAR(s.ValueBuf[static_cast<size_t>(k)], 20.02f, 0.01f);
  EXPECT_NEAR(s.StatAverage, 20.02f, 0.01f);
  EXPECT_EQ(s.InputSelect, 0);
  EXPECT_TRUE(b.w().optAdcIn(0).value());
  const logtest::Tsv t = ReadTsv(ReadFile(dir() / "Datalog_1.txt"));
  EXPECT_EQ(t.header[4], "\tGyro\tAin1");
  ASSERT_EQ(t.rows.size(), 256u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1", "20.02442", "1.250305"}));
}

// After a device pick only input 0 is enabled again, and the list the log records with it: the
// header and the rows agree.
TEST_F(LogFileTest, ColumnsFollowTheFlagsAfterADevicePick) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.PlotSamples = 256;
  Configure(b, {0, 2, 3}, true);
  b.Choose("QV7790");

  b.w().cmdLogData.Click();

  const logtest::Tsv t = ReadTsv(ReadFile(dir() / "Datalog_1.txt"));
  EXPECT_EQ(t.header[4], "\tGyro");
  EXPECT_EQ(t.header[5], "Sample\tDgr/S\t");
  ASSERT_EQ(t.rows.size(), 256u);
  for (const auto& r : t.rows) ASSERT_EQ(r.size(), 2u);
}

// What the user did before "Log Data", against what the log holds: exactly the boxes the set-up
// dialog shows checked, and the statistics of this run's plotted input.
struct SequenceCase {
  const char* what;
  std::function<void(DeviceBench&)> steps;
  std::vector<int> boxes;  // checked in the set-up dialog, 0..3
  const char* names;       // the header's names line
  int16_t plotted;         // InputSelect after the log
  friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.what; }
};

class LogSequenceTest : public LogFileTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(LogSequenceTest, LogsTheCheckedInputsAndShowsThisRunsStatistics) {
  const SequenceCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  b.p.state.PlotSamples = 256;
  c.steps(b);
  std::vector<int> boxes;
  b.app.on_modal = [&](tk::Form&) {
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    for (int i = 0; i < 4; ++i) boxes.push_back(d.chkInput(i).value());
  };
  b.w().cmdSetupDlog.Click();
  b.app.on_modal = nullptr;
  EXPECT_EQ(boxes, c.boxes);

  b.w().cmdLogData.Click();
  const ProgramState& s = b.p.state;
  const logtest::Tsv t = ReadTsv(ReadFile(dir() / "Datalog_1.txt"));
  ASSERT_GE(t.header.size(), 6u);
  EXPECT_EQ(t.header[4], c.names);
  int checked = 0;
  for (int v : c.boxes) checked += v;
  ASSERT_EQ(t.rows.size(), 256u);
  for (const auto& r : t.rows) ASSERT_EQ(r.size(), static_cast<size_t>(checked + 1));
  EXPECT_EQ(s.InputSelect, c.plotted);

  // The plotted input's column, averaged, is the Average shown.
  int column = 0;
  for (int i = 0; i <= c.plotted; ++i) column += c.boxes[static_cast<size_t>(i)];
  ASSERT_GT(column, 0) << "the plotted input is logged";
  double sum = 0;
  for (const auto& r : t.rows) sum += std::stod(r[static_cast<size_t>(column)]);
  EXPECT_NEAR(s.StatAverage, sum / 256, 1e-4);
  EXPECT_EQ(b.data().lblAverage.caption(), Format(s.StatAverage, "0.00"));
}

INSTANTIATE_TEST_SUITE_P(Sequences, LogSequenceTest,
                         testing::Values(SequenceCase{"Gyro, then Ain1, then Ain2 selected",
                                                      [](DeviceBench& b) {
                                                        b.Choose("QV7730");
                                                        b.w().optAdcIn(0).Click();
                                                        b.w().optAdcIn(2).Click();
                                                        b.w().optAdcIn(3).Click();
                                                      },
                                                      {0, 0, 0, 1},
                                                      "\tAin2",
                                                      3},
                                         SequenceCase{"QV7720 with Ain1 selected, then QV2410",
                                                      [](DeviceBench& b) {
                                                        b.Choose("QV7720");
                                                        b.w().optAdcIn(2).Click();
                                                        b.Choose("QV2410");
                                                      },
                                                      {1, 0, 0, 0},
                                                      "\tX accel",
                                                      0},
                                         SequenceCase{"device pick between Configure and Log Data",
                                                      [](DeviceBench& b) {
                                                        b.Choose("QV7730");
                                                        Configure(b, {0, 3}, false);
                                                        b.Choose("QV7790");
                                                      },
                                                      {1, 0, 0, 0},
                                                      "\tGyro",
                                                      0},
                                         SequenceCase{
                                             "Gyro and Ain2 configured, then Ain1 selected",
                                             [](DeviceBench& b) {
                                               b.Choose("QV7730");
                                               Configure(b, {0, 3}, false);
                                               b.w().optAdcIn(2).Click();
                                             },
                                             {1, 0, 0, 1},
                                             "\tGyro\tAin2",
                                             0},
                                         SequenceCase{"Y accel configured alone, then X selected",
                                                      [](DeviceBench& b) {
                                                        b.Choose("QV2450");
                                                        Configure(b, {1}, false);
                                                        b.w().optAdcIn(0).Click();
                                                      },
                                                      {1, 0, 0, 0},
                                                      "\tX accel",
                                                      0}),
                         [](const testing::TestParamInfo<SequenceCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != 0; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST_F(LogFileTest, FileIndexNamesTheFileAndAdvances) {
  struct Case {
    const char* index;
    const char* file;
    const char* next;
  };
  for (const Case& c : {Case{"7", "Datalog_7.txt", "8"}, Case{"12abc", "Datalog_12abc.txt", "13"},
                        Case{"abc", "Datalog_abc.txt", "1"}, Case{"", "Datalog_.txt", "1"}}) {
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV2450");
    b.p.state.PlotSamples = 256;
    b.w().txtFileIndex.SetText(c.index);
    b.w().cmdLogData.Click();
    EXPECT_TRUE(std::filesystem::exists(dir() / c.file)) << c.index;
    EXPECT_EQ(b.w().txtFileIndex.text(), c.next) << c.index;
  }
}

// Yesterday's log is where "Log Data" would write: the question names it and offers the next free
// index, before anything is read. Replace writes the log over it; the next free index skips every
// name taken and the index field shows it (then advances as after any log); Cancel changes
// nothing at all.
struct ExistingLogCase {
  const char* name;
  LogFileAnswer answer;
  std::vector<std::string> existing;  // "yesterday" in each before the click
  const char* written;                // the log file made ("" for none)
  const char* index_after;            // the index field afterwards
  const char* offered;                // the next free file the question names
};

inline void PrintTo(const ExistingLogCase& c, std::ostream* os) { *os << c.name; }

class ExistingLogTest : public LogFileTest, public testing::WithParamInterface<ExistingLogCase> {};

TEST_P(ExistingLogTest, AsksFirst) {
  const ExistingLogCase& c = GetParam();
  for (const std::string& f : c.existing) std::ofstream(dir() / f, std::ios::binary) << "yesterday";
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.p.state.PlotSamples = 256;
  b.p.state.StopRequest = false;
  const float temperature = b.p.state.Temperature;
  int64_t accesses_at_question = -1;
  const int64_t accesses = b.bench.accesses();
  b.app.on_question = [&](const tk::Question&) {
    accesses_at_question = b.bench.accesses();
    return static_cast<int>(c.answer);
  };

  b.w().cmdLogData.Click();

  ASSERT_EQ(b.app.questions.size(), 1u);
  const tk::Question& q = b.app.questions[0];
  EXPECT_NE(q.text.find((dir() / "Datalog_1.txt").string()), std::string::npos) << q.text;
  EXPECT_NE(q.text.find(c.offered), std::string::npos) << q.text;
  EXPECT_EQ(q.buttons,
            (std::array<std::string, 3>{"Replace", "Use the next free index", "Cancel"}));
  EXPECT_EQ(q.default_button, static_cast<int>(LogFileAnswer::kNextFree));
  EXPECT_EQ(accesses_at_question, accesses) << "asked before anything is read";
  EXPECT_TRUE(b.Messages().empty()) << b.Messages()[0];
  EXPECT_EQ(b.w().txtFileIndex.text(), c.index_after);
  for (const std::string& f : c.existing) {
    if (f != c.written) EXPECT_EQ(ReadFile(dir() / f), "yesterday") << f;
  }
  if (std::string(c.written).empty()) {
    EXPECT_EQ(b.bench.accesses(), accesses) << "nothing read";
    EXPECT_FALSE(b.p.state.StopRequest) << "a running sweep goes on";
    EXPECT_EQ(b.p.state.Temperature, temperature);
    EXPECT_EQ(Files().size(), c.existing.size()) << "no file made";
    return;
  }
  EXPECT_EQ(b.p.state.LogFilePath, (dir() / c.written).string());
  const logtest::Tsv t = ReadTsv(ReadFile(dir() / c.written));
  EXPECT_EQ(t.header.size(), 6u);
  EXPECT_EQ(t.header[0].rfind("QV2410\tDate\t", 0), 0u) << t.header[0];
  EXPECT_EQ(t.rows.size(), 256u);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExistingLogTest,
                         testing::Values(ExistingLogCase{"Replace",
                                                         LogFileAnswer::kReplace,
                                                         {"Datalog_1.txt"},
                                                         "Datalog_1.txt",
                                                         "2",
                                                         "Datalog_2.txt"},
                                         ExistingLogCase{"NextFree",
                                                         LogFileAnswer::kNextFree,
                                                         {"Datalog_1.txt"},
                                                         "Datalog_2.txt",
                                                         "3",
                                                         "Datalog_2.txt"},
                                         ExistingLogCase{
                                             "NextFreeSkipsTakenNames",
                                             LogFileAnswer::kNextFree,
                                             {"Datalog_1.txt", "Datalog_2.txt", "Datalog_3.txt"},
                                             "Datalog_4.txt",
                                             "5",
                                             "Datalog_4.txt"},
                                         ExistingLogCase{"Cancel",
                                                         LogFileAnswer::kCancel,
                                                         {"Datalog_1.txt", "Datalog_2.txt"},
                                                         "",
                                                         "1",
                                                         "Datalog_3.txt"}),
                         [](const testing::TestParamInfo<ExistingLogCase>& info) {
                           return std::string(info.param.name);
                         });

// A log file that appears between the check and the create is left as it is: the header goes
// only into a file the create itself made.
TEST_F(LogFileTest, FileMadeAfterTheCheckIsNotReplaced) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.p.state.PlotSamples = 256;
  // The temperature read before the header is written: another program makes the file then.
  bool made = false;
  const int64_t before = b.bench.accesses();
  b.bench.SetModelSource([&] {
    if (!made && b.bench.accesses() > before) {
      made = true;
      std::ofstream(dir() / "Datalog_1.txt", std::ios::binary) << "theirs";
    }
    return std::string_view(b.p.state.DeviceModel);
  });
  b.w().cmdLogData.Click();
  ASSERT_TRUE(made);
  EXPECT_TRUE(b.app.questions.empty());
  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), "theirs");
  ASSERT_EQ(b.Messages().size(), 1u);
  EXPECT_NE(b.Messages()[0].find("Cannot create the data log file"), std::string::npos)
      << b.Messages()[0];
  EXPECT_NE(b.Messages()[0].find("It exists now; it was left as it is."), std::string::npos)
      << b.Messages()[0];
  EXPECT_EQ(b.w().txtFileIndex.text(), "1");
}

// Two windows logging in one folder under one name: the second, answering Replace while the
// first is in its run, is refused before it writes or empties anything, and the first log keeps
// its one header and only its own rows.
TEST_F(LogFileTest, SecondLogOnAFileBeingWrittenIsRefused) {
  DeviceBench first;
  first.UseParallel();
  first.Choose("QV2410");
  first.p.state.PlotSamples = 256;
  DeviceBench second;
  second.UseParallel();
  second.Choose("QV2410");
  second.p.state.PlotSamples = 256;
  second.app.on_question = [](const tk::Question&) {
    return static_cast<int>(LogFileAnswer::kReplace);
  };
  std::string held;  // the file as the second log found it
  first.app.on_yield = [&] {
    if (!held.empty() || first.p.state.SampleIndex != 10) return;
    held = ReadFile(dir() / "Datalog_1.txt");
    second.w().cmdLogData.Click();
  };
  first.w().cmdLogData.Click();
  first.app.on_yield = nullptr;

  ASSERT_FALSE(held.empty());
  ASSERT_EQ(second.app.questions.size(), 1u) << "it found the file there and chose Replace";
  ASSERT_EQ(second.Messages().size(), 1u);
  const std::string m = second.Messages()[0];
  EXPECT_NE(m.find("Cannot create the data log file"), std::string::npos) << m;
  EXPECT_NE(m.find((dir() / "Datalog_1.txt").string()), std::string::npos) << m;
  EXPECT_NE(m.find("is being written by another program"), std::string::npos) << m;
  EXPECT_EQ(second.w().txtFileIndex.text(), "1");
  EXPECT_FALSE(second.app.busy);

  EXPECT_TRUE(first.Messages().empty()) << first.Messages()[0];
  const std::string log = ReadFile(dir() / "Datalog_1.txt");
  EXPECT_EQ(log.rfind(held, 0), 0u) << "nothing emptied or written in between";
  const logtest::Tsv t = ReadTsv(log);
  EXPECT_EQ(t.header.size(), 6u);
  ASSERT_EQ(t.rows.size(), 256u);
  for (size_t k = 0; k < t.rows.size(); ++k) {
    ASSERT_FALSE(t.rows[k].empty());
    EXPECT_EQ(t.rows[k][0], std::to_string(k + 1));
  }
  EXPECT_EQ(first.w().txtFileIndex.text(), "2");

  second.w().cmdLogData.Click();  // the first log has let the file go: Replace works again
  EXPECT_EQ(second.Messages().size(), 1u);
  EXPECT_EQ(second.w().txtFileIndex.text(), "2");
}

// Another program holds the log file (its own lock on it): Replace is refused and the file is
// not emptied.
TEST_F(LogFileTest, ReplaceOfAFileAnotherProgramHoldsIsRefused) {
  std::ofstream(dir() / "Datalog_1.txt", std::ios::binary) << "theirs\r\n";
  platform::AppendFile theirs;
  ASSERT_EQ(theirs.Append((dir() / "Datalog_1.txt").string()), 0) << theirs.reason();
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.p.state.PlotSamples = 256;
  b.app.on_question = [](const tk::Question&) { return static_cast<int>(LogFileAnswer::kReplace); };
  b.w().cmdLogData.Click();
  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), "theirs\r\n");
  ASSERT_EQ(b.Messages().size(), 1u);
  EXPECT_NE(b.Messages()[0].find("is being written by another program"), std::string::npos)
      << b.Messages()[0];
  EXPECT_EQ(b.w().txtFileIndex.text(), "1");
  EXPECT_FALSE(b.app.busy);
}

// The name field holds a name, not a path: refused before anything is read or touched.
TEST_F(LogFileTest, NameThatIsAPathIsRefused) {
  struct Case {
    const char* name;
    const char* index;
  };
  std::filesystem::create_directory(dir() / "a");
  for (const Case& c : {Case{"../x", "1"}, Case{"a/b", "1"}, Case{"a\\b", "1"}, Case{"..", "1"},
                        Case{"Datalog", "1/../../x"}, Case{"", "1"}}) {
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV7730");
    b.w().txtDlogFile.SetText(c.name);
    b.w().txtFileIndex.SetText(c.index);
    b.p.state.StopRequest = false;
    const int64_t accesses = b.bench.accesses();

    b.w().cmdLogData.Click();

    ASSERT_EQ(b.Messages().size(), 1u) << c.name;
    EXPECT_NE(b.Messages()[0].find(std::string(c.name).empty() ? "file name" : "plain name"),
              std::string::npos)
        << b.Messages()[0];
    EXPECT_EQ(b.bench.accesses(), accesses) << "nothing read: " << c.name;
    EXPECT_FALSE(b.p.state.StopRequest) << "a running sweep goes on: " << c.name;
    EXPECT_EQ(b.w().txtFileIndex.text(), c.index);
    EXPECT_TRUE(std::filesystem::is_empty(dir() / "a")) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()),
                            std::filesystem::directory_iterator()),
              1)
        << "no file made: " << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir().parent_path() / "x"));
  }
}

// A file that cannot be created: one message naming it and why, no run, the index stays, and
// the program goes on.
TEST_F(LogFileTest, FileThatCannotBeCreated) {
  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case& c : {Case{"directory", "It is a directory, not a plain file."},
                        Case{"full", "File too large"}}) {
    std::filesystem::remove_all(dir() / "Datalog_1.txt");
    // A full disk: a file-size limit below the header's length stands in for it.
    const bool full = std::string(c.what) == "full";
    if (!full) std::filesystem::create_directory(dir() / "Datalog_1.txt");
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV2410");
    b.p.state.PlotSamples = 256;

    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 10;
    auto* old_handler = signal(SIGXFSZ, SIG_IGN);
    if (full) ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    b.w().cmdLogData.Click();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    ASSERT_EQ(b.Messages().size(), 1u) << c.what;
    const std::string m = b.Messages()[0];
    EXPECT_NE(m.find((dir() / "Datalog_1.txt").string()), std::string::npos) << m;
    EXPECT_NE(m.find(c.reason), std::string::npos) << m;
    EXPECT_EQ(b.w().txtFileIndex.text(), "1");
    if (full) EXPECT_FALSE(std::filesystem::exists(dir() / "Datalog_1.txt")) << "made, then gone";
    EXPECT_FALSE(b.app.busy);
    EXPECT_EQ(b.p.state.LinkKind, Link::kParallel);

    b.w().cmdSingleSweep.Click();
    EXPECT_EQ(b.Messages().size(), 1u);
    EXPECT_EQ(b.p.state.SampleCount, 256) << "Plot Data works: " << c.what;
  }
}

// A link, a FIFO, /dev/zero or a directory named like the log: refused with a message naming
// the file and what it is; a link's target is left as it was (or not made), a FIFO does not
// hang the window thread, and Plot Data works afterwards.
class LogInPlaceTest : public LogFileTest, public testing::WithParamInterface<test::InPlaceCase> {};

TEST_P(LogInPlaceTest, IsRefusedAndNotWrittenThrough) {
  const test::InPlaceCase& c = GetParam();
  const std::filesystem::path log = dir() / "Datalog_1.txt";
  const std::filesystem::path target = dir() / "elsewhere" / "precious.txt";
  std::filesystem::create_directory(target.parent_path());
  ASSERT_TRUE(test::MakeInPlace(c.what, log, target, "keep me\n"));
  DeviceBench b;
  b.Start("QV7730", 1);
  b.p.state.PlotSamples = 256;

  b.w().cmdLogData.Click();

  EXPECT_EQ(b.Messages(),
            std::vector<std::string>{"Cannot create the data log file\r\n" + log.string() +
                                     "\r\nIt is " + c.kind + ", not a plain file."});
  EXPECT_NE(std::filesystem::symlink_status(log).type(), std::filesystem::file_type::regular);
  if (c.what == test::InPlace::kSymlink) {
    EXPECT_EQ(ReadFile(target), "keep me\n");
  } else {
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  EXPECT_EQ(b.w().txtFileIndex.text(), "1");
  b.w().cmdSingleSweep.Click();
  EXPECT_EQ(b.p.state.SampleCount, 256);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogInPlaceTest, testing::ValuesIn(test::kInPlaceCases),
                         [](const testing::TestParamInfo<test::InPlaceCase>& info) {
                           return info.param.name;
                         });

// The disk fills during a continuous log (a file-size limit stands in for it): one message, the
// rows written so far stay, each whole, and Plot Data works afterwards.
TEST_F(LogFileTest, FileThatFillsUpDuringAContinuousLog) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.w().chkContinuous.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  Configure(b, {0, 1}, false);  // two columns
  const std::string header =
      "QV2410\tDate\t12/22/2026\r\n"
      "Temperature\t25  dgrC\r\n"
      "Num Samples\t256\r\n"
      "Loop Delay\t0 mS\r\n"
      "\tX accel\tY accel\r\n"
      "Sample\tG\tG\t\r\n";
  // 2048 - 0.10 g x 820 = 1966 -> -82 / 820 = -0.1
  auto row = [](int k) { return std::to_string(k) + "\t0.25\t-0.1\r\n"; };
  const std::string first_run = Rows(1, 256, row);
  // Room for the header, the first run and part of the 41st row of the second: cut mid-row.
  const rlim_t limit = header.size() + first_run.size() + Rows(1, 40, row).size() + 5;

  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = limit;
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  devtest::RunCounter counter;
  b.app.on_yield = [&] {
    if (counter.Seen(s.SampleIndex) > 5) b.w().cmdStop.Click();  // a log that would not stop
  };
  b.w().cmdLogData.Click();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  b.app.on_yield = nullptr;

  ASSERT_EQ(b.Messages().size(), 1u);
  const std::string m = b.Messages()[0];
  EXPECT_NE(m.find(s.LogFilePath), std::string::npos) << m;
  EXPECT_NE(m.find("File too large"), std::string::npos) << m;
  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), header + first_run + Rows(1, 40, row));
  EXPECT_EQ(s.SampleCount, 40) << "the rows that were written";
  EXPECT_TRUE(s.StopRequest);
  EXPECT_EQ(s.InputSelect, 0);
  EXPECT_EQ(b.w().txtFileIndex.text(), "2") << "the file exists, the next log goes to a new one";
  EXPECT_FALSE(b.app.busy);

  b.w().chkContinuous.Click();
  b.w().cmdSingleSweep.Click();
  EXPECT_EQ(b.Messages().size(), 1u);
  EXPECT_EQ(s.SampleCount, 256);
  EXPECT_EQ(s.ValueBuf[255], 0.25f);
}

TEST_F(LogFileTest, AdapterFailureKeepsTheRowsAndDropsTheLink) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.UseUsb();
  b.w().mnuUSB.SetChecked(true);
  b.p.state.PlotSamples = 256;
  b.usb.card(0)->UnplugAfter(40);

  b.w().cmdLogData.Click();

  const ProgramState& s = b.p.state;
  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Error Writing SPI"});
  const logtest::Tsv t = ReadTsv(ReadFile(dir() / "Datalog_1.txt"));
  EXPECT_EQ(t.rows.size(), static_cast<size_t>(s.SampleCount));
  EXPECT_GT(s.SampleCount, 0);
  EXPECT_LT(s.SampleCount, 256);
  EXPECT_EQ(s.LinkKind, Link::kNone);
  EXPECT_EQ(b.w().txtInterface.text(), "None");
  EXPECT_EQ(b.w().txtPort.text(), "None");
  EXPECT_FALSE(b.w().mnuUSB.checked());
  EXPECT_EQ(b.w().txtFileIndex.text(), "2");
}

// A command that would start another run, given inside a continuous log: refused while the
// log goes (its button or menu item disabled, a click from code does nothing), so every block
// of rows stays whole and no second file is begun. FFT On and the scaling commands stay live.
struct NestedCase {
  const char* name;
  void (*start)(DeviceBench&);
};

void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

class NestedRunTest : public LogFileTest, public testing::WithParamInterface<NestedCase> {};

TEST_P(NestedRunTest, ClicksInsideAContinuousLogLeaveItsBlocksWhole) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.w().chkContinuous.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 128;
  devtest::RunCounter counter;
  bool disabled_during = true;
  bool started = false;
  b.app.on_yield = [&] {
    const int runs = counter.Seen(s.SampleIndex);
    disabled_during = disabled_during && !b.w().cmdSingleSweep.enabled() &&
                      !b.w().cmdLogData.enabled() && !b.w().mnuTest.enabled();
    if (runs == 1 && s.SampleIndex == 29 && !started) {
      started = true;
      GetParam().start(b);
      b.w().mnuFFTon.Click();  // live during a run: it only redraws
    }
    if (runs == 2 && s.SampleIndex == 10) b.w().cmdStop.Click();
  };

  b.w().cmdLogData.Click();

  EXPECT_EQ(ReadFile(dir() / "Datalog_1.txt"), kXAccelLogStoppedInItsThirdRun);
  EXPECT_FALSE(std::filesystem::exists(dir() / "Datalog_2.txt"));
  EXPECT_EQ(b.w().txtFileIndex.text(), "2");
  EXPECT_TRUE(disabled_during);
  EXPECT_TRUE(s.FftOn);
  EXPECT_TRUE(b.Messages().empty()) << b.Messages().front();
  // Enabled again once the log has ended, and a new run goes.
  EXPECT_TRUE(b.w().cmdSingleSweep.enabled());
  EXPECT_TRUE(b.w().cmdLogData.enabled());
  EXPECT_TRUE(b.w().mnuTest.enabled());
  b.app.on_yield = nullptr;
  b.w().chkContinuous.Click();
  b.w().cmdSingleSweep.Click();
  EXPECT_EQ(s.SampleCount, 128);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NestedRunTest,
    testing::Values(NestedCase{"PlotData", [](DeviceBench& b) { b.w().cmdSingleSweep.Click(); }},
                    NestedCase{"LogData", [](DeviceBench& b) { b.w().cmdLogData.Click(); }},
                    NestedCase{"RunTest", [](DeviceBench& b) { b.w().mnuTest.Click(); }}),
    [](const testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

// A transfer that fails part-way through a row read nothing: the file keeps exactly the rows
// read before it, none repeating the last good values as if measured, and the run ends there.
struct FaultCase {
  const char* name;
  const char* model;
  std::vector<int> inputs;
  bool temperature;
  bool write;    // a fault on the command pipe, else on the reply pipe
  int transfer;  // the n-th write or read after row 10 fails
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LogFaultTest : public LogFileTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(LogFaultTest, FailedTransferLeavesExactlyTheRowsReadBeforeIt) {
  const FaultCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, 2);
  Configure(b, c.inputs, c.temperature);
  b.p.state.PlotSamples = 256;
  b.w().chkContinuous.SetValue(1);
  sim::UsbCard* card = b.usb.card(0);
  ASSERT_NE(card, nullptr);
  b.app.on_yield = [&] {
    if (b.p.state.SampleIndex != 10) return;
    if (c.write) {
      card->FailWriteAfter(c.transfer);
    } else {
      card->FailReadAfter(c.transfer);
    }
    b.app.on_yield = nullptr;
  };

  b.w().cmdLogData.Click();

  EXPECT_EQ(b.Messages(),
            std::vector<std::string>{c.write ? "Error Writing SPI" : "Error Reading SPI"});
  const logtest::Tsv t = ReadTsv(ReadFile(dir() / "Datalog_1.txt"));
  ASSERT_EQ(t.rows.size(), 10u);
  EXPECT_EQ(t.rows.back().front(), "10");
  EXPECT_EQ(b.p.state.SampleCount, 10);
  EXPECT_EQ(b.p.state.LinkKind, Link::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogFaultTest,
    testing::Values(FaultCase{"QV7730Read", "QV7730", {0}, false, false, 1},
                    FaultCase{"QV7730SecondInputRead", "QV7730", {0, 2}, true, false, 2},
                    FaultCase{"QV7730TemperatureRead", "QV7730", {0, 2}, true, false, 3},
                    FaultCase{"QV2410Write", "QV2410", {0, 1}, false, true, 1}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Exit during a continuous log ends the log and the program: the rows written stay, and no
// window is made anew by the run coming back from its yield.
TEST_F(LogFileTest, ExitDuringAContinuousLog) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2450");
  b.w().chkContinuous.Click();
  b.w().txtLoopDelay.SetText("30");
  ProgramState& s = b.p.state;
  bool closed = false;
  b.app.on_yield = [&] {
    if (!closed && s.SampleCount == 3) {
      closed = true;
      b.w().mnuExit.Click();
    }
  };
  b.w().cmdLogData.Click();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(b.p.windows->LoadedForms().empty()) << "no window made anew";
  EXPECT_EQ(ReadTsv(ReadFile(dir() / "Datalog_1.txt")).rows.size(), 3u);
  EXPECT_FALSE(b.app.busy);
  EXPECT_TRUE(b.Messages().empty());
}

TEST_F(LogFileTest, RefusedWithoutLinkOrDevice) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.LinkKind = Link::kNone;
  b.w().cmdLogData.Click();
  EXPECT_EQ(b.Messages(), std::vector<std::string>{"Please select an interface first"});
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(b.w().txtFileIndex.text(), "1");
}

// The "Samples" list: a length no run could hold never reaches PlotSamples.
TEST(DatalogLength, TakesTheLeadingNumberAndRefusesWhatNoRunCouldHold) {
  struct Case {
    const char* text;
    int32_t samples;    // PlotSamples afterwards (2048 before)
    int32_t range;      // PlotRange afterwards
    const char* field;  // the field afterwards
  };
  for (const Case& c :
       {Case{"4096", 4096, 4096, "4096"}, Case{"256 samples", 256, 256, "256 samples"},
        Case{"1000", 1000, 2048, "1000"}, Case{"65540", 65540, 2048, "65540"},
        Case{"65541", 2048, 2048, "2048"}, Case{"-5", 2048, 2048, "2048"},
        Case{"0", 2048, 2048, "2048"}, Case{"abc", 2048, 2048, "2048"},
        Case{"1e12", 2048, 2048, "2048"}}) {
    DeviceBench b;
    b.UseParallel();
    b.Choose("QV2410");
    ASSERT_EQ(b.p.state.PlotSamples, 2048);
    b.w().DatalogLengthCBX.SetText(c.text);
    b.w().DatalogLengthCBX_Click();
    EXPECT_EQ(b.p.state.PlotSamples, c.samples) << c.text;
    EXPECT_EQ(b.p.state.PlotRange, c.range) << c.text;
    EXPECT_EQ(b.w().DatalogLengthCBX.text(), c.field) << c.text;
  }
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.w().DatalogLengthCBX.Choose(7);
  EXPECT_EQ(b.p.state.PlotSamples, 32768);
  EXPECT_EQ(b.data().lblPlotX(4).caption(), "32768");
}

TEST(LogFileName, InTheGivenFolder) {
  std::string path, refusal;
  EXPECT_TRUE(LogFilePathFor("Datalog", "3", "/home/eng", path, refusal));
  EXPECT_EQ(path, "/home/eng/Datalog_3.txt");
  EXPECT_TRUE(LogFilePathFor("run.a", "1", "/", path, refusal));
  EXPECT_EQ(path, "/run.a_1.txt");
  EXPECT_FALSE(LogFilePathFor(std::string("a\0b", 3), "1", "/", path, refusal));
}

}  // namespace
