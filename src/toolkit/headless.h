#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/app.h"

namespace tk {

// The toolkit's services without a window system, for tests. Nothing waits for a person: every
// blocking service calls a hook the test sets, and everything shown is recorded.
class HeadlessApp : public App {
 public:
  struct Message {
    std::string text;
    std::string title;
    std::string hint;  // the second line of MsgBoxWithHint, empty for a plain message
  };
  struct HelpCall {
    std::string file;
    int32_t command;
    int32_t context;
  };

  // Every message box, in order; on_message runs for each as it is shown.
  std::vector<Message> messages;
  std::function<void(const Message&)> on_message;
  // Every question box, in order; on_question answers each with the index of a button (without
  // it, the default button is taken; an answer outside 0 to 2 is the last button, Cancel).
  std::vector<Question> questions;
  std::function<int(const Question&)> on_question;
  // Counts DoEvents calls; on_yield runs at each (press Stop after the 10th yield).
  int64_t yields = 0;
  std::function<void()> on_yield;
  // Answers a modal form (type "378", press OK). If it is still shown afterwards, or no hook is
  // set, it is closed as by its close box.
  std::function<void(Form&)> on_modal;
  // Chooses from a pop-up menu: return the item to run, or null.
  std::function<Menu*(Form&, Menu&)> on_popup;
  std::vector<std::string> popups;         // names of the menus popped up
  std::vector<std::string> announcements;  // what Announce said, in order
  // The printer dialog: true prints (the default), false is cancel.
  std::function<bool()> on_printer_dialog;
  std::vector<std::string> printed;  // one entry per printed page: the form's name
  std::string print_document;        // what the last printer dialog was given
  // When set, the printer dialog sends its job to this file: EndPrint makes a small stand-in
  // PDF of the pages printed (print_file_bytes, if set, replaces it) for TakePrintedFile.
  std::string print_to_file;
  std::function<std::string(const std::vector<std::string>& pages)> print_file_bytes;
  std::vector<DocumentInfo> document_infos;  // each SetDocumentInfo, in order
  std::vector<HelpCall> help_calls;
  // The save dialog: given the proposed path, the path to save to ("" cancels). Without a hook
  // the proposal is taken.
  std::function<std::string(const std::string& proposed)> on_save_dialog;
  std::vector<std::string> save_dialogs;  // the proposed path of each save dialog
  // The open dialog: given the folder it starts in, the path to open ("" cancels, as without a
  // hook).
  std::function<std::string(const std::string& folder)> on_open_dialog;
  // What FormImage gives for a form: its name and format, as text, unless a test sets a maker.
  std::function<std::string(Form&, ImageFormat)> on_form_image;
  bool busy = false;
  float screen_width = 1280 * 15.0f;
  float screen_height = 1024 * 15.0f;
  std::string short_date = "12/22/2026";
  Control* focus = nullptr;

  void DoEvents() override;
  void MsgBox(const std::string& text, const std::string& title) override;
  using App::MsgBox;
  void MsgBoxWithHint(const std::string& text, const std::string& hint,
                      const std::string& title) override;
  using App::MsgBoxWithHint;
  int Ask(const Question& question) override;
  void SetBusy(bool b) override { busy = b; }
  float ScreenWidth() override { return screen_width; }
  float ScreenHeight() override { return screen_height; }
  std::string ShortDate() override { return short_date; }
  bool ShowPrinterDialog(const std::string& document) override;
  bool PrintForm(Form& form) override;
  bool EndPrint() override;
  PrintedFile TakePrintedFile() override;
  void SetDocumentInfo(const DocumentInfo& info) override { document_infos.push_back(info); }
  std::string ShowSaveDialog(const std::string& title, const std::string& proposed,
                             const std::vector<std::string>& filters) override;
  std::string ShowOpenDialog(const std::string& title, const std::string& folder,
                             const std::vector<std::string>& filters) override;
  std::string FormImage(Form& form, ImageFormat format) override;
  void ShowHelp(const std::string& file, int32_t command, int32_t context) override;
  void Announce(const std::string& text) override { announcements.push_back(text); }
  void ShowForm(Form& form) override;
  void ShowModal(Form& form) override;
  void HideForm(Form& form) override;
  void FormUnloaded(Form& form) override;
  void FormGeometryChanged(Form& form) override;
  Menu* PopupMenu(Form& form, Menu& menu) override;
  void SetFocus(Control& control) override { focus = &control; }

  // Window chrome of the headless layout, in twips.
  static constexpr float kBorder = 60;    // each side
  static constexpr float kCaption = 345;  // title bar
  static constexpr float kMenuBar = 300;  // main window's menu bar

 private:
  bool printing_ = false;
  std::vector<std::string> job_pages_;  // the pages of the job printing now
  PrintedFile printed_file_;
};

// Finds an item of a menu tree by name (tests choose pop-up items with it); null if absent.
Menu* FindMenu(Menu& root, const std::string& name);

}  // namespace tk
