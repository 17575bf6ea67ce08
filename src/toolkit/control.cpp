#include "toolkit/control.h"

#include <algorithm>

#include "toolkit/app.h"
#include "toolkit/form.h"

namespace tk {

Control::Control(Container& parent, Kind kind, std::string name, int index)
    : parent_(parent), kind_(kind), name_(std::move(name)), index_(index) {
  parent_.children_.push_back(this);
}

Control::~Control() {
  auto& c = parent_.children_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::string Control::FullName() const {
  return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Control::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(Prop::kCaption);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Prop::kVisible);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Prop::kEnabled);
}

void Control::SetGeometry(float left, float top, float width, float height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Notify(Prop::kGeometry);
}

void Control::SetLeft(float v) { SetGeometry(v, top_, width_, height_); }
void Control::SetTop(float v) { SetGeometry(left_, v, width_, height_); }
void Control::SetWidth(float v) { SetGeometry(left_, top_, v, height_); }
void Control::SetHeight(float v) { SetGeometry(left_, top_, width_, v); }
void Control::Move(float left, float top, float width, float height) {
  SetGeometry(left, top, width, height);
}

void Control::SetToolTip(std::string tip) {
  if (tip == tooltip_) return;
  tooltip_ = std::move(tip);
  Notify(Prop::kToolTip);
}

void Control::SetAccessibleName(std::string name) {
  if (name == accessible_name_) return;
  accessible_name_ = std::move(name);
  Notify(Prop::kAccessible);
}

void Control::SetDescription(std::string text) {
  if (text == description_) return;
  description_ = std::move(text);
  Notify(Prop::kAccessible);
}

void Control::SetReadOnly(bool read_only) {
  if (read_only == read_only_) return;
  read_only_ = read_only;
  Notify(Prop::kAccessible);
}

void Control::SetAlignment(Align a) {
  if (a == alignment_) return;
  alignment_ = a;
  Notify(Prop::kCaption);
}

void Control::SetFocus() { form().app().SetFocus(*this); }

void Control::Click() {
  if (on_click) on_click();
}

void Control::MouseDown(int16_t button, int16_t shift, float x, float y) {
  if (on_mouse_down) on_mouse_down(button, shift, x, y);
}

void Control::MouseMove(int16_t button, int16_t shift, float x, float y) {
  if (on_mouse_move) on_mouse_move(button, shift, x, y);
}

void Control::MouseUp(int16_t button, int16_t shift, float x, float y) {
  if (on_mouse_up) on_mouse_up(button, shift, x, y);
}

void Control::MouseWheel(int16_t steps, int16_t shift, float x, float y) {
  if (on_mouse_wheel) on_mouse_wheel(steps, shift, x, y);
}

void Control::KeyDown(int16_t key_code, int16_t shift) {
  if (on_key_down) on_key_down(key_code, shift);
}

void Button::SetIcon(Icon icon) {
  icon_ = std::move(icon);
  Notify(Prop::kCaption);
}

void CheckBox::SetValue(int16_t value) {
  if (value == value_) return;
  value_ = value;
  Notify(Prop::kValue);
  if (on_click) on_click();
}

void OptionButton::SetValue(bool value) {
  if (value == value_) return;
  if (value) {
    for (Control* c : parent().children()) {
      if (c == this || c->kind() != Kind::kOptionButton) continue;
      auto* other = static_cast<OptionButton*>(c);
      if (other->value_) {
        other->value_ = false;
        other->Notify(Prop::kValue);
      }
    }
  }
  value_ = value;
  Notify(Prop::kValue);
  if (value_ && on_click) on_click();
}

void ComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  list_index_ = -1;
  Notify(Prop::kValue);
}

void ComboBox::Choose(int i) {
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  list_index_ = i;
  SetText(items_[i]);
  Notify(Prop::kValue);
  if (on_click) on_click();
}

void Frame::SetBorder(bool border) {
  if (border == border_) return;
  border_ = border;
  Notify(Prop::kGeometry);
}

void Line::SetEnds(float x1, float y1, float x2, float y2) {
  if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  Notify(Prop::kGeometry);
}

void Line::SetColor(Rgb c) {
  if (c == color_) return;
  color_ = c;
  Notify(Prop::kGeometry);
}

}  // namespace tk
