// The export table from outside src/: formats a test registers, saved with Ctrl+S and
// Ctrl+Shift+S after a sweep on the simulated bench.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/format.h"
#include "core/registered_model.h"
#include "devices/device_fixture.h"
#include "plots/time_plot.h"
#include "sim/board_table.h"
#include "temp_working_dir.h"
#include "toolkit/form.h"
#include "ui/export_formats.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// What the table handed the test's writers, one entry a call.
struct Call {
  std::string window;
  ui::PlotKind plot;
  std::string date;
};
std::vector<Call> calls;

void Record(const ui::ExportSource& source) {
  calls.push_back({source.window.name(), source.plot, source.date});
}

// The sweep's samples as comma-separated text: sample number from 1, raw code, value.
ui::ExportFile SamplesCsv(const ui::ExportSource& source) {
  Record(source);
  const ProgramState& s = source.p.state;
  std::string text = "sample,code,value\n";
  for (int32_t k = 1; k <= s.SampleCount; ++k) {
    if (static_cast<size_t>(k) >= s.CodeBuf.size() || static_cast<size_t>(k) > s.ValueBuf.size()) {
      break;
    }
    text += std::to_string(k) + "," + std::to_string(s.CodeBuf[static_cast<size_t>(k)]) + "," +
            Exact(s.ValueBuf[static_cast<size_t>(k - 1)]) + "\n";
  }
  return {text, {}};
}

constexpr ui::PlotExport kCsv{"Samples (CSV)", ".csv",    ui::ExportFrom::kData, true,
                              false,           SamplesCsv};

// A picture format of the test's own: the window's name and the plot.
ui::ExportFile Bitmap(const ui::ExportSource& source) {
  Record(source);
  return {"bitmap of " + source.window.name(), {}};
}

ui::ExportFile Fails(const ui::ExportSource& source) {
  Record(source);
  return {{}, "the test's format has nothing to write."};
}

// QV7730 on the parallel port, one sweep of 256 samples taken, the time plot window shown.
class ExportAfterSweep : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    b_.Start("QV7730", 1);
    ProgramState& s = b_.p.state;
    s.PlotSamples = 256;
    SetupTimeXAxis(b_.p);  // as the plot-length command does
    b_.w().cmdSingleSweep.Click();
    ASSERT_EQ(s.SampleCount, 256);
    ASSERT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
    b_.app.on_save_dialog = [this](const std::string&) { return (dir() / "sweep").string(); };
  }
  const fs::path& dir() const { return workdir_.path(); }

  TempWorkingDir workdir_{"ze_export"};
  devtest::DeviceBench b_{"rate_offset=20,noise=3,seed=4"};
};

TEST_F(ExportAfterSweep, ARegisteredDataFormatIsWrittenBesideThePictureForItsPlot) {
  const ui::PlotExportRegistration csv(kCsv);
  ASSERT_TRUE(csv.active());
  ASSERT_TRUE(b_.data().PressShortcut('S', false));
  EXPECT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  EXPECT_EQ(Read(dir() / "sweep.svg"), "frmData svg");

  // Every sample of the sweep, each code with the value it converts to.
  const ProgramState& s = b_.p.state;
  const ChannelInfo& channel = s.ChannelTable[0];
  const std::vector<std::string> lines = Split(Read(dir() / "sweep.csv"), '\n');
  ASSERT_EQ(lines.size(), 1u + 256u);
  EXPECT_EQ(lines[0], "sample,code,value");
  int32_t differing = 0;
  for (int32_t k = 1; k <= 256; ++k) {
    const std::vector<std::string> cells = Split(lines[static_cast<size_t>(k)], ',');
    ASSERT_EQ(cells.size(), 3u) << k;
    EXPECT_EQ(std::stoi(cells[0]), k);
    const int32_t code = std::stoi(cells[1]);
    EXPECT_EQ(code, s.CodeBuf[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(std::stof(cells[2]), CodeToUnits(code, channel)) << k;
    if (code != s.CodeBuf[1]) ++differing;
  }
  EXPECT_GT(differing, 0) << "the bench's noise: the samples are the sweep's, not one repeated";

  // The plotted data still comes with it, and the writer saw the time plot at the same moment.
  const std::vector<std::string> text = Split(Read(dir() / "sweep.txt"), '\n');
  ASSERT_GT(text.size(), 6u);
  EXPECT_EQ(text[2], "# device: QV7730");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, "frmData");
  EXPECT_EQ(calls[0].plot, ui::PlotKind::kTime);
  EXPECT_EQ("# date: " + calls[0].date, text[7]);
}

TEST_F(ExportAfterSweep, SaveAllWritesItOnlyForThePlotsItIsMadeFor) {
  const ui::PlotExportRegistration csv(kCsv);
  b_.w().mnuFFTon_Click();
  b_.app.messages.clear();
  ASSERT_TRUE(b_.w().PressShortcut('S', true));
  EXPECT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  for (const char* made : {"sweep-time.svg", "sweep-time.txt", "sweep-time.csv",
                           "sweep-spectrum.svg", "sweep-spectrum.txt"}) {
    EXPECT_TRUE(fs::exists(dir() / made)) << made;
  }
  EXPECT_FALSE(fs::exists(dir() / "sweep-spectrum.csv"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, "frmData");
}

TEST_F(ExportAfterSweep, AFormatLeavesTheTableWithItsRegistration) {
  {
    const ui::PlotExportRegistration csv(kCsv);
    ASSERT_TRUE(csv.active());
  }
  ASSERT_TRUE(b_.data().PressShortcut('S', false));
  EXPECT_TRUE(fs::exists(dir() / "sweep.txt"));
  EXPECT_FALSE(fs::exists(dir() / "sweep.csv"));
  EXPECT_TRUE(calls.empty());
}

// A registered picture format is chosen by the name's suffix, in any case, instead of SVG.
TEST_F(ExportAfterSweep, ARegisteredPictureIsChosenByTheNamesSuffix) {
  const ui::PlotExportRegistration bitmap(
      {"Bitmap", ".bmp", ui::ExportFrom::kPicture, true, true, Bitmap});
  ASSERT_TRUE(bitmap.active());
  b_.app.on_save_dialog = [this](const std::string&) { return (dir() / "sweep.BMP").string(); };
  ASSERT_TRUE(b_.data().PressShortcut('S', false));
  EXPECT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  EXPECT_EQ(Read(dir() / "sweep.BMP"), "bitmap of frmData");
  EXPECT_TRUE(fs::exists(dir() / "sweep.txt"));
  EXPECT_FALSE(fs::exists(dir() / "sweep.BMP.svg"));
  EXPECT_FALSE(fs::exists(dir() / "sweep.svg"));
}

// A format that cannot make its file: its message, and nothing of the window written.
TEST_F(ExportAfterSweep, AFormatThatCannotWriteStopsTheSaveBeforeAnyFile) {
  const ui::PlotExportRegistration failing(
      {"Nothing", ".none", ui::ExportFrom::kData, true, true, Fails});
  ASSERT_TRUE(failing.active());
  ASSERT_TRUE(b_.data().PressShortcut('S', false));
  ASSERT_EQ(b_.Messages().size(), 1u);
  EXPECT_EQ(b_.Messages()[0], "Cannot save " + (dir() / "sweep.none").string() +
                                  ": the test's format has nothing to write.");
  for (const char* f : {"sweep.svg", "sweep.txt", "sweep.none"}) {
    EXPECT_FALSE(fs::exists(dir() / f)) << f;
  }
}

struct RefusedRow {
  const char* name;
  ui::PlotExport row;
};

std::ostream& operator<<(std::ostream& os, const RefusedRow& r) { return os << r.name; }

class RefusedRegistration : public testing::TestWithParam<RefusedRow> {};

// Rows that would write another format's file, or a name the save cannot match, are not taken.
TEST_P(RefusedRegistration, LeavesTheTableAsItWas) {
  const std::vector<const ui::PlotExport*> before = ui::PlotExports();
  const ui::PlotExportRegistration r(GetParam().row);
  EXPECT_FALSE(r.active());
  EXPECT_EQ(ui::PlotExports(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRegistration,
    testing::Values(
        RefusedRow{"TheDataFilesSuffix",
                   {"Text", ".txt", ui::ExportFrom::kData, true, true, SamplesCsv}},
        RefusedRow{"APicturesSuffix",
                   {"Vector", ".svg", ui::ExportFrom::kPicture, true, true, Bitmap}},
        RefusedRow{"UpperCase", {"Csv", ".CSV", ui::ExportFrom::kData, true, true, SamplesCsv}},
        RefusedRow{"NoDot", {"Csv", "csv", ui::ExportFrom::kData, true, true, SamplesCsv}},
        RefusedRow{"OnlyADot", {"Csv", ".", ui::ExportFrom::kData, true, true, SamplesCsv}},
        RefusedRow{"NoWriter", {"Csv", ".csv", ui::ExportFrom::kData, true, true, nullptr}},
        RefusedRow{"NoSuffix", {"Csv", nullptr, ui::ExportFrom::kData, true, true, SamplesCsv}}),
    [](const auto& info) { return std::string(info.param.name); });

// One registered row takes its suffix for as long as it stays.
TEST(PlotExportRegistration, ASecondRowOfTheSameSuffixIsRefusedUntilTheFirstGoes) {
  {
    const ui::PlotExportRegistration first(kCsv);
    ASSERT_TRUE(first.active());
    const ui::PlotExportRegistration second(kCsv);
    EXPECT_FALSE(second.active());
  }
  const ui::PlotExportRegistration again(kCsv);
  EXPECT_TRUE(again.active());
}

// Both tables from outside src/ at once: a sixth model of a known kind (its row and its board on
// the bench) and an export format of the test's own. A sweep of the new model saved with the new
// format gives the board's codes, converted with the row's scale.
TEST(OwnModelAndFormat, ASweepOfARegisteredModelIsSavedInARegisteredFormat) {
  calls.clear();
  constexpr double kCodesPerDps = 2.0475;
  const test::RegisteredModel own(test::OwnGyro("QV7799", kCodesPerDps));
  ASSERT_TRUE(own.registered());
  const ui::PlotExportRegistration csv(kCsv);
  ASSERT_TRUE(csv.active());
  TempWorkingDir workdir("ze_export_own");
  devtest::DeviceBench b("rate_offset=20,noise=0,seed=4");
  ASSERT_TRUE(b.bench.AddBoard({"QV7799", sim::BoardKind::kGyro, kCodesPerDps}));

  b.Start("QV7799", 1);
  ProgramState& s = b.p.state;
  ASSERT_EQ(s.DeviceModel, "QV7799");
  s.PlotSamples = 256;
  SetupTimeXAxis(b.p);
  b.w().cmdSingleSweep.Click();
  ASSERT_EQ(s.SampleCount, 256);
  ASSERT_TRUE(b.Messages().empty()) << b.Messages()[0];

  b.app.on_save_dialog = [&](const std::string&) { return (workdir.path() / "own").string(); };
  ASSERT_TRUE(b.data().PressShortcut('S', false));
  EXPECT_TRUE(b.Messages().empty()) << b.Messages()[0];
  const std::vector<std::string> lines = Split(Read(workdir.path() / "own.csv"), '\n');
  ASSERT_EQ(lines.size(), 1u + 256u);
  const float scale = static_cast<float>(1.0 / kCodesPerDps);
  for (size_t k = 1; k < lines.size(); ++k) {
    // 2048 + 20 degrees/s x 2.0475 codes: the new board; 41 codes x the new row's scale.
    ASSERT_EQ(lines[k], std::to_string(k) + ",2089," +
                            Exact(static_cast<float>(41.0 * static_cast<double>(scale))))
        << "row " << k;
  }
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, "frmData");
}

}  // namespace
