/*
 * Adjusts what Qt reports to screen readers. Once InstallAccessibility has registered Factory, Qt
 * asks it for an object's interface; it answers for the application, option buttons and plain
 * top-level windows, and returns null otherwise so that Qt goes on with its own. LinkCaptionLabels
 * works apart from that, pairing boxes with labels by position, so the container must be laid out
 * before the call.
 */
#include "toolkit/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <limits>
#include <vector>

#include "toolkit/qt/widgets.h"

namespace tk::qt {

namespace {

// The casts to QAbstractButton rely on Factory making this only for a ModelRadioButton.
class RadioAccessible : public QAccessibleWidget {
 public:
  explicit RadioAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    // A name set on the widget wins; otherwise the caption serves, so "&Single" is read as
    // "Single".
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return static_cast<QAbstractButton*>(widget())->text().remove(QLatin1Char('&'));
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = static_cast<QAbstractButton*>(widget())->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      // click() acts like a user's press, so the button's handlers run.
      static_cast<QAbstractButton*>(widget())->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }
};

// The application with the pop-up menus now shown among its windows.
class ApplicationAccessible : public QAccessibleApplication {
 public:
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QObject*> c = Children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(c[index]);
  }
  int indexOfChild(const QAccessibleInterface* iface) const override {
    if (iface == nullptr) return -1;
    const std::vector<QObject*> c = Children();
    for (size_t i = 0; i < c.size(); ++i) {
      if (c[i] == iface->object()) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  // Built anew at each call, since menus come and go; the three overrides above share it, so their
  // indexes agree while the set of windows stays the same.
  static std::vector<QObject*> Children() {
    std::vector<QObject*> c;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      // Pop-ups other than menus, such as a combo box's list, stay out.
      if (qobject_cast<QMenu*>(w) == nullptr && w->windowType() == Qt::Popup) continue;
      if (w->windowType() == Qt::Desktop) continue;
      c.push_back(w);
    }
    return c;
  }
};

// Qt tries the object's class name and then those of its base classes, so a derived widget can
// also arrive under the key QWidget; the meta-object comparison is there to tell it from a plain
// one.
QAccessibleInterface* Factory(const QString& key, QObject* object) {
  if (key == QLatin1String("QApplication") && object == qApp) return new ApplicationAccessible;
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (key == QLatin1String("QRadioButton") && dynamic_cast<ModelRadioButton*>(widget)) {
    return new RadioAccessible(widget);
  }
  // A plain widget that is a window of its own (the help viewer) is a window, not a filler.
  if (key == QLatin1String("QWidget") && widget->isWindow() &&
      widget->metaObject() == &QWidget::staticMetaObject) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

bool ControlNamesInDescriptions() {
  const QByteArray v = qgetenv("ZEPHRIN_CONTROL_NAMES");
  // Any other value turns it on, even "false".
  return !v.isEmpty() && v != "0";
}

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

void LinkCaptionLabels(QWidget* container) {
  std::vector<QLabel*> labels;
  std::vector<QWidget*> boxes;
  for (QObject* o : container->children()) {
    if (auto* label = qobject_cast<QLabel*>(o)) {
      labels.push_back(label);
    } else if (qobject_cast<QLineEdit*>(o) != nullptr || qobject_cast<QComboBox*>(o) != nullptr) {
      boxes.push_back(static_cast<QWidget*>(o));
    }
  }
  // A label that already has a buddy keeps it, so a later box with the same nearest label gets
  // none.
  for (QWidget* box : boxes) {
    const QRect b = box->geometry();
    QLabel* best = nullptr;
    int best_gap = std::numeric_limits<int>::max();
    for (QLabel* label : labels) {  // same row, to the left
      const QRect l = label->geometry();
      const bool same_row = l.top() < b.bottom() && b.top() < l.bottom();
      // A label covering 10 to 59 and a box starting at 64 give a gap of 5. A label that runs into
      // the box gives a negative gap and is passed over; on equal gaps the earlier child wins.
      const int gap = b.left() - l.right();
      if (same_row && gap >= 0 && gap < best_gap) {
        best = label;
        best_gap = gap;
      }
    }
    if (best == nullptr) {
      for (QLabel* label : labels) {  // above, overlapping it across
        const QRect l = label->geometry();
        const bool across = l.left() < b.right() && b.left() < l.right();
        const int gap = b.top() - l.bottom();
        if (across && gap >= 0 && gap < best_gap) {
          best = label;
          best_gap = gap;
        }
      }
    }
    // A text box takes the label's text as its name; a combo box keeps its text as the name on
    // Linux and is labelled by the label (the relation screen readers announce).
    if (best != nullptr && best->buddy() == nullptr) best->setBuddy(box);
  }
}

}  // namespace tk::qt
