#pragma once

#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/qt/qt_util.h"
#include "toolkit/view.h"

class QAction;
class QApplication;
class QEventLoop;
class QMdiArea;
class QMenu;
class QMenuBar;
class QVBoxLayout;
class QWidget;

namespace tk::qt {

class FormBinding;
class MainWindow;
class PictureWidget;
class SubWindow;
struct WindowHooks;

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
  // The form was unloaded (model alive) or destroyed (model gone): its views detach and its
  // widgets go.
  void Dispose(const Form& form, bool model_alive);
  void DisposeAll();

  // The program's icon for child windows, or none (rather than the toolkit's logo).
  QIcon WindowIcon() const;

  MainShell& Shell();
  bool has_shell() const { return shell_.window != nullptr; }
  void DropShell();
  // The main window's model, as soon as any service saw it.
  Form* mdi_form = nullptr;
  bool main_unloaded = false;
  QEventLoop* exec_loop = nullptr;

  std::vector<PictureWidget*> pictures;  // every live picture widget, for FlushPainting

  // Yield throttle clock in nanoseconds; the steady clock unless a test injects one.
  std::function<int64_t()> clock;
  int64_t NowNs() const;

 private:
  std::unique_ptr<QApplication> qapp_;
  std::unordered_map<const Form*, FormBinding*> bindings_;
  MainShell shell_;
};

class ControlView;
class MenuView;

// The widgets of one form and the views that keep them in step with the model.
class FormBinding : public QObject, public View {
 public:
  FormBinding(Backend& backend, Form& form);
  ~FormBinding() override;

  Form* form() const { return form_; }
  FormKind kind() const { return kind_; }
  // The window: QMainWindow, QMdiSubWindow or QDialog.
  QWidget* top() const { return top_; }
  // Where the form's controls live (and what printing renders).
  QWidget* client() const { return client_; }
  QMenuBar* menu_bar() const { return menu_bar_; }
  const std::vector<ControlView*>& controls() const { return controls_; }
  TwipsScale& twips() const { return backend_.twips; }

  void Update(Prop what) override;

  void Show(bool modal);
  void Hide();
  // Shows the form modally and returns when the model hides or unloads it.
  void RunModal();
  // Model geometry (outer size in twips, position, state) to the window; updates the client size.
  void ApplyGeometry();
  void Dispose(bool model_alive);

  // Twips per scale unit of a container's coordinates.
  QPointF UnitsOf(const Container& container) const;
  void PlaceControl(ControlView& view);
  void PlaceChildren(const Container& container);
  // Lays out the main window's strips and the MDI area now and updates the client size.
  void RelayoutStrips();
  void UpdateClientSize();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMainWindow();
  void BuildChildWindow();
  void BuildDialog();
  void BuildControls(Container& container, QWidget* parent);
  ControlView* BuildControl(Control& control, QWidget* parent);
  void BuildMenu(Menu& menu, QWidget* parent);
  void InstallHooks(WindowHooks& hooks);
  void InstallHelpKey();
  void Sync();
  void OnStateChanged();
  bool IsTopLevel() const { return kind_ != FormKind::kMdiChild; }
  bool QtMinimized() const;
  QSize OuterPx() const;
  QPoint PosPx() const;
  QSize ClientPx() const;
  QSize FrameExtraPx() const;

  Backend& backend_;
  Form* form_;
  FormKind kind_;
  QPointer<QWidget> top_;
  QPointer<QWidget> client_;
  QPointer<SubWindow> sub_;
  QPointer<QMdiArea> mdi_;
  QMenuBar* menu_bar_ = nullptr;
  QVBoxLayout* strip_layout_ = nullptr;
  int strip_count_ = 0;
  std::vector<ControlView*> controls_;
  std::vector<MenuView*> menus_;
  QSize applied_outer_;
  QPoint applied_pos_;
  QSize applied_client_;
  QSize frame_extra_;
  QSize requested_inner_;
  QPoint applied_model_pos_;  // the model's position a top-level window was last moved to
  QPoint applied_margin_;  // the frame's left and top margins it was moved with  // the inner size
                           // the model's geometry last asked of a top-level window
  bool applying_ = false;
  bool shown_ = false;
  QEventLoop* modal_loop_ = nullptr;
};

// One control's widget, kept in step with the model; user input goes back to the model.
class ControlView : public QObject, public View {
 public:
  ControlView(FormBinding& binding, Control& control, QWidget* widget);

  Control* control() const { return control_; }
  QWidget* widget() const { return widget_; }
  PictureWidget* picture() const { return picture_; }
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
  // A point of `watched` (the widget or a child of it) in the units the model's mouse events use.
  QPointF ToModel(QObject* watched, QPointF p) const;

  FormBinding& binding_;
  Control* control_;
  QPointer<QWidget> widget_;
  QPointer<PictureWidget> picture_;
  int wheel_eighths_ = 0;  // wheel turns short of a notch
};

// One menu item's QAction (and its submenu, if it has items).
class MenuView : public QObject, public View {
 public:
  MenuView(Menu& menu, QAction* action);
  Menu* menu() const { return menu_; }
  QAction* action() const { return action_; }
  void Update(Prop what) override;
  void Refresh();
  void Detach(bool model_alive);

 private:
  Menu* menu_;
  QPointer<QAction> action_;
};

}  // namespace tk::qt
