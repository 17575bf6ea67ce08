#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one place where numbers become text and text becomes numbers.

// Nearest integer, ties to even (the rounding of every float-to-integer conversion).
// Values outside the int32 range saturate at its ends; NaN gives 0.
int32_t RoundHalfEven(double v);
// The same rounding without the int32 range: the nearest integer as a double (NaN and infinities
// pass through).
double RoundHalfEvenDouble(double v);

// A formatting pattern "0", "0.0", "0.00", "0.000" or "0.0000": at least one integer digit,
// exactly that many decimals, rounded half away from zero on the decimal value, a leading minus
// sign for negatives ("-0.00" never appears: a value that rounds to zero shows without sign).
// The decimal value is the number's 15-significant-digit form, so 2.675 shows as "2.68"; a float
// widened to double is rounded on its own binary value. Any other pattern shows General(v).
std::string Format(double v, std::string_view pattern);

// The shortest general form of a number shown without a pattern: no grouping, no trailing
// zeros, "." as decimal separator; at most 7 significant digits for a 32-bit float, 15 for a
// double, and no more than it takes to read back the same value. Exponent form ("1.5E-07",
// "1.234568E+07": mantissa, "E", sign, at least two exponent digits) when the decimal exponent is
// below -4 or reaches the digit count: 0.0001 and 1234567 show plainly, 0.00001 as "1E-05",
// 12345678 (float) as "1.234568E+07". Infinity and NaN show as "Inf", "-Inf" and "NaN".
std::string General(float v);
std::string General(double v);
std::string General(int32_t v);
// The shortest decimal text that reads back as the same 32-bit float ("105.46875", "0.1",
// "1e-05"), for data files that keep every bit of a value.
std::string Exact(float v);

// Number-print form of the settings file: a sign position (space or "-"), the decimal digits,
// one trailing space. 888 -> " 888 ", -5 -> "-5 ".
std::string NumberPrint(int32_t v);

// Hexadecimal text: upper-case digits, no prefix, no leading zeros; a negative value shows its
// 32-bit pattern (8 digits).
std::string Hex(int32_t v);

// The number a text field starts with: leading blanks skipped, an optional sign, digits with
// an optional fraction and exponent; 0 when the text does not start with a number.
double LeadingNumber(std::string_view text);

// A text that is one number and nothing else but surrounding spaces (the settings file's values,
// " 2048 "): sign, digits, fraction and exponent as above. nullopt when anything else is there.
std::optional<double> WholeNumber(std::string_view text);
