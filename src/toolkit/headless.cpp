/*
 * Plays the toolkit's window services in memory: calls are recorded or answered by the hook a test
 * has set, with a fixed answer where there is no hook. Printing runs in order: ShowPrinterDialog
 * starts a job, PrintForm adds pages, EndPrint may turn them into a file and TakePrintedFile hands
 * it over. Showing a form and changing its geometry share one path, which derives the client size
 * from the outer size.
 */
#include "toolkit/headless.h"

#include <utility>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"

namespace tk {

void HeadlessApp::DoEvents() {
  ++yields;
  if (on_yield) on_yield();
}

void HeadlessApp::MsgBox(const std::string& text, const std::string& title) {
  messages.push_back({text, title, {}});
  if (on_message) on_message(messages.back());
}

void HeadlessApp::MsgBoxWithHint(const std::string& text, const std::string& hint,
                                 const std::string& title) {
  messages.push_back({text, title, hint});
  if (on_message) on_message(messages.back());
}

// Trailing buttons without text do not count: with Yes, No and an empty third, last drops from 2
// to 1, so an answer of 2 or -1 comes back as 1. The default button goes through the same range
// check.
int HeadlessApp::Ask(const Question& question) {
  questions.push_back(question);
  int last = static_cast<int>(question.buttons.size()) - 1;
  while (last > 0 && question.buttons[static_cast<size_t>(last)].empty()) --last;
  const int answer = on_question ? on_question(questions.back()) : question.default_button;
  return answer >= 0 && answer <= last ? answer : last;
}

bool HeadlessApp::ShowPrinterDialog(const std::string& document) {
  print_document = document;
  printing_ = on_printer_dialog ? on_printer_dialog() : true;
  // Pages and an untaken file of an earlier job are dropped even on cancel, so neither can pass
  // for this job's result.
  job_pages_.clear();
  printed_file_ = {};
  return printing_;
}

bool HeadlessApp::PrintForm(Form& form) {
  if (!printing_) return false;
  printed.push_back(form.name());
  job_pages_.push_back(form.name());
  return true;
}

bool HeadlessApp::EndPrint() {
  if (printing_ && !print_to_file.empty()) {
    std::string bytes;
    if (print_file_bytes) {
      bytes = print_file_bytes(job_pages_);
    } else {
      bytes = "%PDF-1.4\n";
      for (const std::string& page : job_pages_) bytes += "% page " + page + "\n";
      bytes += "%%EOF\n";
    }
    printed_file_ = {print_to_file, std::move(bytes)};
  }
  job_pages_.clear();
  return true;
}

// Leaves an empty file behind, so a second call gets nothing until EndPrint makes another.
PrintedFile HeadlessApp::TakePrintedFile() { return std::exchange(printed_file_, PrintedFile{}); }

std::string HeadlessApp::ShowSaveDialog(const std::string&, const std::string& proposed,
                                        const std::vector<std::string>&) {
  save_dialogs.push_back(proposed);
  return on_save_dialog ? on_save_dialog(proposed) : proposed;
}

std::string HeadlessApp::ShowOpenDialog(const std::string&, const std::string& folder,
                                        const std::vector<std::string>&) {
  return on_open_dialog ? on_open_dialog(folder) : std::string();
}

std::string HeadlessApp::FormImage(Form& form, ImageFormat format) {
  if (on_form_image) return on_form_image(form, format);
  return form.name() + (format == ImageFormat::kSvg ? " svg" : " png");
}

void HeadlessApp::ShowHelp(const std::string& file, int32_t command, int32_t context) {
  help_calls.push_back({file, command, context});
}

void HeadlessApp::ShowForm(Form& form) { FormGeometryChanged(form); }

void HeadlessApp::ShowModal(Form& form) {
  FormGeometryChanged(form);
  if (on_modal) on_modal(form);
  if (form.visible()) form.UserClose();
  // A form whose handlers refuse to close it (they hide it instead) is still up: the modal loop
  // ends only when it is hidden.
  if (form.visible()) form.Hide();
}

void HeadlessApp::HideForm(Form&) {}

void HeadlessApp::FormUnloaded(Form& form) {
  // The form's controls may go with it, so a focus pointer into it is dropped; focus on another
  // form stays.
  if (focus != nullptr && &focus->form() == &form) focus = nullptr;
}

void HeadlessApp::FormGeometryChanged(Form& form) {
  if (form.window_state() == WindowState::kMinimized) {
    form.SetClientSize(0, 0);
    return;
  }
  float chrome = kCaption + 2 * kBorder;
  if (form.kind() == FormKind::kMdiParent) {
    chrome += kMenuBar;
    for (Control* c : form.children()) {
      if (c->kind() == Kind::kFrame && static_cast<Frame*>(c)->align_top() && c->visible()) {
        chrome += c->height();
      }
    }
  }
  // A plain form loses 120 twips across and 345 + 120 = 465 down, so 4000 by 3000 leaves 3880 by
  // 2535. A form smaller than its chrome gets 0, not a negative size.
  const float w = form.width() - 2 * kBorder;
  const float h = form.height() - chrome;
  form.SetClientSize(w > 0 ? w : 0, h > 0 ? h : 0);
}

Menu* HeadlessApp::PopupMenu(Form& form, Menu& menu) {
  popups.push_back(menu.name());
  return on_popup ? on_popup(form, menu) : nullptr;
}

Menu* FindMenu(Menu& root, const std::string& name) {
  // Searches depth first, parent before children; of two equal names the first in that order wins.
  if (root.name() == name) return &root;
  for (Menu* item : root.items()) {
    if (Menu* found = FindMenu(*item, name)) return found;
  }
  return nullptr;
}

}  // namespace tk
