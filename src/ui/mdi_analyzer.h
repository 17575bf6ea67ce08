#pragma once

#include <cstdint>
#include <string>

#include "forms/mdi_analyzer_design.h"

struct Program;
struct RecordingStatus;

namespace ui {

// The main window: the menu bar, the strip of set-up frames and run buttons across the top, and
// the plot windows below it. The operating system identity (the Windows SysInfo control) and the
// printer and help services come from Program rather than from controls of this window.
class mdiAnalyzer final : public forms::mdiAnalyzerDesign {
 public:
  explicit mdiAnalyzer(Program& p);

  void Form_Load() override { MDIForm_Load(); }
  void Form_Unload(int16_t& cancel) override { MDIForm_Unload(cancel); }
  // A recording that is going asks first (mdi_analyzer_record.cpp).
  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;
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
  // The Device menu's items, one per model (mnuQV2410 ...), share this handler; `model` is the
  // item's model text.
  void mnuModel_Click(const std::string& model);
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
  // Recording (mdi_analyzer_record.cpp): "Record" until Stop.
  void cmdRecord_Click();
  void cmdSetupDlog_Click();
  void DatalogLengthCBX_Click();
  void mnuTest_Click();

  // Print and help (mdi_analyzer_print.cpp).
  void mnuPrint_Click();
  void mnuOpen_Click();  // mdi_analyzer_open.cpp
  void mnuHelp_Click();

 private:
  void WireHandlers();
  // Each Device menu item runs mnuModel_Click with its model (mdi_analyzer_devices.cpp).
  void WireDeviceItems();
  // Load-step pieces, each beside the handlers of its area:
  // the saved link, taken up by its row (devices/link_types.h);
  void RestoreLink();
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
  // The recording that is going, for the question the close asks; not owned.
  const RecordingStatus* recording_ = nullptr;
  std::string recording_path_;
};

// The window with its handlers: every mdiAnalyzer the program makes is this class.
inline mdiAnalyzer& Handlers(forms::mdiAnalyzerDesign& w) { return static_cast<mdiAnalyzer&>(w); }

}  // namespace ui
