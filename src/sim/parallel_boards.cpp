/*
 * Simulates the serial chips of each evaluation board from the bytes written to the port. Each
 * Write unpacks the byte into select, clock and data lines, finds edges against the lines kept
 * from the last write, and saves the new ones at the end. The gyro and accelerometer codes are
 * converted when a frame ends and go out in the next one, while the multiplexer board samples at
 * ADC select and sends that sample in the same frame.
 */
#include "sim/parallel_boards.h"

namespace sim {

namespace {

constexpr int32_t kMax12 = 4095;
constexpr int32_t kMax14 = 16383;
// Full scale is 5 V: 819 codes per volt in 12 bits, 3276.6 in 14.
constexpr double kAuxCodesPerVolt12 = 4095.0 / 5.0;
constexpr double kAuxCodesPerVolt14 = 16383.0 / 5.0;
constexpr double kGyroTempCodesPerC = 6.88;
constexpr double kQv7720KelvinPerCode = 0.033908420138;

}  // namespace

// Sets the lines as a port byte of 0 leaves them: deselected, the inverted clock high. next_code_
// is left alone, so the pipeline survives a change of model.
void GyroBoard::Attach() {
  selected_ = false;
  clock_ = true;
  clocks_ = 0;
  data_out_ = 0;
}

void GyroBoard::Write(uint8_t data) {
  // The lines are inverted, so a set port bit 0 selects the chip and a clear bit 4 or 5 turns a
  // self-test on.
  const int x = ~data & 0x3F;
  const bool selected = (x & 1) == 0;
  const bool clock = (x & 2) != 0;
  st_pos_ = (x & 16) != 0;
  st_neg_ = (x & 32) != 0;
  if (selected && !selected_) {
    clocks_ = 0;
    shift_in_ = 0;
    shift_out_ = static_cast<uint16_t>(next_code_ << 1);  // clock 4 = bit 12 .. clock 15 = bit 1
    data_out_ = 0;
  } else if (!selected && selected_) {
    if (clocks_ >= 16) {
      last_word_ = static_cast<uint16_t>(shift_in_);
      // Bit 15 asks for a conversion, with the channel in bits 11 and 10: 0x8400 picks channel 1.
      // Without bit 15 the next frame repeats the old code.
      if (last_word_ & 0x8000) next_code_ = Convert((last_word_ >> 10) & 3);
    }
  } else if (selected && clock_ && !clock) {
    shift_in_ = (shift_in_ << 1) | ((x >> 2) & 1);
    ++clocks_;
    data_out_ = clocks_ <= 16 ? (shift_out_ >> (16 - clocks_)) & 1 : 0;
  }
  selected_ = selected;
  clock_ = clock;
}

int32_t GyroBoard::Convert(int channel) {
  const double t = signals_.Now();
  switch (channel) {
    case 0: {
      double rate = signals_.RateDps(t) + signals_.SensorNoise(Signals::Axis::kRate, t);
      const double shift = signals_.config().gyro_st_dps;
      if (st_pos_) rate += shift;
      if (st_neg_) rate -= shift;
      return signals_.Code(2048.0 + rate * scale_, kMax12);
    }
    case 1:
      return signals_.Code(2048.0 + (signals_.TempC(t) - 25.0) * kGyroTempCodesPerC, kMax12, false);
    case 2:
      return signals_.Code(signals_.Aux1V() * kAuxCodesPerVolt12, kMax12);
    default:
      return signals_.Code(signals_.Aux2V() * kAuxCodesPerVolt12, kMax12);
  }
}

void AccelBoard::Attach() {
  selected_ = false;
  temp_selected_ = false;
  clock_ = true;
  clocks_ = 0;
  temp_clocks_ = 0;
  data_out_ = 0;
  temp_data_out_ = 0;
}

void AccelBoard::Write(uint8_t data) {
  const int x = ~data & 0x3F;
  const bool selected = (x & 1) == 0;
  const bool temp_selected = (x & 32) == 0;
  const bool clock = (x & 2) != 0;
  // Taken before the frame logic, so the write that ends a frame also sets the self-test state its
  // conversion uses.
  self_test_ = (x & 16) != 0;
  const bool falling = clock_ && !clock;
  const bool rising = !clock_ && clock;

  if (selected && !selected_) {
    clocks_ = 0;
    shift_in_ = 0;
    shift_out_ = static_cast<uint16_t>(next_code_);  // clock 5 = bit 11 .. clock 16 = bit 0
    data_out_ = 0;
  } else if (!selected && selected_) {
    if (clocks_ >= 16) {
      last_word_ = static_cast<uint16_t>(shift_in_);
      if (last_word_ & 0x8000) {
        // Bit 8 powers down and makes the next code 0; otherwise bit 11 picks the axis, so 0x8800
        // converts Y and 0x8000 X.
        powered_down_ = (last_word_ & 0x0100) != 0;
        next_code_ = powered_down_ ? 0 : Convert((last_word_ & 0x0800) != 0);
      }
    }
  } else if (selected && falling) {
    data_out_ = clocks_ < 16 ? (shift_out_ >> (15 - clocks_)) & 1 : 0;
  } else if (selected && rising) {
    shift_in_ = (shift_in_ << 1) | ((x >> 2) & 1);
    ++clocks_;
  }

  if (temp_selected && !temp_selected_) {
    const double t = signals_.TempC(signals_.Now());
    // The offset of 512 keeps temperatures below zero positive through Code: 25 C gives 612, then
    // a count of 100, while -10 C gives -40, sent as the ten-bit two's complement 984.
    const int32_t count = signals_.Code(t / 0.25 + 512.0, 1023, false) - 512;
    temp_out_ = static_cast<uint16_t>((count & 0x3FF) << 5);  // clock 2 = bit 14 .. 11 = bit 5
    temp_clocks_ = 0;
    temp_data_out_ = 0;
  } else if (temp_selected && temp_selected_ && falling) {
    ++temp_clocks_;
    temp_data_out_ = temp_clocks_ <= 16 ? (temp_out_ >> (16 - temp_clocks_)) & 1 : 0;
  }

  selected_ = selected;
  temp_selected_ = temp_selected;
  clock_ = clock;
}

int AccelBoard::DataOut() const {
  // Both chips share the line, and a deselected one contributes 0 though its last bit is still
  // stored.
  return (selected_ && data_out_) || (temp_selected_ && temp_data_out_) ? 1 : 0;
}

int32_t AccelBoard::Convert(bool y_axis) {
  const double t = signals_.Now();
  double g = y_axis ? signals_.AccelYg(t) : signals_.AccelXg(t);
  g += signals_.SensorNoise(y_axis ? Signals::Axis::kAccelY : Signals::Axis::kAccelX, t);
  if (!y_axis && self_test_) g += signals_.config().accel_st_g;
  return signals_.Code(2048.0 + g * scale_, kMax12);
}

void Qv7720Board::Attach() {
  clock_ = false;
  mux_selected_ = false;
  adc_selected_ = false;
  mux_clocks_ = 0;
  adc_clocks_ = 0;
  data_out_ = 0;
}

void Qv7720Board::Write(uint8_t data) {
  const bool adc_selected = (data & 1) != 0;
  const bool clock = (data & 2) != 0;
  const bool mux_selected = (data & 32) != 0;
  const bool rising = !clock_ && clock;

  // Handled before the ADC, so a write that ends the multiplexer frame and selects the ADC samples
  // with the new word.
  if (mux_selected && !mux_selected_) {
    mux_clocks_ = 0;
    mux_shift_ = 0;
  } else if (!mux_selected && mux_selected_) {
    // The data bits arrive inverted: shifting in 0xDF gives word 32, the rate input. Fewer than
    // eight clocks leave the old word in force.
    if (mux_clocks_ >= 8) mux_word_ = static_cast<uint8_t>(~mux_shift_);
  } else if (mux_selected && rising) {
    mux_shift_ = (mux_shift_ << 1) | ((data >> 2) & 1);
    ++mux_clocks_;
  }

  if (adc_selected && !adc_selected_) {
    sample_ = Convert();
    adc_clocks_ = 0;
    data_out_ = 0;
  } else if (adc_selected && adc_selected_ && rising) {
    ++adc_clocks_;
    // Five clocks of 0 come first, then bit 13 at clock 6 down to bit 0 at clock 19.
    data_out_ = adc_clocks_ >= 6 && adc_clocks_ <= 19 ? (sample_ >> (19 - adc_clocks_)) & 1 : 0;
  }

  adc_selected_ = adc_selected;
  mux_selected_ = mux_selected;
  clock_ = clock;
}

int32_t Qv7720Board::Convert() {
  const double t = signals_.Now();
  double sum = 0.0;
  int inputs = 0;
  if (mux_word_ & 16) {
    sum += (signals_.TempC(t) + 273.15 - 25.0) / kQv7720KelvinPerCode;
    ++inputs;
  }
  if (mux_word_ & 32) {
    double rate = signals_.RateDps(t) + signals_.SensorNoise(Signals::Axis::kRate, t);
    if (mux_word_ & 2) rate += signals_.config().gyro_st_dps;
    if (mux_word_ & 1) rate -= signals_.config().gyro_st_dps;
    sum += 8191.0 + rate * scale_;
    ++inputs;
  }
  if (mux_word_ & 64) {
    sum += signals_.Aux1V() * kAuxCodesPerVolt14;
    ++inputs;
  }
  if (mux_word_ & 128) {
    sum += signals_.Aux2V() * kAuxCodesPerVolt14;
    ++inputs;
  }
  // Several inputs switched on at once read as their mean: 1.25 V and 3.30 V on the auxiliaries
  // give the code of 2.275 V. With none on there is nothing to divide by.
  if (inputs == 0) return 0;
  // The temperature channel alone is read without converter noise, like the other boards'
  // temperature outputs.
  return signals_.Code(sum / inputs, kMax14, mux_word_ != 16);
}

}  // namespace sim
