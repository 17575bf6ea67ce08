/*
 * Turns the batch mode arguments into a BatchOptions and builds the batch part of the help text.
 * ParseBatchOptions walks the arguments once: IsBatchOption looks the name up in kOptions and
 * tells whether a value belongs to it, then Apply checks that value and stores it. Rules between
 * options wait until the walk is over, so the order in which the options are typed does not matter
 * to them. The first problem met fills `error` and ends the parse with false, which can leave the
 * options partly filled, so they are for use only after true.
 */
#include "ui/batch_options.h"

#include <charconv>
#include <cmath>
#include <set>

#include "core/format.h"
#include "core/models.h"
#include "devices/link_types.h"
#include "ui/batch_from_file.h"
#include "ui/batch_view_options.h"
#include "ui/command_line.h"

namespace ui {

namespace {

constexpr int32_t kMostSamples = 65540;  // the last index of the run buffers
constexpr double kLongestReadDelayMs = 60000;

struct Known {
  std::string_view name;
  bool takes_value;
};

// A name listed here also needs handling in Apply or in ApplyBatchViewOption: Apply ends with true
// for a name it has no branch for, so a row added here alone would be accepted and do nothing. The
// flag decides whether the next argument is consumed, so a wrong one shifts the reading of
// everything after it.
constexpr Known kOptions[] = {
    {"--device", true},        {"--interface", true},
    {"--input", true},         {"--samples", true},
    {"--read-delay", true},    {"--plot", false},
    {"--log", true},           {"--log-inputs", true},
    {"--runs", true},          {"--continuous", false},
    {"--self-test", false},    {"--spectrum", false},
    {"--read-temp", false},    {"--json", false},
    {"--quiet", false},        {"--save-settings", false},
    {"--overwrite", false},    {"--noise-density", false},
    {"--allan", false},        {"--psd-segment", true},
    {"--band", true},          {"--from", true},
    {"--sample-period", true}, {"--window", true},
    {"--db", false},           {"--inputs", true},
    {"--record", true},        {"--duration", true},
    {"--rate", true},
};

bool IsModel(std::string_view s) { return FindModel(s) != nullptr; }

// A whole decimal number in [low, high].
bool WholeIn(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "12x", and a number too large for int64_t shows up
  // in ec. The range is tested after `value` is written: 70000 against a limit of 65540 returns
  // false with 70000 left in `value`, so callers read it only after true.
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// NAME or NAME:WHERE, NAME a link's batch name; WHERE is read by that link.
bool ParseInterface(std::string_view v, BatchOptions& o) {
  // Without a colon find gives npos, and substr(0, npos) is the whole text, so "usb" and "usb:2"
  // both look up "usb".
  const size_t colon = v.find(':');
  const LinkType* link = FindLinkTypeNamed(v.substr(0, colon));
  if (link == nullptr) return false;
  o.link = link;
  if (colon == std::string_view::npos) return true;
  int32_t where = 0;
  if (!link->parse_batch_where(v.substr(colon + 1), where)) return false;
  o.link_where = where;
  return true;
}

// What --interface takes, from every link: "parallel[:ADDRESS] (hex) or usb[:SLOT] (0 to 3)".
std::string InterfaceExpected() {
  std::string text;
  for (const LinkType* link : LinkTypes()) {
    if (!text.empty()) text += " or ";
    text += link->batch_expected;
  }
  return text;
}

// "0,2,3,temp": input codes 0..3, each once, and optionally the temperature column.
bool ParseLogInputs(std::string_view v, BatchOptions& o) {
  // The list is gathered in locals and stored only once the whole text has passed, so a refused
  // list leaves the options as they were.
  std::vector<int16_t> inputs;
  bool temperature = false;
  while (true) {
    const size_t comma = v.find(',');
    const std::string_view item = v.substr(0, comma);
    int64_t input = 0;
    // A second "temp" fails this test, then fails WholeIn too, and so ends in the refusal below.
    // An empty item takes the same way out: "0," leaves an empty text after the comma, which is no
    // number.
    if (item == "temp" && !temperature) {
      temperature = true;
    } else if (WholeIn(item, 0, 3, input)) {
      for (int16_t i : inputs) {
        if (i == input) return false;
      }
      inputs.push_back(static_cast<int16_t>(input));
    } else {
      return false;
    }
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
  }
  // "temp" alone is refused: a log needs at least one input beside the temperature.
  if (inputs.empty()) return false;
  o.log_inputs = inputs;
  o.log_temperature = temperature;
  return true;
}

// "LO:HI", two numbers of hertz with 0 <= LO < HI.
bool ParseBand(std::string_view v, BatchOptions& o) {
  const size_t colon = v.find(':');
  if (colon == std::string_view::npos) return false;
  double lo = 0;
  double hi = 0;
  const std::string_view a = v.substr(0, colon);
  const std::string_view b = v.substr(colon + 1);
  const auto ra = std::from_chars(a.data(), a.data() + a.size(), lo);
  const auto rb = std::from_chars(b.data(), b.data() + b.size(), hi);
  // from_chars also reads "nan" and "inf" as doubles. The comparisons are negated so that a NaN on
  // either side fails them, and the last test refuses an infinite HI; an infinite LO already fails
  // against a finite HI. "10:10" is refused because HI must lie above LO.
  if (ra.ec != std::errc() || ra.ptr != a.data() + a.size() || rb.ec != std::errc() ||
      rb.ptr != b.data() + b.size() || !(lo >= 0) || !(hi > lo) || !std::isfinite(hi)) {
    return false;
  }
  o.band_lo_hz = lo;
  o.band_hi_hz = hi;
  return true;
}

// "2h", "90s", "1.5m", "500ms", "1d" or plain seconds: a positive length of time in seconds.
bool ParseDuration(std::string_view v, double& seconds) {
  struct Suffix {
    std::string_view text;
    double seconds;
  };
  static constexpr Suffix kSuffixes[] = {
      {"ms", 1e-3}, {"s", 1}, {"m", 60}, {"h", 3600}, {"d", 86400}};
  double scale = 1;
  for (const Suffix& suffix : kSuffixes) {
    // The text must be longer than the suffix, so a bare "s" keeps its letter and `before` has a
    // character to read.
    if (v.size() > suffix.text.size() && v.ends_with(suffix.text)) {
      // A suffix counts only straight after a digit. "500ms" also ends in "s", but the character
      // before that is 'm', so it can match as milliseconds only.
      const char before = v[v.size() - suffix.text.size() - 1];
      if (before >= '0' && before <= '9') {
        scale = suffix.seconds;
        v.remove_suffix(suffix.text.size());
        break;
      }
    }
  }
  const std::optional<double> n = WholeNumber(v);
  if (!n || !std::isfinite(*n) || !(*n > 0)) return false;
  // "1.5m" arrives here as 1.5 with scale 60 and gives 90. `seconds` is written before the upper
  // limit is tested: 40000d is 3.456e9, above 3.2e9, and returns false with that figure already
  // stored.
  seconds = *n * scale;
  return std::isfinite(seconds) && seconds <= 3.2e9;  // a century
}

// kNone doubles as "no action yet", so any second action is refused, whichever comes first. Apply
// returns this result directly, which carries the error up to the caller.
bool SetAction(BatchOptions& o, BatchOptions::Action a, std::string& error) {
  if (o.action != BatchOptions::Action::kNone) {
    error =
        "--batch takes one action: --plot, --log, --record, --self-test, --spectrum, "
        "--noise-density, --allan or --read-temp";
    return false;
  }
  o.action = a;
  return true;
}

// One option with its value (empty for a flag). False with `error` for a bad value.
bool Apply(std::string_view name, const std::string& value, BatchOptions& o, std::string& error) {
  using Action = BatchOptions::Action;
  // Returns false in every case, so a branch can refuse with a single return. For --runs 0 the
  // text reads "--runs: a number of runs from 1, not '0'".
  auto bad = [&](std::string_view expected) {
    error = std::string(name) + ": " + std::string(expected) + ", not '" + value + "'";
    return false;
  };
  int64_t n = 0;
  // The plot view options are offered the name first; when that call returns true the option is
  // dealt with and `ok` is the result, with none of the branches below tried.
  if (bool ok = true; ApplyBatchViewOption(name, value, o, ok, error)) return ok;
  if (name == "--device") {
    if (!IsModel(value)) return bad(ModelNames(" or "));
    o.device = value;
  } else if (name == "--interface") {
    if (!ParseInterface(value, o)) return bad(InterfaceExpected());
  } else if (name == "--input") {
    o.input_column = value;  // with --from, a column of the file (checked once all are read)
    // A number from 0 to 3 fills both fields, other text only input_column. Whether that other
    // text is acceptable depends on --from, which may still follow on the command line.
    if (WholeIn(value, 0, 3, n)) o.input = static_cast<int16_t>(n);
  } else if (name == "--samples") {
    // A recording takes any count; whether a count above the runs' buffers is refused is
    // known once every option is read.
    if (!WholeIn(value, 1, INT64_MAX, n)) return bad("a sample count from 1 to 65540");
    o.record_samples = n;
    // Above the limit `samples` stays unset while record_samples holds the count. That pair is
    // what ParseBatchOptions later recognises as too many samples for anything but a recording.
    if (n <= kMostSamples) o.samples = static_cast<int32_t>(n);
  } else if (name == "--read-delay") {
    const std::optional<double> ms = WholeNumber(value);
    // Written as a negated comparison so that a NaN would be refused as well.
    if (!ms || !(*ms >= 0) || *ms > kLongestReadDelayMs) {
      return bad("milliseconds from 0 to 60000");
    }
    // The text is kept as typed, not the parsed number; the parse above serves only to check it.
    o.read_delay = value;
  } else if (name == "--plot") {
    return SetAction(o, Action::kPlot, error);
  } else if (name == "--spectrum") {
    return SetAction(o, Action::kSpectrum, error);
  } else if (name == "--noise-density") {
    return SetAction(o, Action::kNoiseDensity, error);
  } else if (name == "--allan") {
    return SetAction(o, Action::kAllan, error);
  } else if (name == "--psd-segment") {
    // n & (n - 1) clears the lowest set bit, which leaves 0 only for a power of two: 1024 & 1023
    // is 0, while 1000 & 999 is 992 and is refused.
    if (!WholeIn(value, 16, int64_t{1} << 24, n) || (n & (n - 1)) != 0) {
      return bad("a power of two from 16 to 16777216");
    }
    o.psd_segment = n;
  } else if (name == "--band") {
    if (!ParseBand(value, o)) return bad("LO:HI in Hz, 0 <= LO < HI");
  } else if (name == "--self-test") {
    return SetAction(o, Action::kSelfTest, error);
  } else if (name == "--read-temp") {
    return SetAction(o, Action::kReadTemp, error);
  } else if (name == "--log") {
    // NAME[:INDEX].
    const size_t colon = value.rfind(':');
    // The last colon splits, so "a:b:3" gives the name "a:b" and the index "3"; without a colon
    // the whole value is the name and log_index stays unset. The path test further down looks at
    // the whole value, so it covers the index too.
    o.log_name = value.substr(0, colon);
    if (colon != std::string::npos) o.log_index = value.substr(colon + 1);
    if (o.log_name.empty()) return bad("a file name, NAME or NAME:INDEX");
    if (o.log_index && o.log_index->empty()) return bad("a file name, NAME or NAME:INDEX");
    // A name, not a path: the file goes to the working directory.
    if (value.find_first_of("/\\") != std::string::npos || value.find("..") != std::string::npos) {
      return bad("a plain file name without '/', '\\' or '..'");
    }
    return SetAction(o, Action::kLog, error);
  } else if (name == "--record") {
    // The explicit length 3 makes the zero byte part of the searched set; as a plain C string the
    // set would end before it.
    if (value.empty() || value.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        value.find("..") != std::string::npos) {
      return bad("a plain file name without '/', '\\' or '..'");
    }
    o.record_name = value;
    return SetAction(o, Action::kRecord, error);
  } else if (name == "--duration") {
    if (!ParseDuration(value, o.record_duration_s)) return bad("a length of time: 2h, 90s, 1.5m");
  } else if (name == "--rate") {
    const std::optional<double> hz = WholeNumber(value);
    if (!hz || !(*hz > 0) || *hz > 1e6) return bad("rows per second, above 0 and up to 1000000");
    o.record_rate_hz = *hz;
  } else if (name == "--log-inputs") {
    if (!ParseLogInputs(value, o))
      return bad("inputs 0 to 3, each once, and 'temp', e.g. 0,2,temp");
  } else if (name == "--runs") {
    if (!WholeIn(value, 1, INT64_MAX, n)) return bad("a number of runs from 1");
    o.runs = n;
  } else if (name == "--continuous") {
    o.continuous = true;
  } else if (name == "--json") {
    o.json = true;
  } else if (name == "--quiet") {
    o.quiet = true;
  } else if (name == "--save-settings") {
    o.save_settings = true;
  } else if (name == "--overwrite") {
    o.overwrite = true;
  } else if (name == "--from") {
    if (value.empty()) return bad("a file to read");
    o.from = value;
  } else if (name == "--sample-period") {
    const std::optional<double> s = WholeNumber(value);
    if (!s || !(*s > 0) || !std::isfinite(*s)) return bad("a sample period in seconds above 0");
    o.sample_period_s = *s;
  }
  return true;
}

}  // namespace

// Needs the exact name, without "=value"; abbreviations are not matched. `takes_value` is left
// untouched when the name is unknown.
bool IsBatchOption(std::string_view name, bool& takes_value) {
  for (const Known& k : kOptions) {
    if (k.name == name) {
      takes_value = k.takes_value;
      return true;
    }
  }
  return false;
}

bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& o, std::string& error) {
  o = BatchOptions{};
  // Holds the names without their values. Besides finding repeats it tells the later checks that
  // an option was typed where its value cannot: --runs 1 leaves `runs` at its default of 1.
  std::set<std::string, std::less<>> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inline_value = false;
    // Only the first '=' splits, so "--log=a=b" gives the value "a=b".
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inline_value = true;
    }
    bool takes_value = false;
    if (!IsBatchOption(name, takes_value)) {
      error = "unknown option " + name;
      return false;
    }
    // An inline value may be empty: "--log=" passes here and is refused in Apply for its empty
    // name.
    if (takes_value && !inline_value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, even with leading dashes, and stepping
      // `i` keeps it from being read as an option itself.
      value = args[++i];
    } else if (!takes_value && inline_value) {
      error = name + " takes no value";
      return false;
    }
    // Tested after the '=' split, so "--runs=2" and "--runs 2" count as the same option.
    if (!seen.insert(name).second) {
      error = name + " given twice";
      return false;
    }
    if (!Apply(name, value, o, error)) return false;
  }
  // Without --from, a column that did not parse as 0 to 3 has no meaning: "--input 7" set
  // input_column but not `input`, and is refused here.
  if (!o.from && o.input_column && !o.input) {
    error = "--input: an input from 0 to 3, not '" + *o.input_column + "'";
    return false;
  }
  // Comes before the test for a missing action, so its message wins when both would apply.
  if (!CheckBatchFromFile(o, seen, error)) return false;
  if (o.action == BatchOptions::Action::kNone) {
    error =
        "--batch needs an action: --plot, --log, --record, --self-test, --spectrum, "
        "--noise-density, --allan or --read-temp";
    return false;
  }
  if (o.continuous && seen.count("--runs") != 0) {
    error = "--runs and --continuous exclude each other";
    return false;
  }
  const bool record = o.action == BatchOptions::Action::kRecord;
  if (o.log_inputs && o.action != BatchOptions::Action::kLog && !record) {
    error = "--log-inputs needs --log or --record";
    return false;
  }
  // Asks `seen` because the band's defaults, 1 and 10 Hz, are values a user could also have typed.
  if ((seen.count("--psd-segment") != 0 || seen.count("--band") != 0) &&
      o.action != BatchOptions::Action::kNoiseDensity) {
    error = "--psd-segment and --band need --noise-density";
    return false;
  }
  if (o.overwrite && o.action != BatchOptions::Action::kLog && !record) {
    error = "--overwrite needs --log or --record";
    return false;
  }
  // True only for a count above 65540: --samples 70000 sets record_samples and leaves `samples`
  // unset, whereas no --samples at all leaves record_samples at 0.
  if (!record && !o.samples && o.record_samples > 0) {
    error =
        "--samples: a sample count from 1 to 65540, not '" + std::to_string(o.record_samples) + "'";
    return false;
  }
  // 0 stands for "not given" in both fields. With both given the message names --rate only.
  if (!record && (o.record_duration_s > 0 || o.record_rate_hz > 0)) {
    error = std::string(o.record_rate_hz > 0 ? "--rate" : "--duration") + " needs --record";
    return false;
  }
  if (record && (o.continuous || seen.count("--runs") != 0)) {
    error = "--record is one stream: --runs and --continuous do not apply";
    return false;
  }
  if (!CheckBatchViewOptions(o, error)) return false;
  // Checked only when both the board and the link are named on the command line; a saved board or
  // link taken from the settings is not looked at here.
  if (o.device && IsQv7720(*o.device) && o.link != nullptr && !ReachesMuxBoard(*o.link)) {
    error = "the " + *o.device + " board is reached over the parallel port only";
    return false;
  }
  return true;
}

// Model names and interface lines come from their tables, so a new row there shows up by itself.
// The rest is fixed text: options, ranges and defaults such as 65540 or 1:10 must be changed here
// together with the code above.
std::string BatchUsageText() {
  std::string interfaces;
  // Nothing is put between the links' texts, so each has to bring its own indent and line end.
  for (const LinkType* link : LinkTypes()) interfaces += link->batch_usage;
  return "Batch mode: zephrin-eval --batch [--simulate[=...]] [OPTION]... ACTION\n"
         "The same measurements without a window or a display; the results on standard\n"
         "output, every message on standard error with its title.\n"
         "\n" +
         WrapText("  --device MODEL             ", ModelNames(" or "), kHelpWidth,
                  "                             ") +
         interfaces +
         "  --input N                  the plotted input (accelerometers 0, 1; gyros 0, 2, 3)\n"
         "  --samples N                samples per run, 1 to 65540 (the Samples list offers\n"
         "                             256 to 32768)\n"
         "  --read-delay MS            wait after each sample, 0 to 60000 ms\n"
         "Actions (one):\n"
         "  --plot                     a sweep (Plot Data); prints the statistics\n"
         "  --spectrum                 a sweep with the spectrum; prints its peak and frequency\n"
         "  --noise-density            a sweep; prints the noise density (Welch, Hann window,\n"
         "                             half overlap) over --band and its floor, and in JSON\n"
         "                             the arrays freq_hz and asd\n"
         "  --psd-segment N            its segment, a power of two (default: the shortest\n"
         "                             resolving 0.1 Hz that the run holds)\n"
         "  --band LO:HI               its band in Hz (default 1:10)\n"
         "  --allan                    a sweep; prints the Allan deviation's N, B (minimum /\n"
         "                             0.664), K and Q, with 68 % bounds (chi-squared, the\n"
         "                             Howe-Allan-Barnes degrees of freedom of each slope's\n"
         "                             noise); white density D reads N = D / sqrt(2)\n"
         "  --log NAME[:INDEX]         a log run (Log Data) into NAME_INDEX.txt in the working\n"
         "                             directory (INDEX default 1); refused when that file\n"
         "                             exists, unless --overwrite\n"
         "  --record NAME              one gap-free recording into NAME.tsv in the working\n"
         "                             directory, until --duration, --samples or SIGINT/SIGTERM\n"
         "                             (refused when NAME.tsv exists, unless --overwrite)\n"
         "  --duration TIME            how long --record goes: 90s, 1.5m, 2h, 1d\n"
         "  --rate HZ                  rows per second of --record (default: the link's fastest)\n"
         "  --self-test                the self-test run (Run Test); prints the report\n"
         "  --read-temp                reads the chip temperature (Read Temp)\n"
         "  --from FILE                --plot or --spectrum over a file instead of a run: a\n"
         "                             recording, a Log Data file, an exported plot's .txt or\n"
         "                             a column of numbers; --input NAME|N its column (from 0)\n"
         "  --sample-period S          seconds from one row of --from FILE to the next\n"
         "  --log-inputs 0,2,3,temp    the inputs a log records, and the temperature column\n"
         "  --overwrite                a log replaces an existing NAME_INDEX.txt, a recording\n"
         "                             NAME.tsv\n" +
         BatchViewUsageText() +
         "  --runs K                   K runs back to back (a log: one file, one header)\n"
         "  --continuous               runs back to back until SIGINT (Ctrl+C)\n"
         "Output:\n"
         "  --json                     one JSON object per run, one line each\n"
         "  --quiet                    no progress on standard error\n"
         "  --save-settings            write ZephrinEval.cfg at the end, as closing the window\n"
         "                             does (otherwise it is only read)\n"
         "Exit status: 0 done, 1 a measurement failed (link, board, adapter or log file) or\n"
         "the log file exists (without --overwrite), 2 bad options, 130 interrupted (a run\n"
         "that was not --continuous; a --record with neither --duration nor --samples ends\n"
         "with 0 on a signal).\n"
         "\n"
         "Example: a 32768-sample QV7730 log on the simulated bench\n"
         "  zephrin-eval --batch --simulate --device QV7730 --interface parallel --samples 32768 "
         "--log run\n";
}

}  // namespace ui
