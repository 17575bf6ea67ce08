/*
 * Carries changes both ways between one model control and its Qt widget. Outward, Update applies
 * the one property that changed, using the control's row in the kind table for caption and value
 * and the form binding for placement. Inward, the event filter turns mouse, wheel and key events
 * into model calls, with positions converted to the model's units. Detach clears the control
 * pointer and Qt clears the widget pointer when the widget dies, so RefreshAll, Update,
 * MirrorValue and the event filter test both first.
 */
#include "toolkit/qt/control_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include "toolkit/control.h"
#include "toolkit/qt/accessibility.h"
#include "toolkit/qt/binding_util.h"
#include "toolkit/qt/control_kinds.h"
#include "toolkit/qt/form_binding.h"
#include "toolkit/qt/qt_util.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

// Nothing is hooked up yet: the binder calls Watch and the control's SetView afterwards.
ControlView::ControlView(FormBinding& binding, Control& control, QWidget* widget)
    : binding_(binding),
      control_(&control),
      widget_(widget),
      picture_(dynamic_cast<PictureWidget*>(widget)) {}

PictureWidget* ControlView::picture() const { return picture_; }

void ControlView::Watch(QWidget* w) { w->installEventFilter(this); }

void ControlView::Detach(bool model_alive) {
  // A destroyed model must not be touched, and a living one may already have another view, which
  // stays.
  if (model_alive && control_ != nullptr && control_->view() == this) control_->SetView(nullptr);
  control_ = nullptr;
  if (picture_ != nullptr) picture_->Detach();
}

void ControlView::RefreshAll() {
  if (control_ == nullptr || widget_ == nullptr) return;
  ApplyCaption();
  ApplyValue();
  widget_->setToolTip(Q(control_->tooltip()));
  ApplyAccessible();
  widget_->setEnabled(control_->enabled());
  widget_->setVisible(control_->visible());
  binding_.PlaceControl(*this);
  if (picture_ != nullptr) picture_->MarkFullRepaint();
}

void ControlView::Update(Prop what) {
  // Handled before the switch because the control is going away: Detach(false) drops the pointer
  // without calling into it.
  if (what == Prop::kGone) {
    Detach(false);
    return;
  }
  if (control_ == nullptr || widget_ == nullptr) return;
  switch (what) {
    case Prop::kDrawing:
      if (picture_ != nullptr) picture_->MarkDirty();
      break;
    case Prop::kCaption:
      ApplyCaption();
      break;
    case Prop::kValue:
      ApplyValue();
      break;
    case Prop::kVisible:
      widget_->setVisible(control_->visible());
      // Showing or hiding a strip resizes the MDI area, so the form's client size is brought up to
      // date before Update returns.
      if (strip) binding_.RelayoutStrips();
      break;
    case Prop::kEnabled:
      widget_->setEnabled(control_->enabled());
      break;
    case Prop::kGeometry:
      if (KindOf(control_->kind()).caption_follows_geometry) ApplyCaption();  // border on or off
      binding_.PlaceControl(*this);
      if (picture_ != nullptr) picture_->MarkDirty();  // the flush sees a new scale
      break;
    case Prop::kToolTip:
      widget_->setToolTip(Q(control_->tooltip()));
      break;
    case Prop::kAccessible:
      ApplyAccessible();
      break;
    default:
      break;
  }
}

void ControlView::MirrorValue() {
  // Runs after a click or choice whose handler may have unloaded the form, hence the tests.
  if (control_ != nullptr && widget_ != nullptr) ApplyValue();
}

void ControlView::ApplyCaption() {
  if (const ControlKind& kind = KindOf(control_->kind()); kind.caption != nullptr) {
    kind.caption(*control_, widget_.data());
  }
}

void ControlView::ApplyValue() {
  if (const ControlKind& kind = KindOf(control_->kind()); kind.value != nullptr) {
    kind.value(*control_, widget_.data());
  }
}

void ControlView::ApplyAccessible() {
  // An empty model name leaves the widget's own in place, such as the one CaptionButton takes from
  // an icon's texts.
  if (!control_->accessible_name().empty()) {
    widget_->setAccessibleName(Q(control_->accessible_name()));
  }
  // Empty: Qt describes the widget by its tooltip.
  widget_->setAccessibleDescription(ControlNamesInDescriptions() ? Q(control_->FullName())
                                                                 : Q(control_->description()));
  if (auto* edit = qobject_cast<QLineEdit*>(widget_.data())) {
    edit->setReadOnly(control_->read_only());
  }
}

QPointF ControlView::ToModel(QObject* watched, QPointF p) const {
  // A combo box's line edit is watched too, and its points count from its own corner.
  if (watched != widget_.data()) p = static_cast<QWidget*>(watched)->mapTo(widget_.data(), p);
  if (picture_ != nullptr) return picture_->ToScale(p);
  // Twips per model unit: a client 6000 twips wide with a scale width of 100 gives 60, so 1200
  // twips become 20 units.
  const QPointF u = binding_.UnitsOf(control_->parent());
  return {binding_.twips().Twips(p.x()) / u.x(), binding_.twips().Twips(p.y()) / u.y()};
}

bool ControlView::eventFilter(QObject* watched, QEvent* event) {
  if (control_ == nullptr || widget_ == nullptr) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      // A move reports the button held (Qt sends moves without one only when tracking).
      Qt::MouseButton qt_button = me->button();
      if (event->type() == QEvent::MouseMove) {
        // With several buttons held, left wins over right and right over middle.
        qt_button = me->buttons() & Qt::LeftButton     ? Qt::LeftButton
                    : me->buttons() & Qt::RightButton  ? Qt::RightButton
                    : me->buttons() & Qt::MiddleButton ? Qt::MiddleButton
                                                       : Qt::NoButton;
      }
      const int16_t button = VbButton(qt_button);
      if (button == 0) return false;
      if ((event->type() == QEvent::MouseMove && !control_->on_mouse_move) ||
          (event->type() == QEvent::MouseButtonRelease && !control_->on_mouse_up)) {
        return false;
      }
      const QPointF at = ToModel(watched, me->position());
      const float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
      // Read before the model call, since the handler may unload the form and clear control_.
      const bool keeps_mouse = KindOf(control_->kind()).keeps_mouse;
      const int16_t shift = VbShift(me->modifiers());
      if (event->type() == QEvent::MouseButtonPress) {
        control_->MouseDown(button, shift, x, y);
      } else if (event->type() == QEvent::MouseMove) {
        control_->MouseMove(button, shift, x, y);
      } else {
        control_->MouseUp(button, shift, x, y);
      }
      // These do nothing with a press themselves; keep it from reaching the container too.
      return keeps_mouse;
    }
    case QEvent::Wheel: {
      if (!control_->on_mouse_wheel) return false;
      auto* we = static_cast<QWheelEvent*>(event);
      // 120 eighths of a degree a notch; finer wheels add up to whole notches.
      const QPoint delta = we->angleDelta();
      wheel_eighths_ += delta.y() != 0 ? delta.y() : delta.x();
      // Division truncates toward zero, so both directions work alike: turns of 50, 50 and 50 give
      // one step and keep 30, and -150 gives -1 and keeps -30.
      const int steps = wheel_eighths_ / 120;
      wheel_eighths_ -= steps * 120;
      if (steps != 0) {
        const QPointF at = ToModel(watched, we->position());
        control_->MouseWheel(static_cast<int16_t>(steps), VbShift(we->modifiers()),
                             static_cast<float>(at.x()), static_cast<float>(at.y()));
      }
      // Consumed even when short of a notch, so the turn does not also scroll something else.
      return true;
    }
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;  // focus moves
      const int16_t code = VbKeyCode(ke->key(), ke->modifiers());
      // The model hears the key first; returning false then lets the widget act on it, so a text
      // box still types.
      if (code != 0) control_->KeyDown(code, VbShift(ke->modifiers()));
      return false;
    }
    default:
      return false;
  }
}

}  // namespace tk::qt
