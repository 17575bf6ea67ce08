/*
 * Builds the help file's path from the program folder with a forward slash.
 */
#include "ui/help.h"

namespace ui {

std::string HelpFilePath(const std::string& program_folder) {
  return program_folder + "/" + kHelpFileName;
}

}  // namespace ui
