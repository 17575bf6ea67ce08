#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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
  bool trace_times = false;  // --trace-times: each trace line starts with its time in us
  std::string ready_file;    // written with the main window's caption once the window is up
  bool batch = false;        // --batch: no window, see batch_options.h
  std::vector<std::string> batch_args;  // the batch mode's options with their values
  std::string command_line;             // the other arguments, joined with single spaces
  std::string error;  // set when the arguments cannot be used; the process exits with 2
  // --settings FILE: read and written instead of ZephrinEval.cfg in the working folder.
  std::string settings_file;
};

// `args` without the program's own name. "--" ends the options: what follows is argument text
// even when it starts with "--".
Options ParseCommandLine(const std::vector<std::string>& args);

// Why a batch cannot run with the argument text it was given: every word of a batch is an
// option or its value (the model is --device MODEL), so a stray word is refused, not ignored.
// Empty when there is none, or when -h or -V asks for the help or the version instead.
std::string BatchArgumentError(const Options& options);

// The options part of the text --help prints. main.cpp adds the simulated bench's settings,
// which this layer does not know.
std::string UsageText();

// The help texts' column: `lead` and then the words of `text`, broken at blanks into lines of at
// most `width` characters (a word longer than that stands alone), each line after the first
// starting with `indent`; every line ends with a line feed. Lists of models stay in the column
// however many the table has.
std::string WrapText(std::string_view lead, std::string_view text, size_t width,
                     std::string_view indent = {});
inline constexpr size_t kHelpWidth = 85;

}  // namespace ui
