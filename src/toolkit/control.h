#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/color.h"
#include "toolkit/view.h"

namespace tk {

class Control;
class Form;

// Mouse buttons as the mouse-down events report them.
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;
inline constexpr int16_t kKeyReturn = 13;

// Base of everything a backend shows: holds the backend's view (not owned) and tells it about
// changes.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Tells a view that is still attached that the object goes (Prop::kGone).
  virtual ~Object() { Notify(Prop::kGone); }

  void SetView(View* view) { view_ = view; }
  View* view() const { return view_; }

 protected:
  void Notify(Prop what) {
    if (view_ != nullptr) view_->Update(what);
  }

 private:
  View* view_ = nullptr;
};

// Something that holds controls: a form or a frame. Children keep declaration order.
class Container {
 public:
  virtual ~Container() = default;
  const std::vector<Control*>& children() const { return children_; }
  virtual Form& form() = 0;

 private:
  friend class Control;
  std::vector<Control*> children_;
};

enum class Kind {
  kLabel,
  kTextBox,
  kButton,
  kCheckBox,
  kOptionButton,
  kComboBox,
  kFrame,
  kLine,
  kPicture
};

enum class Align : int16_t { kLeft = 0, kRight = 1, kCenter = 2 };

// One control. Position and size are in the parent's scale units (twips unless the parent has a
// scale of its own). Controls belong to their form and are never copied.
class Control : public Object {
 public:
  Control(Container& parent, Kind kind, std::string name, int index = -1);
  ~Control() override;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  // The control's name as the system writes it: "optAdcIn(2)", "txtDevice".
  std::string FullName() const;
  Container& parent() const { return parent_; }
  Form& form() const { return parent_.form(); }

  // Caption of labels, buttons, boxes and frames; text of text boxes and combo boxes.
  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);
  const std::string& text() const { return caption_; }
  void SetText(std::string text) { SetCaption(std::move(text)); }

  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  float left() const { return left_; }
  float top() const { return top_; }
  float width() const { return width_; }
  float height() const { return height_; }
  void SetLeft(float v);
  void SetTop(float v);
  void SetWidth(float v);
  void SetHeight(float v);
  void Move(float left, float top, float width, float height);

  const std::string& tooltip() const { return tooltip_; }
  void SetToolTip(std::string tip);

  Align alignment() const { return alignment_; }
  void SetAlignment(Align a);

  // What a screen reader says of the control beyond its caption: the name it is announced by
  // (empty: its caption, or for a box the caption label beside or above it), a short sentence on
  // what it shows or does (empty: the tooltip), and whether it only shows a value (a text box
  // the user reads but does not edit).
  const std::string& accessible_name() const { return accessible_name_; }
  void SetAccessibleName(std::string name);
  const std::string& description() const { return description_; }
  void SetDescription(std::string text);
  bool read_only() const { return read_only_; }
  void SetReadOnly(bool read_only);

  // Gives this control the keyboard focus.
  void SetFocus();

  // Events. The form wires them to its handlers.
  std::function<void()> on_click;
  std::function<void(int16_t button, int16_t shift, float x, float y)> on_mouse_down;
  std::function<void(int16_t key_code, int16_t shift)> on_key_down;
  // The pointer moved with `button` held down (after a mouse-down on this control), and the
  // button was let go; the position in the same units as on_mouse_down.
  std::function<void(int16_t button, int16_t shift, float x, float y)> on_mouse_move;
  std::function<void(int16_t button, int16_t shift, float x, float y)> on_mouse_up;
  // The wheel turned `steps` notches, positive away from the user.
  std::function<void(int16_t steps, int16_t shift, float x, float y)> on_mouse_wheel;
  // The context-menu key or Shift+F10 while the control has the keyboard focus: what a right
  // click offers, for the keyboard.
  std::function<void()> on_context_menu;

  // What a user's click does: a button runs on_click, a check box toggles, an option button
  // selects itself. The backends call these; tests may too.
  virtual void Click();
  void MouseDown(int16_t button, int16_t shift, float x, float y);
  void KeyDown(int16_t key_code, int16_t shift);
  void MouseMove(int16_t button, int16_t shift, float x, float y);
  void MouseUp(int16_t button, int16_t shift, float x, float y);
  void MouseWheel(int16_t steps, int16_t shift, float x, float y);
  void ContextMenu() {
    if (on_context_menu) on_context_menu();
  }
  // Text typed by the user: stored without echoing to the view.
  void SetTextFromUser(std::string text) { caption_ = std::move(text); }

 protected:
  void SetGeometry(float left, float top, float width, float height);

 private:
  Container& parent_;
  Kind kind_;
  std::string name_;
  int index_;
  std::string caption_;
  std::string tooltip_;
  std::string accessible_name_;
  std::string description_;
  bool read_only_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  float left_ = 0, top_ = 0, width_ = 1200, height_ = 255;
  Align alignment_ = Align::kLeft;
};

class Label : public Control {
 public:
  Label(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kLabel, std::move(name), index) {}
};

class TextBox : public Control {
 public:
  TextBox(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kTextBox, std::move(name), index) {}
};

// A vector picture drawn on a button face (the stop button), in its own extents.
struct Icon {
  struct Point {
    float x, y;
  };
  struct Polygon {
    std::vector<Point> points;
    Rgb fill;
    Rgb outline;
  };
  struct Text {
    std::string text;
    float x, y, height;  // centre and letter height
    Rgb color;
    bool bold;
  };
  float width = 0, height = 0;
  std::vector<Polygon> polygons;
  std::vector<Text> texts;
  bool empty() const { return polygons.empty() && texts.empty(); }
};

class Button : public Control {
 public:
  Button(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kButton, std::move(name), index) {}
  const Icon& icon() const { return icon_; }
  void SetIcon(Icon icon);

 private:
  Icon icon_;
};

// Setting the value from code runs on_click when the value changes, as a user's click does.
class CheckBox : public Control {
 public:
  CheckBox(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kCheckBox, std::move(name), index) {}
  int16_t value() const { return value_; }  // 0 cleared, 1 checked
  void SetValue(int16_t value);
  void Click() override { SetValue(value_ != 0 ? 0 : 1); }

 private:
  int16_t value_ = 0;
};

// Option buttons in one container form a group: selecting one clears the others. Selecting from
// code runs on_click when the option was not selected yet; clearing runs nothing.
class OptionButton : public Control {
 public:
  OptionButton(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kOptionButton, std::move(name), index) {}
  bool value() const { return value_; }
  void SetValue(bool value);
  void Click() override { SetValue(true); }

 private:
  bool value_ = false;
};

// An editable combo box with a fixed item list. Choosing an item sets the text and runs
// on_click; setting the text from code runs nothing.
class ComboBox : public Control {
 public:
  ComboBox(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kComboBox, std::move(name), index) {}
  const std::vector<std::string>& items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  int list_index() const { return list_index_; }
  // A user's or program's choice of item `i`; out-of-range indices are ignored.
  void Choose(int i);

 private:
  std::vector<std::string> items_;
  int list_index_ = -1;
};

// A captioned frame (or, without border, a plain strip) holding controls at positions relative
// to its own top-left corner. Disabling it disables what it holds.
class Frame : public Control, public Container {
 public:
  Frame(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kFrame, std::move(name), index) {}
  Form& form() override { return Control::form(); }
  bool border() const { return border_; }
  void SetBorder(bool border);
  // A strip aligned to the top of the main window: full width, child windows below it.
  bool align_top() const { return align_top_; }
  void SetAlignTop(bool align) { align_top_ = align; }

 private:
  bool border_ = true;
  bool align_top_ = false;
};

// A line shape between two points of the parent's coordinates.
class Line : public Control {
 public:
  Line(Container& parent, std::string name, int index = -1)
      : Control(parent, Kind::kLine, std::move(name), index) {}
  float x1() const { return x1_; }
  float y1() const { return y1_; }
  float x2() const { return x2_; }
  float y2() const { return y2_; }
  void SetEnds(float x1, float y1, float x2, float y2);
  Rgb color() const { return color_; }
  void SetColor(Rgb c);

 private:
  float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  Rgb color_ = kBlack;
};

// An indexed array of controls of one kind: items first..last, reached as arr(i). An index
// outside the array throws std::out_of_range.
template <class C>
class ControlArray {
 public:
  ControlArray(Container& parent, const std::string& name, int first, int last) : first_(first) {
    for (int i = first; i <= last; ++i) items_.push_back(std::make_unique<C>(parent, name, i));
  }
  C& operator()(int i) const {
    if (i < first_ || i >= first_ + static_cast<int>(items_.size())) {
      throw std::out_of_range("control array index " + std::to_string(i));
    }
    return *items_[i - first_];
  }
  bool Contains(int i) const { return i >= first_ && i < first_ + static_cast<int>(items_.size()); }
  int first() const { return first_; }
  int last() const { return first_ + static_cast<int>(items_.size()) - 1; }
  // Wires every item's click to one handler taking the item's index.
  void OnClick(std::function<void(int16_t)> handler) {
    for (auto& item : items_) {
      const auto index = static_cast<int16_t>(item->index());
      item->on_click = [handler, index] { handler(index); };
    }
  }
  void OnMouseDown(std::function<void(int16_t, int16_t, int16_t, float, float)> handler) {
    for (auto& item : items_) {
      const auto index = static_cast<int16_t>(item->index());
      item->on_mouse_down = [handler, index](int16_t b, int16_t s, float x, float y) {
        handler(index, b, s, x, y);
      };
    }
  }

 private:
  int first_;
  std::vector<std::unique_ptr<C>> items_;
};

}  // namespace tk
