#include "devices/chip_controls.h"

#include <string>

#include "core/format.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/sample_reads.h"
#include "forms/frm_data_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "links/qv7720_mux_adc.h"
#include "toolkit/app.h"

namespace {

constexpr int16_t kPosBits = 16;
// The negative drive asked for with no link: the field takes the adapter's line, as it always
// has for anything but the parallel port; nothing drives it until a link is chosen.
constexpr int16_t kNegBitsWithoutLink = 8;

// The QV7720's self-test travels in its multiplexer word, with the rate channel selected.
void SetRateMux(Program& p, int16_t self_test) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  std::string channel = "Rate";
  setMux(p, w.txtPort.text(), channel, self_test);
}

bool DeviceFieldIsQV7720(Program& p) {
  return IsQv7720(forms::WindowsOf(p).mdiAnalyzer().txtDevice.text());
}

// Puts both drives on the link's lines at once, where the link does that (the adapter's static
// bits); the parallel frames carry them in every frame instead.
void DriveSelfTest(Program& p) {
  const LinkType* link = LinkTypeOf(p.state);
  if (link != nullptr && link->drive_self_test != nullptr) link->drive_self_test(p);
}

}  // namespace

float ReadTemperature(Program& p) {
  ProgramState& s = p.state;
  // The board's own temperature read on the link; without a link Temperature keeps its value.
  const LinkType* link = LinkTypeOf(s);
  if (const Model* m = FindModel(s.DeviceModel); link != nullptr && m != nullptr) {
    const auto kind = static_cast<size_t>(m->kind);
    if (kind < link->temperature_reads.size() && link->temperature_reads[kind] != nullptr) {
      link->temperature_reads[kind](p);
    }
  }
  if (ProgramEnding(p)) return s.Temperature;
  if (DeviceFieldIsQV7720(p) && link != nullptr) link->mux_board_temperature(p);

  forms::WindowsOf(p).frmData().lblTemp.SetCaption(Format(s.Temperature, "0.00"));
  // Selects InputSelect again in the chip's pipeline, so the next read returns it.
  ReadSample(p, s.InputSelect);
  return s.Temperature;
}

void SetSelfTestPos(Program& p, int16_t on) {
  p.state.SelfTestPosBits = on > 0 ? kPosBits : 0;
  DriveSelfTest(p);
}

void SetSelfTestNeg(Program& p, int16_t on) {
  ProgramState& s = p.state;
  const LinkType* link = LinkTypeOf(s);
  s.SelfTestNegBits = 0;
  if (on > 0) s.SelfTestNegBits = link != nullptr ? link->neg_self_test_bits : kNegBitsWithoutLink;
  DriveSelfTest(p);
}

void SelfTestPosClick(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  if (w.ckSelfTestPos.value() != 0) {
    w.ckSelfTestNeg.SetValue(0);  // its handler runs for the cleared state
    SetSelfTestNeg(p, 0);
    SetSelfTestPos(p, 1);
    if (DeviceFieldIsQV7720(p)) SetRateMux(p, 1);
  } else {
    SetSelfTestPos(p, 0);
    if (DeviceFieldIsQV7720(p)) SetRateMux(p, 0);
  }
  // What the link does after the drive changed: through the adapter an accelerometer's
  // temperature is read again.
  const LinkType* link = LinkTypeOf(s);
  if (link != nullptr && link->after_self_test_pos != nullptr) link->after_self_test_pos(p);
}

void SelfTestNegClick(Program& p) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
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
  p.state.PowerDownBits = forms::WindowsOf(p).mdiAnalyzer().ChkPowerdown.value() != 0 ? 4 : 0;
}

void ReadTempClick(Program& p) {
  if (LinkTypeOf(p.state) == nullptr) {
    p.app.MsgBox("Please select an interface first");
  } else if (p.state.DeviceModel == "None") {
    p.app.MsgBox("Please select a device first");
  } else {
    ReadTemperature(p);
  }
}

void ReapplySelfTestBoxes(Program& p) {
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  int16_t neg = w.ckSelfTestNeg.value() != 0 ? 1 : 0;
  int16_t pos = w.ckSelfTestPos.value() != 0 ? 1 : 0;
  SetSelfTestNeg(p, neg);
  SetSelfTestPos(p, pos);
}
