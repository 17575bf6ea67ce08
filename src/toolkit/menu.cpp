/*
 * Keeps each menu entry listed in its form or parent menu from construction to destruction, and
 * interprets the "&" marker in captions. The lists hold plain pointers in construction order and
 * own nothing. The setters defined here return early on an unchanged value, so Notify runs only
 * for real changes.
 */
#include "toolkit/menu.h"

#include <algorithm>
#include <cctype>

#include "toolkit/form.h"

namespace tk {

Menu::Menu(Form& form, std::string name, std::string caption)
    : form_(form), name_(std::move(name)), caption_(std::move(caption)) {
  form_.menus_.push_back(this);
}

Menu::Menu(Menu& parent, std::string name, std::string caption)
    : form_(parent.form_), parent_(&parent), name_(std::move(name)), caption_(std::move(caption)) {
  parent.items_.push_back(this);
}

Menu::~Menu() {
  // The destructor edits the owner's list, so the parent menu, or the form for a top-level menu,
  // must still exist when an entry is destroyed.
  auto& list = parent_ != nullptr ? parent_->items_ : form_.menus_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Menu::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(Prop::kCaption);
}

std::string Menu::ShownCaption() const {
  std::string out;
  for (size_t i = 0; i < caption_.size(); ++i) {
    // "&File" gives "File" and "A&&B" gives "A&B". A trailing "&" has nothing to mark and is kept.
    if (caption_[i] == '&' && i + 1 < caption_.size()) {
      ++i;
      if (caption_[i] != '&') {
        out += caption_[i];
        continue;
      }
    }
    out += caption_[i];
  }
  return out;
}

char Menu::AccessKey() const {
  for (size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] == '&') {
      // Skipping both characters of "&&" keeps the second from being read as a marker: "R&&D &Log"
      // gives 'L'.
      if (caption_[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(std::toupper(static_cast<unsigned char>(caption_[i + 1])));
    }
  }
  return 0;
}

void Menu::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(Prop::kChecked);
}

void Menu::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Prop::kVisible);
}

void Menu::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Prop::kEnabled);
}

}  // namespace tk
