#pragma once

#include <string>
#include <string_view>

struct Program;

namespace ui {

struct BatchOptions;

// The batch options of the plot views: --window none|hann|flattop and --db for --spectrum (the
// spectrum through that window, its peak in dB re 1 unit as well), and --inputs 0,1 for --plot
// (one sweep and one report per input, in the order given).

// True when `name` is one of them; then `error` says what was wrong with `value`, if anything
// (false returned through `ok`).
bool ApplyBatchViewOption(std::string_view name, const std::string& value, BatchOptions& o,
                          bool& ok, std::string& error);
// Their rules across options: --window and --db need --spectrum, --inputs needs --plot and
// excludes --input and --continuous.
bool CheckBatchViewOptions(const BatchOptions& o, std::string& error);
// Sets the spectrum's window and dB view before the run.
void ApplyBatchView(Program& p, const BatchOptions& o);
// Their lines of --help.
std::string BatchViewUsageText();

}  // namespace ui
