#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "toolkit/view.h"

class QEvent;

namespace tk {
class Control;
}  // namespace tk

namespace tk::qt {

class FormBinding;
class PictureWidget;

// One control's widget, kept in step with the model; user input goes back to the model.
class ControlView : public QObject, public View {
 public:
  ControlView(FormBinding& binding, Control& control, QWidget* widget);

  Control* control() const { return control_; }
  QWidget* widget() const { return widget_; }
  PictureWidget* picture() const;  // null unless the control is a picture
  FormBinding& binding() const { return binding_; }
  bool strip = false;  // a strip aligned to the top of the main window

  void Update(Prop what) override;
  void RefreshAll();
  void Detach(bool model_alive);
  // Mirrors the model's value after a user action (the model may have refused or changed it).
  void MirrorValue();
  // Watches a widget for the control's mouse-down and key-down events.
  void Watch(QWidget* w);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyCaption();
  void ApplyValue();
  // The accessible name, description and read-only state the model gives.
  void ApplyAccessible();
  // A point of `watched` (the widget or a child of it) in the units the model's mouse events use.
  QPointF ToModel(QObject* watched, QPointF p) const;

  FormBinding& binding_;
  Control* control_;
  QPointer<QWidget> widget_;
  QPointer<PictureWidget> picture_;
  int wheel_eighths_ = 0;  // wheel turns short of a notch
};

}  // namespace tk::qt
