#pragma once

#include <cstdint>

#include "sim/signals.h"

namespace sim {

// An evaluation board on the parallel port. It sees every byte written to the data register and
// drives one line back, which the port shows inverted at status bit 6 (pin 10).
class ParallelBoard {
 public:
  virtual ~ParallelBoard() = default;
  // Plugged in: whatever the lines did before is forgotten, everything starts deselected.
  virtual void Attach() = 0;
  virtual void Write(uint8_t data) = 0;
  // The data line the board drives now (0 or 1).
  virtual int DataOut() const = 0;
};

// The gyro boards. Data register lines 0 to 5 arrive inverted (byte = 63 - x):
// 0 select (low active), 1 clock, 2 data in, 4 positive and 5 negative self-test.
//
// The chip takes a data bit and shows its next output bit on each falling clock. The 16-bit
// control word latched when the select goes away starts a conversion if bit 15 is set; bits 11
// and 10 choose rate (0), temperature (1), auxiliary 1 (2) or 2 (3). That conversion is what the
// next frame shifts out, at clocks 4 to 15. A frame cut short (fewer than 16 clocks) latches
// nothing.
class GyroBoard final : public ParallelBoard {
 public:
  GyroBoard(Signals& signals, double codes_per_dps) : signals_(signals), scale_(codes_per_dps) {}
  void Attach() override;
  void Write(uint8_t data) override;
  int DataOut() const override { return selected_ ? data_out_ : 0; }

  uint16_t last_word() const { return last_word_; }
  int32_t next_code() const { return next_code_; }

 private:
  int32_t Convert(int channel);

  Signals& signals_;
  double scale_;
  bool selected_ = false;
  bool clock_ = true;
  bool st_pos_ = false;
  bool st_neg_ = false;
  int clocks_ = 0;
  uint32_t shift_in_ = 0;
  uint16_t shift_out_ = 0;
  int data_out_ = 0;
  uint16_t last_word_ = 0;
  int32_t next_code_ = 0;
};

// The accelerometer boards, with their temperature sensor. Lines 0 to 5 arrive
// inverted (byte = 255 - x; lines 6 and 7 are not wired): 0 sensor select (low active), 1 clock,
// 2 data in, 4 self-test, 5 temperature sensor select (low active).
//
// Both chips show an output bit on the falling clock and take a data bit on the rising one. The
// sensor's 16-bit control word, latched at deselect, starts a conversion if bit 15 is set: bit 11
// chooses Y (1) or X (0), bit 8 requests power-down. The next frame returns it at clocks 5 to
// 16. While powered down the sensor converts nothing and returns code 0 (it wakes with the
// next word that does not ask for power-down). Self-test adds its shift to X.
// The temperature sensor latches the temperature when selected and returns it as a 10-bit
// two's complement count of 0.25 degrees at clocks 2 to 11.
class AccelBoard final : public ParallelBoard {
 public:
  AccelBoard(Signals& signals, double codes_per_g) : signals_(signals), scale_(codes_per_g) {}
  void Attach() override;
  void Write(uint8_t data) override;
  int DataOut() const override;

  uint16_t last_word() const { return last_word_; }
  bool powered_down() const { return powered_down_; }

 private:
  int32_t Convert(bool y_axis);

  Signals& signals_;
  double scale_;
  bool clock_ = true;
  bool self_test_ = false;
  // The sensor.
  bool selected_ = false;
  int clocks_ = 0;
  uint32_t shift_in_ = 0;
  uint16_t shift_out_ = 0;
  int data_out_ = 0;
  uint16_t last_word_ = 0;
  int32_t next_code_ = 0;
  bool powered_down_ = false;
  // The temperature sensor.
  bool temp_selected_ = false;
  int temp_clocks_ = 0;
  uint16_t temp_out_ = 0;
  int temp_data_out_ = 0;
};

// The QV7720 board. Lines arrive as written: 0 ADC select (high active), 1 clock (shared),
// 2 data to the multiplexer, 5 multiplexer select (high active).
//
// The multiplexer shifts the data line in on each rising clock while selected and, when the
// select goes away after 8 clocks or more, takes the inverse of the last 8 bits as its word
// (the board inverts the line back): bits 7..4 switch TEMPER (16), RATE (32), ADC1 (64), ADC2
// (128) to the ADC (several at once average; none leaves the input at 0 V), bits 1..0 drive
// the gyro's self-test (2 positive, 1 negative).
// The 14-bit ADC samples when selected and shifts its code out on rising clocks 6 to 19 after
// the select, most significant bit first; other clocks show 0.
class Qv7720Board final : public ParallelBoard {
 public:
  Qv7720Board(Signals& signals, double codes_per_dps) : signals_(signals), scale_(codes_per_dps) {}
  void Attach() override;
  void Write(uint8_t data) override;
  int DataOut() const override { return adc_selected_ ? data_out_ : 0; }

  uint8_t mux_word() const { return mux_word_; }

 private:
  int32_t Convert();

  Signals& signals_;
  double scale_;  // rate codes per degree/s
  bool clock_ = false;
  bool mux_selected_ = false;
  int mux_clocks_ = 0;
  uint32_t mux_shift_ = 0;
  uint8_t mux_word_ = 0;
  bool adc_selected_ = false;
  int adc_clocks_ = 0;
  int32_t sample_ = 0;
  int data_out_ = 0;
};

}  // namespace sim
