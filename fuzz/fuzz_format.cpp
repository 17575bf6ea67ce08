// Number reading and showing on any text: what LeadingNumber reads, Format and General show,
// and the text they give reads back to (nearly) the same number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/format.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double v = LeadingNumber(text);
  Check(!std::isnan(v));
  if (const auto whole = WholeNumber(text)) Check(*whole == v);
  if (!std::isfinite(v)) return 0;

  static const char* const kPatterns[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
  for (int d = 0; d < 5; ++d) {
    const std::string shown = Format(v, kPatterns[d]);
    Check(shown.find('E') == std::string::npos);
    if (shown[0] == '-') Check(shown.find_first_of("123456789") != std::string::npos);
    const size_t point = shown.find('.');
    Check(d == 0 ? point == std::string::npos : shown.size() - point - 1 == size_t(d));
    const double back = LeadingNumber(shown);
    Check(std::fabs(back - v) <= 0.5 * std::pow(10.0, -d) * (1 + 1e-9) + std::fabs(v) * 1e-14);
  }

  const std::string g = General(v);
  const double gb = LeadingNumber(g);
  Check(gb == v || std::fabs(gb - v) <= std::fabs(v) * 1e-14);
  const float f = static_cast<float>(v);
  if (std::isfinite(f)) {
    // Subnormal floats read back exactly from fewer digits than their relative error allows.
    const double fb = LeadingNumber(General(f));
    Check(static_cast<float>(fb) == f || std::fabs(fb - f) <= std::fabs(f) * 1e-6);
  }
  Check(RoundHalfEven(v) == RoundHalfEven(RoundHalfEvenDouble(v)));
  return 0;
}
