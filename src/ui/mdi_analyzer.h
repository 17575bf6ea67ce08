#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"

struct Program;

namespace ui {

// The main window: the menu bar, the strip of set-up frames and run buttons across the top, and
// the plot windows below it. The operating system identity (the Windows SysInfo control) and the
// printer and help services come from Program rather than from controls of this window.
class mdiAnalyzer : public tk::Form {
 public:
  explicit mdiAnalyzer(Program& p);

  void Form_Load() override { MDIForm_Load(); }
  void Form_Unload(int16_t& cancel) override { MDIForm_Unload(cancel); }
  void Form_Resize() override { MDIForm_Resize(); }

  // Handlers.
  void MDIForm_Load();
  void MDIForm_Unload(int16_t& cancel);
  // The plot windows are placed again as their load steps place them, for the new client size.
  void MDIForm_Resize();
  void mnuExit_Click();
  void lblDevice_MouseDown(int16_t button, int16_t shift, float x, float y);
  void mnuFFTon_Click();
  void mnuFFToff_Click();
  void cmdStop_Click();
  void chkContinuous_Click();

  // Parallel port link (mdi_analyzer_port.cpp).
  void mnuPort_Click();
  void lblInterface_MouseDown(int16_t button, int16_t shift, float x, float y);
  void lblPort_MouseDown(int16_t button, int16_t shift, float x, float y);
  void mnuPort378_Click();
  void mnuPort278_Click();
  void mnuPort3BC_Click();

  // USB adapter link (mdi_analyzer_usb.cpp).
  void mnuUSB_Click();
  void mnuEzUsb0_Click();
  void mnuEzUsb1_Click();
  void mnuEzUsb2_Click();
  void mnuEzUsb3_Click();

  // Device models and chip controls (mdi_analyzer_devices.cpp).
  void mnuQV2410_Click();
  void mnuQV2450_Click();
  void mnuQV7720_Click();
  void mnuQV7730_Click();
  void mnuQV7790_Click();
  void optAdcIn_Click(int16_t index);
  void ckSelfTestPos_Click();
  void ckSelfTestNeg_Click();
  void ChkPowerdown_Click();
  void mnuReadTemp_Click();

  // Runs (mdi_analyzer_runs.cpp; Stop and Continuous above).
  void cmdSingleSweep_Click();

  // Time plot scaling (mdi_analyzer_timeplot.cpp).
  void mnuScaleFull_Click();
  void mnuScaleHalf_Click();
  void mnuScaleQuarter_Click();
  void mnuScaleEighth_Click();
  void mnuScaleSixteenth_Click();
  void mnuScale32_Click();
  void mnuSetPlottoAvg_Click();
  void mnuResetMidScale_Click();

  // Spectrum scaling and plot length (mdi_analyzer_spectrum.cpp).
  void mnuFFTXfull_Click();
  void mnuFFTXhalf_Click();
  void mnuFFTXquarter_Click();
  void mnuFFTXeighth_Click();
  void mnuFFTX16th_Click();
  void mnuFFTYfull_Click();
  void mnuFFTYhalf_Click();
  void mnuFFTYQuarter_Click();
  void mnuFFTYeighth_Click();
  void mnuFFTY16th_Click();
  void mnuFFTY32nd_Click();
  void mnuFFTY100th_Click();
  void mnuFFTY250th_Click();
  void mnuFFTYauto_Click();
  // The plot-length command for 256, 512, ... 32768 samples.
  void PlotLength(int32_t samples);
  // The mouse on the plots. The time plot's wheel steps the Y-scale divisor through the menu's
  // values (`steps` notches, positive zooms in), keeping the code at height y of the picture
  // where it is; a drag from height from_y (midscale then from_midscale) to y moves the
  // midscale with the pointer. The spectrum's wheel steps the X range, with Shift the Y scale,
  // through the menus' values. Each ends as the menu command does (a replot).
  void TimePlotWheel(int16_t steps, float y);
  void TimePlotPan(int32_t from_midscale, float from_y, float y);
  void SpectrumWheel(int16_t steps, bool y_scale);

  // Data logging and the self-test run (mdi_analyzer_log.cpp).
  void cmdLogData_Click();
  void cmdSetupDlog_Click();
  void DatalogLengthCBX_Click();
  void mnuTest_Click();

  // Print and help (mdi_analyzer_print.cpp).
  void mnuPrint_Click();
  void mnuHelp_Click();

  // The strip across the top of the window; everything below it belongs to the child windows.
  tk::Frame Picture1{*this, "Picture1"};

  tk::Frame frameSetup{Picture1, "frameSetup"};
  tk::Label lblDevice{frameSetup, "lblDevice"};
  tk::TextBox txtDevice{frameSetup, "txtDevice"};
  tk::Label lblInterface{frameSetup, "lblInterface"};
  tk::TextBox txtInterface{frameSetup, "txtInterface"};
  tk::Label lblPort{frameSetup, "lblPort"};
  tk::TextBox txtPort{frameSetup, "txtPort"};

  tk::Frame frameADC{Picture1, "frameADC"};
  tk::ControlArray<tk::OptionButton> optAdcIn{frameADC, "optAdcIn", 0, 3};
  tk::CheckBox ckSelfTestPos{frameADC, "ckSelfTestPos"};
  tk::CheckBox ckSelfTestNeg{frameADC, "ckSelfTestNeg"};
  tk::CheckBox ChkPowerdown{frameADC, "ChkPowerdown"};

  tk::Frame frameDataRead{Picture1, "frameDataRead"};
  tk::CheckBox chkContinuous{frameDataRead, "chkContinuous"};
  tk::ComboBox DatalogLengthCBX{frameDataRead, "DatalogLengthCBX"};
  tk::Label DataLogLengthLBL{frameDataRead, "DataLogLengthLBL"};
  tk::TextBox txtLoopDelay{frameDataRead, "txtLoopDelay"};
  tk::Label Label1{frameDataRead, "Label1"};

  tk::Button cmdSingleSweep{Picture1, "cmdSingleSweep"};
  tk::Button cmdLogData{Picture1, "cmdLogData"};
  tk::Button cmdStop{Picture1, "cmdStop"};

  tk::Frame frmDataLog{Picture1, "frmDataLog"};
  tk::Button cmdSetupDlog{frmDataLog, "cmdSetupDlog"};
  tk::Label FileNameLbL{frmDataLog, "FileNameLbL"};
  tk::TextBox txtDlogFile{frmDataLog, "txtDlogFile"};
  tk::TextBox txtFileIndex{frmDataLog, "txtFileIndex"};

  // Menu bar, in bar order; the invisible menus serve as pop-ups of this window and of the plot
  // windows.
  tk::Menu mnuInterface{*this, "mnuInterface", "&Interface"};
  tk::Menu mnuPort{mnuInterface, "mnuPort", "Parallel Port"};
  tk::Menu mnuUSB{mnuInterface, "mnuUSB", "USB"};

  tk::Menu mnuDevice{*this, "mnuDevice", "&Device"};
  tk::Menu mnuQV2410{mnuDevice, "mnuQV2410", "QV2410"};
  tk::Menu mnuQV2450{mnuDevice, "mnuQV2450", "QV2450"};
  tk::Menu mnuQV7720{mnuDevice, "mnuQV7720", "QV7720"};
  tk::Menu mnuQV7730{mnuDevice, "mnuQV7730", "QV7730"};
  tk::Menu mnuQV7790{mnuDevice, "mnuQV7790", "QV7790"};

  tk::Menu mnuDataScale{*this, "mnuDataScale", "Plot Scaling"};
  tk::Menu mnuDataYScale{mnuDataScale, "mnuDataYScale", "Plot Y Scale"};
  tk::Menu mnuScaleFull{mnuDataYScale, "mnuScaleFull", "Full"};
  tk::Menu mnuScaleHalf{mnuDataYScale, "mnuScaleHalf", "1/2"};
  tk::Menu mnuScaleQuarter{mnuDataYScale, "mnuScaleQuarter", "1/4"};
  tk::Menu mnuScaleEighth{mnuDataYScale, "mnuScaleEighth", "1/8"};
  tk::Menu mnuScaleSixteenth{mnuDataYScale, "mnuScaleSixteenth", "1/16"};
  tk::Menu mnuScale32{mnuDataYScale, "mnuScale32", "1/32"};
  tk::Menu mnuSetPlottoAvg{mnuDataYScale, "mnuSetPlottoAvg", "Set Plot Midscale to Average"};
  tk::Menu mnuResetMidScale{mnuDataYScale, "mnuResetMidScale", "Reset Midscale to 0"};

  tk::Menu mnuReadTemp{*this, "mnuReadTemp", "Read &Temp"};
  tk::Menu mnuTest{*this, "mnuTest", "&Run Test"};

  tk::Menu mnuFFT{*this, "mnuFFT", "FFT"};
  tk::Menu mnuFFTon{mnuFFT, "mnuFFTon", "FFT On"};
  tk::Menu mnuFFToff{mnuFFT, "mnuFFToff", "FFT Off"};

  tk::Menu mnuPrint{*this, "mnuPrint", "&Print"};
  tk::Menu mnuHelp{*this, "mnuHelp", "&Help"};
  tk::Menu mnuExit{*this, "mnuExit", "Exit"};

  tk::Menu mnuEzUsb{*this, "mnuEzUsb", "EzUsb"};
  tk::Menu mnuEzUsb0{mnuEzUsb, "mnuEzUsb0", "EzUsb0"};
  tk::Menu mnuEzUsb1{mnuEzUsb, "mnuEzUsb1", "EzUsb1"};
  tk::Menu mnuEzUsb2{mnuEzUsb, "mnuEzUsb2", "EzUsb2"};
  tk::Menu mnuEzUsb3{mnuEzUsb, "mnuEzUsb3", "EzUsb3"};

  tk::Menu mnuPortAddress{*this, "mnuPortAddress", "PortAddress"};
  tk::Menu mnuPort378{mnuPortAddress, "mnuPort378", "378"};
  tk::Menu mnuPort278{mnuPortAddress, "mnuPort278", "278"};
  tk::Menu mnuPort3BC{mnuPortAddress, "mnuPort3BC", "3BC"};

  tk::Menu mnuSampleRate{*this, "mnuSampleRate", "SampleRate"};
  tk::Menu mnuFrequency{mnuSampleRate, "mnuFrequency", "Frequency"};

  tk::Menu mnuAux{*this, "mnuAux", "Aux"};
  tk::Menu mnuAux1{mnuAux, "mnuAux1", "Aux1"};
  tk::Menu mnuAux2{mnuAux, "mnuAux2", "Aux2"};
  tk::Menu mnuAux3{mnuAux, "mnuAux3", "Aux3"};

  tk::Menu mnuFFTXscale{*this, "mnuFFTXscale", "FFT Xscale"};
  tk::Menu mnuFFTXfull{mnuFFTXscale, "mnuFFTXfull", "Full (Nyquist)"};
  tk::Menu mnuFFTXhalf{mnuFFTXscale, "mnuFFTXhalf", "1/2"};
  tk::Menu mnuFFTXquarter{mnuFFTXscale, "mnuFFTXquarter", "1/4"};
  tk::Menu mnuFFTXeighth{mnuFFTXscale, "mnuFFTXeighth", "1/8"};
  tk::Menu mnuFFTX16th{mnuFFTXscale, "mnuFFTX16th", "1/16"};

  tk::Menu mnuFFTYscale{*this, "mnuFFTYscale", "FFT Yscale"};
  tk::Menu mnuFFTYfull{mnuFFTYscale, "mnuFFTYfull", "Full"};
  tk::Menu mnuFFTYhalf{mnuFFTYscale, "mnuFFTYhalf", "1/2"};
  tk::Menu mnuFFTYQuarter{mnuFFTYscale, "mnuFFTYQuarter", "1/4"};
  tk::Menu mnuFFTYeighth{mnuFFTYscale, "mnuFFTYeighth", "1/8"};
  tk::Menu mnuFFTY16th{mnuFFTYscale, "mnuFFTY16th", "1/16"};
  tk::Menu mnuFFTY32nd{mnuFFTYscale, "mnuFFTY32nd", "1/32"};
  tk::Menu mnuFFTY100th{mnuFFTYscale, "mnuFFTY100th", "1/100"};
  tk::Menu mnuFFTY250th{mnuFFTYscale, "mnuFFTY250th", "1/250"};
  tk::Menu mnuFFTYauto{mnuFFTYscale, "mnuFFTYauto", "Auto"};

 private:
  void LayOut();
  void WireHandlers();
  void RestoreLink();
  // Load-step pieces, each beside the handlers of its area:
  // port access for a saved parallel link (mdi_analyzer_port.cpp);
  void PrepareSavedPortAccess();
  // a ready adapter card for a saved USB link, else the selection dialog (mdi_analyzer_usb.cpp);
  void SelectUsbAdapterAtStart();
  // the device handler of the saved model (mdi_analyzer_devices.cpp);
  void RunSavedDeviceHandler();
  // full Y scale and the time axis (mdi_analyzer_timeplot.cpp);
  void SetUpTimePlotAtLoad();
  // a QV7720 on the parallel link gets its multiplexer set to the rate input
  // (mdi_analyzer_devices.cpp);
  void SetMuxAtLoad();
  // "FFT On": the spectrum of the last run (mdi_analyzer_spectrum.cpp).
  void RunSpectrumOfLastRun();

  Program& p_;
  bool in_resize_ = false;  // placing the children may change the client size again
};

}  // namespace ui
