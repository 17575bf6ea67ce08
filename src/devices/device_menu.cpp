#include "devices/device_menu.h"

#include <array>

#include "analysis/statistics.h"
#include "core/program.h"
#include "devices/chip_controls.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "forms/frm_data_design.h"
#include "forms/frm_fft_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "plots/statistics_panel.h"
#include "plots/time_plot.h"
#include "toolkit/app.h"

namespace {

void SetLabels(Program& p, const std::array<const char*, 4>& captions) {
  forms::frmDataDesign& data = forms::WindowsOf(p).frmData();
  for (int i = 0; i < 4; ++i) data.lblTest(i).SetCaption(captions[static_cast<size_t>(i)]);
}

void SetLogDefaults(ProgramState& s) {
  s.LogInputEnabled[0] = true;
  for (int i = 1; i <= 3; ++i) s.LogInputEnabled[static_cast<size_t>(i)] = false;
  s.LogTemperature = false;
  // The list the log records goes back with the flags: one input, the selected one. A list
  // built for the model before would name inputs this model may not have.
  s.LogInputCount = 1;
  s.LogInputList[1] = 0;
}

void SetPlotDefaults(ProgramState& s, int32_t label_decimals) {
  s.PlotMidscale = 2048;
  s.PlotCount = 0;
  s.YScaleDivisor = 1;
  s.YLabelDecimals = label_decimals;
}

}  // namespace

bool WriteChannelRows(std::array<ChannelInfo, kChannelCount>& table, const std::string& model) {
  const Model* m = FindModel(model);
  if (m == nullptr) return false;
  for (const ChannelRow& r : m->rows) {
    if (r.entry < 0 || r.entry >= kChannelCount) continue;  // the table refuses such rows
    ChannelInfo& c = table[static_cast<size_t>(r.entry)];
    c.scale = static_cast<float>(r.scale);
    c.offset = r.offset;
    c.units = r.units;
    c.name = r.name;
  }
  return true;
}

std::string ChannelTitleFor(const std::string& model, int16_t index, const std::string& previous) {
  if (index < 0 || index > 3) return "Invalid Selection";
  if (IsAccelerometer(model)) {
    if (index == 0) return model + " X Accel Channel - (G)";
    if (index == 1) return model + " Y Accel Channel - (G)";
    return previous;
  }
  const Model* m = FindModel(model);
  if (m != nullptr) {
    if (index == 0) return model + m->rate_title + " Channel - (Degrees/second)";
    if (index == 1) return previous;
    // The QV7720's auxiliary inputs are shown in ADC codes.
    const char* unit = m->kind == ModelKind::kQv7720 ? "(LSB)" : "(Volts)";
    return model + (index == 2 ? " Ain1" : " Ain2") + " Channel - " + unit;
  }
  return previous;
}

bool DeviceMenuClick(Program& p, const std::string& model) {
  ProgramState& s = p.state;
  const Model* m = FindModel(model);
  if (m == nullptr) return false;
  // The QV7720 board's multiplexer and ADC are not reached over every link.
  const LinkType* link = LinkTypeOf(s);
  if (m->kind == ModelKind::kQv7720 && link != nullptr &&
      link->mux_board_refused_by_device_menu != nullptr) {
    p.app.MsgBox(MuxBoardRefusal(link->mux_board_refused_by_device_menu, m->name));
    return false;
  }
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();
  s.DeviceModel = model;
  const std::string item = forms::mdiAnalyzerDesign::DeviceItemName(m->name);
  for (tk::Menu* other : w.mnuDevice.items()) other->SetChecked(other->name() == item);
  WriteChannelRows(s.ChannelTable, model);
  w.txtDevice.SetText(s.DeviceModel);
  if (m->kind == ModelKind::kAccelerometer) {
    SetupForAccel(p);
  } else {
    SetupForGyro(p);
  }
  return true;
}

void SetupForAccel(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();

  // Only stored: the adapter gets them with the next transfer or static-bits write.
  s.UsbDataPolarity = true;
  s.UsbSpiChipSelect = 1;
  s.UsbStaticBits = 104;
  s.UsbWordDelay = 10;

  w.optAdcIn(0).SetCaption("X accel");
  w.optAdcIn(0).SetVisible(true);
  w.optAdcIn(0).SetTop(400);
  w.optAdcIn(1).SetCaption("Y accel");
  w.optAdcIn(1).SetVisible(true);
  w.optAdcIn(1).SetTop(800);
  w.optAdcIn(2).SetVisible(false);
  w.optAdcIn(3).SetVisible(false);
  w.ckSelfTestPos.SetCaption("Self Test");
  w.ckSelfTestNeg.SetVisible(false);
  w.ckSelfTestPos.SetVisible(true);
  w.ChkPowerdown.SetVisible(true);
  w.ChkPowerdown.SetCaption("Powerdown");
  w.ChkPowerdown.SetTop(w.optAdcIn(0).top());
  w.ckSelfTestPos.SetTop(w.optAdcIn(1).top());

  SetLogDefaults(s);
  SetLabels(p, {"X Accel", "Self Test", "Powerdown", "Y Accel"});

  s.SampleCount = 0;
  ClearStatistics(p);

  AdcInputClick(p, 0);
  w.optAdcIn(0).SetValue(true);

  // The accelerometers have no negative self-test; its hidden box stays checked with the drive
  // on, which on the adapter is static bit 3.
  SetSelfTestNeg(p, 1);
  w.ckSelfTestNeg.SetValue(1);
  SetSelfTestPos(p, 0);
  w.ckSelfTestPos.SetValue(0);

  SetPlotDefaults(s, 3);
  SetupTimeYAxis(p);
  DrawTimeGrid(p);
}

void SetupForGyro(Program& p) {
  ProgramState& s = p.state;
  forms::mdiAnalyzerDesign& w = forms::WindowsOf(p).mdiAnalyzer();

  s.UsbDataPolarity = false;
  s.UsbSpiChipSelect = 1;
  s.UsbStaticBits = 96;
  s.UsbWordDelay = 10;

  w.optAdcIn(0).SetCaption("Gyro");
  w.optAdcIn(2).SetCaption("Ain1");
  w.optAdcIn(3).SetCaption("Ain2");
  for (int i = 0; i < 4; ++i) w.optAdcIn(i).SetVisible(true);
  w.optAdcIn(1).SetVisible(false);  // input 1 is the gyro's temperature, read on its own
  w.optAdcIn(0).SetTop(320);
  w.optAdcIn(2).SetTop(640);
  w.optAdcIn(3).SetTop(960);

  SetLogDefaults(s);

  w.ckSelfTestNeg.SetCaption("Self Test -");
  w.ckSelfTestPos.SetCaption("Self Test +");
  w.ckSelfTestNeg.SetVisible(true);
  w.ckSelfTestPos.SetVisible(true);
  w.ChkPowerdown.SetVisible(false);
  w.ckSelfTestNeg.SetTop(800);
  w.ckSelfTestPos.SetTop(480);

  SetLabels(p, {"Gyro", "Self Test +", "Self Test -", "Gyro"});

  s.SampleCount = 0;
  ClearStatistics(p);

  AdcInputClick(p, 0);
  w.optAdcIn(0).SetValue(true);

  SetSelfTestNeg(p, 0);
  w.ckSelfTestNeg.SetValue(0);
  SetSelfTestPos(p, 0);
  w.ckSelfTestPos.SetValue(0);

  SetPlotDefaults(s, 2);
  SetupTimeYAxis(p);
  DrawTimeGrid(p);
}

void AdcInputClick(Program& p, int16_t index) {
  ProgramState& s = p.state;
  // Logging keeps a flag for inputs 0 to 4 only.
  if (s.InputSelect >= 0 && static_cast<size_t>(s.InputSelect) < s.LogInputEnabled.size()) {
    s.LogInputEnabled[static_cast<size_t>(s.InputSelect)] = true;
  }
  s.InputSelect = index;
  s.ChannelTitle = ChannelTitleFor(s.DeviceModel, index, s.ChannelTitle);

  forms::frmDataDesign& data = forms::WindowsOf(p).frmData();
  data.SetCaption("Time Data -- " + s.ChannelTitle);
  SetupTimeYAxis(p);
  // Past the right edge: the next sample plotted starts a new trace at the left.
  s.PlotX = data.pic1.scale_width() + 1;
  s.PlotCount = 0;

  if (s.FftOn) {
    forms::frmFFTDesign& fft = forms::WindowsOf(p).frmFFT();
    fft.pic1.Cls();  // the spectrum shown belongs to the input before
    fft.SetCaption("Freq Data -- " + s.ChannelTitle);
  }
}
