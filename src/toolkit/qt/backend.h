#pragma once

#include <QIcon>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "toolkit/qt/qt_util.h"

class QApplication;
class QEventLoop;
class QMdiArea;
class QVBoxLayout;
class QWidget;

namespace tk {
class Form;
}  // namespace tk

namespace tk::qt {

class FormBinding;
class MainWindow;
class PictureWidget;

// The main window before and while it is bound to the main form: child windows shown during the
// main form's load step already have an MDI area to live in.
struct MainShell {
  QPointer<MainWindow> window;
  QWidget* central = nullptr;
  QVBoxLayout* layout = nullptr;  // strips on top, the MDI area last
  QMdiArea* mdi = nullptr;
  FormBinding* bound = nullptr;  // the main form's binding, once there is one
};

// State shared by QtApp and the binder.
class Backend {
 public:
  Backend(int& argc, char** argv);
  ~Backend();

  TwipsScale twips;

  // Form bindings, made on a form's first showing or geometry change.
  FormBinding* Find(const Form& form) const;
  // The binding whose window (QMainWindow, QMdiSubWindow or QDialog) is `window`, or null.
  FormBinding* FindByWindow(const QWidget* window) const;
  FormBinding& Bind(Form& form);
  // The form BindWhileWaiting named, bound now if it is not yet; called while a shown window
  // waits for the window system to expose it.
  void BindWaitingForm();
  // Bound by BindWaitingForm, and its geometry not yet changed by the program since.
  bool bound_ahead(const Form& form) const { return &form == bound_ahead_; }
  void ClearBoundAhead() { bound_ahead_ = nullptr; }
  Form* bind_while_waiting = nullptr;
  // The form was unloaded (model alive) or destroyed (model gone): its views detach and its
  // widgets go.
  void Dispose(const Form& form, bool model_alive);
  void DisposeAll();

  // The program's icon for child windows, or none (rather than the toolkit's logo).
  QIcon WindowIcon() const;

  MainShell& Shell();
  bool has_shell() const;
  void DropShell();
  // The main window's model, as soon as any service saw it.
  Form* mdi_form = nullptr;
  bool main_unloaded = false;
  QEventLoop* exec_loop = nullptr;

  // A pop-up asked for from the keyboard opens at the focused widget, not at the pointer.
  bool popup_at_focus = false;

  std::vector<PictureWidget*> pictures;  // every live picture widget, for FlushPainting

  // Yield throttle clock in nanoseconds; the steady clock unless a test injects one.
  std::function<int64_t()> clock;
  int64_t NowNs() const;

 private:
  std::unique_ptr<QApplication> qapp_;
  std::unordered_map<const Form*, FormBinding*> bindings_;  // made and disposed here
  MainShell shell_;
  const Form* bound_ahead_ = nullptr;
};

}  // namespace tk::qt
