// The data file reader: each of its layouts read back from what writes it (a literal recording,
// the program's Log Data header and rows, a continuous log on the simulated bench, the plot data
// export), the limits, and a table of bad files, each refused with its line and what was wrong.

#include "datafiles/data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/format.h"
#include "core/state.h"
#include "devices/device_fixture.h"
#include "devices/log_fixture.h"
#include "devices/log_format.h"
#include "temp_working_dir.h"
#include "ui/export_plot_data.h"

namespace {

using datafiles::Axis;
using datafiles::DataFile;
using datafiles::FileKind;
using datafiles::ReadDataFile;
using datafiles::ReadDataText;
using datafiles::ReadError;
using datafiles::ReadOptions;

// A recording of a QV7730 at 1 kHz with the temperature, as the recorder writes it.
constexpr char kRecording[] =
    "time_s\trate_dps\tain1_v\ttemp_c\n"
    "# zephrin_recording: 1\n"
    "# device: QV7730\n"
    "# columns: time_s=Time (s); rate_dps=Rate (deg/s); ain1_v=Ain1 (V); temp_c=Temperature "
    "(degC)\n"
    "# link: parallel port 0x378\n"
    "# rate_asked_hz: 1000\n"
    "# rate_measured_hz: pending        \n"
    "# temperature_period_s: 1\n"
    "# start_utc: 2027-01-02T12:00:00.123Z\n"
    "# program: Zephrin Evaluation 4.0.0\n"
    "# bench: rate_offset=20,noise=0\n"
    "0\t20.02442\t1.250305\t25\n"
    "0.001002\t20.02442\t1.250305\t25\n"
    "0.002001\t-3.5e-05\tnan\t25\n"
    "0.003\t20.1\t1.25\t25.5\n"
    "# rows: 4\n"
    "# late_samples: 0\n"
    "# rate_measured_hz: 999.5\n"
    "# ended: stop\n";

TEST(RecordingTest, ColumnsUnitsTitlesHeaderAndFooterComeBack) {
  DataFile f;
  ReadError e;
  ASSERT_TRUE(ReadDataText(kRecording, {}, f, e)) << e.Text();
  EXPECT_EQ(f.kind, FileKind::kRecording);
  EXPECT_EQ(f.axis, Axis::kTime);
  // Four names give three columns, because time_s moves to axis_values and the column numbers
  // start after it.
  ASSERT_EQ(f.columns.size(), 3u);
  EXPECT_EQ(f.columns[0].name, "rate_dps");
  // The unit is the tail of the column's name as written, "dps" from rate_dps. The title comes
  // from the separate '# columns:' line, so the two can differ in wording.
  EXPECT_EQ(f.columns[0].unit, "dps");
  EXPECT_EQ(f.columns[0].title, "Rate (deg/s)");
  EXPECT_EQ(f.columns[1].unit, "v");
  EXPECT_EQ(f.columns[2].title, "Temperature (degC)");
  ASSERT_EQ(f.rows(), 4u);
  EXPECT_EQ(f.axis_values, (std::vector<double>{0, 0.001002, 0.002001, 0.003}));
  // Exact comparison holds here because columns store floats: the text and the literal with its f
  // suffix round to the same float.
  EXPECT_EQ(f.columns[0].values[0], 20.02442f);
  EXPECT_EQ(f.columns[0].values[2], -3.5e-05f);
  // A field 'nan' is a legal value and not a bad row. The row stays, so this column keeps the same
  // length as the others and as the axis.
  EXPECT_TRUE(std::isnan(f.columns[1].values[2])) << "a value not read";
  EXPECT_EQ(f.columns[2].values[3], 25.5f);
  // The footer's measured rate counts, not the header's placeholder.
  EXPECT_DOUBLE_EQ(f.sample_period, 1.0 / 999.5);
  EXPECT_EQ(f.period_from, "rate_measured_hz");
  // Header() hands back a pointer, so the first lookup is asserted before it is dereferenced.
  ASSERT_NE(f.Header("device"), nullptr);
  EXPECT_EQ(*f.Header("device"), "QV7730");
  EXPECT_EQ(*f.Header("ended"), "stop");
  EXPECT_EQ(*f.Header("bench"), "rate_offset=20,noise=0");
  EXPECT_TRUE(f.warnings.empty()) << f.warnings[0];
  // FindColumn takes a name or a zero-based number written as text: with three columns "2" is the
  // last one and "3" gives -1, as does an unknown name.
  EXPECT_EQ(f.FindColumn("ain1_v"), 1);
  EXPECT_EQ(f.FindColumn("2"), 2);
  EXPECT_EQ(f.FindColumn("3"), -1);
  EXPECT_EQ(f.FindColumn("time_s"), -1) << "the time column is the axis, not an input";
}

// A recording that stops without its footer must still load. The row broken off is dropped with a
// warning instead of failing the whole file, which is how a malformed row inside a file is
// treated.
TEST(RecordingTest, AKilledRecordingKeepsItsWholeRowsAndSaysTheLastWasCut) {
  std::string text = kRecording;
  text = text.substr(0, text.find("0.003\t20.1")) + "0.003\t20.";  // no footer, a row cut
  DataFile f;
  ReadError e;
  ASSERT_TRUE(ReadDataText(text, {}, f, e)) << e.Text();
  EXPECT_EQ(f.rows(), 3u);
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_NE(f.warnings[0].find("line 15"), std::string::npos) << f.warnings[0];
  EXPECT_NE(f.warnings[0].find("cut short"), std::string::npos) << f.warnings[0];
  // No measured rate yet ("pending"): the time column gives the period.
  EXPECT_DOUBLE_EQ(f.sample_period, 0.002001 / 2);
  // Three rows span two intervals from 0 to 0.002001 s, so the period is 0.002001 / 2 = 0.0010005
  // s.
  EXPECT_EQ(f.period_from, "time column");
  ReadOptions given;
  // A period given by the caller outranks what the file offers, and period_from then names the
  // option as the source.
  given.sample_period_s = 0.5;
  ASSERT_TRUE(ReadDataText(text, given, f, e)) << e.Text();
  EXPECT_EQ(f.sample_period, 0.5);
  EXPECT_EQ(f.period_from, "--sample-period");
}

// An exported plot in the recording's layout: a time plot and a spectrum.
TEST(ExportTest, TheRecordingLayoutOfAnExportGivesItsAxis) {
  // The header's period and the times disagree on purpose: the column steps by 0.002 while the
  // header says 0.002001, so the result shows which source was used.
  constexpr char kTime[] =
      "time_s\trate_dps\n# zephrin_export: 1\n# device: QV7790\n# sample_period_s: 0.002001\n"
      "0\t1.5\n0.002\t2.5\n0.004\t3\n";
  DataFile f;
  ReadError e;
  ASSERT_TRUE(ReadDataText(kTime, {}, f, e)) << e.Text();
  EXPECT_EQ(f.kind, FileKind::kExport);
  EXPECT_EQ(f.axis, Axis::kTime);
  EXPECT_EQ(f.sample_period, 0.002001) << "the export's own period, not the rounded times'";
  EXPECT_EQ(f.period_from, "sample_period_s");
  EXPECT_EQ(f.columns[0].values, (std::vector<float>{1.5f, 2.5f, 3.0f}));

  // There is no period line here, so the spacing has to come from the frequency column: 1.5 Hz
  // over three steps is 0.5. On a frequency axis sample_period holds this bin width.
  constexpr char kSpectrum[] =
      "freq_hz\trate_dps\n# zephrin_export: 1\n0\t0.01\n0.5\t0.25\n1\t0.02\n1.5\t0\n";
  ASSERT_TRUE(ReadDataText(kSpectrum, {}, f, e)) << e.Text();
  EXPECT_EQ(f.axis, Axis::kFrequency);
  EXPECT_DOUBLE_EQ(f.sample_period, 0.5);
  EXPECT_EQ(f.period_from, "frequency column");
  // The same DataFile was filled by the time plot above. Reading again must replace its rows: had
  // they been appended, index 1 would still hold 2.5.
  EXPECT_EQ(f.columns[0].values[1], 0.25f);
}

// Binary mode keeps line ends and byte counts the same as in the string, which the comparisons
// with in-memory reading rely on. The stream is a temporary, so it is flushed and closed at the
// end of its statement, before the caller opens the path.
std::string WriteTemp(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The export of the program, whichever layout it writes: the time plot's values come back with
// its sample period, the spectrum's amplitudes with its bin width.
TEST(ExportTest, TheProgramsOwnExportReadsBack) {
  // Noise makes the samples differ from each other, which the search for the right column below
  // needs, and the fixed seed keeps the run repeatable.
  devtest::DeviceBench b("rate_offset=20,noise=3,seed=4");
  b.Start("QV7730", 1);
  ProgramState& s = b.p.state;
  s.PlotSamples = 256;
  b.w().cmdSingleSweep.Click();
  ASSERT_EQ(s.SampleCount, 256);

  DataFile f;
  ReadError e;
  ASSERT_TRUE(ReadDataText(ui::TimePlotDataText(b.p, "01/02/2027"), {}, f, e)) << e.Text();
  EXPECT_EQ(f.axis, Axis::kTime);
  const ChannelInfo& channel = s.ChannelTable[0];
  ASSERT_EQ(f.rows(), 256u);
  // The converted values are a column of it, whatever else the layout holds.
  const datafiles::DataColumn* found = nullptr;
  // The column is found by its contents, so the test does not depend on the export's column order
  // or names. CodeBuf is filled from index 1, hence row k is compared with CodeBuf[k + 1].
  for (const datafiles::DataColumn& c : f.columns) {
    // The size test comes first, so a shorter column is passed over and not indexed beyond its
    // end.
    bool same = c.values.size() == 256;
    for (size_t k = 0; same && k < 256; ++k) {
      // Equality is exact: the exported text must carry enough digits to give back the same float.
      same = c.values[k] == CodeToUnits(s.CodeBuf[k + 1], channel);
    }
    if (same && found == nullptr) found = &c;
  }
  // This has to be an ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(found, nullptr) << "no column holds the sweep's values";
  const datafiles::DataColumn& values = *found;
  // A column of one repeated value could match a sweep that was itself constant, so the count
  // proves that the match above meant something.
  int differing = 0;
  for (size_t k = 0; k < 256; ++k) {
    if (values.values[k] != values.values[0]) ++differing;
  }
  EXPECT_GT(differing, 0) << "the bench's noise: the sweep's samples, not one repeated";
  EXPECT_EQ(values.unit.empty(), false);
  // Times written to the microsecond give the period to about that over the sweep.
  EXPECT_NEAR(f.sample_period, s.SamplePeriodS, 1e-4 * s.SamplePeriodS);

  // With the transform on, a new sweep is needed before there is a spectrum to export. Its 256
  // samples give 128 rows, half as many.
  s.FftOn = true;
  b.w().cmdSingleSweep.Click();
  ASSERT_TRUE(ReadDataText(ui::SpectrumDataText(b.p, "01/02/2027"), {}, f, e)) << e.Text();
  EXPECT_EQ(f.axis, Axis::kFrequency);
  EXPECT_EQ(f.rows(), 128u);
  EXPECT_NEAR(f.sample_period, s.FftBinHz, 1e-4 * s.FftBinHz);
}

// This layout starts with a title line, then 'key TAB value' lines without '#', and the line that
// begins with 'Index' ends the header. Index serves only as the row number, so the three names
// leave two columns.
TEST(ExportTest, TheOlderLayoutKeepsItsKeysAndPrefersTheValues) {
  constexpr char kOld[] =
      "Zephrin Evaluation: time plot\nDevice\tQV2410\nInput\tX accel\nUnit\tG\n"
      "Sample period (s)\t0.00125\nDate\t01/02/2027\nIndex\tCode\tValue\n1\t2253\t0.25\n"
      "2\t2254\t0.2512195\n";
  DataFile f;
  ReadError e;
  ASSERT_TRUE(ReadDataText(kOld, {}, f, e)) << e.Text();
  EXPECT_EQ(f.kind, FileKind::kOldExport);
  ASSERT_EQ(f.columns.size(), 2u);
  // preferred_column tells a caller which column to use when none is asked for: here column 1, the
  // converted values. The raw codes stay available as column 0.
  EXPECT_EQ(f.columns[f.preferred_column].name, "Value");
  EXPECT_EQ(f.columns[f.preferred_column].unit, "G");
  EXPECT_EQ(f.columns[0].values, (std::vector<float>{2253.0f, 2254.0f}));
  EXPECT_EQ(f.columns[1].values, (std::vector<float>{0.25f, 0.2512195f}));
  EXPECT_EQ(f.sample_period, 0.00125);
  EXPECT_EQ(*f.Header("Input"), "X accel");
}

// The Log Data writer's header with both flag lines and three runs' rows, read back.
TEST(LogDataTest, TheWritersHeaderWithBothFlagLinesAndItsBlocks) {
  // The bits for all three flags are set for both models, yet two flag lines are expected in
  // either header. Which flags are legal depends on the model: a 'Powerdown on' line is refused
  // for the QV7730 in the bad file table.
  for (const char* model : {"QV2410", "QV7730"}) {
    ProgramState s;
    s.DeviceModel = model;
    s.PlotSamples = 4;
    s.ReadDelayMs = 2.5f;
    s.PowerDownBits = 4;
    s.SelfTestNegBits = 32;
    s.SelfTestPosBits = 16;
    // LogInputList is used from index 1. The two entries name channels 0 and 2, so the columns
    // must follow the list and not the channel numbers, with the temperature added as the third.
    s.LogInputCount = 2;
    s.LogInputList[1] = 0;
    s.LogInputList[2] = 2;
    s.LogTemperature = true;
    s.ChannelTable[0] = {0.1f, 0, "Dgr/S", "Gyro"};
    s.ChannelTable[2] = {0.001f, 0, "V", "Ain1"};
    std::string text = LogHeader(s, "01/02/2027", 24.5f);
    std::vector<float> want;
    std::string row;
    for (int run = 0; run < 3; ++run) {
      // The runs hold 4, 4 and 2 rows, and each starts again at sample number 1. That restart is
      // what separates blocks in the file, so they begin at rows 0, 4 and 8 of 10.
      for (int k = 1; k <= (run == 2 ? 2 : 4); ++k) {
        BeginLogRow(row, k);
        // The factor runs through 1 to 4, 11 to 14, 21 and 22, so no two rows share a value and a
        // lost or shifted row would show.
        const float v = static_cast<float>(run * 10 + k) * 0.37f;
        AppendLogValue(row, v);
        AppendLogValue(row, -v);
        AppendLogValue(row, 25.0f);
        EndLogRow(row);
        text += row;
        want.push_back(v);
      }
    }
    DataFile f;
    ReadError e;
    ASSERT_TRUE(ReadDataText(text, {}, f, e)) << model << ": " << e.Text();
    EXPECT_EQ(f.kind, FileKind::kLogData);
    ASSERT_EQ(f.columns.size(), 3u);
    EXPECT_EQ(f.columns[0].name, "Gyro");
    EXPECT_EQ(f.columns[1].unit, "V");
    EXPECT_EQ(f.columns[2].name, "Temp");
    EXPECT_EQ(f.columns[2].unit, "DgrC");
    EXPECT_EQ(f.block_starts, (std::vector<size_t>{0, 4, 8}));
    ASSERT_EQ(f.rows(), 10u);
    for (size_t i = 0; i < want.size(); ++i) {
      // The writer's shortest form has 7 significant digits.
      EXPECT_FLOAT_EQ(f.columns[0].values[i], want[i]) << i;
      // Both columns were written with the same digits and opposite signs, so these must match
      // exactly even where the digits themselves were rounded.
      EXPECT_EQ(f.columns[1].values[i], -f.columns[0].values[i]) << i;
    }
    size_t flags = 0;
    // The key 'flag' occurs more than once, so the header is walked as a list of pairs. A lookup
    // by key could not tell one flag line from two.
    for (const auto& [key, value] : f.header) flags += key == "flag" ? 1 : 0;
    EXPECT_EQ(flags, 2u) << model;
    EXPECT_EQ(*f.Header("device"), model);
    EXPECT_EQ(*f.Header("temperature_c"), "24.5");
    EXPECT_EQ(*f.Header("num_samples"), "4");
    EXPECT_EQ(*f.Header("loop_delay_ms"), "2.5");
    // The loop delay is kept as header text but is not taken for a sample period. Without a period
    // from the caller the file therefore reports none, and that accounts for its single warning.
    EXPECT_EQ(f.period_from, "none in the file");
    EXPECT_EQ(f.warnings.size(), 1u);
  }
}

class LogRunTest : public logtest::InTempDir {};

// A continuous log on the simulated bench, stopped in its third run: one header, three blocks.
TEST_F(LogRunTest, AContinuousLogStoppedInItsThirdRunGivesThreeBlocks) {
  devtest::DeviceBench b;
  b.UseParallel();
  b.Choose("QV2410");
  b.w().chkContinuous.Click();
  ProgramState& s = b.p.state;
  s.PlotSamples = 128;
  devtest::RunCounter counter;
  // The handler runs while the click on Log Data is still in progress, so it must be in place
  // before that click. The runs count from zero: value 2 is the third, and stopping at its sample
  // 10 gives 128 + 128 + 10 = 266 rows.
  b.app.on_yield = [&] {
    if (counter.Seen(s.SampleIndex) == 2 && s.SampleIndex == 10) b.w().cmdStop.Click();
  };
  b.w().cmdLogData.Click();

  DataFile f;
  ReadError e;
  ReadOptions o;
  // Giving the period removes the warning that a log without one would bring, so the empty
  // warnings at the end speak for the rows alone.
  o.sample_period_s = 0.001;
  ASSERT_TRUE(ReadDataFile((dir() / "Datalog_1.txt").string(), o, f, e)) << e.Text();
  EXPECT_EQ(f.block_starts, (std::vector<size_t>{0, 128, 256}));
  ASSERT_EQ(f.rows(), 266u);
  ASSERT_EQ(f.columns.size(), 1u);
  EXPECT_EQ(f.columns[0].name, "X accel");
  EXPECT_EQ(f.columns[0].unit, "G");
  // ASSERT ends the test at the first wrong value instead of printing up to 266 failures.
  for (float v : f.columns[0].values) ASSERT_EQ(v, 0.25f);
  EXPECT_EQ(f.sample_period, 0.001);
  EXPECT_TRUE(f.warnings.empty()) << f.warnings[0];
}

// A plain file has no names line, so '#' text, leading blanks, empty lines and a plus sign must
// all be skipped or accepted. Its last number counts without a line end, unlike a recording's
// incomplete last row, which is dropped.
TEST(PlainColumnTest, NumbersWithCommentsAndTheGivenPeriod) {
  DataFile f;
  ReadError e;
  ReadOptions o;
  o.sample_period_s = 0.01;
  ASSERT_TRUE(ReadDataText("# bias run\n1.5\n  -2e-3 # a note\n\n+4\n7", o, f, e)) << e.Text();
  EXPECT_EQ(f.kind, FileKind::kPlainColumn);
  ASSERT_EQ(f.columns.size(), 1u);
  EXPECT_EQ(f.columns[0].values, (std::vector<float>{1.5f, -2e-3f, 4.0f, 7.0f}))
      << "a last number without a line end is a number";
  EXPECT_EQ(f.sample_period, 0.01);
  EXPECT_TRUE(f.warnings.empty());
  // Blanks separate columns, and the two kinds of line end may be mixed. With no period from
  // anywhere the reader falls back to 1.0 and says so in a warning.
  ASSERT_TRUE(ReadDataText("1 2\n3 4\r\n", {}, f, e)) << e.Text();
  ASSERT_EQ(f.columns.size(), 2u);
  EXPECT_EQ(f.columns[1].values, (std::vector<float>{2.0f, 4.0f}));
  EXPECT_EQ(f.sample_period, 1.0);
  ASSERT_EQ(f.warnings.size(), 1u) << "no period given";
}

// A file longer than the read block, so lines cross the blocks' edges: the same as in memory.
TEST(FileTest, AFileReadInBlocksEqualsTheTextReadInMemory) {
  TempWorkingDir dir("ze_datafile");
  std::string text = "time_s\tx_g\ty_g\n# zephrin_recording: 1\n";
  // The last column is the negated row number, different in each row, so a line lost, doubled or
  // joined wrongly at a block's edge changes the result. Floats hold whole numbers of this size
  // exactly.
  for (int i = 0; i < 150'000; ++i) {
    text += General(i * 0.001) + "\t" + General(static_cast<float>(i % 977) * 0.013f) + "\t" +
            std::to_string(-i) + "\n";
  }
  // Two of three fields and no line end: the row is dropped, which leaves 150,000 rows and one
  // warning on both paths.
  text += "1\t2";  // cut
  const std::string path = WriteTemp(dir.path() / "big.tsv", text);
  ASSERT_GT(text.size(), size_t{2} << 20);
  DataFile from_file, from_text;
  ReadError e;
  ASSERT_TRUE(ReadDataFile(path, {}, from_file, e)) << e.Text();
  ASSERT_TRUE(ReadDataText(text, {}, from_text, e)) << e.Text();
  ASSERT_EQ(from_file.rows(), 150'000u);
  EXPECT_EQ(from_file.axis_values, from_text.axis_values);
  EXPECT_EQ(from_file.columns[0].values, from_text.columns[0].values);
  EXPECT_EQ(from_file.columns[1].values, from_text.columns[1].values);
  EXPECT_EQ(from_file.columns[1].values[149'999], -149'999.0f);
  EXPECT_EQ(from_file.warnings, from_text.warnings);
  ASSERT_EQ(from_file.warnings.size(), 1u);

  // For a file that cannot be opened there is no line to point to, so the message has to carry the
  // file's name.
  EXPECT_FALSE(ReadDataFile((dir.path() / "none.tsv").string(), {}, from_file, e));
  EXPECT_NE(e.Text().find("none.tsv"), std::string::npos) << e.Text();
  EXPECT_FALSE(ReadDataFile(dir.path().string(), {}, from_file, e)) << "a folder";

  // A line longer than the limit is refused without being read whole.
  ReadOptions small;
  small.max_line_bytes = 1000;
  const std::string long_path =
      WriteTemp(dir.path() / "long.txt", "1\n2\n" + std::string(3u << 20, '7') + "\n");
  EXPECT_FALSE(ReadDataFile(long_path, small, from_file, e));
  EXPECT_EQ(e.Text(), "line 3: longer than 1000 bytes");
  // The lines of this file are far shorter than the 1000 bytes still set above, so only the limit
  // on the file's size can refuse it.
  small.max_file_bytes = 100;
  EXPECT_FALSE(ReadDataFile(path, small, from_file, e));
  EXPECT_NE(e.Text().find("larger than 100 bytes"), std::string::npos) << e.Text();
}

// Lines count from 1, and 0 means that the error belongs to the file as a whole, as for an empty
// one.
struct BadCase {
  const char* name;
  std::string text;
  size_t line;
  const char* what;  // a part of the message
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

class BadFileTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadFileTest, IsRefusedWithItsLineAndWhatWasWrong) {
  const BadCase& c = GetParam();
  DataFile f;
  ReadError e;
  ReadOptions o;
  // The limits are small so that short texts can pass them: nine names against 8 columns, or 201
  // digits against 200 bytes.
  o.max_columns = 8;
  o.max_values = 1000;
  o.max_line_bytes = 200;
  ASSERT_FALSE(ReadDataText(c.text, o, f, e));
  EXPECT_EQ(e.line, c.line) << e.Text();
  EXPECT_NE(e.Text().find(c.what), std::string::npos) << e.Text();
}

const std::string kLogHead =
    "QV7730\tDate\t01/02/2027\r\nTemperature\t25  dgrC\r\nNum Samples\t4\r\nLoop Delay\t0 mS\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(
        BadCase{"Empty", "", 0, "empty"},
        BadCase{"OnlyComments", "# nothing\n#\n", 0, "no numbers"},
        BadCase{"WordInAColumn", "1\n2\nthree\n", 3, "field 1 'three' is not a number"},
        BadCase{"PlainWidthChanges", "1 2\n3\n", 2, "1 numbers where the first row has 2"},
        BadCase{"RowTooShort", "time_s\tx_g\n0\t1\n0.1\n", 3, "1 fields where the names"},
        BadCase{"RowTooLong", "time_s\tx_g\n0\t1\t2\n", 2, "more fields than the 2"},
        BadCase{"EmptyName", "time_s\t\tx_g\n", 1, "column 2 has no name"},
        BadCase{"TooManyColumns", "a\tb\tc\td\te\tf\tg\th\ti\n", 1, "more than 8 columns"},
        BadCase{"LongLine", "1\n" + std::string(201, '5') + "\n", 2, "longer than 200 bytes"},
        BadCase{"BinaryGarbage", std::string("time_s\tv\n\x01\x02\t\xff\n", 14), 2,
                "field 1 '?"
                "?' is not a number"},
        BadCase{"OldTitleUnknown", "Zephrin Evaluation: something\n", 1, "not a plot's data"},
        BadCase{"OldNoIndexLine", "Zephrin Evaluation: time plot\nDevice\tQV2410\n", 2,
                "no 'Index' line"},
        BadCase{"OldBadHeader", "Zephrin Evaluation: time plot\nDevice QV2410\n", 2,
                "expected a header line"},
        BadCase{"OldIndexSkips",
                "Zephrin Evaluation: time plot\nIndex\tCode\tValue\n1\t5\t0.5\n"
                "3\t5\t0.5\n",
                4, "index 3 where 2 was due"},
        BadCase{"LogNoTemperature", "QV7730\tDate\tx\r\nTemp\t25\r\n", 2,
                "expected 'Temperature' TAB a number and '  dgrC'"},
        BadCase{"LogCountNotANumber",
                "QV7730\tDate\tx\r\nTemperature\t25  dgrC\r\nNum Samples\tx\r\n", 3,
                "expected 'Num Samples'"},
        BadCase{"LogDelayWithoutUnit",
                "QV7730\tDate\tx\r\nTemperature\t25  dgrC\r\nNum Samples\t4\r\nLoop Delay\t0\r\n",
                4, "' mS'"},
        BadCase{"LogAccelerometerFlagOnAGyro", kLogHead + "Powerdown on\r\n", 5,
                "expected 'Neg Self Test On', 'Pos Self Test On' or the names line"},
        BadCase{"LogFlagsOutOfOrder", kLogHead + "Pos Self Test On\r\nNeg Self Test On\r\n", 6,
                "expected 'Neg Self Test On'"},
        BadCase{"LogUnitsMissing", kLogHead + "\tGyro\r\n1\t0.5\t\r\n", 6,
                "expected the units line"},
        BadCase{"LogUnitsShort", kLogHead + "\tGyro\tTemp\r\nSample\tDgr/S\r\n", 6,
                "a unit for each of the 2 names"},
        BadCase{"LogFirstRowNotOne", kLogHead + "\tGyro\r\nSample\tDgr/S\t\r\n2\t0.5\r\n", 7,
                "sample number 2 where 1 was due"},
        BadCase{"LogRowSkips",
                kLogHead + "\tGyro\r\nSample\tDgr/S\t\r\n1\t0.5\r\n2\t0.5\r\n4\t0.5\r\n", 9,
                "sample number 4 where 1 or 3 was due"},
        BadCase{"LogRowWide", kLogHead + "\tGyro\r\nSample\tDgr/S\t\r\n1\t0.5\t7\r\n", 7,
                "3 or more fields where the header has 2"},
        BadCase{"LogEndsInHeader", kLogHead, 4, "ends in its header"}));

TEST(LimitTest, TheValueLimitStopsAFileThatWouldFillTheMemory) {
  std::string text = "x_g\ty_g\n";
  for (int i = 0; i < 600; ++i) text += "1\t2\n";
  ReadOptions o;
  o.max_values = 1000;
  DataFile f;
  ReadError e;
  ASSERT_FALSE(ReadDataText(text, o, f, e));
  EXPECT_EQ(e.line, 502u) << e.Text();  // row 501 brings 1002 values
  EXPECT_NE(e.what.find("too large"), std::string::npos) << e.Text();
  // Exactly 600 x 2 values: the limit itself is allowed. The read goes into the DataFile of the
  // refused attempt, and nothing of that attempt may be left in the row count.
  o.max_values = 1200;
  ASSERT_TRUE(ReadDataText(text, o, f, e)) << e.Text();
  EXPECT_EQ(f.rows(), 600u);
}

}  // namespace

namespace {

// A long file read in pieces on several threads gives what one reading of its text gives: the
// same rows, header, warnings, and the same error on the same line, wherever it lies.
struct PiecesCase {
  const char* name;
  int bad_row;          // -1: none; else this row's second field is not a number
  uint64_t max_values;  // 0: the default
  bool cut;             // the last row without its line end
  bool plain;           // a plain column instead of a table
  // The default of 64 MiB is larger than any text built here, so only cases that set a smaller
  // size have block edges inside the file.
  size_t block_bytes = size_t{64} << 20;
};

std::ostream& operator<<(std::ostream& os, const PiecesCase& c) { return os << c.name; }

class PiecesTest : public testing::TestWithParam<PiecesCase> {};

TEST_P(PiecesTest, ReadInPiecesEqualsOneReading) {
  const PiecesCase& c = GetParam();
  std::string text = c.plain ? "# a column\n" : "time_s\tx_g\ty_g\n# zephrin_recording: 1\n";
  char row[64];
  for (int i = 0; i < 40'000; ++i) {
    if (c.plain) {
      snprintf(row, sizeof row, "%d\n", i % 1000);
    } else if (i == c.bad_row) {
      // The bad field carries its row number, so the error text tells which row was refused.
      snprintf(row, sizeof row, "%d.5\tx%d\t1\n", i, i);
    } else {
      snprintf(row, sizeof row, "%d.5\t%d\t-%d\n", i, i % 977, i % 13);
    }
    text += row;
    if (!c.plain && i % 9000 == 8999) text += "# note: " + std::to_string(i) + "\n";
  }
  text += c.cut ? "1\t2" : "# rows: 40000\n";
  TempWorkingDir dir("ze_pieces");
  const std::string path = WriteTemp(dir.path() / "long.tsv", text);
  ReadOptions o;
  if (c.max_values != 0) o.max_values = c.max_values;
  DataFile whole, pieces;
  ReadError whole_error, pieces_error;
  // Reading the text in memory gives the reference, before the options for pieces are set.
  const bool whole_ok = ReadDataText(text, o, whole, whole_error);
  o.pieces_from_bytes = 0;
  // Even the plain column, about 155 KB, holds more than eight times 16 KiB, so splitting is
  // limited by the number of pieces and not by the text.
  o.least_piece_bytes = 16 * 1024;  // 8 pieces, the most at once
  o.block_bytes = c.block_bytes;    // lines cut at the blocks' ends are carried over
  const bool pieces_ok = ReadDataFile(path, o, pieces, pieces_error);
  ASSERT_EQ(pieces_ok, whole_ok) << pieces_error.Text() << " / " << whole_error.Text();
  if (!whole_ok) {
    // The text includes the line number, so equal texts mean the same error at the same place. The
    // contents are not compared after a refusal.
    EXPECT_EQ(pieces_error.Text(), whole_error.Text());
    return;
  }
  EXPECT_EQ(pieces.kind, whole.kind);
  EXPECT_EQ(pieces.rows(), whole.rows());
  EXPECT_EQ(pieces.axis_values, whole.axis_values);
  ASSERT_EQ(pieces.columns.size(), whole.columns.size());
  for (size_t i = 0; i < whole.columns.size(); ++i) {
    EXPECT_EQ(pieces.columns[i].values, whole.columns[i].values) << i;
    EXPECT_EQ(pieces.columns[i].name, whole.columns[i].name);
  }
  // This compares order as well as content: the notes must come back in file order, whichever
  // thread finishes first.
  EXPECT_EQ(pieces.header, whole.header);
  EXPECT_EQ(pieces.warnings, whole.warnings);
  EXPECT_EQ(pieces.sample_period, whole.sample_period);
}

// An eighth of the 40,000 rows has about 10,000 values in its two columns, far below the limit of
// 42,222, so the limit can be noticed only by adding up over the pieces. In LimitAndALaterBadRow
// it is passed before row 30,000, so the limit's error must win although a later piece finds a bad
// row. Blocks of 100,003 bytes cut the table into about six, and 4,096 bytes cut the plain column
// into many more. The function at the end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Files, PiecesTest,
    testing::Values(PiecesCase{"Whole", -1, 0, false, false},
                    PiecesCase{"CutLastRow", -1, 0, true, false},
                    PiecesCase{"BadRowLate", 33'333, 0, false, false},
                    PiecesCase{"BadRowEarly", 17, 0, false, false},
                    PiecesCase{"LimitInTheMiddle", -1, 2 * 21'111, false, false},
                    PiecesCase{"LimitAndALaterBadRow", 30'000, 2 * 21'111, false, false},
                    PiecesCase{"PlainColumn", -1, 0, false, true},
                    PiecesCase{"SmallBlocks", -1, 0, true, false, 100'003},
                    PiecesCase{"SmallBlocksBadRow", 33'333, 0, false, false, 100'003},
                    PiecesCase{"SmallBlocksLimit", -1, 2 * 21'111, false, false, 100'003},
                    PiecesCase{"SmallBlocksPlain", -1, 0, true, true, 4'096}),
    [](const testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

}  // namespace
