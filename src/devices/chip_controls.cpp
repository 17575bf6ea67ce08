#include "devices/chip_controls.h"

#include <string>

#include "core/format.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/models.h"
#include "devices/sample_reads.h"
#include "forms/frm_data.h"
#include "forms/mdi_analyzer.h"
#include "links/m7720.h"
#include "links/usb_spi.h"
#include "toolkit/app.h"

namespace {

constexpr int16_t kPosBits = 16;
constexpr int16_t kNegBitsParallel = 32;
constexpr int16_t kNegBitsUsb = 8;
constexpr int kStaticAlwaysOn = 32 + 64;  // the adapter's static bits 5 and 6

void WriteStaticBits(Program& p) {
  const ProgramState& s = p.state;
  uint8_t bits = static_cast<uint8_t>(s.SelfTestNegBits + s.SelfTestPosBits + kStaticAlwaysOn);
  UsbSpiSetStaticBits(p, bits);
}

// The QV7720's self-test travels in its multiplexer word, with the rate channel selected.
void SetRateMux(Program& p, int16_t self_test) {
  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  std::string channel = "Rate";
  setMux(p, w.txtPort.text(), channel, self_test);
}

bool DeviceFieldIsQV7720(Program& p) { return IsQv7720(p.windows->mdiAnalyzer().txtDevice.text()); }

// The QV7720 board's temperature channel. On the parallel port: the multiplexer to TEMPER and
// one conversion, when the port field names a port to send them to. Through the adapter the
// multiplexer words travel inside the sample transfer, whose temperature word ReadQV7720Usb
// converts. Without either no conversion is made and Temperature keeps its value.
void ReadQV7720Temperature(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  if (s.LinkKind == Link::kParallel) {
    const std::string& port_field = w.txtPort.text();
    if (!PortFieldAddress(port_field)) return;
    std::string channel = "Temper";
    int16_t self_test = 0;
    setMux(p, port_field, channel, self_test);
    s.Temperature = QV7720Temperature(ReadMuxAdc(p, port_field));
  } else if (s.LinkKind == Link::kUsb && IsQv7720(s.DeviceModel)) {
    ReadQV7720Usb(p);
  }
}

}  // namespace

float ReadTemperature(Program& p) {
  ProgramState& s = p.state;
  const std::string& m = s.DeviceModel;
  if (IsModelKind(m, ModelKind::kGyro)) {
    if (s.LinkKind == Link::kUsb) {
      ReadGyroUsb(p);  // for its temperature
    } else if (s.LinkKind == Link::kParallel) {
      // Address 1 is the temperature channel: the first frame selects it, the second returns it.
      s.AddrBit0 = 4;
      s.AddrBit1 = 0;
      ReadGyroParallel(p);
      s.Temperature = GyroTemperature(ReadGyroParallel(p));
    }
  } else if (IsAccelerometer(m)) {
    if (s.LinkKind == Link::kUsb) {
      ReadAccelTempUsb(p);
    } else if (s.LinkKind == Link::kParallel) {
      ReadAccelTempParallel(p);
    }
  }
  if (ProgramEnding(p)) return s.Temperature;
  if (DeviceFieldIsQV7720(p)) ReadQV7720Temperature(p);

  p.windows->frmData().lblTemp.SetCaption(Format(s.Temperature, "0.00"));
  // Selects InputSelect again in the chip's pipeline, so the next read returns it.
  ReadSample(p, s.InputSelect);
  return s.Temperature;
}

void SetSelfTestPos(Program& p, int16_t on) {
  ProgramState& s = p.state;
  s.SelfTestPosBits = 0;
  if (on > 0) {
    s.SelfTestPosBits = kPosBits;
    if (s.LinkKind == Link::kParallel) return;  // held in every frame from the next one on
  }
  if (s.LinkKind == Link::kUsb) WriteStaticBits(p);
}

void SetSelfTestNeg(Program& p, int16_t on) {
  ProgramState& s = p.state;
  s.SelfTestNegBits = 0;
  if (on > 0) {
    if (s.LinkKind == Link::kParallel) {
      s.SelfTestNegBits = kNegBitsParallel;
      return;
    }
    s.SelfTestNegBits = kNegBitsUsb;
  }
  if (s.LinkKind == Link::kUsb) WriteStaticBits(p);
}

void SelfTestPosClick(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  if (w.ckSelfTestPos.value() != 0) {
    w.ckSelfTestNeg.SetValue(0);  // its handler runs for the cleared state
    SetSelfTestNeg(p, 0);
    SetSelfTestPos(p, 1);
    if (DeviceFieldIsQV7720(p)) SetRateMux(p, 1);
  } else {
    SetSelfTestPos(p, 0);
    if (DeviceFieldIsQV7720(p)) SetRateMux(p, 0);
  }
  // An accelerometer's temperature is refreshed through the adapter only: on any other link, or
  // with the card not ready, there is no reading to take and Temperature stays as it was.
  if (IsAccelerometer(s.DeviceModel) && s.LinkKind == Link::kUsb && s.UsbReady) ReadAccelTempUsb(p);
}

void SelfTestNegClick(Program& p) {
  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  if (w.ckSelfTestNeg.value() != 0) {
    w.ckSelfTestPos.SetValue(0);  // its handler runs for the cleared state
    SetSelfTestPos(p, 0);
    SetSelfTestNeg(p, 1);
    if (DeviceFieldIsQV7720(p)) SetRateMux(p, -1);
  } else {
    SetSelfTestNeg(p, 0);
    if (DeviceFieldIsQV7720(p)) SetRateMux(p, 0);
  }
}

void PowerdownClick(Program& p) {
  p.state.PowerDownBits = p.windows->mdiAnalyzer().ChkPowerdown.value() != 0 ? 4 : 0;
}

void ReadTempClick(Program& p) {
  if (p.state.LinkKind == Link::kNone) {
    p.app.MsgBox("Please select an interface first");
  } else if (p.state.DeviceModel == "None") {
    p.app.MsgBox("Please select a device first");
  } else {
    ReadTemperature(p);
  }
}

void ReapplySelfTestBoxes(Program& p) {
  forms::mdiAnalyzer& w = p.windows->mdiAnalyzer();
  int16_t neg = w.ckSelfTestNeg.value() != 0 ? 1 : 0;
  int16_t pos = w.ckSelfTestPos.value() != 0 ? 1 : 0;
  SetSelfTestNeg(p, neg);
  SetSelfTestPos(p, pos);
}
