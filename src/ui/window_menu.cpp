/*
 * Fills the main window's Window menu and carries out its choices. Each entry is three callbacks:
 * its text, whether its window is shown, and the action that brings the window back. The two plot
 * entries go in at set-up; a noise entry is added the first time its window is remembered, and its
 * place counts on the plot entries being there already. The remembered input lives in the
 * program's plot_view, from which a closed noise window is made again. The callbacks hold a
 * pointer to the program, which must outlive the menu.
 */
#include "ui/window_menu.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/plot_view.h"
#include "core/program.h"
#include "forms/windows.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_noise.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// Tells only the two plot windows apart: a name other than "frmData" is answered for the spectrum.
// IsLoaded comes first because fetching the form would make a closed window just to ask whether it
// is visible.
bool Shown(Program& p, const char* name) {
  if (!p.windows->IsLoaded(name)) return false;
  const tk::Form& f = std::string_view(name) == "frmData"
                          ? static_cast<tk::Form&>(forms::WindowsOf(p).frmData())
                          : static_cast<tk::Form&>(forms::WindowsOf(p).frmFFT());
  return f.visible();
}

// Only a minimised window changes state; a maximised one stays as it is.
void Restore(tk::Form& f) {
  if (f.window_state() == tk::WindowState::kMinimized) f.SetWindowState(tk::WindowState::kNormal);
}

// The noise windows' names in the program's window list and their captions (as under FFT).
const char* NoiseFormName(int window) { return window == kAllanWindow ? "frmAllan" : "frmDensity"; }
const char* NoiseCaption(int window) {
  return window == kAllanWindow ? "Allan Deviation" : "Noise Density";
}

// Makes the window when it is not loaded, so callers that must not open one check IsLoaded first.
tk::Form& NoiseForm(Program& p, int window) {
  if (window == kAllanWindow) return forms::WindowsOf(p).frmAllan();
  return forms::WindowsOf(p).frmDensity();
}

bool NoiseShown(Program& p, int window) {
  return p.windows->IsLoaded(NoiseFormName(window)) && NoiseForm(p, window).visible();
}

// The window number is used as an index into noise_windows, so both public noise functions turn
// away other values here before touching the array.
bool ValidNoiseWindow(int window) {
  return window == kNoiseDensityWindow || window == kAllanWindow;
}

}  // namespace

void SetUpWindowMenu(Program& p, mdiAnalyzer& main) {
  tk::Form::WindowMenu& menu = main.window_menu();
  menu.caption = "&Window";
  menu.before = &main.mnuHelp;
  Program* program = &p;
  menu.windows.push_back({[program] {
                            // The caption is read afresh at each call, so the entry follows the
                            // window's current subject; a closed window gets a fixed name instead
                            // of being made for its caption.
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
  // The FFT On handler runs before the form is fetched below, so the reference is to the window as
  // that handler leaves it.
  if (!Shown(p, "frmFFT")) main.mnuFFTon_Click();
  frmFFT& fft = Handlers(forms::WindowsOf(p).frmFFT());
  Restore(fft);
  fft.Show();
  main.MDIForm_Resize();
  fft.pic1.SetFocus();
}

}  // namespace ui

namespace ui {

void RememberNoiseWindow(Program& p, int window, const NoiseInput& input) {
  if (!ValidNoiseWindow(window) || !p.windows->IsLoaded("mdiAnalyzer")) return;
  NoiseWindowMemory& m = p.plot_view.noise_windows[static_cast<size_t>(window)];
  m.values = input.values;
  m.period_s = input.period_s;
  m.channel = input.channel;
  m.source = input.source;
  // A later result for the same window only refreshes the stored input; a second entry would
  // otherwise appear in the menu.
  if (m.listed) return;
  m.listed = true;
  // After the two plot windows and any noise window listed before it in the fixed order.
  auto& items = Handlers(forms::WindowsOf(p).mdiAnalyzer()).window_menu().windows;
  // The noise density goes in at index 2, just after the plots, and the Allan deviation at the
  // end. If the Allan deviation was listed first, at index 2, the density takes that place and
  // moves it to 3, so the order is the same either way. The min keeps the position within a
  // shorter list.
  size_t at = std::min<size_t>(items.size(), 2);
  if (window == kAllanWindow) at = items.size();
  Program* program = &p;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
               {[window] { return std::string(NoiseCaption(window)); },
                [program, window] { return NoiseShown(*program, window); },
                [program, window] { BringBackNoiseWindow(*program, window); }});
}

void BringBackNoiseWindow(Program& p, int window) {
  if (!ValidNoiseWindow(window)) return;
  if (!p.windows->IsLoaded(NoiseFormName(window))) {
    // The input is filled from the stored copy, which stays as it was, so the window can be closed
    // and brought back again.
    const NoiseWindowMemory& m = p.plot_view.noise_windows[static_cast<size_t>(window)];
    NoiseInput input;
    input.values = m.values;
    input.period_s = m.period_s;
    input.channel = m.channel;
    input.source = m.source;
    if (window == kAllanWindow) {
      ShowAllanDeviation(p, std::move(input));
    } else {
      ShowNoiseDensity(p, std::move(input));
    }
    return;
  }
  tk::Form& f = NoiseForm(p, window);
  Restore(f);
  f.Show();
  // The picture belongs to the concrete window and not to tk::Form, so the form is fetched again
  // by its own type to give it the focus.
  if (window == kAllanWindow) {
    Handlers(forms::WindowsOf(p).frmAllan()).pic1.SetFocus();
  } else {
    Handlers(forms::WindowsOf(p).frmDensity()).pic1.SetFocus();
  }
}

}  // namespace ui
