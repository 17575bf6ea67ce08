#pragma once

#include <string>

namespace platform {
class SysInfo;
}

namespace ui {

// The operating system family the program runs on, as OsName holds it: "WinNT", "WinXP",
// "Win98" or "Win95" from the Windows platform, version and build numbers, or "Linux". On
// "Linux" no port driver needs installing and the USB adapter is available.
std::string IdentifyOs(platform::SysInfo& sysinfo);

}  // namespace ui
