/*
 * Turns a channel name and a self-test setting into the multiplexer word, and reads the ADC behind
 * it, both at the address typed in the port field. The multiplexer keeps its channel between
 * calls, so setMux has to come before the ReadMuxAdc that is meant to measure that channel.
 */
#include "links/qv7720_mux_adc.h"

#include "core/hex.h"
#include "core/program.h"
#include "links/frames.h"
#include "toolkit/app.h"

namespace {

constexpr char kMessageHead[] = "ERROR\r\nmodule: m7720\r\nsub: setMux\r\n\r\n";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::optional<uint16_t> PortFieldAddress(const std::string& port_field) {
  // A negative PortAddress shows as its 32-bit pattern, eight digits.
  if (port_field.empty() || port_field.size() > 8) return std::nullopt;
  for (char c : port_field) {
    if (!IsHexDigit(c)) return std::nullopt;
  }
  const int32_t address = HexToLong(port_field);
  if (address == 0) return std::nullopt;
  // Keeps the low 16 bits: "FFFF0378" gives 0x0378.
  return static_cast<uint16_t>(address);
}

void setMux(Program& p, const std::string& port_field, std::string& ChanName, int16_t& SelfTest) {
  if (p.state.LinkKind == Link::kUsb) return;
  const std::optional<uint16_t> base = PortFieldAddress(port_field);
  for (char& c : ChanName) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  int channel = 0;
  if (ChanName == "ADC2") {
    channel = 128;
  } else if (ChanName == "ADC1") {
    channel = 64;
  } else if (ChanName == "RATE") {
    channel = 32;
  } else if (ChanName == "TEMPER") {
    channel = 16;
  } else {
    p.app.MsgBox(std::string(kMessageHead) +
                 "ChanName must = ADC1 , ADC2 , Rate or  Temper\r\nChanName = " + ChanName +
                 "\r\n");
    return;
  }
  int self_test = 0;
  if (SelfTest == -1) {
    self_test = 1;
  } else if (SelfTest == 1) {
    self_test = 2;
  } else if (SelfTest != 0) {
    p.app.MsgBox(std::string(kMessageHead) +
                 "SeflTest must = -1 , 0 or 1\r\nSelfTest = " + std::to_string(SelfTest) + "\r\n");
    return;
  }
  // Tested last, so a wrong name or self-test value is reported even when the field names no port.
  if (!base) return;
  // The channel takes one of bits 4 to 7 and the self-test bits 0 and 1, so they cannot overlap:
  // "rate" with SelfTest 1 gives 32 | 2 = 34.
  MuxFrame(p, *base, static_cast<uint8_t>(channel | self_test));
}

int32_t ReadMuxAdc(Program& p, const std::string& port_field) {
  if (p.state.LinkKind == Link::kUsb) return 0;
  const std::optional<uint16_t> base = PortFieldAddress(port_field);
  // This 0 looks the same as a conversion that measured 0.
  if (!base) return 0;
  return AdcFrame(p, *base);
}
