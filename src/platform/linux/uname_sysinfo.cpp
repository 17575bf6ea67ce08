/*
 * Splits the release string of uname(2) into numbers once, at construction; a failed call leaves
 * the empty name and zeros.
 */
#include "platform/linux/uname_sysinfo.h"

#include <sys/utsname.h>

namespace platform {

namespace {

// Reads the digits at `pos` and moves past them and one following '.'.
int32_t TakeNumber(std::string_view s, size_t& pos) {
  constexpr int kMaxDigits = 9;  // fits int32
  int64_t value = 0;
  int digits = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    // Digits past the ninth still move pos, so the next number starts in the right place, while
    // the reset keeps value from overflowing.
    if (++digits > kMaxDigits) value = 0;
  }
  if (digits > kMaxDigits) value = 0;
  // Without this step "6.1.0" would give 6, then 0 for both others.
  if (digits > 0 && pos < s.size() && s[pos] == '.') ++pos;
  return static_cast<int32_t>(value);
}

}  // namespace

KernelRelease ParseKernelRelease(std::string_view release) {
  KernelRelease r;
  size_t pos = 0;
  r.major = TakeNumber(release, pos);
  r.minor = TakeNumber(release, pos);
  r.patch = TakeNumber(release, pos);
  return r;
}

UnameSysInfo::UnameSysInfo() {
  utsname u{};
  if (uname(&u) != 0) return;
  system_name_ = u.sysname;
  const KernelRelease r = ParseKernelRelease(u.release);
  version_ = static_cast<float>(r.major + r.minor / 100.0);
  build_ = r.patch;
}

}  // namespace platform
