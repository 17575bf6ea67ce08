#pragma once

#include <memory>
#include <string>

#include "toolkit/app.h"

namespace tk::qt {

// The Qt 6 Widgets backend of the toolkit. Owns the QApplication. Forms become widgets when they
// are first shown (the main window a QMainWindow with a QMdiArea, child windows QMdiSubWindows,
// dialogs QDialogs) and stay in step with their models through views.
class QtApp final : public App {
 public:
  QtApp(int& argc, char** argv);
  ~QtApp() override;

  // Runs the event loop until the main window is unloaded; the process exit code.
  int Exec();
  // SIGINT and SIGTERM close the main window the way its close box does.
  void CloseOnSignals();

  void DoEvents() override;
  void MsgBox(const std::string& text, const std::string& title) override;
  using App::MsgBox;
  void SetBusy(bool busy) override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  std::string ShortDate() override;
  bool ShowPrinterDialog() override;
  bool PrintForm(Form& form) override;
  bool EndPrint() override;
  void ShowHelp(const std::string& file, int32_t command, int32_t context) override;
  void ShowForm(Form& form) override;
  void ShowModal(Form& form) override;
  void HideForm(Form& form) override;
  void FormUnloaded(Form& form) override;
  void FormGeometryChanged(Form& form) override;
  Menu* PopupMenu(Form& form, Menu& menu) override;
  void SetFocus(Control& control) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tk::qt
