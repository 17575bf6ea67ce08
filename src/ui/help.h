#pragma once

#include <cstdint>
#include <string>

namespace ui {

// The help viewer's commands the program uses (the same numbers the help viewer takes).
inline constexpr int32_t kHelpContext = 1;  // open the topic of a context number
inline constexpr int32_t kHelpFinder = 11;  // open the topics finder: the contents and search

// The help file in the program's folder, named as the system names it. The Qt help viewer finds
// the HTML topics for it (toolkit/qt/help_window.h).
inline constexpr char kHelpFileName[] = "ZephrinEval.hlp";

// `program_folder` (no trailing separator) + "/" + kHelpFileName.
std::string HelpFilePath(const std::string& program_folder);

}  // namespace ui
