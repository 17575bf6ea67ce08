#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tk {

class Control;
class Form;
class Menu;

inline constexpr char kAppTitle[] = "Zephrin Evaluation";

enum class ImageFormat { kSvg, kPng };

// A question box with three buttons (Replace / another name / Cancel and the like).
struct Question {
  std::string text;
  std::string title = kAppTitle;
  // Captions, in the order shown; the last one cancels. Empty captions at the end are not
  // shown: a question of two buttons leaves the third empty.
  std::array<std::string, 3> buttons;
  int default_button = 0;  // 0 to 2: has the focus, answers Enter
};

// What a picture or a printed page says of itself: in its metadata, and on a printed page in a
// caption line under the window.
struct DocumentInfo {
  std::string title;    // the window's caption
  std::string device;   // the model
  std::string unit;     // the unit of the plotted input
  std::string date;     // local time, "2027-01-02 09:30:00"
  std::string creator;  // the program and its version
};

// A print job the printer dialog sent to a file. The toolkit does not write it: the program
// writes it as it writes its other files.
struct PrintedFile {
  std::string path;   // the file the dialog named; empty when the job went to a printer
  std::string bytes;  // the whole document (PDF)
};

// The window system's services. Two backends implement it: HeadlessApp (tests; every blocking
// service answered by hooks) and the Qt 6 backend (the program).
class App {
 public:
  virtual ~App() = default;

  // Processes pending window events and returns.
  virtual void DoEvents() = 0;
  // A message box with an OK button; returns when it is dismissed.
  virtual void MsgBox(const std::string& text, const std::string& title) = 0;
  void MsgBox(const std::string& text) { MsgBox(text, kAppTitle); }
  // A message box with a second, smaller line under the text that says what to do about it.
  virtual void MsgBoxWithHint(const std::string& text, const std::string& hint,
                              const std::string& title) {
    MsgBox(text + "\r\n" + hint, title);
  }
  void MsgBoxWithHint(const std::string& text, const std::string& hint) {
    MsgBoxWithHint(text, hint, kAppTitle);
  }
  // While held, message boxes wait in order and are shown when the hold ends, over the main
  // window: start-up holds them until that window is up, so none stands alone on the screen.
  // Question boxes, which need their answer, are never held. The headless backend records each
  // message at once.
  virtual void HoldMessages(bool /*hold*/) {}
  // Builds a form's window and controls, hidden, while the backend next waits on the window
  // system (start-up's message window waiting to be painted), so that its load step only fills
  // and shows them. A backend that never waits does nothing.
  virtual void BindWhileWaiting(Form& /*form*/) {}
  // A question box; returns the button chosen, 0 to 2, when it is dismissed. Escape and the
  // close box choose the last button.
  virtual int Ask(const Question& question) = 0;
  // Busy (hourglass) or normal mouse pointer.
  virtual void SetBusy(bool busy) = 0;
  // Screen size in twips.
  virtual float ScreenWidth() = 0;
  virtual float ScreenHeight() = 0;
  // Today in the short date form of the regional settings.
  virtual std::string ShortDate() = 0;

  // Printing: the printer dialog starts a job (false when cancelled or no printer); each
  // PrintForm adds one page with the window's image; EndPrint finishes the job. `document` names
  // the job; printing to a file proposes "<document>-<ISO date>.pdf" in the working directory.
  // A `document` that is no plain file name ("../x", "a/b") proposes one made of it.
  virtual bool ShowPrinterDialog(const std::string& document) = 0;
  virtual bool PrintForm(Form& form) = 0;
  virtual bool EndPrint() = 0;
  // After EndPrint: the job the dialog sent to a file, once; an empty path for a printer's job.
  virtual PrintedFile TakePrintedFile() = 0;
  // What the next pictures (FormImage) and printed pages (PrintForm, the printer dialog's job)
  // say of themselves.
  virtual void SetDocumentInfo(const DocumentInfo& info) = 0;
  // Saving a window's picture: a file dialog titled `title` that offers `filters` (such as
  // "SVG image (*.svg)") and proposes `proposed` (a full path); the chosen path, with the chosen
  // filter's extension when the name has none, or "" when cancelled.
  virtual std::string ShowSaveDialog(const std::string& title, const std::string& proposed,
                                     const std::vector<std::string>& filters) = 0;
  // Opening a file: a file dialog titled `title` that offers `filters` (such as "Recordings
  // (*.tsv)"), starting in `folder`; the chosen path, or "" when cancelled.
  virtual std::string ShowOpenDialog(const std::string& /*title*/, const std::string& /*folder*/,
                                     const std::vector<std::string>& /*filters*/) {
    return {};
  }
  // The form's client area as it is shown, encoded as SVG (vector paths and text) or PNG (the
  // window's size in pixels); empty when the form has nothing shown to draw.
  virtual std::string FormImage(Form& form, ImageFormat format) = 0;
  // Opens the help viewer on `file` with a command (11 opens the topics finder) or a topic.
  virtual void ShowHelp(const std::string& file, int32_t command, int32_t context) = 0;

  // For Form and Control.
  virtual void ShowForm(Form& form) = 0;
  virtual void ShowModal(Form& form) = 0;  // returns when the form is hidden
  virtual void HideForm(Form& form) = 0;
  virtual void FormUnloaded(Form& form) = 0;  // the form's views go
  // The program moved, sized or minimised a form: apply it and update its client size.
  virtual void FormGeometryChanged(Form& form) = 0;
  virtual Menu* PopupMenu(Form& form, Menu& menu) = 0;  // the chosen item, or null
  // Several menus in one pop-up, each a submenu titled by its caption (the context-menu key on a
  // plot offers its scale menus this way); a backend without it pops up the first.
  // Says `text` to a screen reader without moving the focus (the end of a run); a backend with
  // no reader to tell does nothing.
  virtual void Announce(const std::string& /*text*/) {}
  virtual Menu* PopupMenus(Form& form, const std::vector<Menu*>& menus) {
    return menus.empty() ? nullptr : PopupMenu(form, *menus.front());
  }
  virtual void SetFocus(Control& control) = 0;
};

}  // namespace tk
