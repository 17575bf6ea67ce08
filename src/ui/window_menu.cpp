#include "ui/window_menu.h"

#include <string>
#include <string_view>

#include "core/program.h"
#include "forms/windows.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

bool Shown(Program& p, const char* name) {
  if (!p.windows->IsLoaded(name)) return false;
  const tk::Form& f = std::string_view(name) == "frmData"
                          ? static_cast<tk::Form&>(forms::WindowsOf(p).frmData())
                          : static_cast<tk::Form&>(forms::WindowsOf(p).frmFFT());
  return f.visible();
}

void Restore(tk::Form& f) {
  if (f.window_state() == tk::WindowState::kMinimized) f.SetWindowState(tk::WindowState::kNormal);
}

}  // namespace

void SetUpWindowMenu(Program& p, mdiAnalyzer& main) {
  tk::Form::WindowMenu& menu = main.window_menu();
  menu.caption = "&Window";
  menu.before = &main.mnuHelp;
  Program* program = &p;
  menu.windows.push_back({[program] {
                            return program->windows->IsLoaded("frmData")
                                       ? forms::WindowsOf(*program).frmData().caption()
                                       : std::string("Time Data");
                          },
                          [program] { return Shown(*program, "frmData"); },
                          [program] { BringBackTimePlot(*program); }});
  menu.windows.push_back({[program] {
                            return program->windows->IsLoaded("frmFFT")
                                       ? forms::WindowsOf(*program).frmFFT().caption()
                                       : std::string("Freq Data");
                          },
                          [program] { return Shown(*program, "frmFFT"); },
                          [program] { BringBackSpectrum(*program); }});
  menu.offered = {&main.mnuDataYScale, &main.mnuFFTXscale, &main.mnuFFTYscale};
}

void BringBackTimePlot(Program& p) {
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p).mdiAnalyzer());
  frmData& data = Handlers(forms::WindowsOf(p).frmData());
  Restore(data);
  data.Show();
  main.MDIForm_Resize();
  data.pic1.SetFocus();
}

void BringBackSpectrum(Program& p) {
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p).mdiAnalyzer());
  if (!Shown(p, "frmFFT")) main.mnuFFTon_Click();
  frmFFT& fft = Handlers(forms::WindowsOf(p).frmFFT());
  Restore(fft);
  fft.Show();
  main.MDIForm_Resize();
  fft.pic1.SetFocus();
}

}  // namespace ui
