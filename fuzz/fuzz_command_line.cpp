// The command line on any words: the option reader, the batch options it hands on, and the
// --simulate text with its adapter-card items and the bench's keys. Words are the input split at
// NUL bytes, as argv holds them. Nothing crashes; every refusal says why; a bench setting that
// was taken is a finite number, and a card count taken is not negative.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "links/ezusb.h"
#include "sim/bench_config.h"
#include "sim/usb_card.h"
#include "ui/batch_options.h"
#include "ui/command_line.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckBench(const sim::BenchConfig& c) {
  for (double v :
       {c.rate_amp, c.rate_hz, c.rate_offset, c.gyro_st_dps, c.accel_tilt_g, c.accel_y_g, c.vib_g,
        c.vib_hz, c.accel_st_g, c.aux1_v, c.aux2_v, c.noise, c.temp_c, c.temp_drift,
        c.white_density, c.bias_instability, c.rate_random_walk, c.bias_tempco}) {
    Check(std::isfinite(v));
  }
}

// The --simulate text as main.cpp reads it: the card items first, the rest for the bench.
void Simulate(std::string_view text) {
  sim::UsbCardConfig cards;
  std::string rest;
  std::string error;
  if (!sim::ParseUsbCardConfig(text, cards, rest, error)) {
    Check(!error.empty());
    return;
  }
  Check(rest.size() <= text.size());
  Check(cards.unplug >= -1 && cards.fail_write >= 0 && cards.fail_read >= 0);
  sim::BenchConfig bench;
  if (!sim::ParseBenchConfig(rest, bench, error)) Check(!error.empty());
  CheckBench(bench);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (size_t start = 0; start <= text.size() && args.size() < 64;) {
    const size_t nul = text.find('\0', start);
    const size_t end = nul == std::string_view::npos ? text.size() : nul;
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& a : args) [[maybe_unused]] auto v = ParseVendorId(a);

  const ui::Options o = ui::ParseCommandLine(args);
  [[maybe_unused]] const std::string stray = ui::BatchArgumentError(o);
  if (!o.error.empty()) return 0;
  if (o.simulate) Simulate(o.simulate_settings);
  if (o.batch) {
    ui::BatchOptions b;
    std::string error;
    if (!ui::ParseBatchOptions(o.batch_args, b, error)) Check(!error.empty());
  }
  return 0;
}
