/*
 * Reads bench settings from one comma-separated text and writes the help that lists them. Keys
 * that take a double are rows of kNumberKeys, which serves both the parser and the help; the
 * others need their own branch in ParseBenchConfig and their own line in BenchConfigHelp. Values
 * go into the caller's config item by item, and the first bad item stops the reading.
 */
#include "sim/bench_config.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace sim {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ParseDouble(std::string_view v, double& out) {
  double d = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
  // The whole text must be used up, so 1.5x fails, as does an empty value. from_chars also reads
  // inf and nan, hence the isfinite test.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d)) return false;
  out = d;
  return true;
}

bool ParseUnsigned(std::string_view v, int base, uint64_t max, uint64_t& out) {
  uint64_t u = 0;
  // from_chars takes neither a sign here nor a 0x prefix: in base 16, 0x378 stops after the 0 and
  // is refused, while 378 gives 888.
  const auto r = std::from_chars(v.data(), v.data() + v.size(), u, base);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || u > max) return false;
  out = u;
  return true;
}

// The words match in lower case only, and out keeps its value on any other text.
bool ParseBool(std::string_view v, bool& out) {
  if (v == "1" || v == "on" || v == "true" || v == "yes") {
    out = true;
  } else if (v == "0" || v == "off" || v == "false" || v == "no") {
    out = false;
  } else {
    return false;
  }
  return true;
}

struct NumberKey {
  const char* key;
  // A pointer to member, so one loop can set the field in the caller's config and another read its
  // default from a fresh one.
  double BenchConfig::*field;
  double min;
  double max;
  const char* help;
};

constexpr double kBig = 1e6;

const NumberKey kNumberKeys[] = {
    {"rate_amp", &BenchConfig::rate_amp, -kBig, kBig, "rate sine amplitude, degrees/s"},
    {"rate_hz", &BenchConfig::rate_hz, 0, kBig, "rate sine frequency, Hz"},
    {"rate_offset", &BenchConfig::rate_offset, -kBig, kBig, "rate offset, degrees/s"},
    {"gyro_st_dps", &BenchConfig::gyro_st_dps, -kBig, kBig, "gyro self-test shift, degrees/s"},
    {"accel_tilt_g", &BenchConfig::accel_tilt_g, -kBig, kBig, "static X acceleration, g"},
    {"accel_y_g", &BenchConfig::accel_y_g, -kBig, kBig, "static Y acceleration, g"},
    {"vib_g", &BenchConfig::vib_g, -kBig, kBig, "vibration amplitude, g"},
    {"vib_hz", &BenchConfig::vib_hz, 0, kBig, "vibration frequency, Hz"},
    {"accel_st_g", &BenchConfig::accel_st_g, -kBig, kBig, "accelerometer self-test X shift, g"},
    {"aux1_v", &BenchConfig::aux1_v, -kBig, kBig, "auxiliary input 1, volts"},
    {"aux2_v", &BenchConfig::aux2_v, -kBig, kBig, "auxiliary input 2, volts"},
    {"noise", &BenchConfig::noise, 0, kBig, "converter noise, LSB rms"},
    {"temp_c", &BenchConfig::temp_c, -273.15, kBig, "board temperature, degrees C"},
    {"temp_drift", &BenchConfig::temp_drift, 0, kBig, "slow temperature drift amplitude, C"},
    {"white_density", &BenchConfig::white_density, 0, kBig,
     "main input's white noise, one-sided unit/sqrt(Hz) (deg/s or g); N = D / sqrt(2)"},
    {"bias_instability", &BenchConfig::bias_instability, 0, kBig,
     "main input's flicker bias instability B, unit"},
    {"rate_random_walk", &BenchConfig::rate_random_walk, 0, kBig,
     "main input's rate random walk K, unit/sqrt(s)"},
    {"bias_tempco", &BenchConfig::bias_tempco, -kBig, kBig,
     "main input's bias per degree C from 25 C, unit/C"},
};

std::string Number(double v) {
  char buf[32];
  // The shortest text that reads back as the same double, so 0.1 prints as 0.1. It fits the buffer
  // and gets no terminator, hence the length from r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

bool ParseBenchConfig(std::string_view text, BenchConfig& config, std::string& error) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    // The rest is cut off before the continue below, so each pass shortens the text and the loop
    // ends.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Stray commas are let through: noise=2,,seed=3 sets both.
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      error = "expected KEY=VALUE: " + std::string(item);
      return false;
    }
    const std::string_view key = Trim(item.substr(0, eq));
    const std::string_view value = Trim(item.substr(eq + 1));
    bool ok = false;
    bool known = false;
    for (const NumberKey& k : kNumberKeys) {
      if (key != k.key) continue;
      known = true;
      double d = 0;
      // The range is tested only after a successful parse, and the field is written only when both
      // hold: vib_hz=-1 leaves it as it was and ends in the bad value error.
      ok = ParseDouble(value, d) && d >= k.min && d <= k.max;
      if (ok) config.*k.field = d;
    }
    if (key == "seed") {
      // Not a table row, since a double cannot hold every 64-bit integer exactly.
      known = true;
      uint64_t u = 0;
      ok = ParseUnsigned(value, 10, UINT64_MAX, u);
      if (ok) config.seed = u;
    } else if (key == "bus_timing") {
      known = true;
      ok = ParseBool(value, config.bus_timing);
    } else if (key == "board") {
      known = true;
      ok = ParseBool(value, config.board);
    } else if (key == "clock") {
      known = true;
      ok = value == "real" || value == "virtual";
      if (ok) config.virtual_clock = value == "virtual";
    } else if (key == "port") {
      known = true;
      uint64_t u = 0;
      ok = ParseUnsigned(value, 16, 0xFFFF, u) && u != 0;
      if (ok) config.port = static_cast<uint16_t>(u);
    }
    // Tested before ok, which is also false for an unknown key, so that the message names the
    // right cause.
    if (!known) {
      error = "unknown key: " + std::string(key);
      return false;
    }
    if (!ok) {
      error = "bad value: " + std::string(item);
      return false;
    }
  }
  return true;
}

std::string BenchConfigHelp() {
  const BenchConfig d;
  std::string text = "Simulated bench settings, --simulate=KEY=VALUE,KEY=VALUE,...\n";
  for (const NumberKey& k : kNumberKeys) {
    text += "  " + std::string(k.key) + "=" + Number(d.*k.field) + "  " + k.help + "\n";
  }
  text += "  seed=" + std::to_string(d.seed) + "  noise generator seed\n";
  // The defaults on, 378 and on in these lines are literals, not taken from d, so a new default in
  // BenchConfig must be repeated here.
  text += "  bus_timing=on  about 1 us per port access and the cards' time per request (on/off)\n";
  text += "  port=378  base address of the simulated parallel port, hex\n";
  text += "  board=on  an evaluation board on the port and the cards (off: nothing answers)\n";
  text += std::string("  clock=") + (d.virtual_clock ? "virtual" : "real") +
          "  the run's clock: real, or virtual: the bench's modelled time, where each port\n"
          "    access and card request takes its bus time and each wait what it asks, so the\n"
          "    sample period is as on the bus and hours of capture run in seconds\n";
  return text;
}

}  // namespace sim
