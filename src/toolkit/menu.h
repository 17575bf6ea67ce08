#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace tk {

class Form;

// A menu or menu item. Top-level menus belong to a form's menu bar in declaration order; items
// belong to their parent menu. An "&" in the caption marks the access key and is not shown.
class Menu : public Object {
 public:
  Menu(Form& form, std::string name, std::string caption);
  Menu(Menu& parent, std::string name, std::string caption);
  ~Menu() override;

  const std::string& name() const { return name_; }
  Form& form() const { return form_; }
  Menu* parent() const { return parent_; }
  const std::vector<Menu*>& items() const { return items_; }

  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);
  // The caption as shown: without the access-key marker ("&&" shows one "&").
  std::string ShownCaption() const;
  // The access key letter, or 0.
  char AccessKey() const;

  bool checked() const { return checked_; }
  void SetChecked(bool checked);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int32_t help_context() const { return help_context_; }
  void SetHelpContext(int32_t id) { help_context_ = id; }
  // A key that chooses the item from anywhere in its window ("Ctrl+P"), beside its access key;
  // the caption stays as it is.
  const std::string& shortcut() const { return shortcut_; }
  void SetShortcut(std::string keys) { shortcut_ = std::move(keys); }

  // Runs when the item is chosen (not for a menu that opens a submenu).
  std::function<void()> on_click;
  void Click() {
    if (on_click) on_click();
  }

 private:
  Form& form_;
  Menu* parent_ = nullptr;
  std::string name_;
  std::string caption_;
  std::vector<Menu*> items_;
  bool checked_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  int32_t help_context_ = 0;
  std::string shortcut_;
};

}  // namespace tk
