// The first start on the Qt backend (offscreen), as a new user meets it: what start-up has to
// say comes after the main window is up and sits over it, with the way to go on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "toolkit_qt/qt_test_env.h"
#include "ui/mdi_analyzer.h"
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

}  // namespace
