#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"

namespace forms {

// The main window's design: the menu bar, the strip of set-up frames and run buttons across the
// top, and room for the plot windows below it. ui::mdiAnalyzer adds the handlers.
class mdiAnalyzerDesign : public tk::Form {
 public:
  ~mdiAnalyzerDesign() override;

  // The strip across the top of the window; everything below it belongs to the child windows.
  tk::Frame Picture1{*this, "Picture1"};

  tk::Frame frameSetup{Picture1, "frameSetup"};
  tk::Label lblDevice{frameSetup, "lblDevice"};
  tk::TextBox txtDevice{frameSetup, "txtDevice"};
  tk::Label lblInterface{frameSetup, "lblInterface"};
  tk::TextBox txtInterface{frameSetup, "txtInterface"};
  tk::Label lblPort{frameSetup, "lblPort"};
  tk::TextBox txtPort{frameSetup, "txtPort"};

  // The link fields with no link: kNoLink from the link menus, their dialogs and the start-up;
  // kNoLinkAtRun from a run's own checks (no interface chosen, an adapter that failed during
  // the run), which have always spelled it so.
  static constexpr char kNoLink[] = "NONE";
  static constexpr char kNoLinkAtRun[] = "None";
  void ShowNoLink(const char* text = kNoLink) {
    txtInterface.SetText(text);
    txtPort.SetText(text);
  }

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
  // A recording of the inputs set up here, one gap-free stream into <name>_<index>.tsv.
  tk::Button cmdRecord{frmDataLog, "cmdRecord"};
  tk::Label FileNameLbL{frmDataLog, "FileNameLbL"};
  tk::TextBox txtDlogFile{frmDataLog, "txtDlogFile"};
  tk::TextBox txtFileIndex{frmDataLog, "txtFileIndex"};

  // Menu bar, in bar order; the invisible menus serve as pop-ups of this window and of the plot
  // windows.
  tk::Menu mnuInterface{*this, "mnuInterface", "&Interface"};
  tk::Menu mnuPort{mnuInterface, "mnuPort", "Parallel Port"};
  tk::Menu mnuUSB{mnuInterface, "mnuUSB", "USB"};
  // Data from a file instead of a board: a recording, a log or an export, in a window.
  tk::Menu mnuOpen{mnuInterface, "mnuOpen", "&Open..."};

  // Its items are the models of the table (core/models.h) as the window is made, in the table's
  // order: each named "mnu" and the model's text (mnuQV2410), captioned with the text, with no
  // help context of its own (F1 shows the Device menu's topic).
  tk::Menu mnuDevice{*this, "mnuDevice", "&Device"};
  // The Device menu's item of `model`; nullptr for a model the menu has no item for.
  tk::Menu* DeviceItem(std::string_view model);
  static std::string DeviceItemName(std::string_view model) { return "mnu" + std::string(model); }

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

  // The plot windows' view menus, popped up from their X axis labels (ui/plot_view_commands.h):
  // cursors, time zoom, typed ranges, extra inputs; the spectrum's window, dB, averaging and axis.
  tk::Menu mnuTimeView{mnuDataScale, "mnuTimeView", "Time View"};
  tk::Menu mnuTimeCursors{mnuTimeView, "mnuTimeCursors", "&Cursors"};
  tk::Menu mnuTimeFit{mnuTimeView, "mnuTimeFit", "&Fit Time (whole run)"};
  tk::Menu mnuTimeZoomIn{mnuTimeView, "mnuTimeZoomIn", "Zoom Time &In"};
  tk::Menu mnuTimeZoomOut{mnuTimeView, "mnuTimeZoomOut", "Zoom Time &Out"};
  tk::Menu mnuTimeRanges{mnuTimeView, "mnuTimeRanges", "Axis &Ranges..."};
  tk::Menu mnuTimeInputs{mnuTimeView, "mnuTimeInputs", "All &Logged Inputs"};
  tk::Menu mnuSpectrumView{mnuDataScale, "mnuSpectrumView", "Spectrum View"};
  tk::Menu mnuFFTScaleNow{mnuSpectrumView, "mnuFFTScaleNow", "In force: X Full, Y Full"};
  tk::Menu mnuFFTCursors{mnuSpectrumView, "mnuFFTCursors", "&Cursors"};
  tk::Menu mnuFFTWindowNone{mnuSpectrumView, "mnuFFTWindowNone", "Window &None"};
  tk::Menu mnuFFTWindowHann{mnuSpectrumView, "mnuFFTWindowHann", "Window &Hann"};
  tk::Menu mnuFFTWindowFlatTop{mnuSpectrumView, "mnuFFTWindowFlatTop", "Window &Flat Top"};
  tk::Menu mnuFFTdB{mnuSpectrumView, "mnuFFTdB", "&dB (re 1 unit)"};
  tk::Menu mnuFFTLogFreq{mnuSpectrumView, "mnuFFTLogFreq", "&Log Frequency Axis"};
  tk::Menu mnuFFTAverage1{mnuSpectrumView, "mnuFFTAverage1", "Average &1 (none)"};
  tk::Menu mnuFFTAverage4{mnuSpectrumView, "mnuFFTAverage4", "Average &4"};
  tk::Menu mnuFFTAverage16{mnuSpectrumView, "mnuFFTAverage16", "Average 1&6"};
  tk::Menu mnuFFTFit{mnuSpectrumView, "mnuFFTFit", "Fi&t"};
  tk::Menu mnuFFTRanges{mnuSpectrumView, "mnuFFTRanges", "Axis &Ranges..."};

  tk::Menu mnuReadTemp{*this, "mnuReadTemp", "Read &Temp"};
  tk::Menu mnuTest{*this, "mnuTest", "&Run Test"};

  tk::Menu mnuFFT{*this, "mnuFFT", "FFT"};
  tk::Menu mnuFFTon{mnuFFT, "mnuFFTon", "FFT On"};
  tk::Menu mnuFFToff{mnuFFT, "mnuFFToff", "FFT Off"};
  tk::Menu mnuNoiseDensity{mnuFFT, "mnuNoiseDensity", "&Noise Density"};  // of the last run
  tk::Menu mnuAllan{mnuFFT, "mnuAllan", "&Allan Deviation"};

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

 protected:
  explicit mdiAnalyzerDesign(tk::App& app);

 private:
  // Declared after mnuDevice, so the items go before their menu does.
  std::vector<std::unique_ptr<tk::Menu>> device_items_;
};

}  // namespace forms
