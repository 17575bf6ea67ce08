// The Open command and the file window on the headless toolkit: a file shown from the dialog or
// the command line, its statistics and spectrum, zoom and pan down to single samples, a log's
// runs marked, and a bad file's message naming its line.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/series_analysis.h"
#include "core/format.h"
#include "devices/device_fixture.h"
#include "forms/windows.h"
#include "temp_working_dir.h"
#include "ui/frm_file.h"
#include "ui/mdi_analyzer.h"

namespace {

class OpenWindowTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Opens `path` through the menu as a user would, the dialog answered with it.
  void OpenByMenu(const std::string& path) {
    b_.app.on_open_dialog = [path](const std::string&) { return path; };
    b_.w().mnuOpen.Click();
    b_.app.on_open_dialog = nullptr;
  }
  ui::frmFile& window() { return ui::Handlers(forms::WindowsOf(b_.p).frmFile()); }

  TempWorkingDir dir_{"ze_open"};
  devtest::DeviceBench b_;
};

// 1000 rows at 1 ms: a slow ramp, one spike at row 600, a 125 Hz tone.
std::string Recording() {
  std::string text = "time_s\trate_dps\ttemp_c\n# zephrin_recording: 1\n# device: QV7730\n";
  for (int i = 0; i < 1000; ++i) {
    const double v = i == 600 ? 50.0 : 0.001 * i + std::sin(2 * M_PI * 125.0 * i * 0.001);
    text += General(i * 0.001) + "\t" + General(static_cast<float>(v)) + "\t25\n";
  }
  return text + "# rate_measured_hz: 1000\n";
}

TEST_F(OpenWindowTest, OpenShowsTheFileWithItsFiguresAndSpectrum) {
  EXPECT_EQ(b_.w().mnuOpen.shortcut(), "Ctrl+O");
  const std::string path = Write("run.tsv", Recording());
  OpenByMenu(path);
  ASSERT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  ASSERT_TRUE(b_.p.windows->IsLoaded("frmFile"));
  ui::frmFile& w = window();
  EXPECT_TRUE(w.visible());
  EXPECT_EQ(w.caption(), "run.tsv -- recording");
  EXPECT_EQ(w.cboColumn.items(), (std::vector<std::string>{"rate_dps (dps)", "temp_c (c)"}));
  EXPECT_EQ(w.cboColumn.list_index(), 0);
  EXPECT_EQ(w.envelope().size(), 1000u);
  EXPECT_EQ(w.view().count, 1000.0);

  // The statistics of the whole view are the series' own.
  const SeriesStatistics st = ComputeSeriesStatistics(w.envelope().samples());
  EXPECT_EQ(w.lblMax.caption(), "50 dps");
  EXPECT_EQ(w.lblSamples.caption(), "1000");
  EXPECT_EQ(w.lblAverage.caption(), General(static_cast<float>(st.average)) + " dps");
  // 512 points of 1 kHz: bins of 1.953125 Hz, the tone at bin 64.
  EXPECT_EQ(w.lblPoints.caption(), "512");
  EXPECT_EQ(w.lblPeakFreq.caption(), "125.00 Hz");

  // One line a pixel column, the spike's column reaching the top of the range.
  const int columns = w.PlotColumns(w.pic1);
  int trace_lines = 0;
  float highest = 1e9f;
  for (const tk::DrawOp& op : w.pic1.ops()) {
    if (op.color != plots::kSeriesTrace) continue;
    ++trace_lines;
    highest = std::min({highest, op.y1, op.y2});
  }
  EXPECT_EQ(trace_lines, columns);
  const double rows = w.PlotRows(w.pic1);
  EXPECT_NEAR(highest, rows * 0.05 / 1.1, 1.0) << "50 stands at the top less the margin";

  // Another column: its own figures; the first one's samples come back when chosen again.
  w.cboColumn.Choose(1);
  EXPECT_EQ(w.lblAverage.caption(), "25 c");
  w.cboColumn.Choose(0);
  EXPECT_EQ(w.lblMax.caption(), "50 dps");
  EXPECT_EQ(w.envelope().size(), 1000u);
}

TEST_F(OpenWindowTest, ZoomAndPanReachSingleSamplesAndComeBack) {
  OpenByMenu(Write("run.tsv", Recording()));
  ui::frmFile& w = window();
  const float width = w.pic1.scale_width();
  // Ctrl+wheel towards the spike at row 600, which stays under the pointer.
  const float x = width * 0.6f;
  for (int i = 0; i < 40; ++i) w.pic1.MouseWheel(1, /*ctrl*/ 2, x, 10);
  EXPECT_EQ(w.view().count, plots::kFewestViewSamples);
  EXPECT_NEAR(w.view().first + 0.6 * w.view().count, 600.0, 1.0);
  // Single samples: a dot on each, joined by lines.
  int dots = 0;
  for (const tk::DrawOp& op : w.pic1.ops()) dots += op.kind == tk::DrawOp::Kind::kCircle ? 1 : 0;
  EXPECT_GE(dots, 4);
  const auto [a, b] = plots::ViewSamples(w.view(), 1000);
  EXPECT_LE(b - a, 5u) << "the four samples' width touches five at most";
  EXPECT_EQ(w.lblSamples.caption(), std::to_string(b - a));
  EXPECT_EQ(w.lblPoints.caption(), "fewer than 256");

  // The keys move along: an eighth a press, the end, and Home shows it all again.
  const double first = w.view().first;
  w.pic1.KeyDown(39, 0);  // Right
  EXPECT_DOUBLE_EQ(w.view().first, first + w.view().count / 8);
  w.pic1.KeyDown(35, 0);  // End
  EXPECT_DOUBLE_EQ(w.view().first + w.view().count, 1000.0);
  w.pic1.MouseWheel(-3, 0, x, 10);  // the plain wheel moves back
  EXPECT_LT(w.view().first + w.view().count, 1000.0);
  w.pic1.KeyDown(36, 0);  // Home
  EXPECT_EQ(w.view().first, 0.0);
  EXPECT_EQ(w.view().count, 1000.0);
  w.pic1.KeyDown(38, 0);  // Up zooms in about the middle
  EXPECT_DOUBLE_EQ(w.view().count, 800.0);
  EXPECT_DOUBLE_EQ(w.view().first, 100.0);
  w.cmdFit.Click();
  EXPECT_EQ(w.view().count, 1000.0);
}

TEST_F(OpenWindowTest, ALogsRunsAreMarkedAndABadFileNamesItsLine) {
  std::string log =
      "QV7730\tDate\t01/02/2027\r\nTemperature\t25  dgrC\r\nNum Samples\t300\r\nLoop Delay\t0 "
      "mS\r\n\tGyro\r\nSample\tDgr/S\t\r\n";
  for (int run = 0; run < 3; ++run) {
    for (int k = 1; k <= 300; ++k) log += std::to_string(k) + "\t" + std::to_string(run) + "\r\n";
  }
  OpenByMenu(Write("Datalog_1.txt", log));
  ASSERT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  ui::frmFile& w = window();
  int marks = 0;
  for (const tk::DrawOp& op : w.pic1.ops()) marks += op.color == plots::kSeriesMark ? 1 : 0;
  EXPECT_EQ(marks, 2) << "the second and third runs' starts";
  EXPECT_NE(w.lblFile.caption().find("900 rows in 3 runs"), std::string::npos)
      << w.lblFile.caption();

  OpenByMenu(Write("bad.txt", "1.5\n2.5\nthree\n"));
  ASSERT_EQ(b_.Messages().size(), 1u);
  EXPECT_EQ(b_.Messages()[0], "bad.txt, line 3: field 1 'three' is not a number");
  EXPECT_EQ(w.envelope().size(), 900u) << "the file shown stays";

  b_.app.messages.clear();
  OpenByMenu("");  // cancelled
  EXPECT_TRUE(b_.Messages().empty());
}

TEST_F(OpenWindowTest, AFileOnTheCommandLineIsShown) {
  const std::string path = Write("column.txt", "# numbers\n1\n2\n3\n");
  b_.p.command_line = "QV2410";
  EXPECT_FALSE(ui::OpenCommandLineFile(b_.p)) << "a model name is no file";
  b_.p.command_line = path;
  EXPECT_TRUE(ui::OpenCommandLineFile(b_.p));
  EXPECT_EQ(window().envelope().size(), 3u);
  EXPECT_EQ(window().lblAverage.caption(), "2");
}

}  // namespace
