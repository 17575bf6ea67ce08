#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace tk {
class App;
class Menu;
}  // namespace tk

namespace tk::qt {

// Tells the desktop which entry and icon the program's windows belong to: the desktop file
// zephrin-eval.desktop (the Wayland app id and the X11 startup match) and the zephrin-eval icon,
// from the icon theme, else the PNG beside the program (a build) or in the installed prefix.
void UseDesktopIdentity();

// The help viewer's commands, numbered as the program passes them to ShowHelp.
inline constexpr int32_t kHelpContext = 1;   // the topic of a context number
inline constexpr int32_t kHelpQuit = 2;      // close the viewer
inline constexpr int32_t kHelpContents = 3;  // the contents
inline constexpr int32_t kHelpFinder = 11;   // the contents, with the search box ready

// The application's help file for context help (F1 on a menu item): this name in the program's
// folder, as the program names its help file.
inline constexpr char kAppHelpFileName[] = "ZephrinEval.HLP";
QString AppHelpFile();

// Where the HTML topics for a help file are. No file of that name exists: the viewer takes only
// the folder of `help_file` (the program's folder) and looks, in this order, in
//   <folder>/help                          the build tree, where the build copies docs/help
//   <folder>/../share/zephrin-eval/help    an installed tree, wherever its prefix was moved
//   <the install prefix>/share/zephrin-eval/help
// A folder counts when it holds index.html.
QStringList HelpFolders(const QString& help_file);

struct HelpTopic {
  QString file;   // file name inside the help folder
  QString title;  // as the contents list shows it
  QString text;   // plain text, for the search
};

// The topics of one help folder: the contents are the links of index.html, in order, after
// index.html itself; a topic answers the context numbers its
// <meta name="help-context" content="N M ..."> lists.
struct HelpBook {
  QString folder;  // empty when no folder was found
  QStringList searched;
  std::vector<HelpTopic> topics;
  std::map<int32_t, QString> contexts;  // context number -> topic file
  // A window's context number -> topic file, from <meta name="help-window" content="N ...">:
  // the topic of F1 while the focus is in that window (apart from the menu items' contexts).
  std::map<int32_t, QString> windows;
  // Menu name -> topic file, from <meta name="help-menu" content="mnuA mnuB ...">: the page of a
  // menu item that carries no context number.
  std::map<QString, QString> menus;

  static HelpBook Load(const QStringList& folders);
  // Topics whose title or text holds every word of `query` (case-insensitive), in contents order.
  std::vector<const HelpTopic*> Search(const QString& query) const;
  const HelpTopic* Find(const QString& file) const;
};

// The help viewer: the contents list (or the topics found by the search box) beside the topic.
// One top-level window; ShowHelp reuses it.
class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Runs one viewer command for `help_file`: loads its folder's topics (again when the folder
  // changed), shows the topic or the contents, and brings the window up. Quit closes it.
  void Run(const QString& help_file, int32_t command, int32_t context);
  // Loads the first folder of `folders` that holds help topics; none shows why.
  void Open(const QStringList& folders);
  void ShowContents();
  // The topic of `context`, or the contents (false) when no topic answers it.
  bool ShowContext(int32_t context);
  void ShowTopic(const QString& file);

  const HelpBook& book() const { return book_; }
  // The file name of the topic shown, empty when none (the missing-help message).
  QString CurrentTopic() const;
  QLineEdit* search_box() const { return search_; }
  QListWidget* topic_list() const { return list_; }
  QTextBrowser* browser() const { return browser_; }

 private:
  void FillList();
  void SelectInList(const QString& file);

  HelpBook book_;
  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* list_title_ = nullptr;
  QTextBrowser* browser_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QPushButton* contents_ = nullptr;
  bool filling_ = false;
};

// The help context of a menu item: its own, else its nearest parent's; 0 when none has one.
int32_t MenuHelpContext(const Menu* menu);
// For an item with none: a context of the page that names the item itself by its menu name
// (help-menu) in the application's help (the items under it keep the contents); 0 when none does.
int32_t MenuPageContext(const Menu* menu);

// F1 on a highlighted item of a menu bar or of its menus opens that item's help topic (the
// contents when neither the item nor a parent has a context): the menus close and the help
// viewer shows the topic. Install it as an event filter on the bar and on every menu.
class MenuHelpKey : public QObject {
 public:
  using MenuOf = std::function<Menu*(QAction*)>;
  // `menu_of` finds an action's menu item (null for none). Does not take ownership of `app`.
  MenuHelpKey(App& app, MenuOf menu_of, QObject* parent);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closes the menus and opens the help of `action`'s item (its own context, else the nearest
  // one up its menus, else the contents); false, opening nothing, for no action.
  bool OpenHelp(QAction* action);

 private:
  App& app_;
  MenuOf menu_of_;
};

}  // namespace tk::qt
