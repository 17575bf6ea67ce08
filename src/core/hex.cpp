#include "core/hex.h"

namespace {

// Value of the last four characters of `text` read as hexadecimal digits; anything that is not
// a digit counts as 0 but still takes its digit position.
int32_t HexValue(const std::string& text) {
  const size_t start = text.size() > 4 ? text.size() - 4 : 0;
  int32_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    int32_t d = 0;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    }
    value = value * 16 + d;
  }
  return value;
}

}  // namespace

int32_t HexToLong(const std::string& text) { return HexValue(text); }

int16_t HexToInteger(std::string text) {
  const int32_t value = HexValue(text);
  return static_cast<int16_t>(value >= 32768 ? value - 65536 : value);
}
