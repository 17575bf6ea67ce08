#include "ui/mdi_analyzer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/program.h"
#include "core/settings.h"
#include "devices/link_types.h"
#include "forms/windows.h"
#include "toolkit/app.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_noise.h"
#include "ui/os_identity.h"
#include "ui/plot_export.h"
#include "ui/plot_layout.h"
#include "ui/plot_view_commands.h"
#include "ui/version.h"
#include "ui/window_menu.h"

namespace ui {

namespace {

// Under the first start's message: where the interface is chosen.
constexpr char kChooseInterfaceHint[] =
    "Choose one in the Interface menu (Alt+I): Parallel Port for a board on the parallel port, "
    "or USB for the adapter card. A right click on the Interface label opens the same menu.";

}  // namespace

mdiAnalyzer::mdiAnalyzer(Program& p) : forms::mdiAnalyzerDesign(p.app), p_(p) {
  // Every plot window shown, from anywhere in the main window (Ctrl+S saves the one in front).
  AddShortcut('S', true, [this] { SaveAllPlotWindows(p_); });
  WireHandlers();
  SetUpWindowMenu(p_, *this);
  SetUpNoiseMenus(p_, *this);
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
  cmdRecord.on_click = [this] { cmdRecord_Click(); };
  cmdStop.on_click = [this] { cmdStop_Click(); };
  cmdSetupDlog.on_click = [this] { cmdSetupDlog_Click(); };

  const std::pair<tk::Menu*, void (mdiAnalyzer::*)()> menus[] = {
      {&mnuPort, &mdiAnalyzer::mnuPort_Click},
      {&mnuUSB, &mdiAnalyzer::mnuUSB_Click},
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
      {&mnuOpen, &mdiAnalyzer::mnuOpen_Click},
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
  WireDeviceItems();
  WirePlotViewMenus(*this, p_);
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

  forms::WindowsOf(p_).frmData().Show();

  if (s.FftOn) {
    mnuFFTon.SetChecked(true);
    forms::WindowsOf(p_).frmFFT().Show();
  } else {
    mnuFFToff.SetChecked(true);
  }

  SetMuxAtLoad();
}

void mdiAnalyzer::RestoreLink() {
  ProgramState& s = p_.state;
  // The saved link takes itself up and shows itself (or no link, when it cannot be used).
  if (const LinkType* link = LinkTypeOf(s)) {
    link->restore(p_);
    return;
  }
  ShowNoLink();
  s.LinkKind = Link::kNone;
  p_.app.MsgBoxWithHint("Please select an interface before taking data", kChooseInterfaceHint);
}

void mdiAnalyzer::MDIForm_Unload(int16_t& /*cancel*/) {
  p_.state.StopRequest = true;
  WriteSettings(p_);
  if (p_.plot_view.remembered) SavePlotLayout(p_);  // beside the settings, while windows stand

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
  frmData& data = Handlers(forms::WindowsOf(p_).frmData());
  frmFFT* fft = p_.windows->IsLoaded("frmFFT") ? &Handlers(forms::WindowsOf(p_).frmFFT()) : nullptr;
  const bool spectrum_shown = fft != nullptr && fft->visible();
  // A maximised or minimised child keeps its state; the others stack as at load.
  if (data.window_state() == tk::WindowState::kNormal) {
    data.Move(0, 0, width, spectrum_shown ? height / 2 : height);
  }
  if (spectrum_shown && fft->window_state() == tk::WindowState::kNormal) {
    const bool stacked = data.window_state() == tk::WindowState::kNormal;
    const float data_bottom = stacked ? data.top() + data.height() : height / 2;
    // Not thinner than its relayout keeps it: on a very small client area the time plot's own
    // minimum leaves the spectrum next to nothing, which its relayout would not take as a resize
    // (only changes past a threshold count). It reaches below; the scroll bars reach it.
    fft->Move(0, data_bottom, width, std::max(height - data_bottom, frmFFT::kSmallestHeight));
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
  frmData& data = Handlers(forms::WindowsOf(p_).frmData());
  if (data.window_state() == tk::WindowState::kNormal) data.SetHeight(client_height() / 2);
  forms::WindowsOf(p_).frmFFT().Show();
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
  if (p_.windows->IsLoaded("frmFFT")) forms::WindowsOf(p_).frmFFT().Hide();
  frmData& data = Handlers(forms::WindowsOf(p_).frmData());
  if (data.window_state() == tk::WindowState::kNormal) data.SetHeight(client_height());
  cmdSingleSweep.SetFocus();
}

void mdiAnalyzer::cmdStop_Click() { p_.state.StopRequest = true; }

void mdiAnalyzer::chkContinuous_Click() { p_.state.ContinuousMode = chkContinuous.value() != 0; }

}  // namespace ui
