#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/app.h"

class QAction;
class QImage;
class QString;
class QPageSize;
class QPainter;
class QPrinter;
class QRectF;
class QSizeF;
class QWidget;

namespace tk {
class Picture;
}

namespace tk::qt {

// The Qt 6 Widgets backend of the toolkit. Owns the QApplication. Forms become widgets when they
// are first shown or placed (the main window a QMainWindow with a QMdiArea, child windows
// QMdiSubWindows, dialogs QDialogs) and stay in step with their models through views.
class QtApp final : public App {
 public:
  // Builds the standard-error line for a display the platform plugin cannot open, from the
  // plugin's own reason; empty keeps the toolkit's abort.
  using DisplayFailureNote = std::function<std::string(const std::string& reason)>;

  // `argc` must outlive the QtApp (QApplication keeps a reference). When the display cannot be
  // opened and `no_display` is given, the process prints its line and exits with status 1.
  QtApp(int& argc, char** argv, DisplayFailureNote no_display = {});
  ~QtApp() override;

  // Runs the event loop until the main window is unloaded; the process exit code.
  int Exec();
  // SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGQUIT close the main window the way its
  // close box does, so the settings are written on the way out.
  void CloseOnSignals();

  // Processes pending events, at most once a millisecond; calls in between return at once.
  void DoEvents() override;
  void MsgBox(const std::string& text, const std::string& title) override;
  using App::MsgBox;
  void MsgBoxWithHint(const std::string& text, const std::string& hint,
                      const std::string& title) override;
  using App::MsgBoxWithHint;
  void HoldMessages(bool hold) override;
  void BindWhileWaiting(Form& form) override;
  int Ask(const Question& question) override;
  void SetBusy(bool busy) override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  std::string ShortDate() override;
  bool ShowPrinterDialog(const std::string& document) override;
  bool PrintForm(Form& form) override;
  bool EndPrint() override;
  PrintedFile TakePrintedFile() override;
  void SetDocumentInfo(const DocumentInfo& info) override;
  std::string ShowSaveDialog(const std::string& title, const std::string& proposed,
                             const std::vector<std::string>& filters) override;
  std::string ShowOpenDialog(const std::string& title, const std::string& folder,
                             const std::vector<std::string>& filters) override;
  std::string FormImage(Form& form, ImageFormat format) override;
  void ShowHelp(const std::string& file, int32_t command, int32_t context) override;
  void ShowForm(Form& form) override;
  void ShowModal(Form& form) override;
  void HideForm(Form& form) override;
  void FormUnloaded(Form& form) override;
  void FormGeometryChanged(Form& form) override;
  Menu* PopupMenu(Form& form, Menu& menu) override;
  Menu* PopupMenus(Form& form, const std::vector<Menu*>& menus) override;
  void Announce(const std::string& text) override;
  void SetFocus(Control& control) override;

  // Paints a form's client area on `painter` into `target` (device units of the painter),
  // pictures as vectors from their display lists. PrintForm uses it for each page. The size it
  // took, from the target's top left (empty when the form shows nothing).
  QSizeF RenderForm(Form& form, QPainter& painter, const QRectF& target);

  // For tests and benchmarks.
  // The window of a bound form (QMainWindow, QMdiSubWindow or QDialog), or null.
  QWidget* FormWidget(const Form& form) const;
  // Where a form's controls live: the dialog, the child window's inner widget, the main window's
  // central widget.
  QWidget* ClientWidget(const Form& form) const;
  QWidget* ControlWidget(const Control& control) const;
  QAction* MenuAction(const Menu& menu) const;
  // Paints every picture's pending display-list entries now instead of at the repaint timer.
  void FlushPainting();
  // The backing image of a shown picture, or null.
  const QImage* PictureImage(const Picture& picture) const;
  // The file a print to file proposes for `document`: "<document>-<ISO date>.pdf" in the working
  // directory; a document that is no plain file name has its slashes and leading dots replaced.
  static QString PrintFileFor(const std::string& document);
  // The page size the paper settings of the locale (LC_PAPER) name, A4 when they name none.
  static QPageSize LocalePaperSize();
  // Replaces the printer dialog: configure the printer and return true to print.
  void SetPrinterDialogHook(std::function<bool(QPrinter&)> hook);
  // Replaces the save dialog: given the proposed path, the path to save to ("" cancels).
  void SetSaveDialogHook(std::function<QString(const QString& proposed)> hook);
  // Replaces the question box: given the question, the button chosen (0 to 2).
  void SetQuestionHook(std::function<int(const Question&)> hook);
  // Replaces the steady clock of the yield throttle (nanoseconds).
  void SetClockForTest(std::function<int64_t()> now_ns);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Today in the short date form of the system's regional settings, as QtApp::ShortDate gives it;
// needs no QApplication (the batch mode has none).
std::string SystemShortDate();

}  // namespace tk::qt
