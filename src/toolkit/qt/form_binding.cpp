#include "toolkit/qt/form_binding.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "toolkit/app.h"
#include "toolkit/qt/accessibility.h"
#include "toolkit/qt/backend.h"
#include "toolkit/qt/binding_util.h"
#include "toolkit/qt/control_kinds.h"
#include "toolkit/qt/control_view.h"
#include "toolkit/qt/help_window.h"
#include "toolkit/qt/keyboard.h"
#include "toolkit/qt/menu_view.h"
#include "toolkit/qt/qt_util.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

namespace {

WindowState FromQtState(Qt::WindowStates s) {
  if (s.testFlag(Qt::WindowMinimized)) return WindowState::kMinimized;
  if (s.testFlag(Qt::WindowMaximized) || s.testFlag(Qt::WindowFullScreen)) {
    return WindowState::kMaximized;
  }
  return WindowState::kNormal;
}

// Places a top-level window's frame at `pos` by placing its client area inside the frame's
// margins as they are known now (none before the window manager has framed it). The client area
// is placed, not the frame: which of the two a plain move places depends on whether Qt has heard
// of the frame yet, and X11 keeps the client area where it is asked to be.
void MoveFrame(QWidget& window, QPoint pos, QPoint margin) {
  const QPoint client = pos + margin;
  if (QWindow* handle = window.windowHandle()) {
    handle->setPosition(client);
  } else {
    window.move(client);
  }
}

}  // namespace

FormBinding::FormBinding(Backend& backend, Form& form)
    : backend_(backend), form_(&form), kind_(form.kind()) {
  switch (kind_) {
    case FormKind::kMdiParent:
      BuildMainWindow();
      break;
    case FormKind::kMdiChild:
      BuildChildWindow();
      break;
    case FormKind::kDialog:
      BuildDialog();
      break;
  }
  // The window's Ctrl shortcuts: a child window's while the focus is in it, the main window's
  // anywhere in it.
  for (const Form::Shortcut& sc : form.shortcuts()) {
    const Qt::KeyboardModifiers mods =
        sc.shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    auto* shortcut = new QShortcut(
        QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(Qt::Key_A + (sc.letter - 'A')))),
        top_);
    shortcut->setContext(kind_ == FormKind::kMdiParent ? Qt::WindowShortcut
                                                       : Qt::WidgetWithChildrenShortcut);
    const char letter = sc.letter;
    const bool shift = sc.shift;
    QObject::connect(shortcut, &QShortcut::activated, this, [this, letter, shift] {
      if (form_ != nullptr) form_->PressShortcut(letter, shift);
    });
  }
  top_->setObjectName(Q(form.name()));
  if (ControlNamesInDescriptions()) top_->setAccessibleDescription(Q(form.name()));
  top_->setWindowTitle(Q(form.caption()));
  form.SetView(this);
}

FormBinding::~FormBinding() {
  if (prefault_.joinable()) prefault_.join();
}

TwipsScale& FormBinding::twips() const { return backend_.twips; }

void FormBinding::InstallHelpKey() {
  // F1 anywhere in the window (a highlighted menu item or menu bar title takes it first): the
  // topic of the window that has the focus, the child window's when the focus is in one, else the
  // contents.
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), top_, nullptr, nullptr, Qt::WindowShortcut);
  QPointer<FormBinding> self(this);
  connect(key, &QShortcut::activated, this, [self] {
    if (!self || self->form_ == nullptr) return;
    // A title highlighted on the menu bar (its menu closed) is what F1 asks about.
    if (self->menu_bar_ != nullptr && self->menu_help_key_ != nullptr &&
        self->menu_help_key_->OpenHelp(self->menu_bar_->activeAction())) {
      return;
    }
    const Form* form = self->form_;
    if (self->kind_ == FormKind::kMdiParent && self->mdi_ != nullptr) {
      const QWidget* focus = QApplication::focusWidget();
      for (QMdiSubWindow* sub : self->mdi_->subWindowList()) {
        if (focus == nullptr || (focus != sub && !sub->isAncestorOf(focus))) continue;
        if (const FormBinding* b = self->backend_.FindByWindow(sub); b && b->form()) {
          form = b->form();
        }
      }
    }
    int32_t context = form->help_context();
    if (context == 0) context = self->form_->help_context();
    self->form_->app().ShowHelp(AppHelpFile().toStdString(),
                                context != 0 ? kHelpContext : kHelpContents, context);
  });
}

void FormBinding::InstallHooks(WindowHooks& hooks) {
  QPointer<FormBinding> self(this);
  hooks.on_close = [self] {
    if (self && self->form_ != nullptr) self->form_->UserClose();
  };
  hooks.on_escape = [self] {
    if (self && self->form_ != nullptr) self->form_->UserEscape();
  };
  hooks.on_state = [self] {
    if (self) self->OnStateChanged();
  };
}

void FormBinding::BuildMainWindow() {
  MainShell& shell = backend_.Shell();
  shell.bound = this;
  top_ = shell.window;
  client_ = shell.central;
  mdi_ = shell.mdi;
  strip_layout_ = shell.layout;
  menu_bar_ = shell.window->menuBar();
  for (Menu* m : form_->menus()) BuildMenu(*m, menu_bar_);
  // F1 on a highlighted item opens its help topic.
  menu_help_key_ = new MenuHelpKey(
      form_->app(),
      [this](QAction* a) -> Menu* {
        for (MenuView* v : menus_) {
          if (v->action() == a) return v->menu();
        }
        return nullptr;
      },
      this);
  menu_bar_->installEventFilter(menu_help_key_);
  for (QMenu* submenu : menu_bar_->findChildren<QMenu*>()) {
    submenu->installEventFilter(menu_help_key_);
  }
  BuildWindowMenu();
  InstallAccessKeys();
  BuildControls(*form_, shell.central);
  InstallHooks(shell.window->hooks);
  InstallHelpKey();
  main_keys_ = new MainKeys(backend_, shell.window, mdi_, menu_bar_, this);
  qApp->installEventFilter(main_keys_);
  top_->installEventFilter(this);
  mdi_->installEventFilter(this);
  mdi_->viewport()->installEventFilter(this);  // scroll bars coming and going resize only it
}

void FormBinding::BuildWindowMenu() {
  const Form::WindowMenu& model = form_->window_menu();
  if (model.caption.empty() || menu_bar_ == nullptr) return;
  auto* menu = new QMenu(menu_bar_);
  menu->setObjectName(QStringLiteral("WindowMenu"));
  menu->setTitle(Q(model.caption));
  menu->menuAction()->setObjectName(QStringLiteral("WindowMenu"));
  QAction* before = nullptr;
  for (MenuView* v : menus_) {
    if (v->menu() == model.before) before = v->action();
  }
  menu_bar_->insertMenu(before, menu);
  menu->installEventFilter(menu_help_key_);
  QPointer<FormBinding> self(this);
  connect(menu, &QMenu::aboutToShow, this, [self, menu] {
    if (!self || self->form_ == nullptr) return;
    menu->clear();
    const Form::WindowMenu& m = self->form_->window_menu();
    int number = 0;
    for (size_t i = 0; i < m.windows.size(); ++i) {
      const Form::WindowItem& item = m.windows[i];
      const QString caption = item.caption ? Q(item.caption()) : QString();
      QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(caption));
      a->setObjectName(QStringLiteral("WindowItem%1").arg(i));
      a->setCheckable(true);
      a->setChecked(item.shown && item.shown());
      connect(a, &QAction::triggered, self, [self, i] {
        if (!self || self->form_ == nullptr) return;
        const auto& windows = self->form_->window_menu().windows;
        if (i < windows.size() && windows[i].bring_back) windows[i].bring_back();
      });
    }
    if (!m.offered.empty() && !m.windows.empty()) menu->addSeparator();
    for (Menu* offered : m.offered) {
      for (MenuView* v : self->menus_) {
        if (v->menu() != offered || v->action() == nullptr || v->action()->menu() == nullptr) {
          continue;
        }
        // Its own submenu, reached from here as well; the title without the pop-up's hiding.
        QAction* a = menu->addAction(Q(offered->caption()));
        a->setObjectName(Q(offered->name()) + QStringLiteral("_window"));
        a->setMenu(v->action()->menu());
      }
    }
  });
}

void FormBinding::InstallAccessKeys() {
  // The letters the titles' own access keys take, then one for each title without one, in
  // menu-bar order. The caption stays as the program wrote it.
  std::vector<QChar> taken;
  for (const Menu* m : form_->menus()) {
    if (m->AccessKey() != 0) taken.push_back(QChar(m->AccessKey()).toLower());
  }
  const QString window_caption = Q(form_->window_menu().caption);
  if (const qsizetype amp = window_caption.indexOf(QLatin1Char('&'));
      amp >= 0 && amp + 1 < window_caption.size()) {
    taken.push_back(window_caption[amp + 1].toLower());
  }
  for (MenuView* v : menus_) {
    const Menu* m = v->menu();
    if (m == nullptr || m->parent() != nullptr || m->AccessKey() != 0 || !m->visible()) continue;
    const QString caption = Q(m->caption());
    for (QChar c : caption) {
      const QChar key = c.toLower();
      if (!c.isLetter() || std::find(taken.begin(), taken.end(), key) != taken.end()) continue;
      taken.push_back(key);
      auto* shortcut =
          new QShortcut(QKeySequence(QKeyCombination(
                            Qt::AltModifier, static_cast<Qt::Key>(key.toUpper().unicode()))),
                        top_, nullptr, nullptr, Qt::WindowShortcut);
      QPointer<QAction> action = v->action();
      QPointer<QMenuBar> bar = menu_bar_;
      connect(shortcut, &QShortcut::activated, this, [action, bar] {
        if (!action || !bar || !action->isVisible() || !action->isEnabled()) return;
        if (action->menu() != nullptr) {
          bar->setActiveAction(action);
        } else {
          action->trigger();
        }
      });
      break;
    }
  }
}

void FormBinding::BuildChildWindow() {
  MainShell& shell = backend_.Shell();
  mdi_ = shell.mdi;
  auto* sub = new SubWindow;
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWindowIcon(backend_.WindowIcon());
  auto* inner = new QWidget;
  inner->setObjectName(Q(form_->name() + "_client"));
  sub->setWidget(inner);
  shell.mdi->addSubWindow(sub);
  sub->hide();
  sub_ = sub;
  top_ = sub;
  client_ = inner;
  BuildControls(*form_, inner);
  InstallHooks(sub->hooks);
  // A child window is a focus cycle of its own in Qt; here Tab goes on through the main window:
  // forward to its first control, back to its last.
  QPointer<QMainWindow> main = shell.window.data();
  QPointer<QMdiArea> area = shell.mdi;
  sub->leave_focus = [main, area](bool next) {
    if (!main || !area) return false;
    std::vector<QWidget*> chain;
    QWidget* w = main;
    do {
      w = w->nextInFocusChain();
      if (w != main && !area->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
          (w->focusPolicy() & Qt::TabFocus) && main->isAncestorOf(w)) {
        chain.push_back(w);
      }
    } while (w != main && chain.size() < 1000);
    if (chain.empty()) return false;
    QWidget* target = next ? chain.front() : chain.back();
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  };
  sub->installEventFilter(this);
  inner->installEventFilter(this);
}

void FormBinding::BuildDialog() {
  QWidget* parent = backend_.has_shell() ? backend_.Shell().window.data() : nullptr;
  auto* dialog = new Dialog(parent);
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The controls live on a page in a scroll area: on a screen smaller than the dialog the window
  // fits the screen and its scroll bars reach the rest (Tab scrolls to the focused control).
  auto* scroll = new QScrollArea(dialog);
  scroll->setObjectName(Q(form_->name() + "_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(false);
  auto* page = new QWidget;
  page->setObjectName(Q(form_->name() + "_client"));
  scroll->setWidget(page);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  top_ = dialog;
  client_ = page;
  BuildControls(*form_, page);
  InstallHooks(dialog->hooks);
  InstallHelpKey();
  // Return presses the OK button, unless the focused control handles the key itself.
  QPointer<FormBinding> self(this);
  dialog->default_button = [self]() -> QPushButton* {
    if (!self) return nullptr;
    for (ControlView* v : self->controls_) {
      auto* button = qobject_cast<QPushButton*>(v->widget());
      if (button != nullptr && v->control() != nullptr && v->control()->caption() == "OK") {
        return button;
      }
    }
    return nullptr;
  };
  dialog->focus_takes_return = [self](const QWidget* focus) {
    if (!self || focus == nullptr) return false;
    for (ControlView* v : self->controls_) {
      const Control* c = v->control();
      if (c != nullptr && c->on_key_down && v->widget() != nullptr &&
          (v->widget() == focus || v->widget()->isAncestorOf(focus))) {
        return true;
      }
    }
    return false;
  };
  dialog->installEventFilter(this);
}

void FormBinding::BuildControls(Container& container, QWidget* parent) {
  for (Control* c : container.children()) BuildControl(*c, parent);
  if (&container == static_cast<Container*>(form_) && kind_ != FormKind::kMdiParent) {
    LinkCaptionLabels(parent);
  }
}

ControlView* FormBinding::BuildControl(Control& c, QWidget* parent) {
  const ControlKind& kind = KindOf(c.kind());
  QWidget* w = kind.create(backend_, c, parent);
  const QString name = Q(c.FullName());
  w->setObjectName(name);

  auto* view = new ControlView(*this, c, w);
  view->setParent(this);
  view->Watch(w);
  if (kind.wire != nullptr) kind.wire(*view, w);

  const auto* frame = dynamic_cast<const Frame*>(&c);
  if (kind_ == FormKind::kMdiParent && &c.parent() == static_cast<Container*>(form_) &&
      frame != nullptr && frame->align_top()) {
    view->strip = true;
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    strip_layout_->insertWidget(strip_count_++, new StripArea(w, w->parentWidget()));
  }
  controls_.push_back(view);
  c.SetView(view);
  view->RefreshAll();
  if (auto* container = dynamic_cast<Container*>(&c)) {  // a frame
    BuildControls(*container, w);
    LinkCaptionLabels(w);  // placed by now: each box finds the label beside or above it
  }
  return view;
}

void FormBinding::BuildMenu(Menu& m, QWidget* parent) {
  QAction* action = nullptr;
  if (!m.items().empty()) {
    auto* submenu = new QMenu(parent);
    submenu->setObjectName(Q(m.name()));
    action = submenu->menuAction();
    parent->addAction(action);
    for (Menu* item : m.items()) BuildMenu(*item, submenu);
  } else {
    action = new QAction(parent);
    parent->addAction(action);
  }
  action->setObjectName(Q(m.name()));
  if (!m.shortcut().empty()) {
    action->setShortcut(QKeySequence(Q(m.shortcut())));
    // Also while a child window or a strip control has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
  }
  auto* view = new MenuView(m, action);
  view->setParent(this);
  if (m.items().empty()) {
    connect(action, &QAction::triggered, view, [view] {
      if (Menu* mm = view->menu()) mm->Click();
      view->Refresh();  // Qt toggled a checkable item itself; the model's mark counts
    });
  }
  menus_.push_back(view);
  m.SetView(view);
  view->Refresh();
}

void FormBinding::Update(Prop what) {
  if (what == Prop::kGone && form_ != nullptr) {
    backend_.Dispose(*form_, false);  // destroyed without being unloaded
    return;
  }
  if (form_ == nullptr || top_ == nullptr) return;
  switch (what) {
    case Prop::kCaption:
      top_->setWindowTitle(Q(form_->caption()));
      break;
    case Prop::kGeometry:  // the scale changed
      PlaceChildren(*form_);
      break;
    default:
      break;
  }
}

QPointF FormBinding::UnitsOf(const Container& container) const {
  if (form_ == nullptr || &container != static_cast<const Container*>(form_)) return {1.0, 1.0};
  double ux = 1.0, uy = 1.0;
  const Form& f = *form_;
  if (f.client_width() > 0 && f.scale_width() != 0 && f.scale_width() != f.client_width()) {
    ux = f.client_width() / f.scale_width();
  }
  if (f.client_height() > 0 && f.scale_height() != 0 && f.scale_height() != f.client_height()) {
    uy = f.client_height() / f.scale_height();
  }
  return {ux, uy};
}

void FormBinding::PlaceControl(ControlView& view) {
  Control* c = view.control();
  QWidget* w = view.widget();
  if (c == nullptr || w == nullptr) return;
  const QPointF u = UnitsOf(c->parent());
  const TwipsScale& tw = backend_.twips;
  if (view.strip) {
    w->setFixedHeight(std::max(0, tw.Px(c->height() * u.y())));
    // The strip lives in its area's viewport.
    QWidget* viewport = w->parentWidget();
    if (auto* area = dynamic_cast<StripArea*>(viewport ? viewport->parentWidget() : nullptr)) {
      area->Fit();
    }
    RelayoutStrips();
    return;
  }
  KindOf(c->kind()).place(*c, w, tw, u);
}

void FormBinding::PlaceChildren(const Container& container) {
  for (ControlView* v : controls_) {
    if (v->control() != nullptr && &v->control()->parent() == &container) PlaceControl(*v);
  }
}

void FormBinding::RelayoutStrips() {
  if (kind_ != FormKind::kMdiParent || top_ == nullptr) return;
  // Synchronously, so the main window's client size is current before the next handler reads it.
  if (QLayout* l = top_->layout()) {
    l->invalidate();
    l->activate();
  }
  if (strip_layout_ != nullptr) {
    strip_layout_->invalidate();
    strip_layout_->activate();
  }
  UpdateClientSize();
}

bool FormBinding::QtMinimized() const {
  if (kind_ == FormKind::kMdiChild) return sub_ != nullptr && sub_->isMinimized();
  return top_ != nullptr && top_->isMinimized();
}

QSize FormBinding::ClientPx() const {
  if (top_ == nullptr || QtMinimized()) return {0, 0};
  switch (kind_) {
    case FormKind::kMdiChild:
      return sub_->contentsRect().size();
    case FormKind::kMdiParent:
      // Where the children live: the MDI area's viewport, inside its frame and scroll bars.
      return mdi_ != nullptr ? mdi_->viewport()->size() : QSize(0, 0);
    default:
      return client_ != nullptr ? client_->size() : top_->size();
  }
}

QSize FormBinding::OuterPx() const {
  if (top_ == nullptr) return {};
  return IsTopLevel() ? top_->frameGeometry().size() : top_->size();
}

QPoint FormBinding::PosPx() const {
  if (top_ == nullptr) return {};
  return IsTopLevel() ? top_->frameGeometry().topLeft() : top_->pos();
}

QRect FormBinding::AvailableScreen() const {
  QScreen* screen = nullptr;
  if (backend_.has_shell() && backend_.Shell().window != nullptr) {
    screen = backend_.Shell().window->screen();
  }
  if (screen == nullptr && top_ != nullptr) screen = top_->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
}

QSize FormBinding::FrameExtraPx() const {
  if (top_ == nullptr || !IsTopLevel()) return {0, 0};
  return top_->frameGeometry().size() - top_->size();
}

void FormBinding::UpdateClientSize() {
  if (form_ == nullptr || top_ == nullptr) return;
  const QSize c = ClientPx();
  form_->SetClientSize(static_cast<float>(backend_.twips.Twips(c.width())),
                       static_cast<float>(backend_.twips.Twips(c.height())));
  if (c != applied_client_) {
    applied_client_ = c;
    // With a scale of its own, control positions follow the client size.
    if (form_->scale_width() != form_->client_width() ||
        form_->scale_height() != form_->client_height()) {
      PlaceChildren(*form_);
    }
  }
}

void FormBinding::ApplyGeometry() {
  if (form_ == nullptr || top_ == nullptr) return;
  applying_ = true;
  const Form& f = *form_;
  const TwipsScale& tw = backend_.twips;
  // Edges are rounded and sizes are their differences, as for controls, so windows that share
  // an edge in twips share it in pixels: a spectrum below the time plot ends at the client
  // area's last pixel, never one past it.
  const int x = tw.Px(f.left()), y = tw.Px(f.top());
  QRect r(x, y, std::max(1, tw.Px(f.left() + f.width()) - x),
          std::max(1, tw.Px(f.top() + f.height()) - y));
  const WindowState state = f.window_state();
  if (kind_ == FormKind::kDialog && f.left() == 0 && f.top() == 0 && !top_->isVisible() &&
      backend_.has_shell() && backend_.Shell().window->isVisible()) {
    // A dialog the program gives no position opens centred over the main window.
    r.moveCenter(backend_.Shell().window->frameGeometry().center());
  }
  // Back to normal from maximised or minimised: the window returns to the size it had before,
  // which the model then hears as the window's new size.
  const bool restoring = top_->isVisible() && state == WindowState::kNormal &&
                         FromQtState(top_->windowState()) != WindowState::kNormal;
  if (top_->isVisible() && FromQtState(top_->windowState()) != state) {
    switch (state) {
      case WindowState::kMaximized:
        top_->showMaximized();
        break;
      case WindowState::kMinimized:
        top_->showMinimized();
        break;
      default:
        top_->showNormal();
        break;
    }
  }
  if (state == WindowState::kNormal && !restoring) {
    if (IsTopLevel()) {
      // A shown window moves when the program moves it or its frame became known; moving it
      // again to where it stands could only race the window manager.
      // The size first: a resize asks the window system for the client area's geometry, which
      // would take back the frame placement.
      requested_inner_ = (r.size() - frame_extra_).expandedTo(QSize(1, 1));
      if (kind_ == FormKind::kDialog) {
        // The page keeps the size the form asks; the window no more than the screen offers.
        if (client_ != nullptr && client_->size() != requested_inner_) {
          client_->resize(requested_inner_);
        }
        const QRect avail = AvailableScreen();
        const QSize room = (avail.size() - frame_extra_).expandedTo(QSize(1, 1));
        // Too tall: a vertical scroll bar, and the width to hold it beside the page.
        const int bar = top_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, top_);
        const bool too_tall = requested_inner_.height() > room.height();
        const bool too_wide = requested_inner_.width() > room.width();
        if (too_tall) requested_inner_.rwidth() += bar;
        if (too_wide) requested_inner_.rheight() += bar;
        requested_inner_ = requested_inner_.boundedTo(room);
        // A dialog the screen holds shows no scroll bar: the page may come out a pixel larger
        // than the window where twips round at a fractional scale.
        if (auto* scroll = top_->findChild<QScrollArea*>(Q(form_->name() + "_scroll"))) {
          scroll->setVerticalScrollBarPolicy(too_tall || too_wide ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
          scroll->setHorizontalScrollBarPolicy(too_tall || too_wide ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
        }
        r.setSize(requested_inner_ + frame_extra_);
        // Wholly on the screen, its title bar first.
        r.moveLeft(std::max(avail.left(), std::min(r.left(), avail.right() + 1 - r.width())));
        r.moveTop(std::max(avail.top(), std::min(r.top(), avail.bottom() + 1 - r.height())));
      }
      if (top_->size() != requested_inner_) top_->resize(requested_inner_);
      const QPoint margin = top_->isVisible()
                                ? top_->geometry().topLeft() - top_->frameGeometry().topLeft()
                                : QPoint();
      if (!top_->isVisible() || r.topLeft() != applied_model_pos_ || margin != applied_margin_) {
        MoveFrame(*top_, r.topLeft(), margin);
      }
      applied_model_pos_ = r.topLeft();
      applied_margin_ = margin;
    } else {
      top_->setGeometry(r);
    }
  }
  if (!restoring) {
    applied_outer_ = OuterPx();
    applied_pos_ = PosPx();
  }
  applying_ = false;
  if (kind_ == FormKind::kMdiParent) RelayoutStrips();
  if (restoring) {
    Sync();
  } else {
    UpdateClientSize();
  }
}

void FormBinding::Sync() {
  if (form_ == nullptr || top_ == nullptr || applying_) return;
  if (IsTopLevel() && top_->isVisible()) {
    // The window manager's frame became known: the model's size is the outer size. Later frame
    // changes only while the window still has the size asked for; a size the user or the window
    // manager gave it since is theirs, and goes to the model below.
    const QSize extra = FrameExtraPx();
    if (extra != frame_extra_) {
      const bool first_frame = frame_extra_.isNull();
      frame_extra_ = extra;
      if (form_->window_state() == WindowState::kNormal &&
          (first_frame || top_->size() == requested_inner_)) {
        ApplyGeometry();
        return;
      }
    }
  }
  UpdateClientSize();
  if (form_ == nullptr || QtMinimized()) return;
  const TwipsScale& tw = backend_.twips;
  const QSize outer = OuterPx();
  if (outer != applied_outer_) {
    applied_outer_ = outer;
    form_->SetSizeFromUser(static_cast<float>(tw.Twips(outer.width())),
                           static_cast<float>(tw.Twips(outer.height())));
  }
  if (form_ == nullptr || top_ == nullptr) return;
  const QPoint pos = PosPx();
  if (pos != applied_pos_) {
    applied_pos_ = pos;
    form_->SetPositionFromUser(static_cast<float>(tw.Twips(pos.x())),
                               static_cast<float>(tw.Twips(pos.y())));
    if (form_ != nullptr) applied_model_pos_ = QPoint(tw.Px(form_->left()), tw.Px(form_->top()));
  }
}

void FormBinding::OnStateChanged() {
  if (kind_ == FormKind::kMdiChild) UpdateScrollBars(mdi_);
  if (form_ == nullptr || top_ == nullptr || applying_) return;
  UpdateClientSize();
  form_->SetWindowStateFromUser(FromQtState(top_->windowState()));
  Sync();
}

bool FormBinding::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
      Sync();
      break;
    case QEvent::WindowActivate:
      // A window manager that keeps the client area where it was when it frames the window sends
      // no move; the frame is known by the time it activates the window.
      if (watched == top_.data() && IsTopLevel()) Sync();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void FormBinding::Show(bool modal) {
  if (top_ == nullptr || form_ == nullptr) return;
  ApplyGeometry();
  applying_ = true;
  const WindowState state = form_->window_state();
  if (modal) top_->setWindowModality(Qt::ApplicationModal);
  switch (state) {
    case WindowState::kMaximized:
      top_->showMaximized();
      break;
    case WindowState::kMinimized:
      top_->showMinimized();
      break;
    default:
      top_->show();
      break;
  }
  if (kind_ == FormKind::kMdiChild) {
    if (mdi_ != nullptr && state != WindowState::kMinimized) mdi_->setActiveSubWindow(sub_);
    UpdateScrollBars(mdi_);
    MainShell& shell = backend_.Shell();
    if (shell.bound == nullptr) shell.window->show();  // no main form: the bare main window
  } else {
    top_->raise();
    top_->activateWindow();
  }
  applying_ = false;
  shown_ = true;
  // The MDI area or the window system may have placed it on showing, and a window's frame is
  // known once it is shown.
  frame_extra_ = FrameExtraPx();
  ApplyGeometry();
  if (kind_ == FormKind::kDialog && !modal) {
    // A window shown while the program goes on working (the start-up message during the
    // calibration) is painted now: nothing else would paint it until the work yields.
    QDeadlineTimer deadline(2000);
    while (top_ != nullptr && top_->isVisible() && top_->windowHandle() != nullptr &&
           !top_->windowHandle()->isExposed() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // The window system takes a few milliseconds to frame and expose it: time enough to
      // build the widgets of a window shown later.
      backend_.BindWaitingForm();
    }
    if (top_ != nullptr && top_->isVisible()) {
      top_->repaint();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (top_ != nullptr && IsTopLevel()) {
    // And in case it is not activated: look at the frame again a little later.
    QPointer<FormBinding> self(this);
    for (int ms : {100, 500, 2000}) {
      QTimer::singleShot(ms, this, [self] {
        if (self) self->Sync();
      });
    }
  }
}

void FormBinding::MapEarly() {
  if (top_ == nullptr || form_ == nullptr || !IsTopLevel() || top_->isVisible()) return;
  if (form_->window_state() != WindowState::kNormal) return;
  mapped_early_ = true;
  applying_ = true;
  top_->show();
  applying_ = false;
  PrefaultBackingStore();
}

void FormBinding::PrefaultBackingStore() {
  // The first paint of a large window spends milliseconds in the kernel, a page fault for each
  // page of its fresh backing store. Sized now, its pages are put in place by another thread while
  // this one goes on filling the window; the memory's contents are left alone.
  QBackingStore* store = top_->backingStore();
  if (store == nullptr || prefault_.joinable()) return;
  store->resize(top_->size());
  QPaintDevice* device = store->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return;
  const auto* image = static_cast<const QImage*>(device);
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(image->constBits());
  const auto size = static_cast<uintptr_t>(image->sizeInBytes());
  if (begin == 0 || size == 0 || page == 0) return;
  const uintptr_t first = begin / page * page;
  const uintptr_t end = (begin + size + page - 1) / page * page;
  prefault_ = std::thread([first, end] {
    // Only the page tables change; a kernel without it says EINVAL and nothing happens.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  });
}

void FormBinding::Hide() {
  if (top_ != nullptr) {
    applying_ = true;
    top_->hide();
    applying_ = false;
    if (kind_ == FormKind::kMdiChild) UpdateScrollBars(mdi_);
  }
  if (modal_loop_ != nullptr) modal_loop_->quit();
}

void FormBinding::RunModal() {
  Show(true);
  if (form_ == nullptr || !form_->visible()) return;
  QEventLoop loop;
  modal_loop_ = &loop;
  QPointer<FormBinding> self(this);
  loop.exec(QEventLoop::DialogExec);
  if (self) {
    self->modal_loop_ = nullptr;
    if (self->top_ != nullptr && !self->top_->isVisible()) {
      self->top_->setWindowModality(Qt::NonModal);
    }
  }
}

void FormBinding::Dispose(bool model_alive) {
  if (modal_loop_ != nullptr) {
    modal_loop_->quit();
    modal_loop_ = nullptr;
  }
  for (ControlView* v : controls_) v->Detach(model_alive);
  for (MenuView* m : menus_) m->Detach(model_alive);
  if (model_alive && form_ != nullptr && form_->view() == this) form_->SetView(nullptr);
  form_ = nullptr;
  if (kind_ == FormKind::kMdiParent) {
    backend_.DropShell();
  } else if (top_ != nullptr) {
    if (sub_ != nullptr) sub_->hooks = {};
    if (auto* d = dynamic_cast<Dialog*>(top_.data())) d->hooks = {};
    top_->hide();
    top_->deleteLater();
  }
  deleteLater();
}

}  // namespace tk::qt
