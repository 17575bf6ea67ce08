#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The five sensor models, once. Everything that depends on the model looks it up here by its
// DeviceModel text, which the settings file, the command line and the Device menu carry.

// What a board's chip is: how it is read and which self-test lines it has.
enum class ModelKind {
  kAccelerometer,  // QV2410, QV2450: two axes, positive self-test, power-down
  kGyro,           // QV7730, QV7790: rate and two auxiliary inputs, both self-test lines
  kQv7720,         // the multiplexer board: self-test in its multiplexer word, parallel port only
};

// One row of a model's channel table: the ChannelTable entry and its conversion.
struct ChannelRow {
  int entry;
  const char* name;
  const char* units;
  double scale;  // the quotient in double; the table keeps it as a float
  int32_t offset;
};

struct Model {
  const char* name;  // the DeviceModel text, as the Device menu shows it
  ModelKind kind;
  std::array<ChannelRow, 3> rows;  // conversion rules: 1/codes-per-unit of the chip or the ADC
  int row_count;
  int32_t full_code;        // the largest code a sample read returns (12 or 14 data bits)
  bool negative_self_test;  // the ST Neg line drives the chip
  // The rate channel's title word: the QV7720 and QV7730 titles have always been spelt "Gryo".
  const char* rate_title;
};

inline constexpr std::array<Model, 5> kModels = {{
    {"QV2410",
     ModelKind::kAccelerometer,
     {{{0, "X accel", "G", 1.0 / 820.0, 2048}, {1, "Y accel", "G", 1.0 / 820.0, 2048}}},
     2,
     0xFFF,
     false,
     ""},
    {"QV2450",
     ModelKind::kAccelerometer,
     {{{0, "X accel", "G", 1.0 / 256.0, 2048}, {1, "Y accel", "G", 1.0 / 256.0, 2048}}},
     2,
     0xFFF,
     false,
     ""},
    {"QV7720",
     ModelKind::kQv7720,
     {{{0, "Gyro", "Dgr/S", 1.0 / 81.92, 8191},
       {2, "Ain1", "Volts", 5.0 / 16383.0, 0},
       {3, "Ain2", "Volts", 5.0 / 16383.0, 0}}},
     3,
     0x3FFF,
     false,
     " Gryo"},
    {"QV7730",
     ModelKind::kGyro,
     {{{0, "Gyro", "Dgr/S", 1.0 / 10.2375, 2048},
       {2, "Ain1", "Volts", 5.0 / 4095.0, 0},
       {3, "Ain2", "Volts", 5.0 / 4095.0, 0}}},
     3,
     0xFFF,
     true,
     " Gryo"},
    {"QV7790",
     ModelKind::kGyro,
     {{{0, "Gyro", "Dgr/S", 1.0 / 4.095, 2048},
       {2, "Ain1", "Volts", 5.0 / 4095.0, 0},
       {3, "Ain2", "Volts", 5.0 / 4095.0, 0}}},
     3,
     0xFFF,
     true,
     " Gyro"},
}};

// The model of that DeviceModel text; nullptr for "None" and every other text.
const Model* FindModel(std::string_view name);
// Whether the text names a model of that kind.
bool IsModelKind(std::string_view name, ModelKind kind);
// "QV2410" and "QV2450".
bool IsAccelerometer(std::string_view name);
// "QV7720".
bool IsQv7720(std::string_view name);
// The models whose ST Neg line drives the chip: "QV7730" and "QV7790".
bool HasNegativeSelfTest(std::string_view name);
