#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sim/bench.h"
#include "sim/usb_card.h"

namespace sim {

// The adapter card's SPI side on the simulated bench. Chip-select channel 1 reaches the sensor
// board of the selected model, channel 2 the accelerometer board's temperature sensor; the other
// channels have nothing attached and read 0. The card clocks each word into the same board
// models the parallel port drives, line by line, so a chip keeps one pipeline whichever link
// reaches it:
//  - the gyro boards: the word as it is; static bit 4 drives the positive, bit 3 the negative
//    self-test line;
//  - the accelerometer boards: the card's short command words (bit 3 the axis, bit 0
//    power-down: 4 + p, 12 + p) become the chip's control word (start bit 15, axis bit 11,
//    power-down bit 8); a word with bit 15 set goes out unchanged. Static bit 4 drives self-test;
//  - the accelerometer temperature sensor answers with its count of 0.25 degrees as 9-bit two's
//    complement in bits 13..5 (the card reframes the sensor's 10-bit count);
//  - the QV7720 board: each word first reads the ADC (the input the previous word chose) and
//    answers twice the 14-bit code, then sends the word's low byte to the multiplexer.
// The data input polarity picks the card's sampling point: positive after each falling clock
// (right for the accelerometer chips), negative before it (right for the gyros).
class BenchUsbTarget final : public UsbSpiTarget {
 public:
  // `bench` is not owned. The model follows `model_source`, asked at every word (main.cpp passes
  // one that reads ProgramState.DeviceModel), or a fixed model set with SetModel.
  explicit BenchUsbTarget(Bench& bench) : bench_(bench) {}
  void SetModel(std::string model) {
    model_ = std::move(model);
    source_ = nullptr;
  }
  void SetModelSource(std::function<std::string_view()> source) { source_ = std::move(source); }

  uint16_t Transfer(int channel, uint16_t word, uint8_t static_bits, bool positive) override;

 private:
  std::string_view Model() const { return source_ ? source_() : std::string_view(model_); }

  Bench& bench_;
  std::string model_;
  std::function<std::string_view()> source_;
};

}  // namespace sim
