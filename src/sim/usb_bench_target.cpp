#include "sim/usb_bench_target.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint8_t kStaticSelfTestNeg = 0x08;
constexpr uint8_t kStaticSelfTestPos = 0x10;

// Lines of the gyro and accelerometer boards before the board's inversion (the board sees the
// complement of what the port writes): 0 select (low active), 1 clock, 2 data, 4 and 5 as each
// board wires them.
struct Lines {
  bool select = false;
  bool clock = true;
  bool data = false;
  bool line4 = false;
  bool line5_high = false;
  uint8_t Byte() const {
    const int x = (select ? 0 : 1) | (clock ? 2 : 0) | (data ? 4 : 0) | (line4 ? 16 : 0) |
                  (line5_high ? 32 : 0);
    return static_cast<uint8_t>(~x);
  }
};

// One 16-bit word, most significant bit first, on a board whose select is line 0. Each bit is
// a falling then a rising clock edge with the data line steady; the gyro chips take the bit at
// the falling edge, the accelerometer chips at the rising one. The reply bit is sampled before
// the falling edge (negative polarity) or after it (positive).
uint16_t ShiftWord(ParallelBoard& board, Lines idle, uint16_t word, bool positive) {
  Lines l = idle;
  l.select = false;
  l.clock = true;
  board.Write(l.Byte());
  l.select = true;
  board.Write(l.Byte());
  uint16_t in = 0;
  for (int bit = 15; bit >= 0; --bit) {
    l.data = (word >> bit) & 1;
    if (!positive) in = static_cast<uint16_t>(in << 1 | board.DataOut());
    l.clock = false;
    board.Write(l.Byte());
    if (positive) in = static_cast<uint16_t>(in << 1 | board.DataOut());
    l.clock = true;
    board.Write(l.Byte());
  }
  l.select = false;
  l.data = false;
  board.Write(l.Byte());
  return in;
}

// The accelerometer board's temperature sensor (line 5, low active) read on falling clocks.
uint16_t ReadTemperatureSensor(AccelBoard& board, bool self_test, bool positive) {
  Lines l;
  l.line4 = self_test;
  l.line5_high = true;  // deselected
  board.Write(l.Byte());
  l.line5_high = false;
  board.Write(l.Byte());
  uint16_t in = 0;
  for (int k = 0; k < 16; ++k) {
    if (!positive) in = static_cast<uint16_t>(in << 1 | board.DataOut());
    l.clock = false;
    board.Write(l.Byte());
    if (positive) in = static_cast<uint16_t>(in << 1 | board.DataOut());
    l.clock = true;
    board.Write(l.Byte());
  }
  l.line5_high = true;
  board.Write(l.Byte());
  // The sensor's 10-bit count sits in bits 14..5; the card answers 9-bit two's complement in
  // bits 13..5, held to its range.
  int count = (in >> 5) & 0x3FF;
  if (count >= 512) count -= 1024;
  count = std::clamp(count, -256, 255);
  return static_cast<uint16_t>((count & 0x1FF) << 5);
}

// The QV7720 board's lines go straight through: 0 ADC select, 1 clock, 2 multiplexer data,
// 5 multiplexer select (both selects high active). The ADC shifts its 14-bit code out on rising
// clocks 6 to 19; the multiplexer takes 8 bits on rising clocks and keeps their inverse.
uint16_t Qv7720Word(Qv7720Board& board, uint16_t word) {
  board.Write(0);
  board.Write(1);
  int32_t code = 0;
  for (int k = 1; k <= 19; ++k) {
    board.Write(1 | 2);
    if (k >= 6) code = code << 1 | board.DataOut();
    board.Write(1);
  }
  board.Write(0);

  const uint8_t mux = static_cast<uint8_t>(~word);
  board.Write(32);
  for (int bit = 7; bit >= 0; --bit) {
    const uint8_t d = ((mux >> bit) & 1) ? 4 : 0;
    board.Write(32 | d);
    board.Write(32 | d | 2);
  }
  board.Write(0);
  return static_cast<uint16_t>(code << 1);
}

}  // namespace

uint16_t BenchUsbTarget::Transfer(int channel, uint16_t word, uint8_t static_bits, bool positive) {
  if (!bench_.config().board) return 0;  // nothing on the SPI side: the data input reads low
  const std::string_view model = Model();
  const bool st_pos = (static_bits & kStaticSelfTestPos) != 0;
  const bool st_neg = (static_bits & kStaticSelfTestNeg) != 0;
  AccelBoard* accel = bench_.FindAccel(model);
  if (channel == 1) {
    if (GyroBoard* gyro = bench_.FindGyro(model)) {
      Lines idle;
      idle.line4 = st_pos;
      idle.line5_high = st_neg;
      return ShiftWord(*gyro, idle, word, positive);
    }
    if (accel != nullptr) {
      uint16_t control = word;
      if (!(word & 0x8000)) {
        control =
            static_cast<uint16_t>(0x8484 | ((word & 8) ? 0x800 : 0) | ((word & 1) ? 0x100 : 0));
      }
      Lines idle;
      idle.line4 = st_pos;
      idle.line5_high = true;  // temperature sensor deselected
      return ShiftWord(*accel, idle, control, positive);
    }
    if (Qv7720Board* mux = bench_.FindQv7720(model)) return Qv7720Word(*mux, word);
    return 0;
  }
  if (channel == 2 && accel != nullptr) return ReadTemperatureSensor(*accel, st_pos, positive);
  return 0;
}

}  // namespace sim
