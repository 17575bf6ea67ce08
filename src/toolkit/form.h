#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/menu.h"

namespace tk {

class App;

enum class FormKind {
  kMdiParent,  // the main window: menu bar, a strip of controls, child windows below
  kMdiChild,   // a child window inside the main window
  kDialog,     // shown modally (or modeless) on its own
};

enum class WindowState : int16_t { kNormal = 0, kMinimized = 1, kMaximized = 2 };

// Why a form is being unloaded, as Form_QueryUnload receives it.
inline constexpr int16_t kUnloadCloseBox = 0;  // the user closed it (close box, window menu)
inline constexpr int16_t kUnloadCode = 1;      // the program unloaded it

// A window. Outer position and size are in twips: child windows relative to the main window's
// client area, others on the screen. The inner (client) coordinates follow the client size in
// twips unless the form sets a scale of its own. Form classes derive from this, declare their
// controls and menus as members and override the events they handle.
class Form : public Container, public Object {
 public:
  Form(App& app, std::string name, FormKind kind);
  ~Form() override;

  App& app() const { return app_; }
  const std::string& name() const { return name_; }
  FormKind kind() const { return kind_; }
  Form& form() override { return *this; }

  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);

  float left() const { return left_; }
  float top() const { return top_; }
  float width() const { return width_; }
  float height() const { return height_; }
  void SetLeft(float v);
  void SetTop(float v);
  void SetWidth(float v);   // runs Form_Resize when the size changes
  void SetHeight(float v);  // runs Form_Resize when the size changes
  void Move(float left, float top, float width, float height);

  // Inner size in twips, as the backend lays it out.
  float client_width() const { return client_width_; }
  float client_height() const { return client_height_; }
  // Inner coordinate extents: the client size unless set.
  float scale_width() const { return scale_width_ > 0 ? scale_width_ : client_width_; }
  float scale_height() const { return scale_height_ > 0 ? scale_height_ : client_height_; }
  void SetScaleWidth(float w);
  void SetScaleHeight(float h);

  // The help topic F1 opens while the focus is in this window; 0: the help's contents.
  int32_t help_context() const { return help_context_; }
  void SetHelpContext(int32_t id) { help_context_ = id; }

  WindowState window_state() const { return window_state_; }
  void SetWindowState(WindowState s);

  bool visible() const { return visible_; }
  bool loaded() const { return loaded_; }

  // Shows the window modeless; runs Form_Activate, and Form_Resize the first time.
  void Show();
  // Shows the window modally and returns when it is hidden.
  void ShowModal();
  void Hide();
  // Unloads from code: Form_QueryUnload (mode kUnloadCode), then Form_Unload. False when a
  // handler cancelled.
  bool Unload() { return Close(kUnloadCode); }
  // The user closed the window (close box): the same with mode kUnloadCloseBox.
  bool UserClose() { return Close(kUnloadCloseBox); }
  // The user pressed Escape in the dialog: its Form_Escape, or else the close box.
  void UserEscape() {
    if (!Form_Escape()) UserClose();
  }
  bool Close(int16_t unload_mode);

  // Keyboard shortcuts of the window: Ctrl (and Shift) with a letter. A child window's work
  // while the focus is in it, the main window's anywhere in it.
  struct Shortcut {
    char letter;  // 'A'..'Z'
    bool shift;   // with Shift as well as Ctrl
    std::function<void()> action;
  };
  void AddShortcut(char letter, bool shift, std::function<void()> action) {
    shortcuts_.push_back({letter, shift, std::move(action)});
  }
  const std::vector<Shortcut>& shortcuts() const { return shortcuts_; }
  // What a press of Ctrl(+Shift)+letter does: runs the matching shortcut; false when none.
  bool PressShortcut(char letter, bool shift) {
    for (const Shortcut& s : shortcuts_) {
      if (s.letter == letter && s.shift == shift && s.action) {
        s.action();
        return true;
      }
    }
    return false;
  }

  // Top-level menus in menu-bar order.
  const std::vector<Menu*>& menus() const { return menus_; }

  // The main window's Window menu, which the backend puts on the menu bar beside the form's own
  // menus (none while `caption` is empty): an item per child window, checked while the window
  // is shown, whose choice brings it back, then submenus of the form's menus that are otherwise
  // only pop-ups, so that the keyboard reaches them too.
  struct WindowItem {
    std::function<std::string()> caption;
    std::function<bool()> shown;
    std::function<void()> bring_back;
  };
  struct WindowMenu {
    std::string caption;           // with its access key: "&Window"
    const Menu* before = nullptr;  // the menu-bar title it goes before; null: last
    std::vector<WindowItem> windows;
    std::vector<Menu*> offered;
  };
  WindowMenu& window_menu() { return window_menu_; }
  const WindowMenu& window_menu() const { return window_menu_; }
  // Pops `menu` up at the mouse and runs the chosen item's click.
  void PopupMenu(Menu& menu);
  // Pops up several menus as submenus of one and runs the chosen item's click.
  void PopupMenus(const std::vector<Menu*>& menus);

  // Events.
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Resize() {}
  virtual void Form_QueryUnload(int16_t& /*cancel*/, int16_t /*unload_mode*/) {}
  virtual void Form_Unload(int16_t& /*cancel*/) {}
  // Escape in a dialog whose close box confirms: true when the dialog ended itself without it.
  virtual bool Form_Escape() { return false; }

  // For the owner (the program's window list): runs Form_Load once and marks the form loaded.
  void Load();
  // Called after the form was unloaded; the owner drops the form there (not from within it).
  std::function<void(Form&)> on_unloaded;

  // For backends: the window was resized or its state changed by the user or the window system.
  void SetSizeFromUser(float width, float height);
  void SetWindowStateFromUser(WindowState s);
  void SetPositionFromUser(float left, float top);
  // The main window's Form_Resize runs when its client size changes.
  void SetClientSize(float width, float height);
  // For backends: the form became visible or hidden by the window system.
  void SetVisibleFlag(bool visible) { visible_ = visible; }

 private:
  friend class Menu;
  void FireResize();

  App& app_;
  std::string name_;
  FormKind kind_;
  std::string caption_;
  float left_ = 0, top_ = 0, width_ = 6000, height_ = 4500;
  float client_width_ = 5880, client_height_ = 4080;
  float scale_width_ = 0, scale_height_ = 0;
  WindowState window_state_ = WindowState::kNormal;
  int32_t help_context_ = 0;
  bool visible_ = false;
  bool loaded_ = false;
  bool unloaded_ = false;
  bool ever_shown_ = false;
  std::vector<Menu*> menus_;
  std::vector<Shortcut> shortcuts_;
  WindowMenu window_menu_;
};

}  // namespace tk
