// The program on the Qt backend (offscreen) as keyboard and screen-reader users meet it: Tab
// leaves a child window, Escape in each dialog does what its close box does, Return presses OK,
// Ctrl+P and Ctrl+Q, text boxes named by their caption labels, option buttons as radio buttons,
// pop-up menus on the accessibility tree while shown, and a closed plot window shown again.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "program/qt_program_fixture.h"
#include "program_rig.h"
#include "toolkit_qt/box_closer.h"
#include "toolkit_qt/qt_test_env.h"
#include "ui/frm_axis_ranges.h"
#include "ui/frm_data.h"
#include "ui/frm_log_setup.h"
#include "ui/frm_port.h"
#include "ui/frm_usb_debug.h"
#include "ui/frm_usb_select.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace {

tk::qt::QtApp& app() { return TestApp(); }

// What a screen reader announces a box by: its name, or for a combo box (whose name is its
// text) the label it is labelled by.
QString AccessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  if (iface == nullptr) return {};
  if (iface->role() == QAccessible::ComboBox) {
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
      return label->text(QAccessible::Name);
    }
    return {};
  }
  return iface->text(QAccessible::Name);
}

// Runs `step` once the event loop runs again (inside a modal dialog or a pop-up menu).
void Later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

class DesktopQtTest : public QtProgramTest {
 protected:
  ui::mdiAnalyzer& w() { return main_window(); }
  QWidget* Widget(const tk::Control& c) { return app().ControlWidget(c); }
};

// The program started for a GUI test driver, which finds the widgets by the control names in
// their descriptions.
class DesktopQtNamesTest : public DesktopQtTest {
 protected:
  void SetUp() override {
    qputenv("ZEPHRIN_CONTROL_NAMES", "1");
    DesktopQtTest::SetUp();
  }
  void TearDown() override {
    DesktopQtTest::TearDown();
    qunsetenv("ZEPHRIN_CONTROL_NAMES");
  }
};

TEST_F(DesktopQtNamesTest, TextBoxesAreNamedByTheirCaptionLabels) {
  struct Case {
    const tk::Control& box;
    const char* name;
  };
  const Case cases[] = {{w().txtDevice, "Device"},
                        {w().txtInterface, "Interface"},
                        {w().txtPort, "Port"},
                        {w().DatalogLengthCBX, "Samples"},
                        {w().txtLoopDelay, "Read Delay (mS)"},
                        {w().txtDlogFile, "File Name"}};
  for (const Case& c : cases) {
    QWidget* widget = Widget(c.box);
    ASSERT_NE(widget, nullptr) << c.box.FullName();
    EXPECT_EQ(AccessibleName(widget).toStdString(), c.name) << c.box.FullName();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), c.box.FullName());
  }
}

TEST_F(DesktopQtTest, OptionButtonsAreRadioButtonsAndCheckBoxesCheckBoxes) {
  QAccessibleInterface* gyro = QAccessible::queryAccessibleInterface(Widget(w().optAdcIn(0)));
  ASSERT_NE(gyro, nullptr);
  EXPECT_EQ(gyro->role(), QAccessible::RadioButton);
  EXPECT_EQ(gyro->text(QAccessible::Name), QStringLiteral("Gyro"));
  EXPECT_TRUE(gyro->state().checked);
  QAccessibleInterface* ain1 = QAccessible::queryAccessibleInterface(Widget(w().optAdcIn(1)));
  EXPECT_FALSE(ain1->state().checked);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Widget(w().ckSelfTestPos))->role(),
            QAccessible::CheckBox);
}

TEST_F(DesktopQtTest, PopupMenuIsOnTheAccessibilityTreeWhileShown) {
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(qApp);
  ASSERT_NE(root, nullptr);
  QStringList items;
  bool found = false;
  Later([&] {
    for (int i = 0; i < root->childCount(); ++i) {
      QAccessibleInterface* c = root->child(i);
      if (c == nullptr || c->role() != QAccessible::PopupMenu) continue;
      found = true;
      for (int j = 0; j < c->childCount(); ++j) items << c->child(j)->text(QAccessible::Name);
      qobject_cast<QMenu*>(c->object())->close();
    }
  });
  w().lblDevice.MouseDown(tk::kRightButton, 0, 10, 10);
  EXPECT_TRUE(found);
  EXPECT_TRUE(items.contains(QStringLiteral("QV7730"))) << items.join(',').toStdString();
  for (int i = 0; i < root->childCount(); ++i) {
    EXPECT_NE(root->child(i)->role(), QAccessible::PopupMenu) << "gone once closed";
  }
}

TEST_F(DesktopQtTest, TabLeavesTheChildWindowForTheStrip) {
  auto* sub = qobject_cast<QMdiSubWindow*>(app().FormWidget(forms::WindowsOf(*p_).frmData()));
  ASSERT_NE(sub, nullptr);
  QApplication::setActiveWindow(app().FormWidget(w()));
  sub->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Widget(w().txtDevice));
  sub->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Widget(w().txtFileIndex));
}

TEST_F(DesktopQtTest, PrintAndExitHaveTheirShortcutsAndKeepTheirCaptions) {
  QAction* print = app().MenuAction(w().mnuPrint);
  QAction* exit = app().MenuAction(w().mnuExit);
  EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
  EXPECT_EQ(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  EXPECT_EQ(print->text(), QStringLiteral("&Print"));
  EXPECT_EQ(exit->text(), QStringLiteral("Exit"));
  exit->trigger();  // what Ctrl+Q does: the main window goes
  Pump();
  EXPECT_FALSE(p_->windows->IsLoaded("mdiAnalyzer"));
}

// Escape in each dialog ends it as its close box does: the modal showing returns and the form
// stands as the close box leaves it.
struct EscapeCase {
  const char* name;
  std::function<tk::Form&(Program&)> form;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeTest : public DesktopQtTest, public testing::WithParamInterface<EscapeCase> {
 protected:
  // Shows the dialog modally and ends it with `how`; whether it is still loaded afterwards.
  bool EndWith(const std::function<void(QWidget*)>& how) {
    tk::Form& form = GetParam().form(*p_);
    Later([&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) dialog = app().FormWidget(form);
      how(dialog);
    });
    form.ShowModal();
    Pump();
    EXPECT_FALSE(form.visible());
    return p_->windows->IsLoaded(GetParam().name);
  }
};

TEST_P(EscapeTest, EscapeDoesWhatTheCloseBoxDoes) {
  const bool after_close = EndWith([](QWidget* d) { d->close(); });
  const bool after_escape = EndWith([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_EQ(after_escape, after_close);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EscapeTest,
    testing::Values(
        EscapeCase{"frmPort",
                   [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmPort(); }},
        EscapeCase{"frmLogSetup",
                   [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmLogSetup(); }},
        EscapeCase{"frmUSBselect",
                   [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmUSBselect(); }},
        EscapeCase{"frmUSBdebug",
                   [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmUSBdebug(); }}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// The card dialog has no Cancel button; Escape is its way out that chooses nothing.
TEST_F(DesktopQtTest, EscapeInTheCardDialogKeepsTheParallelLink) {
  ASSERT_EQ(p_->state.LinkKind, Link::kParallel);
  auto& select = forms::WindowsOf(*p_).frmUSBselect();
  Later([&] { QTest::keyClick(app().FormWidget(select), Qt::Key_Escape); });
  w().mnuUSB.Click();
  EXPECT_FALSE(select.visible());
  EXPECT_EQ(p_->state.LinkKind, Link::kParallel);
  EXPECT_EQ(w().txtInterface.text(), "Parallel");
  EXPECT_EQ(w().txtPort.text(), "378");
}

// Escape in Datalog Setup keeps the boxes as ticked: the log records the inputs they show.
TEST_F(DesktopQtTest, EscapeInDataLogSetupLogsTheBoxesTicked) {
  auto& setup = forms::WindowsOf(*p_).frmLogSetup();
  Later([&] {
    setup.chkInput(2).Click();
    QTest::keyClick(app().FormWidget(setup), Qt::Key_Escape);
  });
  setup.ShowModal();
  EXPECT_FALSE(setup.visible());
  EXPECT_EQ(p_->state.LogInputCount, 2);
  EXPECT_EQ(p_->state.LogInputList[1], 0);
  EXPECT_EQ(p_->state.LogInputList[2], 2);
}

TEST_F(DesktopQtTest, ReturnPressesOkInDataLogSetup) {
  auto& setup = forms::WindowsOf(*p_).frmLogSetup();
  Later([&] {
    QWidget* dialog = app().FormWidget(setup);
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  setup.ShowModal();
  EXPECT_FALSE(setup.visible()) << "OK ended it";
}

// Return in a plain entry field (one with no key handler of its own) presses OK, as the desktop
// does: the field lets the key go on to the dialog.
TEST_F(DesktopQtTest, ReturnInAPlainFieldPressesOk) {
  ui::frmAxisRanges d(p_->app);
  bool focused = false;
  Later([&] {
    QWidget* field = Widget(d.txtXTo);
    QApplication::setActiveWindow(app().FormWidget(d));
    field->setFocus();
    focused = QApplication::focusWidget() == field;
    QTest::keyClick(field, Qt::Key_Return);
    Pump();
    if (d.visible()) d.cmdCancel.Click();  // ends the modal showing either way
  });
  d.ShowModal();
  EXPECT_TRUE(focused);
  EXPECT_EQ(d.answer(), ui::frmAxisRanges::Answer::kOk);
  d.Unload();
}

// Enter in the console's delay field without a usable card (as a card that stopped answering a
// delay leaves it: the fields open, the card not ready): the one message, then the field shows the
// delay in force and the console stays up, Return having gone to the field's handler, not to OK.
TEST_F(DesktopQtTest, EnterInTheDelayFieldWithoutACardKeepsTheConsole) {
  auto& console = ui::Handlers(forms::WindowsOf(*p_).frmUSBdebug());
  bool focused = false;
  bool shown_after = false;
  std::string field_after;
  Later([&] {
    console.frameSPIsetup.SetEnabled(true);
    p_->state.UsbReady = false;
    p_->state.UsbWordDelay = 42;
    console.txtLoopDelay.SetTextFromUser("50");
    QWidget* field = Widget(console.txtLoopDelay);
    QApplication::setActiveWindow(app().FormWidget(console));
    field->setFocus();
    focused = QApplication::focusWidget() == field;
    if (focused) {
      QTest::keyClick(field, Qt::Key_Return);
      Pump();
    }
    shown_after = console.visible() && app().FormWidget(console)->isVisible();
    field_after = console.txtLoopDelay.text();
    console.cmdExit.Click();  // ends the modal showing either way
  });
  console.ShowModal();
  ASSERT_TRUE(focused);
  EXPECT_TRUE(shown_after);
  EXPECT_EQ(field_after, "42");
  EXPECT_EQ(closer_.texts, (std::vector<std::string>{"Please Select a Buffer first"}));
}

TEST_F(DesktopQtTest, ClosedTimePlotComesBackShownAtTheNextSweep) {
  auto* sub = qobject_cast<QMdiSubWindow*>(app().FormWidget(forms::WindowsOf(*p_).frmData()));
  ASSERT_NE(sub, nullptr);
  sub->close();
  Pump();
  ASSERT_FALSE(p_->windows->IsLoaded("frmData"));
  forms::WindowsOf(*p_).frmData();  // what the next sweep's first drawing does
  Pump();
  auto* again = qobject_cast<QMdiSubWindow*>(app().FormWidget(forms::WindowsOf(*p_).frmData()));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(again->geometry().bottom(), again->mdiArea()->viewport()->rect().bottom());
}

}  // namespace

namespace {

// The Plot Y Scale menu as it pops up on the screen after wheel steps on the time plot (and menu
// commands between them): the one divisor item ticked is the divisor in force.
struct YScaleTickCase {
  std::string name;
  const char* first_command;  // a divisor item clicked first, or null
  std::vector<int> notches;   // wheel steps on the time plot, in order (positive: zoom in)
  int32_t divisor;
  const char* ticked;
  friend void PrintTo(const YScaleTickCase& c, std::ostream* os) { *os << c.name; }
};

class YScaleTicksTest : public DesktopQtTest, public testing::WithParamInterface<YScaleTickCase> {
 protected:
  // The names of the ticked items of the menu the Y label's right-click pops up.
  QStringList PoppedUpTicks() {
    QStringList ticked;
    bool shown = false;
    Later([&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (popup == nullptr) return;
      shown = true;
      for (QAction* a : popup->actions()) {
        if (a->isCheckable() && a->isChecked()) ticked << a->objectName();
      }
      popup->close();
    });
    ui::Handlers(forms::WindowsOf(*p_).frmData()).lblYscale(4).MouseDown(tk::kRightButton, 0, 5, 5);
    EXPECT_TRUE(shown);
    return ticked;
  }
};

TEST_P(YScaleTicksTest, MenuTicksTheDivisorInForce) {
  const YScaleTickCase& c = GetParam();
  for (tk::Menu* item : w().mnuDataYScale.items()) {
    if (c.first_command != nullptr && item->name() == c.first_command) item->Click();
  }
  ui::frmData& data = ui::Handlers(forms::WindowsOf(*p_).frmData());
  QWidget* picture = Widget(data.pic1);
  ASSERT_NE(picture, nullptr);
  for (int n : c.notches) {
    const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
    QWheelEvent e(at, picture->mapToGlobal(at), QPoint(), QPoint(0, 120 * n), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &e);
    Pump();
  }
  EXPECT_EQ(p_->state.YScaleDivisor, c.divisor);
  const QStringList want{QString::fromUtf8(c.ticked)};
  EXPECT_EQ(PoppedUpTicks(), want);
  QStringList bar;
  for (tk::Menu* item : w().mnuDataYScale.items()) {
    QAction* action = app().MenuAction(*item);
    if (action != nullptr && action->isChecked()) bar << action->objectName();
  }
  EXPECT_EQ(bar, want) << "the menu bar's actions";
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, YScaleTicksTest,
    testing::Values(
        YScaleTickCase{"OneNotchIn", nullptr, {1}, 2, "mnuScaleHalf"},
        YScaleTickCase{"InAndBackOut", nullptr, {1, 1, -1}, 2, "mnuScaleHalf"},
        YScaleTickCase{"PastTheNarrowest", nullptr, {3, 4}, 32, "mnuScale32"},
        YScaleTickCase{"PastTheWidest", nullptr, {2, -5}, 1, "mnuScaleFull"},
        YScaleTickCase{"FromAMenuDivisor", "mnuScaleEighth", {-1}, 4, "mnuScaleQuarter"},
        YScaleTickCase{"OutFromTheNarrowest", "mnuScale32", {-2, -1}, 4, "mnuScaleQuarter"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
