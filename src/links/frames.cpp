#include "links/frames.h"

#include "core/delay.h"
#include "core/program.h"
#include "platform/port_io.h"
#include "toolkit/app.h"

namespace {

// What the frames see with no port or address 0: no lines driven, all status inputs high.
class NothingAttached final : public platform::PortIo {
 public:
  void Out(uint16_t, uint8_t) override {}
  uint8_t Inp(uint16_t) override { return 0xFF; }
};

constexpr float kEdgeMs = 0.0f;        // the shortest wait, between edges
constexpr float kAfterGyroMs = 0.1f;   // after a gyro frame
constexpr float kTempSelectMs = 0.5f;  // the temperature sensor's set-up after its select

// Lines of the data register as logical values, before each board's inversion.
constexpr int kSelect = 1;  // gyro/accel: sensor deselected when 1; QV7720: ADC selected when 1
constexpr int kClock = 2;
constexpr int kData = 4;
constexpr int kLine5 = 32;  // accel: temperature sensor deselected when 1; QV7720: mux selected

struct Port {
  platform::PortIo& io;
  uint16_t data;
  uint16_t status;
};

Port PortAt(Program& p, uint16_t base) {
  static NothingAttached nothing;
  platform::PortIo* io = p.os.port;
  if (io == nullptr || base == 0) return {nothing, 0, 1};
  return {*io, base, static_cast<uint16_t>(base + 1)};
}

uint16_t PortAddressOf(const Program& p) { return static_cast<uint16_t>(p.state.PortAddress); }

// Gyro boards drive lines 0 to 5 inverted and hold lines 6 and 7 low.
void GyroOut(Port& port, int x) { port.io.Out(port.data, static_cast<uint8_t>(63 - x)); }
// Accelerometer boards drive lines 0 to 5 inverted and hold lines 6 and 7 high.
void AccelOut(Port& port, int x) { port.io.Out(port.data, static_cast<uint8_t>(255 - x)); }
// The QV7720 board takes the lines as they are.
void PlainOut(Port& port, int x) { port.io.Out(port.data, static_cast<uint8_t>(x)); }

// Status bit 6 (the acknowledge input, pin 10) carries the board's data, inverted.
int ReceivedBit(Port& port) { return (port.io.Inp(port.status) & 0x40) != 0 ? 0 : 1; }

}  // namespace

int32_t GyroFrame(Program& p, int16_t word) {
  if (p.state.LinkKind == Link::kNone) return 0;
  Port port = PortAt(p, PortAddressOf(p));
  const int s = (p.state.SelfTestPosBits | p.state.SelfTestNegBits) & 0x3F;
  const auto bits = static_cast<uint16_t>(word);

  GyroOut(port, s | kSelect | kClock);  // deselected, clock high
  WaitMs(p, kEdgeMs);
  GyroOut(port, s | kClock);  // selected, clock high
  WaitMs(p, kEdgeMs);
  // The sensor takes the data bit on the falling clock and shows its next output bit after it.
  uint32_t received = 0;  // bit i = the bit received while sending bit i of the word
  for (int i = 15; i >= 0; --i) {
    const int d = (bits >> i) & 1 ? kData : 0;
    GyroOut(port, d | s | kClock);
    WaitMs(p, kEdgeMs);
    GyroOut(port, d | s);
    WaitMs(p, kEdgeMs);
    received |= static_cast<uint32_t>(ReceivedBit(port)) << i;
    WaitMs(p, kEdgeMs);
  }
  GyroOut(port, s | kSelect | kClock);
  WaitMs(p, kAfterGyroMs);
  p.app.DoEvents();
  // Clocks 4 to 15 carry the conversion, first one most significant; 1 to 3 and 16 are dropped.
  return static_cast<int32_t>((received >> 1) & 0xFFF);
}

int32_t AccelFrame(Program& p, int16_t word) {
  if (p.state.LinkKind == Link::kNone) return 0;
  Port port = PortAt(p, PortAddressOf(p));
  const int st = p.state.SelfTestPosBits & 0x3F;
  const auto bits = static_cast<uint16_t>(word);

  AccelOut(port, st | kLine5 | kSelect | kClock);  // sensor and temperature sensor deselected
  WaitMs(p, kEdgeMs);
  AccelOut(port, st | kLine5 | kClock);  // sensor selected
  WaitMs(p, kEdgeMs);
  // Data goes out with the falling clock; the sensor takes it, and shows its bit, on the rising.
  uint32_t received = 0;  // bit 16 - n = the bit of clock n
  for (int n = 1; n <= 16; ++n) {
    const int d = (bits >> (16 - n)) & 1 ? kData : 0;
    AccelOut(port, d | st | kLine5);
    WaitMs(p, kEdgeMs);
    AccelOut(port, d | st | kLine5 | kClock);
    WaitMs(p, kEdgeMs);
    received |= static_cast<uint32_t>(ReceivedBit(port)) << (16 - n);
  }
  AccelOut(port, st | kLine5 | kData | kSelect);  // deselected, clock low, data high
  WaitMs(p, kEdgeMs);
  // Clocks 5 to 16 carry the conversion.
  return static_cast<int32_t>(received & 0xFFF);
}

std::optional<int16_t> AccelTempFrame(Program& p) {
  if (p.state.LinkKind == Link::kNone) return std::nullopt;
  Port port = PortAt(p, PortAddressOf(p));
  const int st = p.state.SelfTestPosBits & 0x3F;

  AccelOut(port, st | kLine5 | kSelect | kClock);
  WaitMs(p, kEdgeMs);
  AccelOut(port, st | kSelect | kClock);  // temperature sensor selected, sensor deselected
  WaitMs(p, kTempSelectMs);
  uint32_t received = 0;  // bit 16 - n = the bit of clock n
  for (int n = 1; n <= 16; ++n) {
    const int d = (n == 5 || n == 13) ? kData : 0;
    AccelOut(port, d | st | kSelect);
    WaitMs(p, kEdgeMs);
    AccelOut(port, d | st | kSelect | kClock);
    WaitMs(p, kEdgeMs);
    received |= static_cast<uint32_t>(ReceivedBit(port)) << (16 - n);
  }
  AccelOut(port, st | kLine5 | kData | kSelect | kClock);  // all deselected, clock and data high
  WaitMs(p, kEdgeMs);
  // Clock 2 is the sign, clocks 3 to 11 the magnitude bits, first one most significant.
  int v = static_cast<int>((received >> 5) & 0x1FF);
  if ((received >> 14) & 1) v -= 512;
  return static_cast<int16_t>(v);
}

void MuxFrame(Program& p, uint16_t base, uint8_t m) {
  Port port = PortAt(p, base);
  for (int k = 0; k < 3; ++k) PlainOut(port, kClock);
  for (int k = 0; k < 3; ++k) PlainOut(port, kLine5 | kClock);  // multiplexer selected
  PlainOut(port, kLine5);
  // Each bit goes out inverted, most significant first; the multiplexer takes it on the rising
  // clock.
  for (int i = 7; i >= 0; --i) {
    const int d = (m >> i) & 1 ? 0 : kData;
    PlainOut(port, kLine5 | d);
    PlainOut(port, kLine5 | d | kClock);
    PlainOut(port, kLine5 | d);
  }
  PlainOut(port, 0);  // multiplexer deselected, clock low
}

int32_t AdcFrame(Program& p, uint16_t base) {
  Port port = PortAt(p, base);
  PlainOut(port, kClock);
  PlainOut(port, kSelect | kClock);  // ADC selected
  PlainOut(port, kSelect);
  for (int k = 0; k < 4; ++k) {
    PlainOut(port, kSelect | kClock);
    PlainOut(port, kSelect);
  }
  PlainOut(port, kSelect | kClock);
  ReceivedBit(port);      // leading bit, not part of the result
  uint32_t received = 0;  // bit k = r[k]
  for (int k = 15; k >= 0; --k) {
    PlainOut(port, kSelect);
    PlainOut(port, kSelect | kClock);
    received |= static_cast<uint32_t>(ReceivedBit(port)) << k;
  }
  PlainOut(port, kSelect);
  PlainOut(port, kSelect | kClock);
  ReceivedBit(port);       // trailing bit, not part of the result
  PlainOut(port, kClock);  // ADC deselected, clock high
  // The first 14 bits of the 16 are the conversion; the last two are dropped.
  return static_cast<int32_t>((received >> 2) & 0x3FFF);
}
