// Device models, input selection and the chip controls of the Part Setup panel.

#include <cstdint>
#include <string>

#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/link_types.h"
#include "devices/models.h"
#include "links/qv7720_mux_adc.h"
#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::RunSavedDeviceHandler() {
  // The time plot reaches the temperature read through these; they are in place before the
  // first device setup draws anything.
  InstallDeviceHooks(p_);
  const std::string& model = p_.state.DeviceModel;
  // The Device menu's handlers, in the order of kModels.
  constexpr std::array<void (mdiAnalyzer::*)(), kModels.size()> kHandlers = {
      &mdiAnalyzer::mnuQV2410_Click, &mdiAnalyzer::mnuQV2450_Click, &mdiAnalyzer::mnuQV7720_Click,
      &mdiAnalyzer::mnuQV7730_Click, &mdiAnalyzer::mnuQV7790_Click};
  for (size_t i = 0; i < kModels.size(); ++i) {
    if (model == kModels[i].name) (this->*kHandlers[i])();
  }
}

void mdiAnalyzer::SetMuxAtLoad() {
  const LinkType* link = LinkTypeOf(p_.state);
  if (!IsQv7720(p_.state.DeviceModel) || link == nullptr || !ReachesMuxBoard(*link)) return;
  std::string channel = "rate";
  int16_t self_test = 0;
  setMux(p_, txtPort.text(), channel, self_test);
}

void mdiAnalyzer::mnuQV2410_Click() { DeviceMenuClick(p_, "QV2410"); }

void mdiAnalyzer::mnuQV2450_Click() { DeviceMenuClick(p_, "QV2450"); }

void mdiAnalyzer::mnuQV7720_Click() { DeviceMenuClick(p_, "QV7720"); }

void mdiAnalyzer::mnuQV7730_Click() { DeviceMenuClick(p_, "QV7730"); }

void mdiAnalyzer::mnuQV7790_Click() { DeviceMenuClick(p_, "QV7790"); }

void mdiAnalyzer::optAdcIn_Click(int16_t index) { AdcInputClick(p_, index); }

void mdiAnalyzer::ckSelfTestPos_Click() { SelfTestPosClick(p_); }

void mdiAnalyzer::ckSelfTestNeg_Click() { SelfTestNegClick(p_); }

void mdiAnalyzer::ChkPowerdown_Click() { PowerdownClick(p_); }

void mdiAnalyzer::mnuReadTemp_Click() { ReadTempClick(p_); }

}  // namespace ui
