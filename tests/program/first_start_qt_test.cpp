// The first start on the Qt backend (offscreen), as a new user meets it: what start-up has to
// say comes after the main window is up and sits over it, with the way to go on.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "toolkit_qt/qt_test_env.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace {

// One message box as it stood when it came up.
struct SeenBox {
  std::string text;
  std::string hint;
  bool main_window_shown = false;  // the main window on the screen behind it
  bool time_plot_shown = false;    // the load step had run to its end
  bool over_main_window = false;   // its parent is the main window
  std::string caption;             // the main window's caption behind it
};

class FirstStartQtTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_dir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    clock_.record = false;
  }
  void TearDown() override {
    if (p_ && p_->windows->IsLoaded("mdiAnalyzer")) forms::WindowsOf(*p_).mdiAnalyzer().Unload();
    Pump();
    p_.reset();
    Pump();
    QDir::setCurrent(old_dir_);
  }

  // Starts the program. Each message box, up to the fixture's end, is noted and closed as it
  // comes up.
  void Start(const StartOptions& start = {}) {
    closer_.setInterval(5);
    QObject::connect(&closer_, &QTimer::timeout, [this] { NoteAndClose(); });
    closer_.start();
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    test::StartProgram(p_, TestApp(), os, "", start);
    Pump();
  }

  void NoteAndClose() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->objectName() == QStringLiteral("frmUSBselect") && p_) {
      // The card dialog: noted like a box, then left as Escape leaves it.
      SeenBox seen;
      seen.text = "frmUSBselect";
      QWidget* main = TestApp().FormWidget(forms::WindowsOf(*p_).mdiAnalyzer());
      seen.main_window_shown = main != nullptr && main->isVisible();
      seen.over_main_window = main != nullptr && modal->parentWidget() != nullptr &&
                              modal->parentWidget()->window() == main;
      boxes_.push_back(seen);
      forms::WindowsOf(*p_).frmUSBselect().Hide();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    SeenBox seen{box->text().toStdString(), box->informativeText().toStdString()};
    if (p_ && p_->windows->IsLoaded("mdiAnalyzer")) {
      QWidget* main = TestApp().FormWidget(forms::WindowsOf(*p_).mdiAnalyzer());
      seen.main_window_shown = main != nullptr && main->isVisible();
      seen.over_main_window = main != nullptr && box->parentWidget() != nullptr &&
                              box->parentWidget()->window() == main;
      seen.time_plot_shown =
          p_->windows->IsLoaded("frmData") && forms::WindowsOf(*p_).frmData().visible();
      seen.caption = forms::WindowsOf(*p_).mdiAnalyzer().caption();
    }
    boxes_.push_back(seen);
    box->done(QMessageBox::Ok);
  }

  QTemporaryDir dir_;
  QString old_dir_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;
  std::vector<SeenBox> boxes_;
  QTimer closer_;
};

// No settings file: the one message says where the interface is chosen, and comes over the
// whole main window, not alone before it.
TEST_F(FirstStartQtTest, NoInterfaceMessageSitsOverTheMainWindow) {
  StartOptions start;
  start.caption_note = " [simulated bench]";
  Start(start);
  ASSERT_EQ(boxes_.size(), 1u);
  const SeenBox& box = boxes_[0];
  EXPECT_EQ(box.text, "Please select an interface before taking data");
  EXPECT_NE(box.hint.find("Interface menu"), std::string::npos) << box.hint;
  EXPECT_NE(box.hint.find("Parallel Port"), std::string::npos) << box.hint;
  EXPECT_TRUE(box.main_window_shown);
  EXPECT_TRUE(box.over_main_window);
  EXPECT_TRUE(box.time_plot_shown) << "the main window is complete behind the message";
  // The caption behind the box already names the bench.
  EXPECT_NE(box.caption.find(" Rev_"), std::string::npos) << box.caption;
  EXPECT_TRUE(box.caption.ends_with(" [simulated bench]")) << box.caption;
}

// Messages of the earlier steps (a settings file that is a folder) wait for the main window
// too, and keep their order.
TEST_F(FirstStartQtTest, EveryStartMessageWaitsForTheMainWindowInOrder) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("ZephrinEval.cfg")));
  Start();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text.rfind("The settings file ZephrinEval.cfg is not read", 0), 0u)
      << boxes_[0].text;
  EXPECT_EQ(boxes_[1].text, "Please select an interface before taking data");
  for (const SeenBox& box : boxes_) {
    EXPECT_TRUE(box.main_window_shown) << box.text;
    EXPECT_TRUE(box.over_main_window) << box.text;
  }
  // After start-up a message is shown at once, as before.
  boxes_.clear();
  p_->app.MsgBox("now");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "now");
}

// A saved USB link with no card answering: the card dialog the load step opens comes over the
// main window, not alone before it, and the load step then runs to its end.
TEST_F(FirstStartQtTest, CardDialogOfTheLoadStepComesOverTheMainWindow) {
  {
    QFile cfg(dir_.filePath(QStringLiteral("ZephrinEval.cfg")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("Device = QV7730\r\nInterface = 2\r\n");
  }
  Start();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0].text, "frmUSBselect");
  for (const SeenBox& box : boxes_) {
    EXPECT_TRUE(box.main_window_shown) << box.text;
    EXPECT_TRUE(box.over_main_window) << box.text;
  }
  EXPECT_TRUE(forms::WindowsOf(*p_).frmData().visible());
}

// The program's windows, with the main window made ahead of its load step or only when it is
// first referred to, as a program without that step would.
class StartWindows : public ui::ProgramWindows {
 public:
  StartWindows(Program& p, bool ahead) : ui::ProgramWindows(p), ahead_(ahead) {}
  tk::Form* ConstructMainWindow() override {
    constructed = ahead_ ? ui::ProgramWindows::ConstructMainWindow() : nullptr;
    return constructed;
  }
  tk::Form* constructed = nullptr;

 private:
  bool ahead_;
};

// Every widget of the main window and its child windows, and every menu item, as the user
// meets them: the kind, name, place, state and text of each.
std::vector<std::string> MainWindowLook(QWidget* main) {
  std::vector<std::string> look;
  if (main == nullptr) return look;
  auto line = [&look](const QObject* o, const QString& what) {
    look.push_back((QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') +
                    o->objectName() + QLatin1Char(' ') + what)
                       .toStdString());
  };
  line(main, QStringLiteral("%1 %2x%3 %4")
                 .arg(main->windowTitle())
                 .arg(main->width())
                 .arg(main->height())
                 .arg(main->isVisible()));
  for (const QWidget* w : main->findChildren<QWidget*>()) {
    if (qobject_cast<const QMenu*>(w) != nullptr) continue;  // its actions below
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
      text = b->text() + (b->isChecked() ? QStringLiteral(" [x]") : QString());
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) text = e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
      text = QStringLiteral("%1 of %2").arg(c->currentText()).arg(c->count());
    }
    const QRect g = w->geometry();
    line(w, QStringLiteral("(%1,%2 %3x%4) shown %5 enabled %6 '%7' '%8'")
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height())
                .arg(w->isVisible())
                .arg(w->isEnabled())
                .arg(text)
                .arg(w->windowTitle()));
  }
  std::function<void(const QMenu*, int)> menu = [&](const QMenu* m, int depth) {
    for (const QAction* a : m->actions()) {
      line(a, QStringLiteral("%1'%2' shown %3 enabled %4 checked %5")
                  .arg(QString(depth, QLatin1Char(' ')))
                  .arg(a->text())
                  .arg(a->isVisible())
                  .arg(a->isEnabled())
                  .arg(a->isChecked()));
      if (a->menu() != nullptr) menu(a->menu(), depth + 1);
    }
  };
  if (auto* bar = main->findChild<QMenuBar*>()) {
    for (const QAction* a : bar->actions()) {
      line(a, QStringLiteral("title '%1' shown %2 enabled %3")
                  .arg(a->text())
                  .arg(a->isVisible())
                  .arg(a->isEnabled()));
      if (a->menu() != nullptr) menu(a->menu(), 1);
    }
  }
  return look;
}

// A start whose main window was built while the message window came up ends as a start that
// built it in its load step: the same widgets, texts, places, states, menus and messages.
class StartAheadTest : public FirstStartQtTest, public testing::WithParamInterface<const char*> {
 protected:
  struct Seen {
    std::vector<std::string> look;
    std::vector<std::string> boxes;
    bool bound_before_load = false;
  };
  Seen StartWith(bool ahead) {
    {
      // What an earlier start wrote at its exit (settings, plot layout) is gone.
      QDir dir(dir_.path());
      for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
      if (GetParam()[0] != 0) {
        QFile cfg(dir_.filePath(QStringLiteral("ZephrinEval.cfg")));
        EXPECT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(GetParam());
      }
    }
    boxes_.clear();
    closer_.setInterval(5);
    QObject::disconnect(&closer_, nullptr, nullptr, nullptr);
    QObject::connect(&closer_, &QTimer::timeout, [this] { NoteAndClose(); });
    closer_.start();
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    p_.reset();
    Pump();
    p_ = std::make_unique<Program>(TestApp(), os);
    auto windows = std::make_unique<StartWindows>(*p_, ahead);
    StartWindows* list = windows.get();
    p_->windows = std::move(windows);
    Seen seen;
    StartOptions start;
    start.caption_note = " [simulated bench]";
    // The load step has not run yet here: what exists of the main window was made ahead.
    start.after_settings = [&seen, list](ProgramState&) {
      seen.bound_before_load =
          list->constructed != nullptr && TestApp().FormWidget(*list->constructed) != nullptr;
    };
    Main(*p_, start);
    Pump();
    seen.look = MainWindowLook(TestApp().FormWidget(forms::WindowsOf(*p_).mdiAnalyzer()));
    for (const SeenBox& box : boxes_) seen.boxes.push_back(box.text + " | " + box.caption);
    closer_.stop();
    forms::WindowsOf(*p_).mdiAnalyzer().Unload();
    Pump();
    return seen;
  }
};

TEST_P(StartAheadTest, EndsAsAStartThatBuildsTheMainWindowInItsLoadStep) {
  const Seen ahead = StartWith(true);
  const Seen later = StartWith(false);
  EXPECT_TRUE(ahead.bound_before_load);
  EXPECT_FALSE(later.bound_before_load);
  ASSERT_FALSE(ahead.look.empty());
  EXPECT_EQ(ahead.look, later.look);
  EXPECT_EQ(ahead.boxes, later.boxes);
}

// No settings file (the first start), a saved parallel link, a saved USB link with no card.
constexpr const char* kStartSettings[] = {
    "",
    "Device = QV7730\r\nInterface = 1\r\nPort Address = 888\r\nPlot Samples = 2048\r\n",
    "Device = QV2410\r\nInterface = 2\r\n",
};
constexpr const char* kStartNames[] = {"NoSettings", "SavedParallel", "SavedUsb"};

INSTANTIATE_TEST_SUITE_P(Settings, StartAheadTest, testing::ValuesIn(kStartSettings),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(kStartNames[info.index]);
                         });

}  // namespace
