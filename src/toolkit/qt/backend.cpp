/*
 * Keeps one FormBinding per bound form, along with the application object and the main window's
 * shell. Bind creates a binding on first use and Dispose drops it; the shell is built when first
 * asked for. Unloading the main form ends the running event loop. On destruction the bindings go
 * first, then the shell, then the application object, which widgets need alive.
 */
#include "toolkit/qt/backend.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

#include "toolkit/form.h"
#include "toolkit/qt/accessibility.h"
#include "toolkit/qt/binding_util.h"
#include "toolkit/qt/form_binding.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

namespace {

// The forms are laid out for an 8-point sans-serif face of Arial's widths; take the closest face
// installed (Liberation Sans shares Arial's metrics) so captions fit their controls.
void UseFormFont() {
  QFont font = QApplication::font();
  for (const char* family : {"Liberation Sans", "Arial", "Nimbus Sans", "Helvetica"}) {
    QFont candidate(QString::fromLatin1(family));
    // QFont accepts a family that is not installed and substitutes another, so the family it
    // resolves to is what gets compared.
    if (QFontInfo(candidate).family().startsWith(QString::fromLatin1(family))) {
      font.setFamily(QFontInfo(candidate).family());
      break;
    }
  }
  font.setPointSizeF(8.0);
  QApplication::setFont(font);
}

}  // namespace

void UpdateScrollBars(QMdiArea* mdi) {
  if (mdi == nullptr) return;
  bool maximized = false;
  // One visible maximized child is enough to turn the bars off; hidden ones do not count.
  for (QMdiSubWindow* w : mdi->subWindowList()) maximized |= w->isVisible() && w->isMaximized();
  const Qt::ScrollBarPolicy policy = maximized ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  // Both bars are set together here, so testing one is enough.
  if (mdi->verticalScrollBarPolicy() == policy) return;
  mdi->setHorizontalScrollBarPolicy(policy);
  mdi->setVerticalScrollBarPolicy(policy);
}

Backend::Backend(int& argc, char** argv) : qapp_(std::make_unique<QApplication>(argc, argv)) {
  // Closing the last window must not end the event loop; Dispose of the main form does that
  // through exec_loop.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Zephrin Evaluation"));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    twips = TwipsScale(screen->logicalDotsPerInch());
  }
  UseFormFont();
  InstallAccessibility();
}

Backend::~Backend() {
  DisposeAll();
  // deleteLater leaves widgets waiting for an event loop that may not run again, so they are
  // deleted here while qapp_ still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int64_t Backend::NowNs() const {
  if (clock) return clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FormBinding* Backend::Find(const Form& form) const {
  auto it = bindings_.find(&form);
  return it == bindings_.end() ? nullptr : it->second;
}

FormBinding* Backend::FindByWindow(const QWidget* window) const {
  for (const auto& [form, binding] : bindings_) {
    if (binding->top() == window) return binding;
  }
  return nullptr;
}

FormBinding& Backend::Bind(Form& form) {
  if (FormBinding* b = Find(form)) return *b;
  if (form.kind() == FormKind::kMdiParent) {
    mdi_form = &form;
    main_unloaded = false;
  } else if (form.kind() == FormKind::kMdiChild && mdi_form != nullptr &&
             Find(*mdi_form) == nullptr) {
    Bind(*mdi_form);  // a child shown from the main form's load step: the main window comes first
  }
  auto* binding = new FormBinding(*this, form);
  // Registered before the geometry is applied, so a Bind of the same form during that step finds
  // this binding instead of making a second.
  bindings_[&form] = binding;
  binding->ApplyGeometry();
  return *binding;
}

void Backend::BindWaitingForm() {
  // Taken out before binding, so a nested call finds nothing left to bind.
  Form* form = std::exchange(bind_while_waiting, nullptr);
  if (form == nullptr || Find(*form) != nullptr) return;
  Bind(*form);
  bound_ahead_ = form;
}

void Backend::Dispose(const Form& form, bool model_alive) {
  // Neither pointer may outlive the form, or BindWaitingForm could bind one that is gone.
  if (&form == bind_while_waiting) bind_while_waiting = nullptr;
  if (&form == bound_ahead_) bound_ahead_ = nullptr;
  auto it = bindings_.find(&form);
  if (it != bindings_.end()) {
    FormBinding* binding = it->second;
    // Out of the map first, so a Dispose of the same form from within this one does not reach the
    // binding again.
    bindings_.erase(it);
    binding->Dispose(model_alive);
  }
  if (&form == mdi_form) {
    mdi_form = nullptr;
    main_unloaded = true;
    if (exec_loop != nullptr) exec_loop->quit();
  }
}

void Backend::DisposeAll() {
  // Children first, so the main window goes last.
  std::vector<FormBinding*> all;
  for (auto& [form, binding] : bindings_) all.push_back(binding);
  // A parent followed by children A and B becomes A, B, parent.
  std::stable_partition(all.begin(), all.end(),
                        [](FormBinding* b) { return b->kind() != FormKind::kMdiParent; });
  // Emptied before the teardown, so lookups made during it do not find a binding that is going
  // away.
  bindings_.clear();
  for (FormBinding* b : all) b->Dispose(true);
  DropShell();
}

QIcon Backend::WindowIcon() const {
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) return icon;
  QPixmap blank(16, 16);
  blank.fill(Qt::transparent);
  return QIcon(blank);
}

bool Backend::has_shell() const { return shell_.window != nullptr; }

MainShell& Backend::Shell() {
  if (shell_.window != nullptr) return shell_;
  auto* window = new MainWindow;
  // Closing must not delete the window, since shell_ holds plain pointers to it and its children
  // until DropShell.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* central = new QWidget(window);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* mdi = new QMdiArea(central);
  mdi->setObjectName(QStringLiteral("mdiArea"));
  // Activating a child does not maximise it because another one is: each keeps its own state.
  mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  UpdateScrollBars(mdi);
  layout->addWidget(mdi, 1);
  window->setCentralWidget(central);
  shell_ = {window, central, layout, mdi, nullptr};
  return shell_;
}

void Backend::DropShell() {
  if (shell_.window != nullptr) {
    // The hooks go first, so neither hiding nor the delayed deletion can call back through them.
    shell_.window->hooks = {};
    shell_.window->hide();
    shell_.window->deleteLater();
  }
  shell_ = {};
}

}  // namespace tk::qt
