#pragma once

#include <string>
#include <vector>

namespace ui {

// What the process was asked to do. Options start with "--"; every other argument is part of
// the argument text that may name a device model.
struct Options {
  bool help = false;
  bool version = false;
  bool simulate = false;
  std::string simulate_settings;  // "KEY=VALUE,..." after "--simulate=", empty without
  std::string trace_file;
  std::string command_line;  // the other arguments, joined with single spaces
  std::string error;         // set when the arguments cannot be used; the process exits with 2
};

// `args` without the program's own name. "--" ends the options: what follows is argument text
// even when it starts with "--".
Options ParseCommandLine(const std::vector<std::string>& args);

// The text --help prints.
std::string UsageText();

}  // namespace ui
