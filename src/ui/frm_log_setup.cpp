#include "ui/frm_log_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/program.h"
#include "devices/device_menu.h"
#include "devices/logging.h"
#include "forms/windows.h"
#include "ui/dialog_placement.h"
#include "ui/mdi_analyzer.h"

namespace ui {

frmLogSetup::frmLogSetup(Program& p) : forms::frmLogSetupDesign(p.app), p_(p) {
  chkInput.OnClick([this](int16_t index) { chkInput_Click(index); });
  chkLogTemp.on_click = [this] { chkLogTemp_Click(); };
  chkPlotData.on_click = [this] { chkPlotData_Click(); };
  cmdOK.on_click = [this] { cmdOK_Click(); };
}

// At the time plot window's corner on the screen, as the other dialogs.
void frmLogSetup::Form_Load() { PlaceAtTimePlotCorner(p_, *this); }

void frmLogSetup::Form_Activate() {
  const ProgramState& s = p_.state;
  if (IsAccelerometer(s.DeviceModel)) {
    chkInput(0).SetCaption("X accel");
    chkInput(1).SetCaption("Y accel");
    for (int i = 0; i < 4; ++i) chkInput(i).SetVisible(i <= 1);
  } else {
    chkInput(0).SetCaption("Gyro");
    chkInput(2).SetCaption("Ain1");
    chkInput(3).SetCaption("Ain2");
    for (int i = 0; i < 4; ++i) chkInput(i).SetVisible(i != 1);
  }
  // The boxes shown, one under the other without the gap of a hidden one.
  int row = 0;
  for (int i = 0; i < 4; ++i) {
    if (chkInput(i).visible())
      chkInput(i).SetTop(kFirstBoxTop + kBoxStep * static_cast<float>(row++));
  }
  // The boxes show what "Log Data" will record: the list the last OK built, or the selected
  // input alone. The flags are set to match, since choosing an input also raises the flag of
  // the input chosen before, which would otherwise tick a box (hidden ones too) that the log
  // does not record; OK then builds the list from what the user sees.
  const std::vector<int16_t> logged = LoggedInputs(s);
  for (int i = 0; i < 4; ++i) {
    const bool on = chkInput(i).visible() && std::find(logged.begin(), logged.end(),
                                                       static_cast<int16_t>(i)) != logged.end();
    chkInput(i).SetValue(on ? 1 : 0);
    p_.state.LogInputEnabled[static_cast<size_t>(i)] = on;
  }
  chkLogTemp.SetValue(s.LogTemperature ? 1 : 0);
  chkPlotData.SetValue(s.PlotWhileLogging ? 1 : 0);
}

void frmLogSetup::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
  // The close box (and Escape) confirm like OK; only the program unloads the dialog (at exit).
  // The boxes have set their flags as they were clicked, so the input list must follow them, or
  // "Log Data" would drop the inputs ticked and keep the temperature box.
  if (unload_mode == tk::kUnloadCloseBox) {
    cancel = 1;
    cmdOK_Click();
  }
}

void frmLogSetup::chkInput_Click(int16_t index) {
  if (index < 0 || index > 3) return;
  p_.state.LogInputEnabled[static_cast<size_t>(index)] = chkInput(index).value() != 0;
}

void frmLogSetup::chkLogTemp_Click() { p_.state.LogTemperature = chkLogTemp.value() != 0; }

void frmLogSetup::chkPlotData_Click() { p_.state.PlotWhileLogging = chkPlotData.value() != 0; }

void frmLogSetup::cmdOK_Click() {
  ProgramState& s = p_.state;
  BuildLogInputList(s);
  if (s.LogInputCount == 1) {
    s.InputSelect = s.LogInputList[1];
    // Selecting the option runs its handler: the plot follows the one logged input.
    forms::WindowsOf(p_).mdiAnalyzer().optAdcIn(s.InputSelect).SetValue(true);
  }
  Hide();
}

}  // namespace ui
