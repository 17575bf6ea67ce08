/*
 * Turns a recording's columns, settings, samples and totals into the lines of its text file, as
 * strings; nothing here opens or writes a file. Columns come first, from the logged inputs and the
 * channel table, and their keys make the first line. Header and footer values go through one "#
 * key: value" writer, with free text first flattened to a single line. Rows are appended to a
 * buffer the caller owns, and the values must come in the order of the columns, since a row
 * carries no keys.
 */
#include "devices/recording_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/state.h"
#include "devices/log_format.h"

namespace {

constexpr char kTab = '\t';

// The column's unit as its key ends and as its title shows it, by the channel's units text.
struct Unit {
  const char* channel_units;
  const char* key;
  const char* shown;
};
// The units text is matched exactly, case included; units not listed here keep their own text in
// the title and its KeyText form in the key.
constexpr Unit kUnits[] = {
    {"G", "g", "g"},
    {"Dgr/S", "dps", "deg/s"},
    {"Volts", "v", "V"},
    {"DgrC", "c", "degC"},
};

// Lower case, every character other than a letter or a digit as '_', no '_' twice.
std::string KeyText(const std::string& text) {
  // "Ain (2) V" becomes "ain_2_v": the space and bracket collapse into one '_'. A separator at the
  // front is dropped because the key is still empty, one at the end by the last loop.
  std::string key;
  for (const char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum) {
      key += c;
    } else if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if (!key.empty() && key.back() != '_') {
      key += '_';
    }
  }
  while (!key.empty() && key.back() == '_') key.pop_back();
  return key.empty() ? "input" : key;
}

RecordingColumn InputColumn(const ProgramState& s, int16_t input) {
  RecordingColumn c = ChannelColumn(ChannelOf(s, input), "Input " + std::to_string(input));
  // ChannelColumn leaves the temperature's code here, so without this line an input would pass for
  // the temperature column.
  c.input = input;
  return c;
}

void AppendKeyLine(std::string& out, const char* key, const std::string& value) {
  out += "# ";
  out += key;
  out += ": ";
  out += value;
  out += '\n';
}

// A header or footer value never runs onto another line nor starts a row.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == kTab) c = ' ';
  }
  return text;
}

}  // namespace

RecordingColumn ChannelColumn(const ChannelInfo* info, const std::string& fallback) {
  RecordingColumn c;
  const std::string name = info != nullptr ? info->name : fallback;
  const std::string units = info != nullptr ? info->units : "";
  std::string unit_key = units.empty() ? "" : KeyText(units);
  std::string unit_shown = units;
  for (const Unit& u : kUnits) {
    if (units == u.channel_units) {
      unit_key = u.key;
      unit_shown = u.shown;
    }
  }
  std::string base = KeyText(name);
  std::string title = name;
  // The accelerometers' axes by their letter, the gyro's input by what it measures.
  if (unit_key == "g" && !name.empty()) {
    // "X Accel" in "G" gets the key "x_g", while its title keeps the whole name: "X Accel (g)".
    base = KeyText(name.substr(0, 1));
  } else if (unit_key == "dps") {
    base = "rate";
    title = "Rate";
  }
  c.key = unit_key.empty() ? base : base + "_" + unit_key;
  c.title = unit_shown.empty() ? title : title + " (" + unit_shown + ")";
  return c;
}

std::string RecordingNumber(double v) {
  if (std::isnan(v)) return "nan";
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back the same, whatever the
  // locale. A double needs at most 24 characters, so the buffer has ample room.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "nan";
}

std::vector<RecordingColumn> RecordingColumns(const ProgramState& s) {
  std::vector<RecordingColumn> columns;
  for (const int16_t input : LoggedInputs(s)) columns.push_back(InputColumn(s, input));
  if (s.LogTemperature) {
    columns.push_back({RecordingColumn::kTemperatureColumn, "temp_c", "Temperature (degC)"});
  }
  return columns;
}

std::string MeasuredRateField(double hz) {
  std::string field = hz > 0 && std::isfinite(hz) ? RecordingNumber(hz) : "pending";
  // Every result has the same length, so a later rate can overwrite "pending" (7 characters and 17
  // spaces) without moving the bytes after it. A positive double takes at most 23 characters, so
  // the cut below never shortens a number.
  if (field.size() < kMeasuredRateWidth) field.resize(kMeasuredRateWidth, ' ');
  return field.substr(0, kMeasuredRateWidth);
}

std::string RecordingHeaderText(const RecordingHeader& h,
                                const std::vector<RecordingColumn>& columns,
                                size_t& measured_rate_at) {
  std::string out = "time_s";
  std::string described = "time_s=Time (s)";
  for (const RecordingColumn& c : columns) {
    out += kTab;
    out += c.key;
    described += "; " + c.key + "=" + c.title;
  }
  out += '\n';
  AppendKeyLine(out, "zephrin_recording", "1");
  AppendKeyLine(out, "device", OneLine(h.device));
  AppendKeyLine(out, "columns", OneLine(described));
  AppendKeyLine(out, "link", OneLine(h.link));
  AppendKeyLine(out, "rate_asked_hz",
                h.rate_asked_hz > 0 ? RecordingNumber(h.rate_asked_hz) : std::string("fastest"));
  out += "# rate_measured_hz: ";
  // Taken after the key and before the value: a byte offset into this text, which is also the file
  // offset only if the text starts the file.
  measured_rate_at = out.size();
  out += MeasuredRateField(0);
  out += '\n';
  AppendKeyLine(out, "temperature_period_s", RecordingNumber(h.temperature_period_s));
  AppendKeyLine(out, "start_utc", OneLine(h.start_utc));
  AppendKeyLine(out, "program", OneLine(h.program));
  if (!h.bench.empty()) AppendKeyLine(out, "bench", OneLine(h.bench));
  return out;
}

void AppendRecordingRow(std::string& out, double time_s, std::span<const float> values) {
  char buf[64];
  // Microseconds are the run clock's resolution that matters; fixed form, never an exponent.
  const double us = std::round(time_s * 1e6) / 1e6;
  auto r = std::to_chars(buf, buf + sizeof buf, us, std::chars_format::fixed);
  out.append(buf, r.ec == std::errc() ? r.ptr : buf);
  for (const float v : values) {
    out += kTab;
    // Written by hand because to_chars can put a sign on a NaN.
    if (std::isnan(v)) {
      out += "nan";
      continue;
    }
    // Converted as a float, not widened to double: 0.1f gives "0.1" rather than
    // 0.10000000149011612.
    r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ec == std::errc() ? r.ptr : buf);
  }
  out += '\n';
}

std::string RecordingFooterText(int64_t rows, int64_t late_samples, double measured_hz,
                                const std::string& ended) {
  std::string out;
  AppendKeyLine(out, "rows", std::to_string(rows));
  AppendKeyLine(out, "late_samples", std::to_string(late_samples));
  // A rate that is zero, negative or NaN is written as "0" here, where the header's field would
  // say "pending".
  AppendKeyLine(out, "rate_measured_hz", measured_hz > 0 ? RecordingNumber(measured_hz) : "0");
  AppendKeyLine(out, "ended", OneLine(ended));
  return out;
}

std::string UtcIso8601(int64_t unix_ms) {
  const std::time_t secs = static_cast<std::time_t>(unix_ms / 1000);
  std::tm tm{};
  // Fills the local tm instead of the static one gmtime shares between callers. Its years count
  // from 1900 and its months from 0, hence the offsets below; 1500 ms gives
  // 1970-01-01T00:00:01.500Z.
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(unix_ms % 1000));
  return buf;
}
