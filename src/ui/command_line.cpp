/*
 * Turns the argument list into an Options value in one pass from left to right, and builds the
 * help text. The pass stops at the first error, and rules that span several options are checked
 * after it, only if no error is set. Batch options are merely recognised here and collected as
 * text in batch_args. Plain words gather in command_line, which BatchArgumentError later examines
 * to refuse stray words in a batch.
 */
#include "ui/command_line.h"

#include <string_view>

#include "core/models.h"
#include "core/startup.h"
#include "ui/batch_options.h"

namespace ui {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the length of `s`, so a string shorter than the prefix compares unequal and
  // nothing is read past its end.
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

Options ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  bool options_ended = false;
  auto add_argument = [&](const std::string& a) {
    if (!o.command_line.empty()) o.command_line += ' ';
    o.command_line += a;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once "--" has been seen this branch takes every argument, so a later "--help" or "-h" is
    // plain text and sets no flag.
    if (options_ended || !StartsWith(a, "--")) {
      // -h and -V ask for the help and the version too, and stay argument text like every
      // single-dash word.
      if (!options_ended && a == "-h") o.help = true;
      if (!options_ended && a == "-V") o.version = true;
      add_argument(a);
    } else if (a == "--") {
      options_ended = true;
    } else if (a == "--help") {
      o.help = true;
    } else if (a == "--batch") {
      o.batch = true;
    } else if (bool takes_value = false; IsBatchOption(a.substr(0, a.find('=')), takes_value)) {
      o.batch_args.push_back(a);
      const bool inline_value = a.find('=') != std::string::npos;
      // The next argument is taken as the value whatever it looks like, and ++i keeps the loop
      // from reading it again. If the option is the last argument, its name is stored alone and no
      // error is set here.
      if (takes_value && !inline_value && i + 1 < args.size()) o.batch_args.push_back(args[++i]);
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--simulate") {
      o.simulate = true;
    } else if (StartsWith(a, "--simulate=")) {
      o.simulate = true;
      o.simulate_settings = a.substr(std::string_view("--simulate=").size());
      if (o.simulate_settings.empty()) o.error = "--simulate= needs KEY=VALUE settings";
    } else if (a == "--trace") {
      if (i + 1 >= args.size()) {
        o.error = "--trace needs a file name";
      } else {
        o.trace_file = args[++i];
      }
    } else if (StartsWith(a, "--trace=")) {
      o.trace_file = a.substr(std::string_view("--trace=").size());
      if (o.trace_file.empty()) o.error = "--trace= needs a file name";
    } else if (a == "--trace-times") {
      o.trace_times = true;
    } else if (a == "--ready-file") {
      if (i + 1 >= args.size()) {
        o.error = "--ready-file needs a file name";
      } else {
        o.ready_file = args[++i];
      }
    } else if (StartsWith(a, "--ready-file=")) {
      o.ready_file = a.substr(std::string_view("--ready-file=").size());
      if (o.ready_file.empty()) o.error = "--ready-file= needs a file name";
    } else if (a == "--settings") {
      if (i + 1 >= args.size()) {
        o.error = "--settings needs a file name";
      } else {
        o.settings_file = args[++i];
      }
    } else if (StartsWith(a, "--settings=")) {
      o.settings_file = a.substr(std::string_view("--settings=").size());
      if (o.settings_file.empty()) o.error = "--settings= needs a file name";
    } else {
      o.error = "unknown option " + a;
    }
    // Stopping here keeps the first error from being overwritten; flags set by earlier arguments
    // stay set.
    if (!o.error.empty()) break;
  }
  // Tested after the loop so that --trace-times may stand before --trace.
  if (o.error.empty() && o.trace_times && o.trace_file.empty()) {
    o.error = "--trace-times needs --trace FILE";
  }
  if (o.error.empty() && !o.batch && !o.batch_args.empty()) {
    // The front entry is an option's name, since a value is pushed only after its option. Cutting
    // at '=' turns "--inputs=0,1" into "--inputs needs --batch".
    o.error = o.batch_args.front().substr(0, o.batch_args.front().find('=')) + " needs --batch";
  }
  return o;
}

std::string BatchArgumentError(const Options& o) {
  // A batch takes its model from --device: any other word was meant as something else, and a
  // measurement made without it would not be the one asked for.
  if (!o.batch || o.help || o.version || o.command_line.empty()) return {};
  // Names just the first stray word: with "foo bar" in command_line the message quotes 'foo'.
  return "unexpected argument '" + o.command_line.substr(0, o.command_line.find(' ')) +
         "' in batch mode (the model is --device MODEL)";
}

std::string WrapText(std::string_view lead, std::string_view text, size_t width,
                     std::string_view indent) {
  std::string out(lead);
  // Offset in `out` where the current line begins; on the first line `lead` counts towards the
  // width, on later ones `indent` does.
  size_t line_start = 0;
  bool line_has_word = false;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // Two blanks in a row give an empty word, so runs of blanks shrink to one.
    if (word.empty()) continue;
    // The 1 is the joining blank. With no lead, width 5 and "ab cd ef", "cd" gives 2 + 1 + 2 = 5
    // and stays, while "ef" gives 5 + 1 + 2 = 8 and starts a new line. Requiring a word on the
    // line lets an overlong word be placed without an empty line before it.
    if (line_has_word && out.size() - line_start + 1 + word.size() > width) {
      out += '\n';
      line_start = out.size();
      out += indent;
      line_has_word = false;
    }
    if (line_has_word) out += ' ';
    out += word;
    line_has_word = true;
  }
  return out + '\n';
}

std::string UsageText() {
  // The two paragraphs that list models go through WrapText because their length follows the model
  // names. The option lines are broken and aligned by hand, so a new one needs its own line feeds
  // and indentation.
  return "Usage: zephrin-eval [OPTION]... [MODEL]\n" +
         WrapText("",
                  "Evaluate " + ModelNames(" and ") +
                      " sensor chips on their evaluation boards over a parallel port or a "
                      "USB SPI adapter card.",
                  kHelpWidth) +
         "\n" +
         WrapText("",
                  "MODEL (" + ModelNames(" or ", CommandLineSelects) +
                      ", exactly so written) selects that device at start, over the one "
                      "saved in ZephrinEval.cfg.",
                  kHelpWidth) +
         "\n"
         "Options:\n"
         "  --simulate                 run on the simulated bench instead of the hardware\n"
         "  --simulate=KEY=VALUE,...   the same, with the bench settings listed below\n"
         "  --trace FILE               append every parallel port access and every adapter\n"
         "                             driver request to FILE, one line each\n"
         "  --trace-times              start each trace line with the monotonic time in\n"
         "                             microseconds since the trace began\n"
         "  --ready-file FILE          write the main window's caption to FILE once the\n"
         "                             window is up (for scripts and tests)\n"
         "  --settings FILE            read and write the settings in FILE instead of\n"
         "                             ZephrinEval.cfg in the working folder (a start from the\n"
         "                             desktop menu works in the home folder)\n"
         "  --batch ...                measure without a window (see Batch mode below)\n"
         "  -h, --help                 show this help and exit\n"
         "  -V, --version              show the version and exit\n"
         "  --                         end of options; what follows is MODEL text\n";
}

}  // namespace ui
