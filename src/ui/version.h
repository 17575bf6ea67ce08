#pragma once

#include <string>

namespace ui {

// The program's version as the build gives it ("4.0.0") and its major number (4).
std::string VersionText();
int MajorVersion();

}  // namespace ui
