#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ChannelInfo;
struct ProgramState;

// The text of a recording (NAME.tsv), tab-separated, LF line ends, written so that numpy's
// genfromtxt(f, delimiter='\t', names=True), pandas' read_csv(f, sep='\t', comment='#') and
// gnuplot read it with no other option (docs/recording-format.md):
//
//   time_s TAB <input columns> [TAB temp_c]          column names, each ending in its unit
//   # zephrin_recording: 1                           "# key: value" header lines
//   # device: ... # columns: ... # link: ... # rate_asked_hz: ... # rate_measured_hz: ...
//   # temperature_period_s: ... # start_utc: ... # program: ... [# bench: ...]
//   <time since the start, s> TAB <value> ... [TAB <degrees C>]     the rows
//   # rows: N   # late_samples: K   # rate_measured_hz: R   # ended: ...   the footer
//
// Numbers are in the C locale, the shortest text that reads back as the same value; "nan" for
// a value not read. No '#' is ever part of a row, so a reader that skips comments skips only
// the header and the footer.

// One column after time_s: an input (its code) or the temperature (kTemperatureColumn).
struct RecordingColumn {
  static constexpr int16_t kTemperatureColumn = -1;
  int16_t input = kTemperatureColumn;
  std::string key;    // "rate_dps": ASCII, lower case, ending in the unit
  std::string title;  // "Rate (deg/s)"
};

// The key and title of a column of `channel`'s values, as recordings and exported plot data name
// them: the accelerometers' axes by their letter (x_g), the gyro's input by what it measures
// (rate_dps), the others by their name (ain1_v). `input` is left as kTemperatureColumn; null
// names the column by `fallback`.
RecordingColumn ChannelColumn(const ChannelInfo* channel, const std::string& fallback);

// The inputs Datalog Setup records (LoggedInputs), then the temperature when it records that.
std::vector<RecordingColumn> RecordingColumns(const ProgramState& s);

// What the header says besides the columns.
struct RecordingHeader {
  std::string device;
  std::string link;          // "parallel port 0x378", "USB adapter slot 0"
  double rate_asked_hz = 0;  // 0: the link's fastest pace
  double temperature_period_s = 1.0;
  std::string start_utc;  // ISO 8601, "2027-01-02T12:00:00.123Z"
  std::string program;    // "Zephrin Evaluation 4.0.0"
  std::string bench;      // the simulated bench's settings; empty on hardware
};

// The width of the header's rate_measured_hz value, written as "pending" padded with spaces at
// the start and overwritten in place at the end.
inline constexpr size_t kMeasuredRateWidth = 24;

// Line 1 and the header lines. `measured_rate_at` is the offset of the rate_measured_hz value.
std::string RecordingHeaderText(const RecordingHeader& h,
                                const std::vector<RecordingColumn>& columns,
                                size_t& measured_rate_at);

// The measured rate as the header's fixed-width field holds it (padded with spaces).
std::string MeasuredRateField(double hz);

// Appends one row (time since the start in seconds, to the microsecond, then each value) to
// `out`, which keeps its capacity: nothing is allocated while it has room.
void AppendRecordingRow(std::string& out, double time_s, std::span<const float> values);

// The footer lines; `ended`: "stop", "duration", "samples", "signal SIGTERM", "write error: ..."
std::string RecordingFooterText(int64_t rows, int64_t late_samples, double measured_hz,
                                const std::string& ended);

// "2027-01-02T12:00:00.123Z" for a time in milliseconds since the Unix epoch.
std::string UtcIso8601(int64_t unix_ms);

// A number as the file writes it: the shortest text that reads back as the same double.
std::string RecordingNumber(double v);
