#pragma once

#include <cstdint>
#include <string>

// Hexadecimal entry fields. Each character counts as a digit: 0-9, A-F, a-f give their value,
// anything else 0. Text longer than four characters converts its last four.
int32_t HexToLong(const std::string& text);  // 0..65535
int16_t HexToInteger(std::string text);      // the 16-bit pattern: "FFFF" -> -1
