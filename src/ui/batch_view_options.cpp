/*
 * Handles the batch options that shape a spectrum or a plot sweep, in three steps. Each option is
 * matched by name and stored in BatchOptions, the finished set is checked for options that do not
 * go together, and then the spectrum's settings are copied into p.plot_view. The check works on
 * the whole set because an option may come before the action it needs.
 */
#include "ui/batch_view_options.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/spectrum_window.h"
#include "core/program.h"
#include "ui/batch_options.h"

namespace ui {

namespace {

// "0,2": input codes 0 to 3, each once.
bool ParseInputs(std::string_view v, std::vector<int16_t>& inputs) {
  inputs.clear();
  while (true) {
    const size_t comma = v.find(',');
    const std::string_view item = v.substr(0, comma);
    int value = -1;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    // from_chars stops at the first character it cannot use, so an end short of the item's end
    // refuses "1x". The empty test refuses "", "0,,1" and the "0," whose last item is empty.
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || value < 0 ||
        value > 3) {
      return false;
    }
    for (int16_t i : inputs) {
      if (i == value) return false;
    }
    inputs.push_back(static_cast<int16_t>(value));
    if (comma == std::string_view::npos) return true;
    v.remove_prefix(comma + 1);
  }
}

}  // namespace

bool ApplyBatchViewOption(std::string_view name, const std::string& value, BatchOptions& o,
                          bool& ok, std::string& error) {
  ok = true;
  // Returns true although the value is bad: the name was recognised, and the failure travels
  // through `ok`.
  auto bad = [&](std::string_view expected) {
    error = std::string(name) + ": " + std::string(expected) + ", not '" + value + "'";
    ok = false;
    return true;
  };
  if (name == "--window") {
    if (!SpectrumWindowFromText(value)) return bad("none, hann or flattop");
    o.spectrum_window = value;
    return true;
  }
  if (name == "--db") {
    o.db = true;
    return true;
  }
  if (name == "--inputs") {
    std::vector<int16_t> inputs;
    if (!ParseInputs(value, inputs)) return bad("inputs 0 to 3, each once, e.g. 0,1");
    // Stored only after the whole list has parsed, so a bad list leaves o.plot_inputs as it was.
    o.plot_inputs = inputs;
    return true;
  }
  return false;
}

bool CheckBatchViewOptions(const BatchOptions& o, std::string& error) {
  using Action = BatchOptions::Action;
  if (o.spectrum_window && o.action != Action::kSpectrum) {
    error = "--window needs --spectrum";
    return false;
  }
  if (o.db && o.action != Action::kSpectrum) {
    error = "--db needs --spectrum";
    return false;
  }
  if (o.plot_inputs) {
    if (o.action != Action::kPlot) {
      error = "--inputs needs --plot";
      return false;
    }
    if (o.input) {
      error = "--inputs and --input exclude each other";
      return false;
    }
    if (o.continuous) {
      error = "--inputs and --continuous exclude each other";
      return false;
    }
  }
  return true;
}

void ApplyBatchView(Program& p, const BatchOptions& o) {
  if (o.spectrum_window) {
    p.plot_view.window = SpectrumWindowFromText(*o.spectrum_window).value_or(SpectrumWindow::kNone);
  }
  // Assigned even without --db, which turns the view off, whereas a missing --window leaves the
  // window already set.
  p.plot_view.db = o.db;
}

std::string BatchViewUsageText() {
  return "  --window none|hann|flattop the spectrum's window (none: the plain transform)\n"
         "  --db                       the spectrum's peak in dB re 1 unit as well\n"
         "  --inputs 0,1               --plot sweeps each input in turn, a report each\n";
}

}  // namespace ui
