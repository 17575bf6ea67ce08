#pragma once

#include <cstdint>

namespace tk {

// 0x00BBGGRR, as the window system's RGB() packs it.
using Rgb = uint32_t;

constexpr Rgb RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Rgb>(r) | (static_cast<Rgb>(g) << 8) | (static_cast<Rgb>(b) << 16);
}
constexpr uint8_t Red(Rgb c) { return c & 0xFF; }
constexpr uint8_t Green(Rgb c) { return (c >> 8) & 0xFF; }
constexpr uint8_t Blue(Rgb c) { return (c >> 16) & 0xFF; }

inline constexpr Rgb kBlack = RGB(0, 0, 0);
inline constexpr Rgb kWhite = RGB(255, 255, 255);

}  // namespace tk
