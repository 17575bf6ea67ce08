// Print and help.

#include <cstdint>
#include <string>

#include "core/program.h"
#include "forms/windows.h"
#include "toolkit/app.h"
#include "ui/document_info.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_noise.h"
#include "ui/help.h"
#include "ui/mdi_analyzer.h"
#include "ui/print_file.h"

namespace ui {

namespace {

// Keeps what the window shows now as its picture's background, then prints the window on a page
// of its own. False when the page could not be printed.
template <class PlotWindow>
bool PrintPlotWindow(Program& p, PlotWindow& window, const std::string& date) {
  window.pic1.CopyImageToBackground();
  p.app.SetDocumentInfo(PlotDocumentInfo(p, window.caption(), date));
  return p.app.PrintForm(window);
}

}  // namespace

void mdiAnalyzer::mnuPrint_Click() {
  tk::App& app = p_.app;
  // A cancelled printer dialog, a missing printer and a failed page all end here.
  auto error_printing = [&] { app.MsgBox("Error Printing"); };
  const std::string date = LocalDateTime();
  // The job's own title; each page then says which window it is.
  std::string title = std::string(tk::kAppTitle) + " plots";
  if (!p_.state.DeviceModel.empty()) title += " of the " + p_.state.DeviceModel;
  app.SetDocumentInfo(PlotDocumentInfo(p_, title, date));
  if (!app.ShowPrinterDialog(FileNamePart(p_.state.DeviceModel, "plot"))) {
    error_printing();
    return;
  }
  bool ok = true;
  frmData& data = Handlers(forms::WindowsOf(p_).frmData());
  if (data.visible()) ok = PrintPlotWindow(p_, data, date);
  if (ok) {
    // Asking a spectrum window that never existed makes it (hidden); its load step halves the
    // time plot window.
    frmFFT& fft = Handlers(forms::WindowsOf(p_).frmFFT());
    if (fft.visible()) ok = PrintPlotWindow(p_, fft, date);
  }
  // The noise windows, each on its page, when they are open (asked only then: none is made).
  if (ok && p_.windows->IsLoaded("frmDensity")) {
    frmDensity& density = Handlers(forms::WindowsOf(p_).frmDensity());
    if (density.visible()) ok = PrintPlotWindow(p_, density, date);
  }
  if (ok && p_.windows->IsLoaded("frmAllan")) {
    frmAllan& allan = Handlers(forms::WindowsOf(p_).frmAllan());
    if (allan.visible()) ok = PrintPlotWindow(p_, allan, date);
  }
  // The job is finished either way, so the printer is not left holding a half-made one.
  if (!app.EndPrint()) ok = false;
  const tk::PrintedFile file = app.TakePrintedFile();
  if (!ok) {
    error_printing();
    return;
  }
  if (file.path.empty()) return;
  // Printed to a file: written here, as the exports are, never through the name blindly.
  const std::string reason = WritePrintedFile(file);
  if (!reason.empty()) {
    app.MsgBox("Error Printing\r\n\r\nCannot write " + file.path + ": " + reason);
  }
}

void mdiAnalyzer::mnuHelp_Click() {
  p_.app.ShowHelp(HelpFilePath(p_.os.program_folder), kHelpFinder, 0);
  p_.app.DoEvents();
}

}  // namespace ui
