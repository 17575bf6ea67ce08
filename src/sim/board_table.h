#pragma once

#include <span>
#include <string_view>

namespace sim {

// What an evaluation board carries, and so how the bench and the adapter card drive it.
enum class BoardKind {
  kAccelerometer,  // the accelerometer boards, with their temperature sensor
  kGyro,           // the gyro boards
  kQv7720,         // the multiplexer and 14-bit ADC board
};

// One board the bench can plug in. The bench sits below the program's model table, so it keeps
// its own row per model: the text the board answers to and the chip's facts it simulates.
struct BoardRow {
  std::string_view model;  // the DeviceModel text that plugs the board in
  BoardKind kind;
  // Codes per unit of the chip's main output: per degree/s of the rate (the gyros and the
  // multiplexer board's gyro), per g (the accelerometers).
  double codes_per_unit;
};

// The boards of the program's models, in the order the bench builds them. A model of a known
// kind is one more row here; Bench::AddBoard plugs in one more at run time.
std::span<const BoardRow> BoardRows();

}  // namespace sim
