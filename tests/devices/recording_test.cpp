// Recordings on the whole program over the simulated bench, on the virtual clock the device
// tests use: the file's layout, the pace and the times of the rows over two modelled hours, and
// a full disk (a small tmpfs of the test's own).

#include "devices/recording.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "devices/device_fixture.h"
#include "devices/log_fixture.h"
#include "devices/recording_format.h"
#include "devices/runs.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(sep, at);
    parts.emplace_back(text.substr(at, end == std::string_view::npos ? text.npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return parts;
}

bool IsNumber(const std::string& field, double& v) {
  if (field == "nan") {
    v = std::nan("");
    return true;
  }
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  return ec == std::errc() && end == field.data() + field.size();
}

// A recording file as a reader takes it apart: the names line, the "# key: value" lines before
// the rows and after them, the rows as numbers, and a last line without LF.
struct Recording {
  std::vector<std::string> names;
  std::vector<std::string> header;  // "key: value"
  std::vector<std::string> footer;
  std::vector<std::vector<double>> rows;
  std::string partial;
  std::vector<std::string> bad_rows;  // complete lines that are not whole rows
};

Recording Parse(const std::string& text) {
  Recording r;
  std::vector<std::string> lines = Split(text, '\n');
  r.partial = lines.back();  // "" when the text ends in LF
  lines.pop_back();
  if (lines.empty()) return r;
  r.names = Split(lines[0], '\t');
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("# ", 0) == 0) {
      (r.rows.empty() ? r.header : r.footer).push_back(line.substr(2));
      continue;
    }
    const std::vector<std::string> fields = Split(line, '\t');
    std::vector<double> row;
    bool whole = fields.size() == r.names.size() && r.footer.empty();
    for (const std::string& f : fields) {
      double v = 0;
      whole = whole && IsNumber(f, v);
      row.push_back(v);
    }
    if (whole) {
      r.rows.push_back(row);
    } else {
      r.bad_rows.push_back(line);
    }
  }
  return r;
}

std::string Value(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
  }
  return "(no " + key + ")";
}

class RecordingTest : public logtest::InTempDir {
 protected:
  // bus_timing on: each port access takes its modelled time on the virtual clock.
  devtest::DeviceBench b{"rate_offset=20,bus_timing=on"};

  RecordingResult RecordInto(RecordingPlan plan) {
    if (plan.path.empty()) plan.path = (dir() / "r.tsv").string();
    if (plan.program.empty()) plan.program = "Zephrin Evaluation test";
    return Record(b.p, plan);
  }
};

struct LayoutCase {
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.model; }
  const char* model;
  std::vector<int> inputs;
  bool temperature;
  const char* names;    // line 1
  const char* columns;  // the "columns" header value
};

class RecordingLayoutTest : public RecordingTest, public testing::WithParamInterface<LayoutCase> {};

// Line 1, every header key in its place, the rows at 100 Hz to the microsecond, the footer.
TEST_P(RecordingLayoutTest, WritesTheAgreedLayout) {
  const LayoutCase& c = GetParam();
  b.Start(c.model, 1);
  logtest::Configure(b, c.inputs, c.temperature);
  RecordingPlan plan;
  plan.rate_hz = 100;
  plan.samples = 250;
  plan.bench = "rate_offset=20";
  const RecordingResult result = RecordInto(plan);
  ASSERT_EQ(result.end, RecordingEnd::kSamples) << testing::PrintToString(b.Messages());
  const std::string text = logtest::ReadFile(dir() / "r.tsv");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const Recording r = Parse(text);

  EXPECT_EQ(text.substr(0, text.find('\n')), c.names);
  const std::vector<std::string> keys = {
      "zephrin_recording",    "device",    "columns", "link", "rate_asked_hz", "rate_measured_hz",
      "temperature_period_s", "start_utc", "program", "bench"};
  ASSERT_EQ(r.header.size(), keys.size()) << testing::PrintToString(r.header);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(r.header[i].substr(0, r.header[i].find(':')), keys[i]);
  }
  EXPECT_EQ(Value(r.header, "zephrin_recording"), "1");
  EXPECT_EQ(Value(r.header, "device"), c.model);
  EXPECT_EQ(Value(r.header, "columns"), c.columns);
  EXPECT_EQ(Value(r.header, "link"), "parallel port 0x378");
  EXPECT_EQ(Value(r.header, "rate_asked_hz"), "100");
  // Overwritten in place: the field keeps its width, padded with spaces.
  const std::string measured = Value(r.header, "rate_measured_hz");
  EXPECT_EQ(measured.size(), kMeasuredRateWidth);
  EXPECT_EQ(measured.substr(0, measured.find(' ')), "100");
  EXPECT_EQ(Value(r.header, "temperature_period_s"), "1");
  const std::string start = Value(r.header, "start_utc");
  EXPECT_EQ(start.size(), 24u) << start;
  EXPECT_EQ(start[10], 'T');
  EXPECT_EQ(start.back(), 'Z');
  EXPECT_EQ(Value(r.header, "program"), "Zephrin Evaluation test");
  EXPECT_EQ(Value(r.header, "bench"), "rate_offset=20");

  EXPECT_TRUE(r.bad_rows.empty()) << r.bad_rows.front();
  EXPECT_EQ(r.partial, "");
  ASSERT_EQ(r.rows.size(), 250u);
  for (size_t k = 0; k < r.rows.size(); ++k) {
    ASSERT_DOUBLE_EQ(r.rows[k][0], static_cast<double>(k) / 100.0) << "row " << k;
  }
  // The steady bench: 20 deg/s, 1.25 V on Ain1, 25 degC; the accelerometer's default tilt.
  for (size_t col = 1; col < r.names.size(); ++col) {
    const std::string& name = r.names[col];
    const double v = r.rows[0][col];
    if (name == "rate_dps") EXPECT_NEAR(v, 20.0, 0.2);
    if (name == "ain1_v") EXPECT_NEAR(v, 1.25, 0.01);
    if (name == "ain2_v") EXPECT_NEAR(v, 3.30, 0.01);
    if (name == "temp_c") EXPECT_NEAR(v, 25.0, 1.0);
    if (name == "x_g") EXPECT_NEAR(v, 0.25, 0.01);
    if (name == "y_g") EXPECT_NEAR(v, -0.10, 0.01);
  }
  EXPECT_EQ(r.footer, (std::vector<std::string>{"rows: 250", "late_samples: 0",
                                                "rate_measured_hz: 100", "ended: samples"}));
  EXPECT_EQ(result.rows_kept, 250);
  EXPECT_EQ(result.status.file_bytes, static_cast<int64_t>(text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Models, RecordingLayoutTest,
    testing::Values(
        LayoutCase{"QV7730",
                   {0, 2},
                   true,
                   "time_s\trate_dps\tain1_v\ttemp_c",
                   "time_s=Time (s); rate_dps=Rate (deg/s); ain1_v=Ain1 (V); "
                   "temp_c=Temperature (degC)"},
        LayoutCase{"QV2410",
                   {0, 1},
                   false,
                   "time_s\tx_g\ty_g",
                   "time_s=Time (s); x_g=X accel (g); y_g=Y accel (g)"},
        LayoutCase{"QV7790",
                   {0, 2, 3},
                   false,
                   "time_s\trate_dps\tain1_v\tain2_v",
                   "time_s=Time (s); rate_dps=Rate (deg/s); ain1_v=Ain1 (V); ain2_v=Ain2 (V)"},
        LayoutCase{"QV7720",
                   {0},
                   true,
                   "time_s\trate_dps\ttemp_c",
                   "time_s=Time (s); rate_dps=Rate (deg/s); temp_c=Temperature (degC)"}));

// Two modelled hours at 20 Hz: exactly 144000 rows, row k at k / 20 s, none late, one header and
// one footer; the mean the program gives is the file's, to the float's precision.
TEST_F(RecordingTest, TwoModelledHoursKeepTheirPace) {
  b.Start("QV7730", 1);
  RecordingPlan plan;
  plan.rate_hz = 20;
  plan.duration_s = 7200;
  const RecordingResult result = RecordInto(plan);
  ASSERT_EQ(result.end, RecordingEnd::kDuration);
  EXPECT_EQ(result.status.rows, 144000);
  EXPECT_EQ(result.status.late_samples, 0);
  EXPECT_DOUBLE_EQ(result.status.measured_hz, 20.0);
  const Recording r = Parse(logtest::ReadFile(dir() / "r.tsv"));
  ASSERT_EQ(r.rows.size(), 144000u);
  EXPECT_TRUE(r.bad_rows.empty());
  double sum = 0;
  for (size_t k = 0; k < r.rows.size(); ++k) {
    ASSERT_NEAR(r.rows[k][0], static_cast<double>(k) / 20.0, 5e-7) << "row " << k;
    sum += r.rows[k][1];
  }
  // The file holds each float in its shortest text, within half a float step of its value.
  EXPECT_NEAR(sum / static_cast<double>(r.rows.size()), result.mean[0], 1e-7 * 20.0);
  EXPECT_EQ(Value(r.footer, "ended"), "duration");
  EXPECT_EQ(Value(r.footer, "rows"), "144000");
}

// A read that takes longer than the period makes rows late, and they are counted: the bench's
// gyro frame takes its modelled bus time, far more than a period of 1 MHz.
TEST_F(RecordingTest, RowsBehindTheirTimeAreCountedLate) {
  b.Start("QV7730", 1);
  RecordingPlan plan;
  plan.rate_hz = 1e6;
  plan.samples = 100;
  const RecordingResult result = RecordInto(plan);
  ASSERT_EQ(result.end, RecordingEnd::kSamples);
  EXPECT_EQ(result.status.late_samples, 99) << "all but the first";
  EXPECT_EQ(Value(Parse(logtest::ReadFile(dir() / "r.tsv")).footer, "late_samples"), "99");
}

// A recording that fell behind (the process kept off the processor for 50 ms) takes its rows back
// to back, with no wait between them, until it is on its time again; from then on each row is at
// its own time, and only the rows of the gap are late.
TEST_F(RecordingTest, BehindItTakesRowsBackToBackUntilOnTimeAgain) {
  b.Start("QV7730", 1);
  constexpr double kPeriod = 1e-3;
  constexpr double kStall = 0.050;
  const double start = b.clock.MonotonicSeconds();
  bool stalled = false;
  b.app.on_yield = [&] {
    if (stalled || b.clock.MonotonicSeconds() - start < 0.020) return;
    stalled = true;
    b.clock.SetNow(b.clock.MonotonicSeconds() + kStall);
  };
  RecordingPlan plan;
  plan.rate_hz = 1.0 / kPeriod;
  plan.samples = 200;
  const RecordingResult result = RecordInto(plan);
  ASSERT_EQ(result.end, RecordingEnd::kSamples);
  ASSERT_TRUE(stalled);
  const Recording r = Parse(logtest::ReadFile(dir() / "r.tsv"));
  ASSERT_EQ(r.rows.size(), 200u);
  size_t gap = 0;  // the first row after the stall
  while (gap + 1 < r.rows.size() && r.rows[gap + 1][0] - r.rows[gap][0] < kStall) ++gap;
  ++gap;
  ASSERT_LT(gap, r.rows.size()) << "no row after the stall";
  size_t on_time = gap;  // the first row taken at its own time again
  while (on_time < r.rows.size() && r.rows[on_time][0] > on_time * kPeriod + 1e-6) ++on_time;
  ASSERT_LT(on_time, r.rows.size()) << "never caught up";
  EXPECT_GT(on_time - gap, 40u) << "the rows of the gap";
  for (size_t k = gap + 1; k < on_time; ++k) {
    EXPECT_LT(r.rows[k][0] - r.rows[k - 1][0], kPeriod / 2) << "row " << k << " waited";
  }
  for (size_t k = on_time; k < r.rows.size(); ++k) {
    EXPECT_NEAR(r.rows[k][0], k * kPeriod, 1e-6) << "row " << k;
  }
  int64_t late = 0;
  for (size_t k = 0; k < r.rows.size(); ++k) late += r.rows[k][0] > (k + 1) * kPeriod + 1e-6;
  EXPECT_EQ(result.status.late_samples, late);
  EXPECT_GT(late, 40);
}

// Stop ends it after the row that was being taken; the file is never replaced unasked.
TEST_F(RecordingTest, StopEndsItAndAFileOfTheNameIsLeftAlone) {
  b.Start("QV7730", 1);
  int yields = 0;
  b.app.on_yield = [&] {
    if (++yields == 40) b.p.state.StopRequest = true;
  };
  RecordingPlan plan;
  plan.rate_hz = 1000;
  const RecordingResult result = RecordInto(plan);
  b.app.on_yield = nullptr;
  ASSERT_EQ(result.end, RecordingEnd::kStopped);
  const Recording r = Parse(logtest::ReadFile(dir() / "r.tsv"));
  EXPECT_EQ(static_cast<int64_t>(r.rows.size()), result.status.rows);
  EXPECT_EQ(Value(r.footer, "ended"), "stop");

  b.app.messages.clear();
  const RecordingResult again = RecordInto(plan);
  EXPECT_EQ(again.end, RecordingEnd::kNotStarted);
  ASSERT_EQ(b.app.messages.size(), 1u);
  EXPECT_NE(b.app.messages[0].text.find((dir() / "r.tsv").string()), std::string::npos);
  EXPECT_EQ(Parse(logtest::ReadFile(dir() / "r.tsv")).rows.size(), r.rows.size());
}

// A disk that fills: the recording ends with one message naming the file and the rows kept, and
// the file holds exactly those rows, each whole. Needs a tmpfs of its own (root, and a mount
// namespace for this test's process).
TEST_F(RecordingTest, FullDiskEndsItWithWholeRowsAndAMessage) {
  if (unshare(CLONE_NEWNS) != 0) {
    GTEST_SKIP() << "cannot make a mount namespace to mount a small tmpfs in: "
                 << std::strerror(errno);
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "cannot keep the mounts private: " << std::strerror(errno);
  }
  const fs::path small = dir() / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a 64 KiB tmpfs: " << std::strerror(errno);
  }
  b.Start("QV7730", 1);
  logtest::Configure(b, {0, 2, 3}, true);
  RecordingPlan plan;
  plan.path = (small / "full.tsv").string();
  const RecordingResult result = RecordInto(plan);
  const std::string text = logtest::ReadFile(plan.path);
  umount2(small.c_str(), MNT_DETACH);

  ASSERT_EQ(result.end, RecordingEnd::kWriteError);
  ASSERT_EQ(b.app.messages.size(), 1u) << testing::PrintToString(b.Messages());
  const std::string& message = b.app.messages[0].text;
  EXPECT_NE(message.find(plan.path), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
  EXPECT_NE(message.find(std::to_string(result.rows_kept) + " rows are kept"), std::string::npos)
      << message;
  const Recording r = Parse(text);
  EXPECT_GT(result.rows_kept, 1000);
  EXPECT_EQ(static_cast<int64_t>(r.rows.size()), result.rows_kept);
  EXPECT_TRUE(r.bad_rows.empty()) << r.bad_rows.front();
  EXPECT_EQ(r.partial, "") << "a row cut by the full disk stays out";
  EXPECT_GT(text.size(), 60000u) << "the disk was used up to its end";
}

}  // namespace
