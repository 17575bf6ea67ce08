#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QEvent;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QWidget;

namespace tk {
class Control;
}  // namespace tk

namespace tk::qt {

class Backend;

// The main window's keys that reach everything without a mouse, as one event filter on the
// application (it sees a key before the focused widget and the MDI area take it):
// - Tab and Shift+Tab run through one ring: the strip's controls, then each shown child window's
//   controls (a child with none is a stop itself), then round again; each stop once.
// - Ctrl+Tab and Ctrl+F6 go to the next shown child window, with Shift to the one before.
// - F10 opens the menu bar's first menu.
// - The context-menu key and Shift+F10 run the focused control's on_context_menu.
// Nothing is taken while a pop-up or a modal dialog is up, or outside the main window.
class MainKeys : public QObject {
 public:
  MainKeys(Backend& backend, QMainWindow* main, QMdiArea* mdi, QMenuBar* bar, QObject* parent);

  // The Tab stops in order (visible and enabled, taking Tab focus).
  std::vector<QWidget*> Ring() const;
  // Moves the focus one stop on (false: back); false when there is no stop.
  bool MoveFocus(bool next);
  // Activates the next (false: previous) shown child window and focuses its first stop.
  bool NextChild(bool next);
  // The control whose widget is `w` or holds it, in the main window or one of its children.
  Control* ControlOf(QWidget* w) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QMdiSubWindow*> ShownChildren() const;
  // The first Tab stop inside `sub`, else `sub` itself.
  QWidget* FirstStopIn(QMdiSubWindow* sub) const;

  Backend& backend_;
  QPointer<QMainWindow> main_;
  QPointer<QMdiArea> mdi_;
  QPointer<QMenuBar> bar_;
};

}  // namespace tk::qt
