// Hex entry on any text: the long form stays within four digits and the 16-bit form is its
// bit pattern.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t l = HexToLong(text);
  const int16_t i = HexToInteger(text);
  if (l < 0 || l > 65535) std::abort();
  if (static_cast<uint16_t>(i) != static_cast<uint32_t>(l)) std::abort();
  if ((l >= 32768) != (i < 0)) std::abort();
  // Only the last four characters count.
  if (size > 4 && HexToLong(text.substr(size - 4)) != l) std::abort();
  return 0;
}
