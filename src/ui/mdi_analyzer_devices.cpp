// Device models, input selection and the chip controls of the Part Setup panel.

#include <cstdint>
#include <string>

#include "core/models.h"
#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/device_menu.h"
#include "devices/link_types.h"
#include "links/qv7720_mux_adc.h"
#include "ui/mdi_analyzer.h"

namespace ui {

void mdiAnalyzer::RunSavedDeviceHandler() {
  // The handler of the one model whose text the saved one is; none for "None" or another text.
  // A copy: the handler writes DeviceModel.
  const std::string model = p_.state.DeviceModel;
  if (FindModel(model) != nullptr) mnuModel_Click(model);
}

void mdiAnalyzer::WireDeviceItems() {
  for (const Model& m : Models()) {
    if (tk::Menu* item = DeviceItem(m.name)) {
      item->on_click = [this, model = m.name] { mnuModel_Click(model); };
    }
  }
}

void mdiAnalyzer::SetMuxAtLoad() {
  const LinkType* link = LinkTypeOf(p_.state);
  if (!IsQv7720(p_.state.DeviceModel) || link == nullptr || !ReachesMuxBoard(*link)) return;
  std::string channel = "rate";
  int16_t self_test = 0;
  setMux(p_, txtPort.text(), channel, self_test);
}

void mdiAnalyzer::mnuModel_Click(const std::string& model) { DeviceMenuClick(p_, model); }

void mdiAnalyzer::optAdcIn_Click(int16_t index) { AdcInputClick(p_, index); }

void mdiAnalyzer::ckSelfTestPos_Click() { SelfTestPosClick(p_); }

void mdiAnalyzer::ckSelfTestNeg_Click() { SelfTestNegClick(p_); }

void mdiAnalyzer::ChkPowerdown_Click() { PowerdownClick(p_); }

void mdiAnalyzer::mnuReadTemp_Click() { ReadTempClick(p_); }

}  // namespace ui
