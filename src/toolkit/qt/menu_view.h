#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>

#include "toolkit/view.h"

namespace tk {
class Menu;
}  // namespace tk

namespace tk::qt {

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
