// Print and help.

#include <cstdint>
#include <string>

#include "core/program.h"
#include "forms/windows.h"
#include "toolkit/app.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/help.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// Keeps what the window shows now as its picture's background, then prints the window on a page
// of its own. False when the page could not be printed.
template <class PlotWindow>
bool PrintPlotWindow(tk::App& app, PlotWindow& window) {
  window.pic1.CopyImageToBackground();
  return app.PrintForm(window);
}

}  // namespace

void mdiAnalyzer::mnuPrint_Click() {
  tk::App& app = p_.app;
  // A cancelled printer dialog, a missing printer and a failed page all end here.
  auto error_printing = [&] { app.MsgBox("Error Printing"); };
  if (!app.ShowPrinterDialog(p_.state.DeviceModel)) {
    error_printing();
    return;
  }
  bool ok = true;
  frmData& data = Handlers(forms::WindowsOf(p_).frmData());
  if (data.visible()) ok = PrintPlotWindow(app, data);
  if (ok) {
    // Asking a spectrum window that never existed makes it (hidden); its load step halves the
    // time plot window.
    frmFFT& fft = Handlers(forms::WindowsOf(p_).frmFFT());
    if (fft.visible()) ok = PrintPlotWindow(app, fft);
  }
  // The job is finished either way, so the printer is not left holding a half-made one.
  if (!app.EndPrint()) ok = false;
  if (!ok) error_printing();
}

void mdiAnalyzer::mnuHelp_Click() {
  p_.app.ShowHelp(HelpFilePath(p_.os.program_folder), kHelpFinder, 0);
  p_.app.DoEvents();
}

}  // namespace ui
