/*
 * Works out where the keyboard focus goes from the live widget tree, and opens menus from the
 * keyboard. No list of stops is stored: a Tab press rebuilds the ring from Qt's focus chain and
 * the MDI area's sub-windows, so widgets shown, hidden or disabled since the last press are taken
 * into account. eventFilter picks the action for a key and mostly passes on its result, where
 * false leaves the key to the widget that was due to get it. The main window, MDI area and menu
 * bar are weak pointers, since Qt may destroy them before this filter.
 */
#include "toolkit/qt/keyboard.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <algorithm>

#include "toolkit/control.h"
#include "toolkit/qt/backend.h"
#include "toolkit/qt/control_view.h"
#include "toolkit/qt/form_binding.h"

namespace tk::qt {

namespace {

constexpr size_t kMostStops = 4000;  // a bound on walking a focus chain

// The policy is tested as a bit, so StrongFocus counts and ClickFocus alone does not. A widget
// with a focus proxy is left out because focusing it would land on the proxy, which is judged on
// its own.
bool TakesTab(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
         w->focusProxy() == nullptr;
}

// Inside a widget that is a stop of its own (the line edit of an editable combo box).
bool InsideCompound(const QWidget* w, const QWidget* root) {
  // The walk starts at the parent, so a combo box or spin box still counts as a stop while the
  // parts inside it do not.
  for (const QWidget* a = w->parentWidget(); a != nullptr && a != root; a = a->parentWidget()) {
    if (qobject_cast<const QComboBox*>(a) || qobject_cast<const QAbstractSpinBox*>(a)) return true;
  }
  return false;
}

// The stops among `root`'s descendants in Qt's focus chain order, those under `skip` left out.
std::vector<QWidget*> StopsIn(QWidget* root, const QWidget* skip) {
  std::vector<QWidget*> stops;
  QWidget* w = root;
  for (size_t n = 0; n < kMostStops; ++n) {
    w = w->nextInFocusChain();
    if (w == root || w == nullptr) break;
    // Qt's chain runs through the whole window, so it also yields widgets outside `root`; these
    // are passed over without ending the walk.
    if (!root->isAncestorOf(w) || (skip != nullptr && (w == skip || skip->isAncestorOf(w)))) {
      continue;
    }
    if (qobject_cast<QMenuBar*>(w) != nullptr || !TakesTab(w) || InsideCompound(w, root)) continue;
    if (std::find(stops.begin(), stops.end(), w) == stops.end()) stops.push_back(w);
  }
  return stops;
}

}  // namespace

MainKeys::MainKeys(Backend& backend, QMainWindow* main, QMdiArea* mdi, QMenuBar* bar,
                   QObject* parent)
    : QObject(parent), backend_(backend), main_(main), mdi_(mdi), bar_(bar) {}

std::vector<QMdiSubWindow*> MainKeys::ShownChildren() const {
  std::vector<QMdiSubWindow*> shown;
  if (!mdi_) return shown;
  // Creation order stays the same when a child is activated, which keeps the ring and the Ctrl+Tab
  // cycle steady while the user moves through them.
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (sub->isVisible()) shown.push_back(sub);
  }
  return shown;
}

QWidget* MainKeys::FirstStopIn(QMdiSubWindow* sub) const {
  const std::vector<QWidget*> stops = sub->widget() != nullptr && !sub->isMinimized()
                                          ? StopsIn(sub->widget(), nullptr)
                                          : std::vector<QWidget*>{};
  return stops.empty() ? sub : stops.front();
}

std::vector<QWidget*> MainKeys::Ring() const {
  std::vector<QWidget*> ring;
  if (!main_) return ring;
  // The MDI area is skipped here because its children's stops are appended below, grouped by
  // window; walking it here too would list them twice.
  ring = StopsIn(main_, mdi_);
  for (QMdiSubWindow* sub : ShownChildren()) {
    std::vector<QWidget*> in = sub->widget() != nullptr && !sub->isMinimized()
                                   ? StopsIn(sub->widget(), nullptr)
                                   : std::vector<QWidget*>{};
    if (in.empty()) in.push_back(sub);
    ring.insert(ring.end(), in.begin(), in.end());
  }
  return ring;
}

bool MainKeys::MoveFocus(bool next) {
  const std::vector<QWidget*> ring = Ring();
  if (ring.empty()) return false;
  const QWidget* focus = QApplication::focusWidget();
  const int n = static_cast<int>(ring.size());
  int at = -1;
  for (int i = 0; i < n && focus != nullptr; ++i) {
    // The focus may sit on an inner part of a stop, such as a combo box's line edit, so holding
    // the focus counts as a match.
    if (ring[i] == focus || ring[i]->isAncestorOf(focus)) at = i;
  }
  if (at < 0 && focus != nullptr) {
    // On a child window's frame: just before its first stop.
    for (int i = 0; i < n; ++i) {
      QWidget* w = ring[i];
      while (w != nullptr && qobject_cast<QMdiSubWindow*>(w) == nullptr) w = w->parentWidget();
      if (w != nullptr && (w == focus || w->isAncestorOf(focus))) {
        // If the child's first stop is at 3, going on gives 2 here and lands on 3, and going back
        // gives 3 and lands on 2. At index 0 going on leaves -1, which starts at 0 below.
        at = next ? i - 1 : i;
        break;
      }
    }
  }
  int to;
  if (at < 0 && next) {
    to = 0;
  } else if (at < 0) {
    to = n - 1;
  } else {
    // Adding n before the second remainder keeps the result from going negative: with 5 stops, on
    // from 4 gives 0, and back from 0 gives -1, then 4.
    to = ((next ? at + 1 : at - 1) % n + n) % n;
  }
  QWidget* target = ring[static_cast<size_t>(to)];
  QWidget* w = target;
  while (w != nullptr && qobject_cast<QMdiSubWindow*>(w) == nullptr) w = w->parentWidget();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub != nullptr && mdi_) {
    // Activating a child window can move the focus by itself, so it comes before setFocus, which
    // then has the last word.
    if (mdi_->activeSubWindow() != sub) mdi_->setActiveSubWindow(sub);
  }
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool MainKeys::NextChild(bool next) {
  const std::vector<QMdiSubWindow*> shown = ShownChildren();
  if (shown.empty() || !mdi_) return false;
  const int n = static_cast<int>(shown.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (shown[static_cast<size_t>(i)] == mdi_->activeSubWindow()) at = i;
  }
  // With no active child among those shown, either direction starts at the first one.
  const int to = at < 0 ? 0 : ((next ? at + 1 : at - 1) % n + n) % n;
  QMdiSubWindow* sub = shown[static_cast<size_t>(to)];
  mdi_->setActiveSubWindow(sub);
  FirstStopIn(sub)->setFocus(Qt::OtherFocusReason);
  return true;
}

Control* MainKeys::ControlOf(QWidget* w) const {
  for (QWidget* window = w; window != nullptr; window = window->parentWidget()) {
    const bool is_window =
        qobject_cast<QMdiSubWindow*>(window) != nullptr || window == main_.data();
    if (!is_window) continue;
    const FormBinding* b = backend_.FindByWindow(window);
    // A window without a binding is passed over and the climb goes on to the windows around it.
    if (b == nullptr) continue;
    for (ControlView* v : b->controls()) {
      if (v->widget() != nullptr && (v->widget() == w || v->widget()->isAncestorOf(w))) {
        // The innermost control holding it: a frame's child rather than the frame.
        Control* found = v->control();
        for (ControlView* inner : b->controls()) {
          if (inner->widget() != nullptr && inner->widget() != v->widget() &&
              v->widget()->isAncestorOf(inner->widget()) &&
              (inner->widget() == w || inner->widget()->isAncestorOf(w))) {
            found = inner->control();
          }
        }
        return found;
      }
    }
    // The nearest bound window decides: when none of its controls holds `w`, outer windows are not
    // searched.
    return nullptr;
  }
  return nullptr;
}

bool MainKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !main_) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // An application filter is offered events for objects of all kinds, including window handles
  // that are not widgets, so both the type and the top-level window are checked.
  if (w == nullptr || w->window() != main_.data()) return false;
  if (QApplication::activePopupWidget() != nullptr ||
      QApplication::activeModalWidget() != nullptr) {
    return false;
  }
  const auto* ke = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods =
      ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = ke->key();
  const bool ctrl = mods.testFlag(Qt::ControlModifier);
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  if (mods.testFlag(Qt::AltModifier)) return false;
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ctrl) {
    // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both move back.
    return MoveFocus(key == Qt::Key_Tab && !shift);
  }
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_F6) && ctrl) {
    return NextChild(key != Qt::Key_Backtab && !shift);
  }
  if (key == Qt::Key_F10 && !ctrl && !shift && bar_) {
    for (QAction* a : bar_->actions()) {
      // F10 is taken only if the bar has an entry that can be opened.
      if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
        bar_->setFocus(Qt::ShortcutFocusReason);
        bar_->setActiveAction(a);
        return true;
      }
    }
    return false;
  }
  if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift && !ctrl)) {
    QWidget* focus = QApplication::focusWidget();
    Control* c = focus != nullptr ? ControlOf(focus) : nullptr;
    // Without a handler the key is passed on, so the focused widget can still respond to it.
    if (c == nullptr || !c->on_context_menu) return false;
    // PopupMenus reads this flag to open at the centre of the focused widget instead of at the
    // mouse pointer. It must be cleared afterwards, or menus opened later with the mouse would be
    // misplaced.
    backend_.popup_at_focus = true;
    c->ContextMenu();
    backend_.popup_at_focus = false;
    return true;
  }
  return false;
}

}  // namespace tk::qt
