/*
 * Finds a folder of HTML topics, reads it into an in-memory book and shows it in a window with a
 * searchable topic list beside a text browser. Run drives the window: it turns the help file's
 * path into candidate folders, loads the book when needed, and opens a context's topic or the
 * index. A page change comes back through the browser's sourceChanged signal, which moves the list
 * selection, while filling_ keeps that selection from navigating again. F1 in a menu takes another
 * path: an event filter resolves the highlighted action to a context number and hands it to the
 * App.
 */
#include "toolkit/qt/help_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>
#include <set>

#include "toolkit/app.h"
#include "toolkit/menu.h"

// The build sets these from its install directories; a build that does not still finds the help
// beside the program and in ../share.
#ifndef ZE_HELP_DIR_FROM_BIN
#define ZE_HELP_DIR_FROM_BIN "../share/zephrin-eval/help"
#endif
#ifndef ZE_HELP_DIR
#define ZE_HELP_DIR ""
#endif

namespace tk::qt {

namespace {

constexpr char kIndex[] = "index.html";

// An unreadable file and an empty one both give an empty string, which Load takes as a topic that
// is not there.
QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// Qt's rich text parser drops the tags and decodes entities, so "A &amp; B" becomes "A & B" in
// titles and in the text that Search scans.
QString PlainText(const QString& html) {
  return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// The match stops at the first closing tag and may span lines; simplified() then folds line breaks
// and runs of spaces. A missing or blank title gives the fallback.
QString TitleOf(const QString& html, const QString& fallback) {
  static const QRegularExpression title(
      QStringLiteral("<title>(.*?)</title>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = title.match(html);
  const QString t = m.hasMatch() ? PlainText(m.captured(1)).simplified() : QString();
  return t.isEmpty() ? fallback : t;
}

// The context numbers a topic declares.
std::vector<int32_t> ContextsOf(const QString& html, const char* name = "help-context") {
  // Built on each call because the meta name is a parameter. A topic must write name directly
  // before content, both in double quotes, to be matched.
  const QRegularExpression meta(
      QStringLiteral("<meta\\s+name=\"%1\"\\s+content=\"([^\"]*)\"").arg(QLatin1String(name)),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<int32_t> out;
  for (auto it = meta.globalMatch(html); it.hasNext();) {
    for (const QString& word : it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      bool ok = false;
      // Words that are not whole 32-bit numbers are skipped: content "10 x 20" yields 10 and 20.
      const int32_t n = word.toInt(&ok);
      if (ok) out.push_back(n);
    }
  }
  return out;
}

// The menu names a topic declares its page for.
QStringList MenusOf(const QString& html) {
  static const QRegularExpression meta(
      QStringLiteral("<meta\\s+name=\"help-menu\"\\s+content=\"([^\"]*)\""),
      QRegularExpression::CaseInsensitiveOption);
  QStringList out;
  for (auto it = meta.globalMatch(html); it.hasNext();) {
    out << it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  return out;
}

// The index page is what makes a folder a help folder; a directory that happens to be called
// index.html does not count.
bool HasIndex(const QString& folder) { return QFileInfo(QDir(folder).filePath(kIndex)).isFile(); }

// Shown instead of a topic when no help folder was found.
QString MissingHelpHtml(const QStringList& searched) {
  QString html = QStringLiteral(
      "<h2>The help topics were not found</h2>"
      "<p>The program looked for its help (a folder <tt>help</tt> with <tt>index.html</tt>) "
      "in:</p><ul>");
  // Paths may hold characters such as & or <, which would otherwise be read as markup.
  for (const QString& f : searched)
    html += QStringLiteral("<li><tt>%1</tt></li>").arg(f.toHtmlEscaped());
  html += QStringLiteral(
      "</ul><p>Installed programs keep it in <tt>share/zephrin-eval/help</tt> of their prefix; "
      "a build keeps it in <tt>help</tt> beside the program. Reinstall the program or rebuild "
      "it to bring the help back.</p>");
  return html;
}

}  // namespace

// The first icon found wins: the desktop theme's, then the file beside the program, then the one
// under ../share. The application object must exist already, since the program's directory is
// asked of it.
void UseDesktopIdentity() {
  QGuiApplication::setDesktopFileName(QStringLiteral("zephrin-eval"));
  QIcon icon = QIcon::fromTheme(QStringLiteral("zephrin-eval"));
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const char* path :
       {"zephrin-eval.png", "../share/icons/hicolor/48x48/apps/zephrin-eval.png"}) {
    if (!icon.isNull()) break;
    const QString file = bin.filePath(QLatin1String(path));
    if (QFileInfo(file).isFile()) icon = QIcon(file);
  }
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

// Only the directory of this path matters to HelpFolders; the file itself is not opened here.
QString AppHelpFile() {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
         QLatin1String(kAppHelpFileName);
}

// The order is the priority, since Load takes the first folder that has an index.
QStringList HelpFolders(const QString& help_file) {
  const QDir dir = QFileInfo(help_file).dir();
  QStringList folders;
  auto add = [&](const QString& path) {
    if (path.isEmpty()) return;
    // Cleaning before the comparison lists two spellings of one folder once: for a program in
    // /usr/bin, /usr/bin/../share/zephrin-eval/help becomes /usr/share/zephrin-eval/help.
    const QString clean = QDir::cleanPath(path);
    if (!folders.contains(clean)) folders << clean;
  };
  add(dir.filePath(QStringLiteral("help")));
  add(dir.filePath(QStringLiteral(ZE_HELP_DIR_FROM_BIN)));
  add(QStringLiteral(ZE_HELP_DIR));
  return folders;
}

// The index serves as the table of contents: it becomes the first topic, and the pages it links to
// follow in link order. A page it does not link to is not in the book. The searched folders are
// recorded even when none fits, because Run compares them and the missing-help page lists them.
HelpBook HelpBook::Load(const QStringList& folders) {
  HelpBook book;
  book.searched = folders;
  for (const QString& f : folders) {
    if (HasIndex(f)) {
      book.folder = f;
      break;
    }
  }
  if (book.folder.isEmpty()) return book;
  const QDir dir(book.folder);

  auto add_topic = [&](const QString& file, const QString& link_title) {
    // A page linked twice keeps its first place and title, and a link from the index to itself
    // adds nothing.
    if (book.Find(file) != nullptr) return;
    const QString html = ReadText(dir.filePath(file));
    if (html.isEmpty()) return;  // a link to a topic that is not there
    // The link's text is preferred, then the page's own title, then the file name.
    HelpTopic t{file, link_title.isEmpty() ? TitleOf(html, file) : link_title, PlainText(html)};
    for (int32_t c : ContextsOf(html)) book.contexts.emplace(c, file);
    // Kept apart from the help-context numbers so that lookups can try those first.
    for (int32_t c : ContextsOf(html, "help-window")) book.windows.emplace(c, file);
    for (const QString& m : MenusOf(html)) book.menus.emplace(m, file);
    book.topics.push_back(std::move(t));
  };

  const QString index = ReadText(dir.filePath(kIndex));
  // Passing a title here makes an untitled index appear as "Contents" and not as "index.html".
  add_topic(kIndex, TitleOf(index, QStringLiteral("Contents")));
  // The name may hold only letters, digits, underscores, dots and hyphens and must end the
  // attribute. So "print.html" is taken, while web addresses, subfolders and "print.html#setup"
  // are not.
  static const QRegularExpression link(
      QStringLiteral("<a\\s[^>]*href=\"([A-Za-z0-9_.-]+\\.html)\"[^>]*>(.*?)</a>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  for (auto it = link.globalMatch(index); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    add_topic(m.captured(1), PlainText(m.captured(2)).simplified());
  }
  return book;
}

// Each word must occur somewhere in the title or the text, as a substring and in any case: "print
// set" finds a topic titled "Print" whose text mentions settings. An empty query matches every
// topic. The pointers refer into this book and are good only while its topics stay unchanged.
std::vector<const HelpTopic*> HelpBook::Search(const QString& query) const {
  const QStringList words =
      query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  std::vector<const HelpTopic*> found;
  for (const HelpTopic& t : topics) {
    bool all = true;
    for (const QString& w : words) {
      if (!t.title.contains(w, Qt::CaseInsensitive) && !t.text.contains(w, Qt::CaseInsensitive)) {
        all = false;
        break;
      }
    }
    if (all) found.push_back(&t);
  }
  return found;
}

const HelpTopic* HelpBook::Find(const QString& file) const {
  for (const HelpTopic& t : topics) {
    if (t.file == file) return &t;
  }
  return nullptr;
}

// Qt::Window keeps this a window of its own even when it has a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("%1 Help").arg(QLatin1String(kAppTitle)));
  setAccessibleName(windowTitle());
  // Closing only hides the window, so the loaded book and the page are still there for the next
  // Run.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // The widgets start without a parent; the layouts and the splitter adopt them, and the window
  // then owns them all.
  auto* left = new QWidget;
  auto* left_layout = new QVBoxLayout(left);
  left_layout->setContentsMargins(0, 0, 0, 0);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("HelpSearch"));
  search_->setPlaceholderText(QStringLiteral("Search the help"));
  search_->setAccessibleName(QStringLiteral("Search the help"));
  search_->setClearButtonEnabled(true);
  list_title_ = new QLabel(QStringLiteral("Contents"));
  list_title_->setObjectName(QStringLiteral("HelpListTitle"));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("HelpTopics"));
  list_->setAccessibleName(QStringLiteral("Help topics"));
  // The buddy gives the list the focus when the title's access key is pressed; FillList sets
  // titles that carry one.
  list_title_->setBuddy(list_);
  left_layout->addWidget(search_);
  left_layout->addWidget(list_title_);
  left_layout->addWidget(list_, 1);

  auto* right = new QWidget;
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  contents_ = new QPushButton(QStringLiteral("&Contents"));
  back_ = new QPushButton(QStringLiteral("&Back"));
  forward_ = new QPushButton(QStringLiteral("&Forward"));
  contents_->setObjectName(QStringLiteral("HelpContents"));
  back_->setObjectName(QStringLiteral("HelpBack"));
  forward_->setObjectName(QStringLiteral("HelpForward"));
  // Both stay disabled until the browser reports, through the signals connected below, that there
  // is history to move in.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  buttons->addWidget(contents_);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch(1);
  browser_ = new QTextBrowser;
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setAccessibleName(QStringLiteral("Help topic"));
  // Links between topics open in this browser, while links to outside addresses are not handed to
  // the desktop.
  browser_->setOpenExternalLinks(false);
  browser_->setOpenLinks(true);
  right_layout->addLayout(buttons);
  right_layout->addWidget(browser_, 1);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(left);
  splitter->addWidget(right);
  // Extra width goes to the page and the list keeps its own; 230 and 670 add up to the initial
  // width of 900.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({230, 670});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  resize(900, 640);
  // Escape closes the viewer, as its close box does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  connect(search_, &QLineEdit::textChanged, this, [this] { FillList(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    if (list_->count() > 0) {
      // Making the first row current opens its topic through currentItemChanged. If it was current
      // already, only the focus moves.
      list_->setCurrentRow(0);
      list_->setFocus(Qt::OtherFocusReason);
    }
  });
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // The item is null when the selection is cleared. While filling_ is set the change comes from
    // the code, not the user, and must not open a page.
    if (filling_ || item == nullptr) return;
    ShowTopic(item->data(Qt::UserRole).toString());
    // A topic found by the search opens at the first place the first word occurs.
    const QStringList words = search_->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty()) browser_->find(words.first());
  });
  connect(contents_, &QPushButton::clicked, this, [this] { ShowContents(); });
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  // Emitted before source() changes: the list follows the new one.
  connect(browser_, &QTextBrowser::sourceChanged, this,
          [this](const QUrl& url) { SelectInList(QFileInfo(url.toLocalFile()).fileName()); });
}

void HelpWindow::Run(const QString& help_file, int32_t command, int32_t context) {
  // Quitting returns before any folder is looked at, so it never loads a book.
  if (command == kHelpQuit) {
    close();
    return;
  }
  const QStringList folders = HelpFolders(help_file);
  // Loaded again for another folder, and while none was found (it may have been installed since).
  if (book_.searched != folders || book_.folder.isEmpty()) Open(folders);
  // Every opening starts from the whole contents, with the topic it opens selected in it.
  search_->clear();
  // Any command other than kHelpContext, kHelpFinder included, opens the index page.
  if (command == kHelpContext) {
    ShowContext(context);
  } else {
    ShowContents();
  }
  // show() and raise() alone would leave a minimized window minimized.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  // Open disables the search box when there is no book, so it gets the focus only when one was
  // found.
  if (command == kHelpFinder && !book_.folder.isEmpty()) {
    search_->setFocus(Qt::OtherFocusReason);
  }
}

void HelpWindow::Open(const QStringList& folders) {
  book_ = HelpBook::Load(folders);
  const bool found = !book_.folder.isEmpty();
  // Back must not lead to pages of the folder used before.
  browser_->clearHistory();
  // Relative names in the pages, such as images, are looked up in the help folder.
  browser_->setSearchPaths(found ? QStringList{book_.folder} : QStringList{});
  // Qt's rich text does not follow <link rel="stylesheet">: the folder's sheet applies to every
  // page instead.
  browser_->document()->setDefaultStyleSheet(
      found ? ReadText(QDir(book_.folder).filePath(QStringLiteral("help.css"))) : QString());
  search_->setEnabled(found);
  contents_->setEnabled(found);
  FillList();
  if (!found) browser_->setHtml(MissingHelpHtml(book_.searched));
}

void HelpWindow::ShowContents() {
  // Without a book the missing-help page that Open put up stays in place.
  if (book_.folder.isEmpty()) return;
  ShowTopic(QLatin1String(kIndex));
}

// Returns false when no topic declares the number, after falling back to the index page.
bool HelpWindow::ShowContext(int32_t context) {
  const QString* file = nullptr;
  for (const auto* numbers : {&book_.contexts, &book_.windows}) {
    // A help-context match beats a help-window one: if 20 is in both tables, the first table's
    // topic opens, because the second is used only while file is still null.
    if (auto it = numbers->find(context); file == nullptr && it != numbers->end()) {
      file = &it->second;
    }
  }
  if (file == nullptr) {
    ShowContents();
    return false;
  }
  ShowTopic(*file);
  return true;
}

void HelpWindow::ShowTopic(const QString& file) {
  if (book_.folder.isEmpty()) return;
  const QUrl url = QUrl::fromLocalFile(QDir(book_.folder).filePath(file));
  // The page is already open: it is not loaded again, and only the list selection is brought back,
  // which a refill may have changed. Otherwise sourceChanged does the selecting.
  if (browser_->source() == url) {
    SelectInList(CurrentTopic());
    return;
  }
  browser_->setSource(url);
}

QString HelpWindow::CurrentTopic() const {
  if (book_.folder.isEmpty() || !browser_->source().isLocalFile()) return {};
  // The local path leaves out a fragment, so a page reached at an anchor still maps to its topic's
  // file name.
  return QFileInfo(browser_->source().toLocalFile()).fileName();
}

void HelpWindow::FillList() {
  // Clearing and refilling can change the current item, which would otherwise open a topic.
  filling_ = true;
  list_->clear();
  const QString query = search_->text().trimmed();
  std::vector<const HelpTopic*> shown;
  if (query.isEmpty()) {
    for (const HelpTopic& t : book_.topics) shown.push_back(&t);
    list_title_->setText(QStringLiteral("Con&tents"));
  } else {
    shown = book_.Search(query);
    list_title_->setText(shown.empty() ? QStringLiteral("No topic &found")
                         : shown.size() == 1
                             ? QStringLiteral("&Found 1 topic")
                             : QStringLiteral("&Found %1 topics").arg(shown.size()));
  }
  for (const HelpTopic* t : shown) {
    auto* item = new QListWidgetItem(t->title, list_);
    // The item holds the file name and not the topic pointer, so it does not depend on the book's
    // storage when Open replaces the book.
    item->setData(Qt::UserRole, t->file);
    item->setToolTip(t->file);
  }
  // The open page is selected again if the new list has it; a search that leaves it out ends with
  // no selection, and the page stays.
  filling_ = false;
  SelectInList(CurrentTopic());
}

// Clears filling_ on return, so a caller must not count on the flag staying set across this call.
// Dropping the selection first leaves nothing selected when no item matches.
void HelpWindow::SelectInList(const QString& current) {
  filling_ = true;
  list_->setCurrentItem(nullptr);
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->data(Qt::UserRole).toString() == current) {
      list_->setCurrentRow(i);
      break;
    }
  }
  filling_ = false;
}

// The nearest number wins, from the item up through its parents: an item with 0 inside a menu with
// 120 gives 120. 0 means none was found, as it does for a null menu.
int32_t MenuHelpContext(const Menu* menu) {
  for (const Menu* m = menu; m != nullptr; m = m->parent()) {
    if (m->help_context() != 0) return m->help_context();
  }
  return 0;
}

// Goes from the menu's name to the page that declares it, and from that page back to one of its
// numbers, because ShowHelp takes a number. A page without a number gives 0. Each call reads the
// book from disk again, independently of the help window's copy.
int32_t MenuPageContext(const Menu* menu) {
  if (menu == nullptr) return 0;
  const HelpBook book = HelpBook::Load(HelpFolders(AppHelpFile()));
  auto page = book.menus.find(QString::fromStdString(menu->name()));
  if (page == book.menus.end()) return 0;
  for (const auto* numbers : {&book.contexts, &book.windows}) {
    for (const auto& [context, file] : *numbers) {
      if (file == page->second) return context;
    }
  }
  return 0;
}

MenuHelpKey::MenuHelpKey(App& app, MenuOf menu_of, QObject* parent)
    : QObject(parent), app_(app), menu_of_(std::move(menu_of)) {}

bool MenuHelpKey::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key arrive as a
  // KeyPress, which is then answered here. Other events pass through untouched.
  if (!press && event->type() != QEvent::ShortcutOverride) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  QAction* action = nullptr;
  if (auto* menu = qobject_cast<QMenu*>(watched)) {
    // Nothing highlighted in an open menu: the menu's own item.
    action = menu->activeAction() != nullptr ? menu->activeAction() : menu->menuAction();
  } else if (auto* bar = qobject_cast<QMenuBar*>(watched)) {
    // With no title highlighted this is null, and F1 is left to the window's own shortcut.
    action = bar->activeAction();
  }
  if (action == nullptr) return false;
  if (!press) {
    // The menu bar lies in the window whose own F1 shortcut would take the key first and answer
    // with the window's topic: keep the key for the highlighted item.
    event->accept();
    return true;
  }
  return OpenHelp(action);
}

bool MenuHelpKey::OpenHelp(QAction* action) {
  if (action == nullptr) return false;
  const Menu* item = menu_of_(action);
  // The model's number comes first, and the book is read only when there is none. An action
  // without a menu ends with 0.
  int32_t context = MenuHelpContext(item);
  if (context == 0) context = MenuPageContext(item);
  // The menus close, as when an item is chosen, so that the help window gets the keyboard.
  for (int i = 0; i < 16; ++i) {
    // Closes the innermost open popup on each pass. The limit of 16 keeps a popup that refuses to
    // close from holding the loop forever.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
  }
  // Without a number the help opens at its contents, so F1 on a highlighted item always asks for
  // some page.
  app_.ShowHelp(AppHelpFile().toStdString(), context != 0 ? kHelpContext : kHelpContents, context);
  return true;
}

}  // namespace tk::qt
