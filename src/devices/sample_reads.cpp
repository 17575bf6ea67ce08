#include "devices/sample_reads.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/silent_board.h"
#include "forms/mdi_analyzer.h"
#include "links/frames.h"
#include "links/qv7720_mux_adc.h"
#include "links/usb_spi.h"

namespace {

int32_t PowerDown(const ProgramState& s) { return s.PowerDownBits == 4 ? 1 : 0; }
int32_t A0(const ProgramState& s) { return s.AddrBit0 == 4 ? 1 : 0; }
int32_t A1(const ProgramState& s) { return s.AddrBit1 == 4 ? 1 : 0; }

// One adapter transfer of the words `out`, the reply in `in`. True when the card took the words
// and answered: a card that is not ready, or fails on the way, leaves `in` holding an older
// transfer's words.
template <size_t N>
bool Transfer(Program& p, const std::array<int32_t, N>& out, std::array<int32_t, N>& in) {
  return UsbSpiTransfer(p, out, in) > 0;
}

// The reply word (from 0) of a five-word gyro or QV7720 transfer that carries `input`: each
// input's conversion comes back with the word after the one that selected it.
size_t ReplyWordFor(int16_t input) {
  if (input == 0) return 1;
  if (input == 2) return 3;
  return 4;
}

// QV7720 on the parallel port: the multiplexer word for the input, then one ADC conversion, so
// the read returns the input it names. Input 1 sends no word and converts what was set last.
int32_t ReadQV7720Parallel(Program& p) {
  ProgramState& s = p.state;
  if (ProgramEnding(p)) return 0;
  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  int16_t self_test = 0;
  if (w.ckSelfTestPos.value() != 0) self_test = 1;
  if (w.ckSelfTestNeg.value() != 0) self_test = -1;  // negative wins
  std::string channel;
  switch (s.InputSelect) {
    case 0:
      channel = "Rate";
      break;
    case 2:
      channel = "ADC1";
      break;
    case 3:
      channel = "ADC2";
      break;
    default:
      break;
  }
  const std::string& port_field = w.txtPort.text();
  if (!channel.empty()) setMux(p, port_field, channel, self_test);
  return ReadMuxAdc(p, port_field);
}

}  // namespace

float GyroTemperature(int32_t code) {
  return static_cast<float>(((code & 0xFFF) - 2048) / 6.88 + 25.0);
}

float QV7720Temperature(int32_t adc_code) {
  return static_cast<float>(adc_code * 0.033908420138 - 273.15 + 25.0);
}

namespace {

// The sample read of each kind of model on each link, in the order of ModelKind.
struct SampleRead {
  int32_t (*parallel)(Program&);
  int32_t (*usb)(Program&);
};
constexpr SampleRead kSampleReads[] = {
    {ReadAccelParallel, ReadAccelUsb},    // kAccelerometer
    {ReadGyroParallel, ReadGyroUsb},      // kGyro
    {ReadQV7720Parallel, ReadQV7720Usb},  // kQv7720
};

int32_t ReadSampleCode(Program& p, const Model* m, int16_t input) {
  ProgramState& s = p.state;
  s.AddrBit0 = (input & 1) != 0 ? 4 : 0;
  s.AddrBit1 = (input & 2) != 0 ? 4 : 0;
  if (m == nullptr) return 0;
  const SampleRead& read = kSampleReads[static_cast<size_t>(m->kind)];
  if (s.LinkKind == Link::kParallel) return read.parallel(p);
  if (s.LinkKind == Link::kUsb) return read.usb(p);
  return 0;
}

}  // namespace

int32_t ReadSample(Program& p, int16_t input) {
  // One look-up of the model a sample, for the read and the watch.
  const Model* m = FindModel(p.state.DeviceModel);
  const int32_t code = ReadSampleCode(p, m, input);
  WatchSample(p.state, m, code);
  return code;
}

int32_t ReadAccelParallel(Program& p) {
  const ProgramState& s = p.state;
  const int32_t word = 0x8484 + A0(s) * 0x800 + PowerDown(s) * 0x100;
  return AccelFrame(p, static_cast<int16_t>(word));
}

int32_t ReadGyroParallel(Program& p) {
  const ProgramState& s = p.state;
  const int32_t word = 0x8315 + A1(s) * 0x800 + A0(s) * 0x400;
  return GyroFrame(p, static_cast<int16_t>(word));
}

int32_t ReadAccelUsb(Program& p) {
  ProgramState& s = p.state;
  const int32_t pd = PowerDown(s);
  s.UsbSpiChipSelect = 1;
  const std::array<int32_t, 3> out = {4 + pd, 12 + pd, 4 + pd};
  std::array<int32_t, 3> in{};
  Transfer(p, out, in);
  return (s.InputSelect == 0 ? in[1] : in[2]) & 0xFFF;
}

int32_t ReadGyroUsb(Program& p) {
  ProgramState& s = p.state;
  constexpr std::array<int32_t, 5> kOut = {0x8310, 0x8710, 0x8B10, 0x8F10, 0x8310};
  std::array<int32_t, 5> in{};
  if (Transfer(p, kOut, in)) s.Temperature = GyroTemperature(in[2]);
  return in[ReplyWordFor(s.InputSelect)] & 0xFFF;
}

int32_t ReadQV7720Usb(Program& p) {
  ProgramState& s = p.state;
  // The multiplexer words of rate, temperature, auxiliary 1, auxiliary 2, rate.
  constexpr std::array<int32_t, 5> kOut = {0x20, 0x10, 0x40, 0x80, 0x20};
  std::array<int32_t, 5> in{};
  // The reply words carry the ADC code shifted up one bit.
  auto code = [&](size_t k) { return (in[k] / 2) & 0x3FFF; };
  if (Transfer(p, kOut, in)) s.Temperature = QV7720Temperature(code(2));
  return code(ReplyWordFor(s.InputSelect));
}

void ReadAccelTempParallel(Program& p) {
  const std::optional<int16_t> count = AccelTempFrame(p);
  if (count) p.state.Temperature = static_cast<float>(*count * 0.25);
}

void ReadAccelTempUsb(Program& p) {
  ProgramState& s = p.state;
  s.UsbSpiChipSelect = 2;
  const std::array<int32_t, 1> out = {0x400};
  std::array<int32_t, 1> in{};
  if (!Transfer(p, out, in)) return;
  // The card answers the sensor's count as 9-bit two's complement in bits 13..5.
  int32_t v = RoundHalfEven(in[0] / 32.0);
  if (v > 255) v -= 512;
  s.Temperature = static_cast<float>(v * 0.25);
}
