#pragma once

#include <QPointF>

#include "toolkit/control.h"

class QWidget;

namespace tk::qt {

class Backend;
class ControlView;
class TwipsScale;

// What the binder does differently for one kind of control, in one row: a new kind is a new row
// of the table in control_kinds.cpp and nothing else.
struct ControlKind {
  Kind kind;
  // Makes the control's widget as a child of `parent`.
  QWidget* (*create)(Backend& backend, Control& control, QWidget* parent);
  // Connects the widget's user actions to the model through `view`; null where it has none
  // (mouse and key events reach the model through the view's event filter for every kind).
  void (*wire)(ControlView& view, QWidget* widget);
  // The model's caption, and what is shown with it (alignment, icon, border), to the widget.
  void (*caption)(const Control& control, QWidget* widget);
  // The model's value to the widget; null where the kind has none.
  void (*value)(const Control& control, QWidget* widget);
  // Gives the widget the control's geometry, `units` twips a unit of its container's scale.
  // `create` and `place` are never null.
  void (*place)(const Control& control, QWidget* widget, const TwipsScale& twips, QPointF units);
  // The widget does nothing with a mouse press itself: the press stops there and does not reach
  // the container too.
  bool keeps_mouse;
  // The caption shows the geometry as well (a frame's border), so it is applied again when the
  // geometry changes.
  bool caption_follows_geometry;
};

// The row of `kind`.
const ControlKind& KindOf(Kind kind);

}  // namespace tk::qt
