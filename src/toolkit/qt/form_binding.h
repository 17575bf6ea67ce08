#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <thread>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/view.h"

class QEvent;
class QEventLoop;
class QMdiArea;
class QMenuBar;
class QVBoxLayout;

namespace tk::qt {

class Backend;
class ControlView;
class MainKeys;
class MenuHelpKey;
class MenuView;
class SubWindow;
class TwipsScale;
struct WindowHooks;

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
  TwipsScale& twips() const;

  void Update(Prop what) override;

  void Show(bool modal);
  // Maps a top-level window in its normal state before the model shows it, so that the window
  // manager frames it while the program is still filling it; Show then shows it as any other.
  void MapEarly();
  // Mapped by MapEarly and not yet shown by the model.
  bool mapped_early() const { return mapped_early_ && !shown_; }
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
  void PrefaultBackingStore();
  void BuildChildWindow();
  void BuildDialog();
  void BuildControls(Container& container, QWidget* parent);
  ControlView* BuildControl(Control& control, QWidget* parent);
  void BuildMenu(Menu& menu, QWidget* parent);
  void InstallHooks(WindowHooks& hooks);
  void InstallHelpKey();
  // The form's Window menu on the menu bar, filled each time it opens.
  void BuildWindowMenu();
  // Alt and the first free letter for each menu-bar title whose caption has no access key.
  void InstallAccessKeys();
  void Sync();
  void OnStateChanged();
  bool IsTopLevel() const { return kind_ != FormKind::kMdiChild; }
  bool QtMinimized() const;
  QSize OuterPx() const;
  QPoint PosPx() const;
  QSize ClientPx() const;
  QSize FrameExtraPx() const;
  // The available area of the screen the main window is on (the dialogs fit in it).
  QRect AvailableScreen() const;

  Backend& backend_;
  Form* form_;
  FormKind kind_;
  QPointer<QWidget> top_;
  QPointer<QWidget> client_;
  QPointer<SubWindow> sub_;
  QPointer<QMdiArea> mdi_;
  QMenuBar* menu_bar_ = nullptr;
  MenuHelpKey* menu_help_key_ = nullptr;  // F1 on the menu bar and its menus; a child of this
  MainKeys* main_keys_ = nullptr;         // the main window's keyboard paths; a child of this
  QVBoxLayout* strip_layout_ = nullptr;
  int strip_count_ = 0;
  std::vector<ControlView*> controls_;  // children of this object
  std::vector<MenuView*> menus_;        // children of this object
  QSize applied_outer_;
  QPoint applied_pos_;
  QSize applied_client_;
  QSize frame_extra_;
  // The inner size the model's geometry last asked of a top-level window.
  QSize requested_inner_;
  QPoint applied_model_pos_;  // the model's position a top-level window was last moved to
  QPoint applied_margin_;     // the frame's left and top margins it was moved with
  bool applying_ = false;
  bool shown_ = false;
  bool mapped_early_ = false;
  QEventLoop* modal_loop_ = nullptr;
  std::thread prefault_;  // joined before the binding goes
};

}  // namespace tk::qt
