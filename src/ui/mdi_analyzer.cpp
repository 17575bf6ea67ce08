#include "ui/mdi_analyzer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/program.h"
#include "core/settings.h"
#include "toolkit/app.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/os_identity.h"
#include "ui/plot_export.h"
#include "ui/version.h"

namespace ui {

namespace {

// Strip geometry in twips. Rows are 400 apart; a row's first line sits below the frame title.
constexpr float kStripHeight = 1720;
constexpr float kFrameTop = 60;
constexpr float kFrameHeight = 1600;
constexpr float kGap = 80;
constexpr float kRow0 = 380;
constexpr float kRowStep = 400;
constexpr float kLabelHeight = 255;
constexpr float kTextHeight = 285;
constexpr float kComboHeight = 315;
constexpr float kButtonHeight = 420;
// A label's text sits at its top, a field's text in its middle: raising the field by this much
// puts both on one line.
constexpr float kTextRaise = 45;

float Row(int i) { return kRow0 + kRowStep * static_cast<float>(i); }

// The stop button's face: a red octagon with a white rim and white STOP letters, on a 27 x 27
// grid.
tk::Icon StopIcon() {
  constexpr float kSide = 27;
  const tk::Rgb red = tk::RGB(204, 0, 0);
  auto octagon = [&](float inset) {
    // A regular octagon in a square: each corner cut is side / (2 + sqrt 2) of the square.
    const float s = kSide - 2 * inset;
    const float cut = s / (2.0f + std::sqrt(2.0f));
    const float a = inset, b = inset + cut, c = inset + s - cut, d = inset + s;
    return std::vector<tk::Icon::Point>{{b, a}, {c, a}, {d, b}, {d, c},
                                        {c, d}, {b, d}, {a, c}, {a, b}};
  };
  tk::Icon icon;
  icon.width = kSide;
  icon.height = kSide;
  icon.polygons.push_back({octagon(0.5f), tk::kWhite, red});
  icon.polygons.push_back({octagon(2.0f), red, red});
  icon.texts.push_back({"STOP", kSide / 2, kSide / 2, 7.5f, tk::kWhite, true});
  return icon;
}

}  // namespace

mdiAnalyzer::mdiAnalyzer(Program& p)
    : tk::Form(p.app, "mdiAnalyzer", tk::FormKind::kMdiParent), p_(p) {
  SetCaption("QV 2410 / 2450 / 7720 / 7730 / 7790  Evaluation");
  LayOut();
  // Every plot window shown, from anywhere in the main window (Ctrl+S saves the one in front).
  AddShortcut('S', true, [this] { SaveAllPlotWindows(p_); });

  lblDevice.SetCaption("Device");
  lblDevice.SetToolTip("Right Click to change the device");
  lblInterface.SetCaption("Interface");
  lblInterface.SetToolTip("Right Click to change the Interface");
  lblPort.SetCaption("Port");
  lblPort.SetToolTip("Right Click to change the Port");

  ckSelfTestPos.SetCaption("ST Pos");
  ckSelfTestNeg.SetCaption("ST Neg");

  chkContinuous.SetCaption("Continuous Loop");
  DatalogLengthCBX.SetItems({"256", "512", "1024", "2048", "4096", "8192", "16384", "32768"});
  DataLogLengthLBL.SetCaption("Samples");
  txtLoopDelay.SetText("0.0");
  Label1.SetCaption("Read Delay (mS)");

  cmdSingleSweep.SetCaption("Plot Data");
  cmdLogData.SetCaption("Log Data");
  cmdStop.SetIcon(StopIcon());

  cmdSetupDlog.SetCaption("Configure");
  FileNameLbL.SetCaption("File Name");
  txtDlogFile.SetText("Datalog");

  for (tk::Menu* m : {&mnuDataScale, &mnuEzUsb, &mnuPortAddress, &mnuSampleRate, &mnuAux,
                      &mnuFFTXscale, &mnuFFTYscale}) {
    m->SetVisible(false);
  }
  mnuScaleFull.SetChecked(true);

  mnuInterface.SetHelpContext(14);
  mnuPort.SetHelpContext(4);
  mnuUSB.SetHelpContext(15);
  mnuDevice.SetHelpContext(16);
  mnuDataScale.SetHelpContext(3);
  mnuDataYScale.SetHelpContext(3);
  mnuReadTemp.SetHelpContext(8);
  mnuTest.SetHelpContext(10);
  mnuPrint.SetHelpContext(17);

  WireHandlers();
}

void mdiAnalyzer::WireHandlers() {
  auto mouse = [this](void (mdiAnalyzer::*handler)(int16_t, int16_t, float, float)) {
    return
        [this, handler](int16_t b, int16_t s, float x, float y) { (this->*handler)(b, s, x, y); };
  };
  lblDevice.on_mouse_down = mouse(&mdiAnalyzer::lblDevice_MouseDown);
  lblInterface.on_mouse_down = mouse(&mdiAnalyzer::lblInterface_MouseDown);
  lblPort.on_mouse_down = mouse(&mdiAnalyzer::lblPort_MouseDown);

  optAdcIn.OnClick([this](int16_t index) { optAdcIn_Click(index); });
  ckSelfTestPos.on_click = [this] { ckSelfTestPos_Click(); };
  ckSelfTestNeg.on_click = [this] { ckSelfTestNeg_Click(); };
  ChkPowerdown.on_click = [this] { ChkPowerdown_Click(); };
  chkContinuous.on_click = [this] { chkContinuous_Click(); };
  DatalogLengthCBX.on_click = [this] { DatalogLengthCBX_Click(); };
  cmdSingleSweep.on_click = [this] { cmdSingleSweep_Click(); };
  cmdLogData.on_click = [this] { cmdLogData_Click(); };
  cmdStop.on_click = [this] { cmdStop_Click(); };
  cmdSetupDlog.on_click = [this] { cmdSetupDlog_Click(); };

  const std::pair<tk::Menu*, void (mdiAnalyzer::*)()> menus[] = {
      {&mnuPort, &mdiAnalyzer::mnuPort_Click},
      {&mnuUSB, &mdiAnalyzer::mnuUSB_Click},
      {&mnuQV2410, &mdiAnalyzer::mnuQV2410_Click},
      {&mnuQV2450, &mdiAnalyzer::mnuQV2450_Click},
      {&mnuQV7720, &mdiAnalyzer::mnuQV7720_Click},
      {&mnuQV7730, &mdiAnalyzer::mnuQV7730_Click},
      {&mnuQV7790, &mdiAnalyzer::mnuQV7790_Click},
      {&mnuScaleFull, &mdiAnalyzer::mnuScaleFull_Click},
      {&mnuScaleHalf, &mdiAnalyzer::mnuScaleHalf_Click},
      {&mnuScaleQuarter, &mdiAnalyzer::mnuScaleQuarter_Click},
      {&mnuScaleEighth, &mdiAnalyzer::mnuScaleEighth_Click},
      {&mnuScaleSixteenth, &mdiAnalyzer::mnuScaleSixteenth_Click},
      {&mnuScale32, &mdiAnalyzer::mnuScale32_Click},
      {&mnuSetPlottoAvg, &mdiAnalyzer::mnuSetPlottoAvg_Click},
      {&mnuResetMidScale, &mdiAnalyzer::mnuResetMidScale_Click},
      {&mnuReadTemp, &mdiAnalyzer::mnuReadTemp_Click},
      {&mnuTest, &mdiAnalyzer::mnuTest_Click},
      {&mnuFFTon, &mdiAnalyzer::mnuFFTon_Click},
      {&mnuFFToff, &mdiAnalyzer::mnuFFToff_Click},
      {&mnuPrint, &mdiAnalyzer::mnuPrint_Click},
      {&mnuHelp, &mdiAnalyzer::mnuHelp_Click},
      {&mnuExit, &mdiAnalyzer::mnuExit_Click},
      {&mnuEzUsb0, &mdiAnalyzer::mnuEzUsb0_Click},
      {&mnuEzUsb1, &mdiAnalyzer::mnuEzUsb1_Click},
      {&mnuEzUsb2, &mdiAnalyzer::mnuEzUsb2_Click},
      {&mnuEzUsb3, &mdiAnalyzer::mnuEzUsb3_Click},
      {&mnuPort378, &mdiAnalyzer::mnuPort378_Click},
      {&mnuPort278, &mdiAnalyzer::mnuPort278_Click},
      {&mnuPort3BC, &mdiAnalyzer::mnuPort3BC_Click},
      {&mnuFFTXfull, &mdiAnalyzer::mnuFFTXfull_Click},
      {&mnuFFTXhalf, &mdiAnalyzer::mnuFFTXhalf_Click},
      {&mnuFFTXquarter, &mdiAnalyzer::mnuFFTXquarter_Click},
      {&mnuFFTXeighth, &mdiAnalyzer::mnuFFTXeighth_Click},
      {&mnuFFTX16th, &mdiAnalyzer::mnuFFTX16th_Click},
      {&mnuFFTYfull, &mdiAnalyzer::mnuFFTYfull_Click},
      {&mnuFFTYhalf, &mdiAnalyzer::mnuFFTYhalf_Click},
      {&mnuFFTYQuarter, &mdiAnalyzer::mnuFFTYQuarter_Click},
      {&mnuFFTYeighth, &mdiAnalyzer::mnuFFTYeighth_Click},
      {&mnuFFTY16th, &mdiAnalyzer::mnuFFTY16th_Click},
      {&mnuFFTY32nd, &mdiAnalyzer::mnuFFTY32nd_Click},
      {&mnuFFTY100th, &mdiAnalyzer::mnuFFTY100th_Click},
      {&mnuFFTY250th, &mdiAnalyzer::mnuFFTY250th_Click},
      {&mnuFFTYauto, &mdiAnalyzer::mnuFFTYauto_Click},
  };
  for (const auto& [menu, handler] : menus) {
    menu->on_click = [this, h = handler] { (this->*h)(); };
  }
}

void mdiAnalyzer::LayOut() {
  Picture1.SetBorder(false);
  Picture1.SetAlignTop(true);
  Picture1.Move(0, 0, 12600, kStripHeight);

  // Program Setup: three label and field rows.
  float left = kGap;
  frameSetup.SetCaption("Program Setup");
  frameSetup.Move(left, kFrameTop, 2580, kFrameHeight);
  const struct {
    tk::Label& label;
    tk::TextBox& text;
  } setup_rows[] = {{lblDevice, txtDevice}, {lblInterface, txtInterface}, {lblPort, txtPort}};
  for (int i = 0; i < 3; ++i) {
    setup_rows[i].label.Move(150, Row(i), 900, kLabelHeight);
    setup_rows[i].text.Move(1080, Row(i) - kTextRaise, 1350, kTextHeight);
  }
  left += frameSetup.width() + kGap;

  // Part Setup: the inputs on the left, the chip controls on the right. The device setups move
  // them; the design tops leave room for four inputs.
  frameADC.SetCaption("Part Setup");
  frameADC.Move(left, kFrameTop, 3000, kFrameHeight);
  for (int i = 0; i < 4; ++i) optAdcIn(i).Move(150, 320 + 300.0f * i, 1300, kLabelHeight);
  ckSelfTestPos.Move(1560, 480, 1320, kLabelHeight);
  ckSelfTestNeg.Move(1560, 800, 1320, kLabelHeight);
  ChkPowerdown.Move(1560, 1120, 1320, kLabelHeight);
  left += frameADC.width() + kGap;

  // Data Setup.
  frameDataRead.SetCaption("Data Setup");
  frameDataRead.Move(left, kFrameTop, 2760, kFrameHeight);
  chkContinuous.Move(150, Row(0), 2400, kLabelHeight);
  DataLogLengthLBL.Move(150, Row(1), 1500, kLabelHeight);
  DatalogLengthCBX.Move(1740, Row(1) - kTextRaise - 15, 900, kComboHeight);
  Label1.Move(150, Row(2), 1500, kLabelHeight);
  txtLoopDelay.Move(1740, Row(2) - kTextRaise, 900, kTextHeight);
  left += frameDataRead.width() + kGap;

  // The run buttons, one column.
  constexpr float kColumnWidth = 1260;
  cmdSingleSweep.Move(left, 120, kColumnWidth, kButtonHeight);
  cmdLogData.Move(left, 120 + kButtonHeight + 90, kColumnWidth, kButtonHeight);
  constexpr float kStopSide = 540;
  cmdStop.Move(left + (kColumnWidth - kStopSide) / 2, 1110, kStopSide, kStopSide);
  left += kColumnWidth + kGap;

  // Datalog Setup.
  frmDataLog.SetCaption("Datalog Setup");
  frmDataLog.Move(left, kFrameTop, 2520, kFrameHeight);
  cmdSetupDlog.Move(150, Row(0) - 60, 1260, 375);
  FileNameLbL.Move(150, Row(1) + 20, 1500, kLabelHeight);
  txtDlogFile.Move(150, Row(2), 1500, kTextHeight);
  txtFileIndex.Move(1740, Row(2), 600, kTextHeight);
  left += frmDataLog.width() + kGap;

  Picture1.SetWidth(left);
}

void mdiAnalyzer::MDIForm_Load() {
  tk::App& app = p_.app;
  ProgramState& s = p_.state;

  Move(50, 50, app.ScreenWidth() - 100, app.ScreenHeight() - 500);
  SetCaption(caption() + " Rev_" + std::to_string(MajorVersion()));

  if (p_.os.sysinfo != nullptr) s.OsName = IdentifyOs(*p_.os.sysinfo);

  RestoreLink();

  txtDevice.SetText(s.DeviceModel);
  RunSavedDeviceHandler();

  txtDlogFile.SetText("Datalog");
  txtFileIndex.SetText("1");
  DatalogLengthCBX.SetText(std::to_string(s.PlotSamples));

  SetUpTimePlotAtLoad();

  chkContinuous.SetValue(s.ContinuousMode ? 1 : 0);

  p_.windows->frmData().Show();

  if (s.FftOn) {
    mnuFFTon.SetChecked(true);
    p_.windows->frmFFT().Show();
  } else {
    mnuFFToff.SetChecked(true);
  }

  SetMuxAtLoad();
}

void mdiAnalyzer::RestoreLink() {
  ProgramState& s = p_.state;
  switch (s.LinkKind) {
    case 1:
      PrepareSavedPortAccess();
      txtInterface.SetText("Parallel");
      // The address is a 16-bit register; show its 16-bit pattern (0x8000 and up are negative).
      txtPort.SetText(Hex(static_cast<uint16_t>(s.PortAddress)));
      break;
    case 2:
      if (s.OsName == "Win95") {
        p_.app.MsgBox("USB not available for Windows95");
        s.LinkKind = 0;
        mnuUSB.SetChecked(false);
        mnuUSB.SetVisible(false);
        break;
      }
      SelectUsbAdapterAtStart();
      if (s.UsbReady) {
        mnuUSB.SetChecked(true);
        txtInterface.SetText("USB");
        txtPort.SetText(s.CurrentUsbAdapter.DeviceName);
      } else {
        txtInterface.SetText("NONE");
        txtPort.SetText("NONE");
        s.LinkKind = 0;
      }
      break;
    default:
      txtInterface.SetText("NONE");
      txtPort.SetText("NONE");
      s.LinkKind = 0;
      p_.app.MsgBox("Please select an interface before taking data");
      break;
  }
}

void mdiAnalyzer::MDIForm_Unload(int16_t& /*cancel*/) {
  p_.state.StopRequest = true;
  WriteSettings(p_);

  // Unload every other window, oldest first. A window that refuses to go, or that carries this
  // window's caption, is passed over instead of being asked again forever.
  std::vector<tk::Form*> passed_over;
  for (;;) {
    const std::vector<tk::Form*> loaded = p_.windows->LoadedForms();
    if (loaded.size() <= 1) break;
    tk::Form* next = nullptr;
    for (tk::Form* f : loaded) {
      if (f == this || f->caption() == caption()) continue;
      if (std::find(passed_over.begin(), passed_over.end(), f) != passed_over.end()) continue;
      next = f;
      break;
    }
    if (next == nullptr) break;
    passed_over.push_back(next);
    next->Unload();
  }
  // Once this window has unloaded the toolkit ends the program.
}

void mdiAnalyzer::MDIForm_Resize() {
  if (in_resize_ || window_state() == tk::WindowState::kMinimized) return;
  // Before the load step shows the time plot there is nothing to place; placing would make it.
  if (!p_.windows->IsLoaded("frmData")) return;
  in_resize_ = true;
  const float width = client_width();
  const float height = client_height();
  frmData& data = p_.windows->frmData();
  frmFFT* fft = p_.windows->IsLoaded("frmFFT") ? &p_.windows->frmFFT() : nullptr;
  const bool spectrum_shown = fft != nullptr && fft->visible();
  // A maximised or minimised child keeps its state; the others stack as at load.
  if (data.window_state() == tk::WindowState::kNormal) {
    data.Move(0, 0, width, spectrum_shown ? height / 2 : height);
  }
  if (spectrum_shown && fft->window_state() == tk::WindowState::kNormal) {
    const bool stacked = data.window_state() == tk::WindowState::kNormal;
    const float data_bottom = stacked ? data.top() + data.height() : height / 2;
    fft->Move(0, data_bottom, width, height - data_bottom);
    // Over a maximised time plot nothing stacks: a spectrum that its minimum size makes reach
    // below the client area moves up instead, where it can be seen whole.
    if (!stacked && fft->top() + fft->height() > height) {
      fft->SetTop(std::max(0.0f, height - fft->height()));
    }
  }
  in_resize_ = false;
}

void mdiAnalyzer::mnuExit_Click() { Unload(); }

void mdiAnalyzer::lblDevice_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (button == tk::kRightButton) PopupMenu(mnuDevice);
  txtDevice.SetText(p_.state.DeviceModel);
}

void mdiAnalyzer::mnuFFTon_Click() {
  mnuFFToff.SetChecked(false);
  mnuFFTon.SetChecked(true);
  p_.state.FftOn = true;
  frmData& data = p_.windows->frmData();
  if (data.window_state() == tk::WindowState::kNormal) data.SetHeight(client_height() / 2);
  p_.windows->frmFFT().Show();
  // The spectrum window was placed for the client area it loaded in, which may have changed
  // while it was hidden: both stack again under the current one.
  MDIForm_Resize();
  RunSpectrumOfLastRun();
  cmdSingleSweep.SetFocus();
}

void mdiAnalyzer::mnuFFToff_Click() {
  mnuFFToff.SetChecked(true);
  mnuFFTon.SetChecked(false);
  p_.state.FftOn = false;
  // Hiding a spectrum window that was never made need not make it.
  if (p_.windows->IsLoaded("frmFFT")) p_.windows->frmFFT().Hide();
  frmData& data = p_.windows->frmData();
  if (data.window_state() == tk::WindowState::kNormal) data.SetHeight(client_height());
  cmdSingleSweep.SetFocus();
}

void mdiAnalyzer::cmdStop_Click() { p_.state.StopRequest = true; }

void mdiAnalyzer::chkContinuous_Click() { p_.state.ContinuousMode = chkContinuous.value() != 0; }

}  // namespace ui
