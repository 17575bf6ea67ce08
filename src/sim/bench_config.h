#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// What the simulated bench feeds its chips, and how it behaves on the bus. Every gyro sees the
// same rate, every accelerometer the same tilt and vibration.
struct BenchConfig {
  double rate_amp = 30.0;      // degrees/s, amplitude of the rate sine
  double rate_hz = 7.0;        // its frequency
  double rate_offset = 0.0;    // degrees/s added to it
  double gyro_st_dps = 50.0;   // rate shift under self-test (+ positive, - negative)
  double accel_tilt_g = 0.25;  // static X acceleration, g
  double accel_y_g = -0.10;    // static Y acceleration, g
  double vib_g = 0.05;         // vibration amplitude on both axes, g
  double vib_hz = 3.0;         // vibration frequency
  double accel_st_g = 0.5;     // X shift under the accelerometer's self-test, g
  double aux1_v = 1.25;        // auxiliary input 1, volts (0..5)
  double aux2_v = 3.30;        // auxiliary input 2, volts (0..5)
  double noise = 1.0;          // converter noise, LSB rms (0: none)
  double temp_c = 25.0;        // board temperature, degrees C
  double temp_drift = 0.5;     // slow drift amplitude around temp_c, degrees C (10 min period)
  uint64_t seed = 1;           // noise generator seed
  bool bus_timing = true;      // about 1 microsecond per port access, as the real bus
  uint16_t port = 0x378;       // base address the simulated parallel port answers at
  bool board = true;           // false: no board on the port nor on the card's SPI side
  bool virtual_clock = false;  // the run on the bench's modelled time instead of the real clock

  // Sensor noise of each chip's main input (a gyro's rate in degrees/s, an accelerometer's axes
  // in g), added to the converter noise, from its own generator seeded from `seed`; 0 leaves it
  // out.
  double white_density = 0;     // one-sided amplitude density, unit/sqrt(Hz)
  double bias_instability = 0;  // flicker floor B: the Allan deviation levels at 0.664 B, unit
  double rate_random_walk = 0;  // K, unit/sqrt(s): the Allan deviation at 3 s is K
  double bias_tempco = 0;       // unit per degree C away from 25 C
};

// Reads "KEY=VALUE,KEY=VALUE,..." (blanks around items allowed, empty text keeps every default)
// over `config`. False with `error` naming the item for an unknown key or a bad value; items
// before it have been applied.
bool ParseBenchConfig(std::string_view text, BenchConfig& config, std::string& error);

// The keys, their meaning and defaults, for --help.
std::string BenchConfigHelp();

}  // namespace sim
