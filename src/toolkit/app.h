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
  virtual bool ShowPrinterDialog(const std::string& document) = 0;
  virtual bool PrintForm(Form& form) = 0;
  virtual bool EndPrint() = 0;
  // Saving a window's picture: a file dialog titled `title` that offers `filters` (such as
  // "SVG image (*.svg)") and proposes `proposed` (a full path); the chosen path, with the chosen
  // filter's extension when the name has none, or "" when cancelled.
  virtual std::string ShowSaveDialog(const std::string& title, const std::string& proposed,
                                     const std::vector<std::string>& filters) = 0;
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
  virtual void SetFocus(Control& control) = 0;
};

}  // namespace tk
