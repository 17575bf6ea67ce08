// JSON strings from any bytes: the text is one JSON string literal, valid UTF-8 with no raw
// control character, and bytes that need no escape come through as they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/json_text.h"

namespace {

// Whether `s` is well-formed UTF-8, checked by code points (an independent decoder).
bool WellFormed(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int more = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (more > 0 && i + static_cast<size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string json = ui::JsonText(bytes);
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') std::abort();
  if (!WellFormed(json)) std::abort();
  // Inside: no raw control character, and a quote only after a backslash.
  bool escaped = false;
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    const auto c = static_cast<unsigned char>(json[i]);
    if (c < 0x20) std::abort();
    if (escaped) {
      if (std::string_view("\"\\u").find(static_cast<char>(c)) == std::string_view::npos) {
        std::abort();
      }
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      std::abort();
    }
  }
  if (escaped) std::abort();
  // Well-formed text with nothing to escape is kept byte for byte.
  bool plain = WellFormed(bytes);
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    plain = plain && u >= 0x20 && u != 0x7F && c != '"' && c != '\\';
  }
  if (plain && json != "\"" + std::string(bytes) + "\"") std::abort();
  return 0;
}
