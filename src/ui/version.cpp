/*
 * Gives the build's version string and reads its leading digits as the major number.
 */
#include "ui/version.h"

#include <cctype>

namespace ui {

std::string VersionText() { return ZE_VERSION; }

int MajorVersion() {
  int major = 0;
  for (const char* c = ZE_VERSION; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
    major = major * 10 + (*c - '0');
  }
  return major;
}

}  // namespace ui
