/*
 * Linux is settled before the Windows numbers are read; off platform 1, version 5.0 still gives
 * "WinNT".
 */
#include "ui/os_identity.h"

#include "platform/sysinfo.h"

namespace ui {

std::string IdentifyOs(platform::SysInfo& sysinfo) {
  if (sysinfo.SystemName() == "Linux") return "Linux";
  if (sysinfo.OSPlatform() != 1) return sysinfo.OSVersion() <= 5.0f ? "WinNT" : "WinXP";
  return sysinfo.OSBuild() > 2000 ? "Win98" : "Win95";
}

}  // namespace ui
