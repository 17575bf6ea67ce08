#include "datafiles/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace datafiles {

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::kRecording:
      return "recording";
    case FileKind::kExport:
      return "exported plot data";
    case FileKind::kTable:
      return "table";
    case FileKind::kOldExport:
      return "exported plot data (older layout)";
    case FileKind::kLogData:
      return "Log Data file";
    case FileKind::kPlainColumn:
      return "column of numbers";
  }
  return "?";
}

const std::string* DataFile::Header(std::string_view key) const {
  for (auto it = header.rbegin(); it != header.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

int DataFile::FindColumn(std::string_view name_or_number) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name_or_number) return static_cast<int>(i);
  }
  size_t n = 0;
  const char* end = name_or_number.data() + name_or_number.size();
  auto [ptr, ec] = std::from_chars(name_or_number.data(), end, n);
  if (ec == std::errc() && ptr == end && !name_or_number.empty() && n < columns.size()) {
    return static_cast<int>(n);
  }
  return -1;
}

std::string ReadError::Text() const {
  if (line == 0) return what;
  return "line " + std::to_string(line) + ": " + what;
}

namespace {

constexpr std::string_view kOldExportTitle = "Zephrin Evaluation: ";
constexpr size_t kOldExportMaxHeaderLines = 16;

// A field as a message shows it: short, and no control characters.
std::string Quoted(std::string_view field) {
  std::string q = "'";
  for (size_t i = 0; i < field.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    q += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
  }
  if (field.size() > 40) q += "...";
  return q + "'";
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

template <typename T>
bool ParseNumber(std::string_view field, T& v) {
  field = Trim(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, v);
  // Out of range: from_chars leaves v alone; a magnitude past the type's is taken as infinite.
  if constexpr (std::is_floating_point_v<T>) {
    if (ec == std::errc::result_out_of_range && ptr == end) {
      v = field.front() == '-' ? -INFINITY : INFINITY;
      return true;
    }
  }
  return ec == std::errc() && ptr == end;
}

// Splits on TAB into `fields` (cleared first), at most `limit` + 1 of them.
void SplitTabs(std::string_view line, std::vector<std::string_view>& fields, size_t limit) {
  fields.clear();
  size_t start = 0;
  while (fields.size() <= limit) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// "rate_dps" -> "dps"; a name without '_' has no unit.
std::string UnitOfName(std::string_view name) {
  const size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos || underscore + 1 >= name.size()) return {};
  return std::string(name.substr(underscore + 1));
}

bool IsAccelerometerModel(std::string_view model) { return model == "QV2410" || model == "QV2450"; }

class Parser {
 public:
  Parser(const ReadOptions& options, DataFile& out, ReadError& error, uint64_t size_hint)
      : o_(options), out_(out), error_(error), size_hint_(size_hint) {
    out_ = DataFile{};
  }

  // One line without its LF (a CR before it is taken off here). `terminated` is false for a
  // last line that has no LF. False once the file is found bad (error_ says why).
  bool Line(std::string_view line, bool terminated) {
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > o_.max_line_bytes) {
      return Fail("longer than " + std::to_string(o_.max_line_bytes) + " bytes");
    }
    if (line_ == 1) {
      if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
      return First(line);
    }
    if (!terminated && state_ != State::kPlain) {
      // A writer stopped mid-line (a kill, a full disk): whole rows are kept.
      out_.warnings.push_back("line " + std::to_string(line_) +
                              ": the last line has no line end (cut short); left out");
      return true;
    }
    switch (state_) {
      case State::kTable:
        return TableLine(line);
      case State::kOldHeader:
        return OldHeaderLine(line);
      case State::kOldRows:
        return OldRow(line);
      case State::kLogHeader:
        return LogHeaderLine(line);
      case State::kLogRows:
        return LogRow(line);
      case State::kPlain:
        return PlainLine(line);
    }
    return true;
  }

  bool Finish() {
    if (line_ == 0) return Fail0("the file is empty");
    if (state_ == State::kOldHeader) return Fail("no 'Index' line: the file ends in its header");
    if (state_ == State::kLogHeader) return Fail("the file ends in its header");
    if (state_ == State::kTable) TableTitles();
    if (out_.kind == FileKind::kPlainColumn && out_.columns.empty()) {
      return Fail0("no numbers in the file");
    }
    if (out_.rows() == 0) out_.warnings.push_back("the file holds no rows");
    Period();
    return true;
  }

  // Rows of a table may be read in pieces at once: each piece by a parser of its own that goes
  // on from this one's names line, numbering its lines from `first_line`, with `values_before`
  // values counted against the limit already.
  bool InTable() const { return state_ == State::kTable; }
  size_t lines() const { return line_; }
  uint64_t values() const { return values_; }
  void ContinueTable(const Parser& from, size_t first_line, uint64_t values_before) {
    state_ = State::kTable;
    width_ = from.width_;
    has_axis_ = from.has_axis_;
    line_ = first_line - 1;
    values_ = values_before;
    out_.kind = from.out_.kind;
    out_.axis = from.out_.axis;
    for (const DataColumn& c : from.out_.columns) {
      out_.columns.emplace_back();
      out_.columns.back().name = c.name;
    }
  }
  // Appends what a piece's parser read after this one's.
  void TakePiece(DataFile& piece, size_t lines, uint64_t values) {
    for (size_t c = 0; c < out_.columns.size() && c < piece.columns.size(); ++c) {
      std::vector<float>& to = out_.columns[c].values;
      to.insert(to.end(), piece.columns[c].values.begin(), piece.columns[c].values.end());
      piece.columns[c].values = {};
    }
    out_.axis_values.insert(out_.axis_values.end(), piece.axis_values.begin(),
                            piece.axis_values.end());
    piece.axis_values = {};
    for (auto& kv : piece.header) {
      if (kv.first == "zephrin_recording") out_.kind = FileKind::kRecording;
      if (kv.first == "zephrin_export") out_.kind = FileKind::kExport;
      out_.header.push_back(std::move(kv));
    }
    for (std::string& w : piece.warnings) out_.warnings.push_back(std::move(w));
    line_ = lines;
    values_ = values;
  }
  // Reserves room for `rows` more rows at once (the pieces' total, known before they are joined).
  // Room for `rows` more rows, read from `bytes` of the file. The first time, room for the
  // whole file at that density (within the value limit), so later blocks rarely move the
  // columns; after that the room at least doubles.
  void ReserveRows(size_t rows, size_t bytes) {
    size_t want = 0;
    if (!reserved_ && bytes > 0) {
      reserved_ = true;
      const uint64_t per_row = std::max<uint64_t>(1, out_.columns.size() + (has_axis_ ? 2 : 0));
      const double estimate = static_cast<double>(rows) * static_cast<double>(size_hint_) /
                              static_cast<double>(bytes) * 1.05;
      want = static_cast<size_t>(std::min(estimate, static_cast<double>(o_.max_values / per_row)));
    }
    auto grow = [rows, want](auto& v) {
      if (v.size() + rows > v.capacity() || want > v.capacity()) {
        v.reserve(std::max({v.size() + rows, want, v.capacity() * 2}));
      }
    };
    for (DataColumn& c : out_.columns) grow(c.values);
    if (has_axis_) grow(out_.axis_values);
  }

 private:
  enum class State { kTable, kOldHeader, kOldRows, kLogHeader, kLogRows, kPlain };
  enum class LogStep { kTemperature, kNumSamples, kLoopDelay, kFlagsOrNames, kUnits };

  bool Fail(std::string what) {
    error_.line = line_;
    error_.what = std::move(what);
    return false;
  }
  bool Fail0(std::string what) {
    error_.line = 0;
    error_.what = std::move(what);
    return false;
  }

  bool First(std::string_view line) {
    if (line.substr(0, kOldExportTitle.size()) == kOldExportTitle) {
      out_.kind = FileKind::kOldExport;
      const std::string_view what = line.substr(kOldExportTitle.size());
      if (what == "spectrum") {
        out_.axis = Axis::kFrequency;
      } else if (what != "time plot") {
        return Fail("not a plot's data: " + Quoted(what));
      }
      out_.header.emplace_back("plot", std::string(what));
      state_ = State::kOldHeader;
      return true;
    }
    SplitTabs(line, fields_, 3);
    if (fields_.size() == 3 && fields_[1] == "Date") {
      out_.kind = FileKind::kLogData;
      out_.header.emplace_back("device", std::string(fields_[0]));
      out_.header.emplace_back("date", std::string(fields_[2]));
      accelerometer_ = IsAccelerometerModel(fields_[0]);
      state_ = State::kLogHeader;
      return true;
    }
    const std::string_view trimmed = Trim(line);
    double number = 0;
    SplitTabs(trimmed, fields_, 0);
    const size_t space = trimmed.find(' ');
    const std::string_view first_field =
        space == std::string_view::npos ? fields_[0] : fields_[0].substr(0, space);
    if (trimmed.empty() || trimmed.front() == '#' || ParseNumber(first_field, number)) {
      out_.kind = FileKind::kPlainColumn;
      state_ = State::kPlain;
      return PlainLine(line);  // the first line is read as the next ones are
    }
    return NamesLine(line);
  }

  // ---- names line, '#' header and footer, rows: recordings, the export, any such table ----

  bool NamesLine(std::string_view line) {
    out_.kind = FileKind::kTable;
    state_ = State::kTable;
    SplitTabs(line, fields_, o_.max_columns);
    if (fields_.size() > o_.max_columns) {
      return Fail("more than " + std::to_string(o_.max_columns) + " columns");
    }
    size_t first = 0;
    if (fields_[0] == "time_s") {
      has_axis_ = true;
      first = 1;
    } else if (fields_[0] == "freq_hz") {
      has_axis_ = true;
      out_.axis = Axis::kFrequency;
      first = 1;
    }
    for (size_t i = first; i < fields_.size(); ++i) {
      const std::string_view name = Trim(fields_[i]);
      if (name.empty()) return Fail("column " + std::to_string(i + 1) + " has no name");
      DataColumn c;
      c.name = std::string(name);
      c.title = c.name;
      c.unit = UnitOfName(name);
      out_.columns.push_back(std::move(c));
    }
    width_ = fields_.size();
    return true;
  }

  bool TableLine(std::string_view line) {
    if (!line.empty() && line.front() == '#') {
      HeaderComment(line);
      return true;
    }
    if (line.empty()) return true;
    if (!Grow()) return false;
    size_t n = 0;
    size_t start = 0;
    while (true) {
      const size_t tab = line.find('\t', start);
      const std::string_view field =
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (n >= width_) return TooMany(line);
      if (has_axis_ && n == 0) {
        double t = 0;
        if (!ParseNumber(field, t)) return NotANumber(n, field);
        out_.axis_values.push_back(t);
      } else {
        float v = 0;
        if (!ParseNumber(field, v)) return NotANumber(n, field);
        out_.columns[n - (has_axis_ ? 1 : 0)].values.push_back(v);
      }
      ++n;
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (n != width_) {
      return Fail(std::to_string(n) + " fields where the names line has " + std::to_string(width_));
    }
    return true;
  }

  void HeaderComment(std::string_view line) {
    line.remove_prefix(1);
    line = Trim(line);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return;  // a plain comment
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (key == "zephrin_recording") out_.kind = FileKind::kRecording;
    if (key == "zephrin_export") out_.kind = FileKind::kExport;
    out_.header.emplace_back(std::string(key), std::string(value));
  }

  // "# columns: time_s=Time (s); rate_dps=Rate (deg/s)" gives the columns' titles.
  void TableTitles() {
    const std::string* titles = out_.Header("columns");
    if (titles == nullptr) return;
    std::string_view rest = *titles;
    while (!rest.empty()) {
      const size_t semi = rest.find(';');
      const std::string_view item = rest.substr(0, semi);
      const size_t eq = item.find('=');
      if (eq != std::string_view::npos) {
        const std::string_view name = Trim(item.substr(0, eq));
        for (DataColumn& c : out_.columns) {
          if (c.name == name) c.title = std::string(Trim(item.substr(eq + 1)));
        }
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }

  // ---- the older export: a title, "Key TAB value" lines, "Index TAB ...", indexed rows ----

  bool OldHeaderLine(std::string_view line) {
    SplitTabs(line, fields_, o_.max_columns);
    if (fields_[0] == "Index") {
      if (fields_.size() < 2) return Fail("the 'Index' line names no column");
      if (fields_.size() > o_.max_columns) {
        return Fail("more than " + std::to_string(o_.max_columns) + " columns");
      }
      const std::string* unit = out_.Header("Unit");
      for (size_t i = 1; i < fields_.size(); ++i) {
        if (out_.axis == Axis::kFrequency && fields_[i] == "Frequency (Hz)" && i == 1) {
          has_axis_ = true;
          continue;
        }
        DataColumn c;
        c.name = std::string(fields_[i]);
        c.title = c.name;
        if (c.name == "Value" || c.name == "Amplitude") {
          c.unit = unit != nullptr ? *unit : "";
          out_.preferred_column = out_.columns.size();
        }
        out_.columns.push_back(std::move(c));
      }
      width_ = fields_.size();
      index_ = out_.axis == Axis::kFrequency ? -1 : 0;  // time plot rows count from 1
      state_ = State::kOldRows;
      return true;
    }
    if (line_ > kOldExportMaxHeaderLines) return Fail("no 'Index' line in the header");
    if (fields_.size() != 2) {
      return Fail("expected a header line 'name TAB value' or the 'Index' line, found " +
                  Quoted(line));
    }
    out_.header.emplace_back(std::string(fields_[0]), std::string(fields_[1]));
    return true;
  }

  bool OldRow(std::string_view line) {
    if (line.empty()) return true;
    if (!Grow()) return false;
    SplitTabs(line, fields_, width_);
    if (fields_.size() != width_) return WrongWidth();
    int64_t index = 0;
    if (!ParseNumber(fields_[0], index)) return NotANumber(0, fields_[0]);
    if (index != index_ + 1) {
      return Fail("index " + std::to_string(index) + " where " + std::to_string(index_ + 1) +
                  " was due");
    }
    index_ = index;
    size_t c = 0;
    for (size_t i = 1; i < width_; ++i) {
      if (has_axis_ && i == 1) {
        double hz = 0;
        if (!ParseNumber(fields_[i], hz)) return NotANumber(i, fields_[i]);
        out_.axis_values.push_back(hz);
        continue;
      }
      float v = 0;
      if (!ParseNumber(fields_[i], v)) return NotANumber(i, fields_[i]);
      out_.columns[c++].values.push_back(v);
    }
    return true;
  }

  // ---- Log Data: model/date, temperature, count, delay, flag lines, names, units, rows ----

  bool LogHeaderLine(std::string_view line) {
    switch (log_step_) {
      case LogStep::kTemperature:
        return LogKeyed(line, "Temperature", "  dgrC", "temperature_c", LogStep::kNumSamples);
      case LogStep::kNumSamples:
        return LogKeyed(line, "Num Samples", "", "num_samples", LogStep::kLoopDelay);
      case LogStep::kLoopDelay:
        return LogKeyed(line, "Loop Delay", " mS", "loop_delay_ms", LogStep::kFlagsOrNames);
      case LogStep::kFlagsOrNames:
        return LogFlagOrNames(line);
      case LogStep::kUnits:
        return LogUnits(line);
    }
    return true;
  }

  bool LogKeyed(std::string_view line, std::string_view key, std::string_view suffix,
                const char* header_key, LogStep next) {
    SplitTabs(line, fields_, 2);
    double v = 0;
    std::string_view value = fields_.size() == 2 ? fields_[1] : std::string_view();
    const bool has_suffix =
        value.size() >= suffix.size() && value.substr(value.size() - suffix.size()) == suffix;
    if (has_suffix) value.remove_suffix(suffix.size());
    if (fields_.size() != 2 || fields_[0] != key || !has_suffix || !ParseNumber(value, v)) {
      return Fail("expected '" + std::string(key) + "' TAB a number" +
                  (suffix.empty() ? std::string() : " and '" + std::string(suffix) + "'") +
                  ", found " + Quoted(line));
    }
    out_.header.emplace_back(header_key, std::string(Trim(value)));
    log_step_ = next;
    return true;
  }

  bool LogFlagOrNames(std::string_view line) {
    // The two optional lines, each only in its place: accelerometers "Powerdown on" then
    // "Self Test On"; the gyros "Neg Self Test On" then "Pos Self Test On".
    const std::string_view first = accelerometer_ ? "Powerdown on" : "Neg Self Test On";
    const std::string_view second = accelerometer_ ? "Self Test On" : "Pos Self Test On";
    if (line == first && flags_ == 0) {
      out_.header.emplace_back("flag", std::string(line));
      flags_ = 1;
      return true;
    }
    if (line == second && flags_ < 2) {
      out_.header.emplace_back("flag", std::string(line));
      flags_ = 2;
      return true;
    }
    if (!line.empty() && line.front() != '\t') {
      return Fail("expected '" + std::string(first) + "', '" + std::string(second) +
                  "' or the names line (which starts with a TAB), found " + Quoted(line));
    }
    SplitTabs(line, fields_, o_.max_columns);
    if (fields_.size() > o_.max_columns) {
      return Fail("more than " + std::to_string(o_.max_columns) + " columns");
    }
    for (size_t i = 1; i < fields_.size(); ++i) {
      DataColumn c;
      c.name = std::string(fields_[i]);
      c.title = c.name;
      out_.columns.push_back(std::move(c));
    }
    log_step_ = LogStep::kUnits;
    return true;
  }

  bool LogUnits(std::string_view line) {
    SplitTabs(line, fields_, o_.max_columns + 2);
    const size_t names = out_.columns.size();
    // "Sample" TAB each input's unit and a TAB, then "DgrC" when the temperature is logged: a
    // log without the temperature ends its units line with a TAB.
    size_t units = fields_.size() - 1;
    if (units == names + 1 && fields_.back().empty()) --units;
    if (fields_[0] != "Sample" || units != names) {
      return Fail("expected the units line, 'Sample' and a unit for each of the " +
                  std::to_string(names) + " names, found " + Quoted(line));
    }
    for (size_t i = 0; i < names; ++i) out_.columns[i].unit = std::string(fields_[i + 1]);
    width_ = names + 1;
    state_ = State::kLogRows;
    return true;
  }

  bool LogRow(std::string_view line) {
    if (line.empty()) return true;
    if (!Grow()) return false;
    SplitTabs(line, fields_, width_);
    if (fields_.size() != width_) return WrongWidth();
    int64_t number = 0;
    if (!ParseNumber(fields_[0], number)) return NotANumber(0, fields_[0]);
    // Each run numbers its rows from 1 again: a 1 starts a block, anything else follows on.
    if (number == 1) {
      out_.block_starts.push_back(out_.rows());
    } else if (number != index_ + 1 || out_.block_starts.empty()) {
      return Fail(
          "sample number " + std::to_string(number) + " where " +
          (out_.block_starts.empty() ? std::string("1") : "1 or " + std::to_string(index_ + 1)) +
          " was due");
    }
    index_ = number;
    for (size_t i = 1; i < width_; ++i) {
      float v = 0;
      if (!ParseNumber(fields_[i], v)) return NotANumber(i, fields_[i]);
      out_.columns[i - 1].values.push_back(v);
    }
    return true;
  }

  // ---- a plain column (or columns) of numbers ----

  bool PlainLine(std::string_view line) {
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) return true;
    plain_.clear();
    size_t start = 0;
    while (start < line.size()) {
      const size_t end = line.find_first_of(" \t", start);
      const std::string_view field = line.substr(start, end - start);
      if (!field.empty()) {
        if (plain_.size() >= o_.max_columns) {
          return Fail("more than " + std::to_string(o_.max_columns) + " columns");
        }
        float v = 0;
        if (!ParseNumber(field, v)) return NotANumber(plain_.size(), field);
        plain_.push_back(v);
      }
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    if (out_.columns.empty()) {
      for (size_t i = 0; i < plain_.size(); ++i) {
        DataColumn c;
        c.name = plain_.size() == 1 ? "value" : "value_" + std::to_string(i + 1);
        c.title = c.name;
        out_.columns.push_back(std::move(c));
      }
      width_ = plain_.size();
    }
    if (plain_.size() != width_) {
      return Fail(std::to_string(plain_.size()) + " numbers where the first row has " +
                  std::to_string(width_));
    }
    if (!Grow()) return false;
    for (size_t i = 0; i < width_; ++i) out_.columns[i].values.push_back(plain_[i]);
    return true;
  }

  // ---- shared ----

  // Counts one more row against the limit, and reserves room from the file's size at the first.
  bool Grow() {
    const uint64_t per_row = out_.columns.size() + (has_axis_ ? 2 : 0);
    values_ += per_row;
    if (values_ > o_.max_values) {
      return Fail("more than " + std::to_string(o_.max_values) +
                  " values: too large to open in memory");
    }
    if (!reserved_ && size_hint_ > 0) {
      reserved_ = true;
      // Rows of the shortest form a value can take ("1\t" each): no file has more.
      const uint64_t most = size_hint_ / (2 * std::max<uint64_t>(1, per_row)) + 1;
      const uint64_t room =
          std::min<uint64_t>(most, o_.max_values / std::max<uint64_t>(1, per_row));
      // Reserve a guess of 12 bytes a value, not the most: a wrong guess costs a doubling.
      const uint64_t guess =
          std::min<uint64_t>(room, size_hint_ / (12 * std::max<uint64_t>(1, per_row)) + 16);
      for (DataColumn& c : out_.columns) c.values.reserve(guess);
      if (has_axis_) out_.axis_values.reserve(guess);
    }
    return true;
  }

  bool NotANumber(size_t field, std::string_view text) {
    return Fail("field " + std::to_string(field + 1) + " " + Quoted(text) + " is not a number");
  }
  bool WrongWidth() {
    return Fail(std::to_string(fields_.size() > width_ ? width_ + 1 : fields_.size()) +
                (fields_.size() > width_ ? " or more" : "") + " fields where the header has " +
                std::to_string(width_));
  }
  bool TooMany(std::string_view) {
    return Fail("more fields than the " + std::to_string(width_) + " the names line has");
  }

  void Period() {
    double period = 0;
    std::string from;
    if (o_.sample_period_s > 0 && std::isfinite(o_.sample_period_s)) {
      period = o_.sample_period_s;
      from = "--sample-period";
    }
    const auto positive = [](const std::string* text, double& v) {
      return text != nullptr && ParseNumber(std::string_view(*text), v) && v > 0 &&
             std::isfinite(v);
    };
    double v = 0;
    if (period == 0 && out_.kind == FileKind::kOldExport) {
      const char* key = out_.axis == Axis::kFrequency ? "Bin width (Hz)" : "Sample period (s)";
      if (positive(out_.Header(key), v)) {
        period = v;
        from = key;
      }
    }
    // An export names its own spacing; a recording its measured rate (at its end).
    const char* spacing = out_.axis == Axis::kFrequency ? "bin_width_hz" : "sample_period_s";
    if (period == 0 && out_.kind != FileKind::kOldExport && positive(out_.Header(spacing), v)) {
      period = v;
      from = spacing;
    }
    if (period == 0 && out_.axis == Axis::kTime && positive(out_.Header("rate_measured_hz"), v)) {
      period = 1.0 / v;
      from = "rate_measured_hz";
    }
    const size_t n = out_.axis_values.size();
    if (period == 0 && n >= 2) {
      const double span = out_.axis_values[n - 1] - out_.axis_values[0];
      if (span > 0 && std::isfinite(span)) {
        period = span / static_cast<double>(n - 1);
        from = out_.axis == Axis::kFrequency ? "frequency column" : "time column";
      }
    }
    if (period == 0) {
      period = 1.0;
      from = "none in the file";
      out_.warnings.push_back(std::string("the file gives no ") +
                              (out_.axis == Axis::kFrequency ? "bin width: 1 Hz a row is taken"
                                                             : "sample period: 1 s a row is taken "
                                                               "(--sample-period gives one)"));
    }
    out_.sample_period = period;
    out_.period_from = from;
  }

  const ReadOptions& o_;
  DataFile& out_;
  ReadError& error_;
  uint64_t size_hint_;
  size_t line_ = 0;
  State state_ = State::kPlain;
  LogStep log_step_ = LogStep::kTemperature;
  bool accelerometer_ = false;
  int flags_ = 0;
  bool has_axis_ = false;
  size_t width_ = 0;
  int64_t index_ = 0;
  uint64_t values_ = 0;
  bool reserved_ = false;
  std::vector<std::string_view> fields_;
  std::vector<float> plain_;
};

// Feeds `parser` the lines of `text`; the part after the last LF, if any, is a line without end.
bool FeedLines(Parser& parser, std::string_view text, std::string_view& rest) {
  size_t start = 0;
  while (true) {
    const void* nl = std::memchr(text.data() + start, '\n', text.size() - start);
    if (nl == nullptr) break;
    const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - text.data());
    if (!parser.Line(text.substr(start, end - start), true)) return false;
    start = end + 1;
  }
  rest = text.substr(start);
  return true;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

constexpr unsigned kMostThreads = 8;

// The rows after the header, read in pieces at once, then joined in order. A piece that fails,
// or takes the value count past the limit, is read again alone after the pieces before it, so
// the error is the one a reading from the start would give, on the same line.
bool ReadTablePieces(Parser& parser, std::string_view rest, const ReadOptions& options,
                     ReadError& error) {
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t count = std::clamp<size_t>(
      rest.size() / std::max<size_t>(options.least_piece_bytes, 1), 1, std::min(hw, kMostThreads));
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t k = 1; k <= count && start < rest.size(); ++k) {
    size_t end = k == count ? rest.size() : rest.size() * k / count;
    if (end < rest.size()) {
      const void* nl = std::memchr(rest.data() + end, '\n', rest.size() - end);
      end = nl == nullptr ? rest.size()
                          : static_cast<size_t>(static_cast<const char*>(nl) - rest.data()) + 1;
    }
    if (end > start) pieces.push_back(rest.substr(start, end - start));
    start = end;
  }
  struct Piece {
    DataFile out;
    ReadError error;
    size_t lines = 0;  // the LFs in it
    bool ok = true;
    size_t first_line = 0;
    uint64_t values = 0;
  };
  std::vector<Piece> read(pieces.size());
  auto lines_of = [](std::string_view s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
  };
  // Each piece may hold its share of the values allowed: together they stay within the limit.
  // One that needs more is read again alone with the count of the pieces before it.
  std::vector<ReadOptions> shares(pieces.size(), options);
  for (size_t k = 0; k < pieces.size(); ++k) {
    shares[k].max_values =
        static_cast<uint64_t>(static_cast<unsigned __int128>(options.max_values) *
                              pieces[k].size() / rest.size()) +
        1;
  }
  auto read_piece = [&](size_t k, uint64_t values_before, const ReadOptions& limits) {
    Piece& r = read[k];
    Parser piece(limits, r.out, r.error, pieces[k].size());
    piece.ContinueTable(parser, r.first_line, values_before);
    std::string_view tail;
    const bool last = k + 1 == pieces.size();
    r.ok = FeedLines(piece, pieces[k], tail) && (tail.empty() || !last || piece.Line(tail, false));
    r.values = piece.values() - values_before;
  };
  {
    std::vector<std::thread> threads;
    for (size_t k = 0; k < pieces.size(); ++k) {
      threads.emplace_back([&, k] { read[k].lines = lines_of(pieces[k]); });
    }
    for (std::thread& t : threads) t.join();
  }
  size_t line = parser.lines() + 1;
  for (Piece& r : read) {
    r.first_line = line;
    line += r.lines;
  }
  {
    std::vector<std::thread> threads;
    for (size_t k = 0; k < pieces.size(); ++k) {
      threads.emplace_back([&, k] { read_piece(k, 0, shares[k]); });
    }
    for (std::thread& t : threads) t.join();
  }
  size_t rows = 0;
  for (const Piece& r : read) rows += r.out.rows();
  parser.ReserveRows(rows, rest.size());
  uint64_t values = parser.values();
  for (size_t k = 0; k < read.size(); ++k) {
    Piece& r = read[k];
    if (!r.ok || values + r.values > options.max_values) {
      read[k] = Piece{DataFile{}, ReadError{}, r.lines, true, r.first_line, 0};
      read_piece(k, values, options);
      if (!read[k].ok) {
        error = read[k].error;
        return false;
      }
    }
    values += read[k].values;
    parser.TakePiece(read[k].out, read[k].first_line + read[k].lines - 1, values);
  }
  return true;
}

}  // namespace

bool ReadDataText(std::string_view text, const ReadOptions& options, DataFile& out,
                  ReadError& error) {
  error = ReadError{};
  if (text.size() > options.max_file_bytes) {
    error.what = "larger than " + std::to_string(options.max_file_bytes) + " bytes";
    return false;
  }
  Parser parser(options, out, error, text.size());
  std::string_view rest;
  if (!FeedLines(parser, text, rest)) return false;
  if (!rest.empty() && !parser.Line(rest, false)) return false;
  return parser.Finish();
}

bool ReadDataFile(const std::string& path, const ReadOptions& options, DataFile& out,
                  ReadError& error) {
  error = ReadError{};
  out = DataFile{};
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) {
    error.what = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error.what = path + ": not a regular file";
    return false;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size > options.max_file_bytes) {
    error.what = path + ": larger than " + std::to_string(options.max_file_bytes) + " bytes";
    return false;
  }
  Parser parser(options, out, error, size);
  if (size >= options.pieces_from_bytes && size > 0) {
    // Large blocks, each read whole before its rows are read in pieces at once. read(), not a
    // mapping: a file cut short meanwhile (a log replaced) ends the text instead of faulting.
    // A file up to a block long is read whole: a piece's rows then come from one reading.
    const size_t block_bytes = static_cast<size_t>(
        std::clamp<uint64_t>(size + 1, 1, std::max<size_t>(options.block_bytes, 1)));
    std::vector<char> buf(block_bytes + options.max_line_bytes + 2);
    size_t used = 0;  // bytes in buf: a carried part line, then the block just read
    uint64_t total = 0;
    bool header = true;  // the names line and the '#' lines after it go line by line
    while (true) {
      ssize_t got = 0;
      do {
        got = ::read(f.fd, buf.data() + used, buf.size() - used);
      } while (got < 0 && errno == EINTR);
      if (got < 0) {
        error.what = path + ": " + std::strerror(errno);
        return false;
      }
      total += static_cast<uint64_t>(got);
      if (total > options.max_file_bytes) {
        error.what = path + ": larger than " + std::to_string(options.max_file_bytes) + " bytes";
        return false;
      }
      used += static_cast<size_t>(got);
      const std::string_view filled(buf.data(), used);
      const size_t last_nl = got == 0 ? std::string_view::npos : filled.rfind('\n');
      if (got == 0 || last_nl == std::string_view::npos) {
        if (got == 0 || used == buf.size()) {
          // The end, or a block with no line end at all: what is left is one line.
          if (used > options.max_line_bytes + 1) return parser.Line(filled, true);
          if (got == 0) {
            std::string_view tail;
            if (!FeedLines(parser, filled, tail)) return false;
            if (!tail.empty() && !parser.Line(tail, false)) return false;
            return parser.Finish();
          }
        }
        continue;
      }
      std::string_view text = filled.substr(0, last_nl + 1);
      while (header && !text.empty()) {
        if (parser.InTable() && text.front() != '#') {
          header = false;
          break;
        }
        const size_t end = text.find('\n');
        if (!parser.Line(text.substr(0, end), true)) return false;
        text.remove_prefix(end + 1);
        if (!parser.InTable()) header = false;  // another layout: line by line throughout
      }
      if (!text.empty()) {
        if (parser.InTable()) {
          if (!ReadTablePieces(parser, text, options, error)) return false;
        } else {
          std::string_view none;
          if (!FeedLines(parser, text, none)) return false;
        }
      }
      // The part line after the last line end goes to the front for the next block.
      const size_t rest = used - (last_nl + 1);
      if (rest > options.max_line_bytes + 1) {
        return parser.Line(filled.substr(last_nl + 1), true);
      }
      std::memmove(buf.data(), buf.data() + last_nl + 1, rest);
      used = rest;
    }
  }
  // Read in blocks; a line cut by a block's end is carried into the next. The carry never grows
  // past the longest line allowed.
  constexpr size_t kBlock = size_t{1} << 20;
  std::unique_ptr<char[]> block(new char[kBlock]);
  std::string carry;
  uint64_t total = 0;
  while (true) {
    const ssize_t got = ::read(f.fd, block.get(), kBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      error.what = path + ": " + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    if (total > options.max_file_bytes) {
      error.what = path + ": larger than " + std::to_string(options.max_file_bytes) + " bytes";
      return false;
    }
    std::string_view chunk(block.get(), static_cast<size_t>(got));
    if (!carry.empty()) {
      const void* nl = std::memchr(chunk.data(), '\n', chunk.size());
      if (nl == nullptr) {
        carry.append(chunk);
        if (carry.size() > options.max_line_bytes + 1) return parser.Line(carry, true);
        continue;
      }
      const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - chunk.data());
      carry.append(chunk.substr(0, end));
      if (!parser.Line(carry, true)) return false;
      carry.clear();
      chunk.remove_prefix(end + 1);
    }
    std::string_view rest;
    if (!FeedLines(parser, chunk, rest)) return false;
    carry.assign(rest);
    // A line longer than allowed is refused as it arrives, before it is all in memory.
    if (carry.size() > options.max_line_bytes + 1) return parser.Line(carry, true);
  }
  if (!carry.empty() && !parser.Line(carry, false)) return false;
  return parser.Finish();
}

}  // namespace datafiles
