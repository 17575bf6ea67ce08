#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Identity of the operating system the program runs on.
class SysInfo {
 public:
  virtual ~SysInfo() = default;
  // "Linux" on Linux; "Windows" where the Windows platform numbers below apply.
  virtual std::string SystemName() = 0;
  // Windows numbering: platform 1 is the 9x family, 2 the NT family.
  virtual int32_t OSPlatform() = 0;
  // Major version plus fraction (5.01 for version 5.1).
  virtual float OSVersion() = 0;
  virtual int32_t OSBuild() = 0;
};

}  // namespace platform
