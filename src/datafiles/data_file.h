#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace datafiles {

// The layouts a file is read in. Which one is found from the file's first lines.
enum class FileKind {
  kRecording,   // a recording: names line, "# zephrin_recording: 1", rows, footer
  kExport,      // a plot's data in the recording's layout: "# zephrin_export: 1"
  kTable,       // any other tab-separated file with a names line and '#' header lines
  kOldExport,   // a plot's data as "Zephrin Evaluation: time plot" / ": spectrum" text
  kLogData,     // a Log Data file: header lines, names, units, blocks of numbered rows
  kPlainColumn  // numbers, one row a line, '#' comments; the period is given
};
const char* KindName(FileKind kind);

// What the rows are spaced by.
enum class Axis { kTime, kFrequency };

struct DataColumn {
  std::string name;   // as the file names it ("rate_dps", "Value", "Gyro")
  std::string title;  // for a caption: "Rate (deg/s)", else the name
  std::string unit;   // "dps", "g", "DgrC"; empty when the file gives none
  std::vector<float> values;
};

struct DataFile {
  FileKind kind = FileKind::kPlainColumn;
  Axis axis = Axis::kTime;
  // The measured columns in file order; the time (or frequency) column and a Log Data file's
  // sample numbers are not among them.
  std::vector<DataColumn> columns;
  size_t preferred_column = 0;  // the one shown first: an older export's "Value", else the first
  // The file's own time column (seconds) or, for a spectrum, its frequency column (hertz);
  // empty when the file has none.
  std::vector<double> axis_values;
  // Seconds from one row to the next (hertz for a spectrum), and where that figure came from.
  double sample_period = 1.0;
  std::string period_from;  // "rate_measured_hz", "time column", "--sample-period", ...
  // The header's "key: value" pairs in file order (footer keys after them; a key may repeat,
  // the last one counts). Log Data and the older export have their header lines here as well.
  std::vector<std::pair<std::string, std::string>> header;
  // A Log Data file's runs: the row each block of numbered rows starts at (0 first).
  std::vector<size_t> block_starts;
  std::vector<std::string> warnings;  // the file was read, but: "line 9: cut short, dropped"

  size_t rows() const { return columns.empty() ? axis_values.size() : columns[0].values.size(); }
  // The last value of `key`, or nullptr.
  const std::string* Header(std::string_view key) const;
  // The column a name or a 0-based number names, or -1. A number counts the measured columns.
  int FindColumn(std::string_view name_or_number) const;
};

struct ReadOptions {
  double sample_period_s = 0.0;  // > 0: the period, whatever the file says (--sample-period)
  // Limits that keep any file, however made, from taking the machine's memory.
  size_t max_line_bytes = 64 * 1024;
  uint64_t max_file_bytes = uint64_t{8} << 30;
  uint64_t max_values = uint64_t{256} << 20;  // floats kept, 1 GiB; a time value counts two
  size_t max_columns = 256;
  // A file this long is read in blocks of `block_bytes`, the table rows of each in pieces of at
  // least `least_piece_bytes` on several threads at once; the result is the same as from one
  // reading.
  uint64_t pieces_from_bytes = uint64_t{32} << 20;
  size_t block_bytes = size_t{64} << 20;
  size_t least_piece_bytes = size_t{8} << 20;
};

struct ReadError {
  size_t line = 0;  // 1-based; 0 when the fault is not on a line (no such file)
  std::string what;
  std::string Text() const;  // "line 12: field 3 'x1' is not a number"
};

// Reads a file. False with `error` for a file that cannot be read as any of the layouts.
bool ReadDataFile(const std::string& path, const ReadOptions& options, DataFile& out,
                  ReadError& error);
// The same over text in memory.
bool ReadDataText(std::string_view text, const ReadOptions& options, DataFile& out,
                  ReadError& error);

}  // namespace datafiles
