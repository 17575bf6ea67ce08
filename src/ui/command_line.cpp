/*
 * Turns the process arguments into an Options value in one left-to-right pass, and supplies the
 * general part of the help text. Plain words gather into a single argument text, while batch
 * options are only recognised here and handed on unparsed with their values. Problems are reported
 * through the error field, not by exceptions or exit. Rules that tie two options together are
 * checked after the loop, so the order of options doesn't matter to them.
 */
#include "ui/command_line.h"

#include <string_view>

#include "ui/batch_options.h"

namespace ui {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps the length, so an `s` shorter than the prefix simply compares unequal.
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
    // A single dash doesn't make an option: "-x" joins the argument text, as does "--help" once
    // "--" has been seen.
    if (options_ended || !StartsWith(a, "--")) {
      add_argument(a);
    } else if (a == "--") {
      options_ended = true;
    } else if (a == "--help") {
      o.help = true;
    } else if (a == "--batch") {
      o.batch = true;
    } else if (bool takes_value = false; IsBatchOption(a.substr(0, a.find('=')), takes_value)) {
      o.batch_args.push_back(a);
      // "--runs=5" is passed on as one element and "--runs 5" as two; taking the second here keeps
      // "5" out of the argument text. A value missing at the end of the line leaves the name alone
      // in the list.
      const bool inline_value = a.find('=') != std::string::npos;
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
        // The next argument is taken whatever it looks like, so "--trace --help" traces to a file
        // named "--help".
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
    } else {
      o.error = "unknown option " + a;
    }
    // The first error ends the pass; fields set by earlier arguments keep their values.
    if (!o.error.empty()) break;
  }
  if (o.error.empty() && o.trace_times && o.trace_file.empty()) {
    o.error = "--trace-times needs --trace FILE";
  }
  // Cutting at "=" names just the option: "--runs=5" without --batch gives "--runs needs --batch".
  if (o.error.empty() && !o.batch && !o.batch_args.empty()) {
    o.error = o.batch_args.front().substr(0, o.batch_args.front().find('=')) + " needs --batch";
  }
  return o;
}

std::string UsageText() {
  return "Usage: zephrin-eval [OPTION]... [MODEL]\n"
         "Evaluate QV2410, QV2450, QV7720, QV7730 and QV7790 sensor chips on their evaluation\n"
         "boards over a parallel port or a USB SPI adapter card.\n"
         "\n"
         "MODEL (QV2410, QV2450, QV7730 or QV7790, exactly so written) selects that device at\n"
         "start, over the one saved in ZephrinEval.cfg.\n"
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
         "  --batch ...                measure without a window (see Batch mode below)\n"
         "  --help                     show this help and exit\n"
         "  --version                  show the version and exit\n"
         "  --                         end of options; what follows is MODEL text\n";
}

}  // namespace ui
