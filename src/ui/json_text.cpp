/*
 * Turns byte strings and doubles into JSON text, holding no state between calls. JsonText walks
 * its input once, and where no escape is due Utf8Length decides whether a whole sequence is copied
 * or a single byte replaced.
 */
#include "ui/json_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (1 to 4), or 0 when the
// first byte does not start one: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8Length(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < s.size() && b(i) >= lo && b(i) <= hi;
  };
  // Read without a bounds check, so `s` must not be empty; JsonText calls this only while i <
  // s.size().
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The second byte's range does the filtering: E0 80 80 would be overlong, ED A0 80 would be
    // U+D800.
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string JsonText(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    const auto u = static_cast<unsigned char>(s[i]);
    if (u == '"' || u == '\\') {
      out += '\\';
      out += s[i++];
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
      ++i;
    } else if (const size_t n = Utf8Length(s.substr(i)); n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // Skipping just one byte lets the scan resume at the next: E2 82 41 gives two replacements,
      // then "A".
      out += "\\ufffd";
      ++i;
    }
  }
  return out + "\"";
}

std::string JsonDouble(double v) {
  if (!std::isfinite(v)) return "null";
  // Ample: the shortest form of a double needs at most 24 characters. to_chars adds no terminator,
  // hence the string built up to `end`.
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "null";
}

}  // namespace ui
