#include "core/settings.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/format.h"
#include "core/program.h"
#include "platform/plain_files.h"
#include "toolkit/app.h"

namespace {

using platform::ReadRegularFile;

// Four short lines; anything much larger is not a settings file.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// A setting's number: the whole value text must be a number (number-print form puts a space on
// each side), rounded to the nearest integer with ties to even, and within [lo, hi]. Anything
// else leaves the field as it was.
template <typename Int>
std::optional<Int> ConvertValue(std::string_view value) {
  const std::optional<double> v = WholeNumber(value);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  // Decide the range on the rounded value: 32767.5 rounds to 32768 and does not fit 16 bits.
  const double r = RoundHalfEvenDouble(*v);
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r > static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::nullopt;
  }
  return static_cast<Int>(r);
}

void ApplyRecord(ProgramState& s, std::string_view record) {
  const size_t eq = record.find('=');
  // No "=", or "=" first: there is no key to take.
  if (eq == std::string_view::npos || eq == 0) return;
  // The writer puts one space on each side of the "=": the key drops the character before it,
  // the value starts one character after it.
  const std::string_view key = record.substr(0, eq - 1);
  const std::string_view value = eq + 2 <= record.size() ? record.substr(eq + 2) : "";
  if (key == "Device") {
    s.DeviceModel = std::string(value);
  } else if (key == "Interface") {
    if (auto v = ConvertValue<int16_t>(value)) s.LinkKind = static_cast<Link>(*v);
  } else if (key == "Plot Samples") {
    if (auto v = ConvertValue<int32_t>(value)) s.PlotSamples = *v;
  } else if (key == "Port Address") {
    if (auto v = ConvertValue<int16_t>(value)) s.PortAddress = *v;
  }
}

// A reason sentence ("It is a directory, not a plain file.") as words inside a sentence.
std::string InParentheses(std::string reason) {
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  if (reason.rfind("It ", 0) == 0) reason[0] = 'i';
  return reason;
}

}  // namespace

void ParseSettings(ProgramState& s, std::string_view content) {
  size_t pos = 0;
  while (pos < content.size()) {
    // A line ends at CR, LF or CR LF; within it a comma ends a record too.
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    pos = end + 1;
    if (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n') ++pos;
    while (true) {
      const size_t comma = line.find(',');
      std::string_view record = line.substr(0, comma);
      const size_t first = record.find_first_not_of(' ');
      record.remove_prefix(first == std::string_view::npos ? record.size() : first);
      ApplyRecord(s, record);
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
  }
}

std::string SettingsText(const ProgramState& s) {
  std::string out;
  out += "Device = " + s.DeviceModel + "\r\n";
  out += "Interface = " + NumberPrint(static_cast<int16_t>(s.LinkKind)) + "\r\n";
  out += "Plot Samples = " + NumberPrint(s.PlotSamples) + "\r\n";
  out += "Port Address = " + NumberPrint(s.PortAddress) + "\r\n";
  return out;
}

void ReadSettings(Program& p) {
  // A write-back killed before its rename left its temporary; nothing else will ever take it.
  platform::RemoveStaleTemporaries(p.settings_file);
  p.settings_unread.clear();
  std::string content;
  std::string reason;
  bool missing = false;
  if (ReadRegularFile(p.settings_file, kMaxSettingsBytes, content, reason, missing)) {
    ParseSettings(p.state, content);
  } else if (!missing) {
    p.settings_unread = reason;
    p.app.MsgBox("The settings file " + p.settings_file + " is not read:\r\n" + reason +
                 "\r\nThe program starts with its default settings.");
  }
}

std::string WriteSettings(Program& p) {
  // A file that was there but not read holds settings this session never saw: writing this
  // session's would lose them. (A file removed meanwhile is made anew.)
  if (!p.settings_unread.empty() && platform::NameExists(p.settings_file)) {
    const std::string kind = platform::NotARegularFileKind(p.settings_file);
    p.app.MsgBox("The settings file " + p.settings_file + " could not be read (" +
                 InParentheses(p.settings_unread) +
                 "), so it was not replaced; the settings of this session are not saved.");
    return kind.empty() ? p.settings_unread : "It is " + kind + ", not a plain file.";
  }
  if (platform::IsReadOnlyFile(p.settings_file)) {
    p.app.MsgBox("The settings file " + p.settings_file +
                 " is read-only, so it was not replaced; the settings of this session are not "
                 "saved.");
    return "It is read-only.";
  }
  const std::string reason = platform::ReplaceRegularFile(p.settings_file, SettingsText(p.state));
  if (!reason.empty()) {
    // Said on standard error, where a script or the session log keeps it.
    std::fprintf(stderr,
                 "zephrin-eval: the settings were not saved to %s: %s The old file is kept.\n",
                 p.settings_file.c_str(), reason.c_str());
  }
  return reason;
}
