#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sysinfo.h"

namespace platform {

// The running kernel as uname reports it, in the SysInfo numbering: the system name ("Linux"),
// the release's major and minor numbers as major + minor / 100 (6.8 gives 6.08, as Windows
// gives 5.01 for 5.1), its patch number as the build, and platform 0 (neither Windows family).
class UnameSysInfo final : public SysInfo {
 public:
  UnameSysInfo();
  std::string SystemName() override { return system_name_; }
  int32_t OSPlatform() override { return 0; }
  float OSVersion() override { return version_; }
  int32_t OSBuild() override { return build_; }

 private:
  std::string system_name_;
  float version_ = 0;
  int32_t build_ = 0;
};

// The leading numbers of a kernel release such as "6.1.0-18-amd64": major 6, minor 1, patch 0.
// A number that is missing, or too long to be one, reads as 0.
struct KernelRelease {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
};
KernelRelease ParseKernelRelease(std::string_view release);

}  // namespace platform
