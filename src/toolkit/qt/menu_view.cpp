#include "toolkit/qt/menu_view.h"

#include <QAction>

#include "toolkit/menu.h"
#include "toolkit/qt/binding_util.h"

namespace tk::qt {

MenuView::MenuView(Menu& menu, QAction* action) : menu_(&menu), action_(action) {}

void MenuView::Update(Prop what) {
  switch (what) {
    case Prop::kGone:
      menu_ = nullptr;
      break;
    case Prop::kCaption:
    case Prop::kChecked:
    case Prop::kVisible:
    case Prop::kEnabled:
      Refresh();
      break;
    default:
      break;
  }
}

void MenuView::Refresh() {
  if (menu_ == nullptr || action_ == nullptr) return;
  action_->setText(Q(menu_->caption()));  // "&" marks the access key for Qt as well
  // Only a checked item is checkable, so unchecked items show no empty box.
  action_->setCheckable(menu_->checked());
  action_->setChecked(menu_->checked());
  action_->setVisible(menu_->visible());
  action_->setEnabled(menu_->enabled());
}

void MenuView::Detach(bool model_alive) {
  if (model_alive && menu_ != nullptr && menu_->view() == this) menu_->SetView(nullptr);
  menu_ = nullptr;
}

}  // namespace tk::qt
