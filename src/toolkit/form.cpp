#include "toolkit/form.h"

#include "toolkit/app.h"

namespace tk {

Form::Form(App& app, std::string name, FormKind kind)
    : app_(app), name_(std::move(name)), kind_(kind) {}

Form::~Form() = default;

void Form::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(Prop::kCaption);
}

void Form::Move(float left, float top, float width, float height) {
  const bool resized = width != width_ || height != height_;
  if (!resized && left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  app_.FormGeometryChanged(*this);
  if (resized) FireResize();
}

void Form::SetLeft(float v) { Move(v, top_, width_, height_); }
void Form::SetTop(float v) { Move(left_, v, width_, height_); }
void Form::SetWidth(float v) { Move(left_, top_, v, height_); }
void Form::SetHeight(float v) { Move(left_, top_, width_, v); }

void Form::SetScaleWidth(float w) {
  if (w == scale_width_) return;
  scale_width_ = w;
  Notify(Prop::kGeometry);
}

void Form::SetScaleHeight(float h) {
  if (h == scale_height_) return;
  scale_height_ = h;
  Notify(Prop::kGeometry);
}

void Form::SetWindowState(WindowState s) {
  if (s == window_state_) return;
  window_state_ = s;
  app_.FormGeometryChanged(*this);
  FireResize();
}

void Form::FireResize() {
  if (loaded_ && ever_shown_) Form_Resize();
}

void Form::Load() {
  if (loaded_ || unloaded_) return;
  Form_Load();
  loaded_ = true;
}

void Form::Show() {
  if (unloaded_) return;
  const bool was_visible = visible_;
  visible_ = true;
  app_.ShowForm(*this);
  if (!ever_shown_) {
    ever_shown_ = true;
    FireResize();
  }
  if (!was_visible && visible_) Form_Activate();
}

void Form::ShowModal() {
  if (unloaded_) return;
  visible_ = true;
  if (!ever_shown_) {
    ever_shown_ = true;
    FireResize();
  }
  Form_Activate();
  if (visible_) app_.ShowModal(*this);
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  app_.HideForm(*this);
}

bool Form::Close(int16_t unload_mode) {
  if (unloaded_) return true;
  int16_t cancel = 0;
  Form_QueryUnload(cancel, unload_mode);
  if (cancel != 0) return false;
  Form_Unload(cancel);
  if (cancel != 0) return false;
  unloaded_ = true;
  loaded_ = false;
  visible_ = false;
  app_.FormUnloaded(*this);
  if (on_unloaded) on_unloaded(*this);
  return true;
}

void Form::PopupMenu(Menu& menu) {
  Menu* chosen = app_.PopupMenu(*this, menu);
  if (chosen != nullptr && chosen->enabled() && chosen->visible()) chosen->Click();
}

void Form::PopupMenus(const std::vector<Menu*>& menus) {
  Menu* chosen = app_.PopupMenus(*this, menus);
  if (chosen != nullptr && chosen->enabled() && chosen->visible()) chosen->Click();
}

void Form::SetSizeFromUser(float width, float height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  FireResize();
}

void Form::SetWindowStateFromUser(WindowState s) {
  if (s == window_state_) return;
  window_state_ = s;
  FireResize();
}

void Form::SetPositionFromUser(float left, float top) {
  left_ = left;
  top_ = top;
}

void Form::SetClientSize(float width, float height) {
  const bool changed = width != client_width_ || height != client_height_;
  client_width_ = width;
  client_height_ = height;
  // The main window's children live in its client area: a new client size (a resize, or the
  // window system's frame and the menu bar taking their room) is a resize of the main window.
  if (changed && kind_ == FormKind::kMdiParent) FireResize();
}

}  // namespace tk
