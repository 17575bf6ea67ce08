#include "core/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

// Everything here is locale-independent (to_chars/from_chars): the Qt backend sets the process
// locale from the environment, and a decimal comma must never reach a file or a field.

namespace {

// Decimal digits of a finite, non-negative value: value = 0.digits x 10^(exp10 + 1), that is
// digits[0] is the digit at 10^exp10. No trailing zeros except for the value zero ("0").
struct Decimal {
  std::string digits;
  int exp10 = 0;
};

// Splits the output of to_chars(..., scientific) ("d.ddde+XX") into digits and exponent.
Decimal FromScientific(const char* first, const char* last) {
  Decimal d;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  }
  if (p != last) {
    ++p;
    bool neg = false;
    if (p != last && (*p == '+' || *p == '-')) neg = *p++ == '-';
    int e = 0;
    for (; p != last; ++p) e = e * 10 + (*p - '0');
    d.exp10 = neg ? -e : e;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

template <typename T>
Decimal ToDecimal(T v, int precision /* significant digits, or 0 for shortest */) {
  char buf[64];
  std::to_chars_result r =
      precision > 0
          ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1)
          : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return FromScientific(buf, r.ptr);
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Inf" : "Inf";
}

// Shortest decimal that reads back as `v`, but never more than `max_digits` digits; laid out
// plainly for decimal exponents -4 .. max_digits-1, otherwise in exponent form.
template <typename T>
std::string GeneralForm(T v, int max_digits) {
  if (!std::isfinite(v)) return NonFinite(static_cast<double>(v));
  if (v == 0) return "0";  // also -0
  std::string out = std::signbit(v) ? "-" : "";
  const T a = std::fabs(v);
  Decimal d = ToDecimal(a, 0);
  if (static_cast<int>(d.digits.size()) > max_digits) d = ToDecimal(a, max_digits);
  const int e = d.exp10;
  const std::string& s = d.digits;
  if (e < -4 || e >= max_digits) {
    out += s[0];
    if (s.size() > 1) out += "." + s.substr(1);
    out += e < 0 ? "E-" : "E+";
    const std::string ed = std::to_string(std::abs(e));
    if (ed.size() < 2) out += '0';
    out += ed;
  } else if (e < 0) {
    out += "0." + std::string(-e - 1, '0') + s;
  } else if (static_cast<int>(s.size()) <= e + 1) {
    out += s + std::string(e + 1 - s.size(), '0');
  } else {
    out += s.substr(0, e + 1) + "." + s.substr(e + 1);
  }
  return out;
}

// Adds one to a string of decimal digits.
void Increment(std::string& n) {
  for (size_t i = n.size(); i-- > 0;) {
    if (n[i] != '9') {
      ++n[i];
      return;
    }
    n[i] = '0';
  }
  n.insert(n.begin(), '1');
}

// Decimals of a pattern "0", "0.0" ... "0.0000" (any number of zeros after the point); -1 when
// the text is not such a pattern.
int PatternDecimals(std::string_view pattern) {
  if (pattern == "0") return 0;
  if (pattern.size() < 3 || pattern.substr(0, 2) != "0.") return -1;
  for (char c : pattern.substr(2)) {
    if (c != '0') return -1;
  }
  return static_cast<int>(pattern.size()) - 2;
}

// Extent of a number at the start of `t`: optional sign, digits with an optional fraction, an
// optional exponent. Returns the length (0 when no number starts there).
size_t ScanNumber(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t mantissa_digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissa_digits;
  if (i < t.size() && t[i] == '.') {
    size_t j = i + 1;
    size_t frac = 0;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j, ++frac;
    if (mantissa_digits + frac > 0) i = j;
    mantissa_digits += frac;
  }
  if (mantissa_digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const size_t digits_start = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    if (j > digits_start) i = j;  // "1e" and "1e+" end before the e
  }
  return i;
}

// Converts a text that ScanNumber accepted in full. Too large gives +-infinity, too small 0.
double ConvertNumber(std::string_view t) {
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  double v = 0.0;
  const std::from_chars_result r =
      std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Decide overflow or underflow from the decimal magnitude of the text.
    long mag = 0;
    size_t i = 0;
    while (i < t.size() && t[i] == '0') ++i;
    size_t int_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++int_digits;
    if (int_digits > 0) {
      mag = static_cast<long>(int_digits);
    } else if (i < t.size() && t[i] == '.') {
      ++i;
      while (i < t.size() && t[i] == '0') ++i, --mag;
    }
    const size_t epos = t.find_first_of("eE");
    long ex = 0;
    if (epos != std::string_view::npos) {
      size_t j = epos + 1;
      bool eneg = false;
      if (j < t.size() && (t[j] == '+' || t[j] == '-')) eneg = t[j++] == '-';
      for (; j < t.size(); ++j) {
        if (ex < 100000) ex = ex * 10 + (t[j] - '0');
      }
      if (eneg) ex = -ex;
    }
    v = mag + ex > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return neg ? -v : v;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

double RoundHalfEvenDouble(double v) {
  if (!std::isfinite(v)) return v;
  double r = std::floor(v);
  const double frac = v - r;  // exact for every finite double
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  const double r = RoundHalfEvenDouble(v);
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

std::string Format(double v, std::string_view pattern) {
  const int decimals = PatternDecimals(pattern);
  if (decimals < 0) return General(v);
  if (!std::isfinite(v)) return NonFinite(v);

  // Round on the value's 15-digit decimal form, as the window system does, so 2.675 shows as
  // 2.68 although its binary value lies just below.
  const Decimal d = ToDecimal(std::fabs(v), 15);
  std::string s = d.digits;
  s.resize(15, '0');
  // Digits of |v| x 10^decimals = s x 10^shift.
  const int shift = d.exp10 - 14 + decimals;
  std::string n;
  if (shift >= 0) {
    n = s + std::string(shift, '0');
  } else {
    const int keep = 15 + shift;
    if (keep >= 0) {
      n = s.substr(0, keep);
      if (n.empty()) n = "0";
      if (s[keep] >= '5') Increment(n);  // half away from zero
    } else {
      n = "0";
    }
  }
  const size_t nz = n.find_first_not_of('0');
  n = nz == std::string::npos ? "0" : n.substr(nz);
  const bool zero = n == "0";
  if (static_cast<int>(n.size()) < decimals + 1) n.insert(0, decimals + 1 - n.size(), '0');

  std::string out = (std::signbit(v) && !zero) ? "-" : "";
  out += n.substr(0, n.size() - decimals);
  if (decimals > 0) out += "." + n.substr(n.size() - decimals);
  return out;
}

std::string General(float v) { return GeneralForm(v, 7); }
std::string General(double v) { return GeneralForm(v, 15); }
std::string General(int32_t v) { return std::to_string(v); }

std::string Exact(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return r.ec == std::errc() ? std::string(text, r.ptr) : std::string();
}

std::string NumberPrint(int32_t v) {
  const int64_t w = v;
  return (w < 0 ? "-" : " ") + std::to_string(w < 0 ? -w : w) + " ";
}

std::string Hex(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  if (u == 0) return "0";
  std::string out;
  for (; u != 0; u >>= 4) out.insert(out.begin(), "0123456789ABCDEF"[u & 15]);
  return out;
}

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  text.remove_prefix(i);
  const size_t n = ScanNumber(text);
  return n == 0 ? 0.0 : ConvertNumber(text.substr(0, n));
}

std::optional<double> WholeNumber(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  size_t e = text.size();
  while (e > b && text[e - 1] == ' ') --e;
  const std::string_view t = text.substr(b, e - b);
  const size_t n = ScanNumber(t);
  if (n == 0 || n != t.size()) return std::nullopt;
  return ConvertNumber(t);
}
