#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LinkType;

namespace ui {

// What `zephrin-eval --batch ...` is asked to measure. Every choice left unset keeps what the
// settings file (or the program's start-up) gives.
struct BatchOptions {
  enum class Action {
    kNone,
    kPlot,
    kLog,
    kSelfTest,
    kSpectrum,
    kReadTemp,
    kNoiseDensity,
    kAllan,
    kRecord
  };

  std::optional<std::string> device;  // a model of the table (core/models.h)
  // --interface NAME[:WHERE]: the row of the link named (devices/link_types.h), nullptr for the
  // saved one; and WHERE as that link reads it (parallel:ADDRESS, usb:SLOT).
  const LinkType* link = nullptr;
  std::optional<int32_t> link_where;
  std::optional<int16_t> input;
  std::optional<int32_t> samples;         // 1..65540
  std::optional<std::string> read_delay;  // milliseconds, as typed into the Read Delay field

  Action action = Action::kNone;
  std::string log_name;                  // --log NAME[:INDEX]
  std::optional<std::string> log_index;  // the file index field; the program's "1" without
  std::optional<std::vector<int16_t>> log_inputs;  // --log-inputs 0,2,3,temp
  bool log_temperature = false;
  bool overwrite = false;  // --overwrite: a log file of that name is replaced, as in the window

  // --psd-segment N and --band LO:HI of --noise-density (0: the default segment).
  int64_t psd_segment = 0;
  double band_lo_hz = 1.0;
  double band_hi_hz = 10.0;

  // --record NAME: NAME.tsv in the working directory, until --duration, --samples or a signal.
  std::string record_name;
  double record_duration_s = 0;  // --duration 2h, 90s, 1.5m, 500ms; 0: no limit
  int64_t record_samples = 0;    // --samples N with --record (any count from 1); 0: no limit
  double record_rate_hz = 0;     // --rate HZ; 0: the link's fastest pace

  int64_t runs = 1;  // --runs K
  bool continuous = false;
  bool json = false;
  bool quiet = false;
  bool save_settings = false;
  // Not an option: set where the clock is chosen. On the bench's modelled clock the start keeps
  // the calibration's long timed passes, which cost no real time there and give the traces the
  // modelled start-up; on the real clock the calibration comes from the clock in milliseconds.
  bool modelled_clock = false;

  // --from FILE: the figures of a file instead of a run (ui/batch_from_file.h), with
  // --sample-period S and --input NAME|N naming the file's column.
  std::optional<std::string> from;
  std::optional<double> sample_period_s;
  std::optional<std::string> input_column;
  // The plot views' options (ui/batch_view_options.h).
  std::optional<std::string> spectrum_window;       // --window none|hann|flattop
  bool db = false;                                  // --db
  std::optional<std::vector<int16_t>> plot_inputs;  // --inputs 0,1
};

// Whether `name` ("--device") is a batch mode option, and whether it takes a value as the next
// argument (or after "=").
bool IsBatchOption(std::string_view name, bool& takes_value);

// Reads the batch options (each "--name" with its value, in the order given). False with
// `error` for an unknown or repeated option, a bad value, no action or two actions.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& error);

// The batch part of --help.
std::string BatchUsageText();

}  // namespace ui
