#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/picture.h"
#include "toolkit/qt/widgets.h"
#include "toolkit_qt/qt_test_env.h"

namespace {

using tk::qt::QtApp;

// 96 DPI under the offscreen platform: 15 twips a pixel.
constexpr float kTw = 15.0f;

// The MDI parent under test. Its controls are members that take their container by reference, so a
// container has to be declared before what it holds: strip, then the frames, then their contents.
// The members exist by the time the constructor body sets captions and positions, and the handlers
// only count or record.
class MainForm : public tk::Form {
 public:
  explicit MainForm(tk::App& app) : Form(app, "mdiTest", tk::FormKind::kMdiParent) {
    SetCaption("Test  Evaluation");
    strip.SetBorder(false);
    strip.SetAlignTop(true);
    // 1720 / 15 = 114.67 pixels, deliberately not a whole number for these tests' arithmetic: the
    // strip is expected to come out 115 pixels high.
    strip.SetHeight(1720);
    frameSetup.SetCaption("Program Setup");
    frameSetup.Move(60, 0, 3600, 1680);
    lblDevice.SetCaption("Device");
    lblDevice.Move(120, 240, 900, 255);
    lblDevice.SetToolTip("Right Click to change the device");
    txtDevice.Move(1080, 240, 1200, 285);
    frameADC.SetCaption("Part Setup");
    frameADC.Move(3720, 0, 3000, 1680);
    for (int i = 0; i < 4; ++i) {
      optAdcIn(i).Move(120, 240 + 300.0f * i, 1500, 255);
      optAdcIn(i).SetCaption("In " + std::to_string(i));
    }
    // One handler serves the whole array and gets the index of the option clicked, so the order of
    // the selections can be checked.
    optAdcIn.OnClick([this](int16_t i) { option_clicks.push_back(i); });
    ckSelfTestPos.SetCaption("ST Pos");
    ckSelfTestPos.Move(1700, 240, 1200, 255);
    // With refuse_check set, the handler writes 0 back while the click is still being handled; the
    // widget must then follow the model and not keep the tick Qt gave it.
    ckSelfTestPos.on_click = [this] {
      check_clicks++;
      if (refuse_check) ckSelfTestPos.SetValue(0);
    };
    DatalogLengthCBX.Move(1700, 600, 1200, 315);
    DatalogLengthCBX.SetItems({"256", "512", "1024", "2048"});
    DatalogLengthCBX.on_click = [this] { combo_clicks++; };
    cmdSingleSweep.SetCaption("Plot Data");
    cmdSingleSweep.Move(6840, 120, 1200, 375);
    cmdSingleSweep.on_click = [this] { button_clicks++; };
    // Set before the form is loaded, so the menu test also proves that the initial check mark and
    // visibility reach the actions, not just later changes.
    mnuScaleFull.SetChecked(true);
    mnuDataScale.SetVisible(false);
    mnuPort.on_click = [this] { port_clicks++; };
  }
  // Records why the unload was asked for and answers with cancel_unload: 0 lets it go ahead, 1
  // keeps the form loaded.
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    unload_modes.push_back(mode);
    cancel = cancel_unload;
  }

  tk::Frame strip{*this, "Picture1"};
  tk::Frame frameSetup{strip, "frameSetup"};
  tk::Label lblDevice{frameSetup, "lblDevice"};
  tk::TextBox txtDevice{frameSetup, "txtDevice"};
  tk::Frame frameADC{strip, "frameADC"};
  // The bounds are inclusive: 0 to 3 makes four buttons, whose widgets are named optAdcIn(0) to
  // optAdcIn(3).
  tk::ControlArray<tk::OptionButton> optAdcIn{frameADC, "optAdcIn", 0, 3};
  tk::CheckBox ckSelfTestPos{frameADC, "ckSelfTestPos"};
  tk::ComboBox DatalogLengthCBX{frameADC, "DatalogLengthCBX"};
  tk::Button cmdSingleSweep{strip, "cmdSingleSweep"};
  // A menu's first argument is its parent: the form for a menu bar entry, another menu for an item
  // below it. Declaration order is also the order the menu bar test expects.
  tk::Menu mnuInterface{*this, "mnuInterface", "&Interface"};
  tk::Menu mnuPort{mnuInterface, "mnuPort", "Parallel Port"};
  tk::Menu mnuUSB{mnuInterface, "mnuUSB", "USB"};
  tk::Menu mnuDataScale{*this, "mnuDataScale", "Plot Scaling"};
  tk::Menu mnuDataYScale{mnuDataScale, "mnuDataYScale", "Plot Y Scale"};
  tk::Menu mnuScaleFull{mnuDataYScale, "mnuScaleFull", "Full"};
  tk::Menu mnuScaleHalf{mnuDataYScale, "mnuScaleHalf", "1/2"};
  tk::Menu mnuReadTemp{*this, "mnuReadTemp", "Read &Temp"};
  tk::Menu mnuExit{*this, "mnuExit", "Exit"};

  std::vector<int16_t> option_clicks;
  std::vector<int16_t> unload_modes;
  int16_t cancel_unload = 0;
  int check_clicks = 0, combo_clicks = 0, button_clicks = 0, port_clicks = 0;
  bool refuse_check = false;
};

// The MDI child: a picture with its own scale, and a label below it. Mouse presses on either land
// in the same downs list, so a test that checks the count clears the list or presses once.
class PlotForm : public tk::Form {
 public:
  explicit PlotForm(tk::App& app) : Form(app, "frmData", tk::FormKind::kMdiChild) {
    SetCaption("Time Plot");
    pic1.Move(120, 120, 3000, 1500);  // 8, 8, 200 x 100 px
    // The scale covers the picture's interior, 198 x 98 pixels inside the border, so a pixel is
    // about 5.05 units across and 5.1 down.
    pic1.SetScaleWidth(1000);
    pic1.SetScaleHeight(500);
    pic1.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
      downs.push_back({b, s, x, y});
    };
    lblPlotX.Move(600, 1800, 900, 255);
    lblPlotX.on_mouse_down = [this](int16_t b, int16_t s, float x, float y) {
      downs.push_back({b, s, x, y});
    };
  }
  // Stores the sizes as they are while the handler runs; a client size updated only afterwards
  // would show up here as a stale value.
  void Form_Resize() override {
    resizes.push_back({width(), height(), client_width(), client_height()});
  }
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    unload_modes.push_back(mode);
    cancel = cancel_unload;
  }
  struct Down {
    int16_t button, shift;
    float x, y;
  };
  struct Size {
    float w, h, cw, ch;
  };
  tk::Picture pic1{*this, "pic1"};
  tk::Label lblPlotX{*this, "lblPlotX"};
  std::vector<Down> downs;
  std::vector<Size> resizes;
  std::vector<int16_t> unload_modes;
  int16_t cancel_unload = 0;
};

// A dialog whose close box hides it instead of unloading it, as the program's dialogs do.
class PortDialog : public tk::Form {
 public:
  explicit PortDialog(tk::App& app) : Form(app, "frmPort", tk::FormKind::kDialog) {
    SetCaption("Port");
    Move(1500, 1500, 4500, 3000);
    txtPort.Move(240, 240, 1200, 285);
    txtPort.on_key_down = [this](int16_t key, int16_t shift) { keys.push_back({key, shift}); };
    cmdOK.SetCaption("OK");
    cmdOK.Move(240, 900, 1200, 375);
    cmdOK.on_click = [this] { Hide(); };
  }
  // Cancelling keeps the form and its widgets loaded, so the same dialog can be shown again;
  // Hide() is what lets a running ShowModal() return.
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    unload_modes.push_back(mode);
    cancel = 1;
    Hide();
  }
  tk::TextBox txtPort{*this, "txtPort"};
  tk::Button cmdOK{*this, "cmdOK"};
  std::vector<std::pair<int16_t, int16_t>> keys;
  std::vector<int16_t> unload_modes;
};

// Searches the whole tree below root by object name. The result is null if the name is missing or
// if the widget is not a W, so a non-null result also checks the widget's type.
template <class W = QWidget>
W* Find(QWidget* root, const std::string& name) {
  return root->findChild<W*>(QString::fromStdString(name));
}

// Shows the main window and a plot window; unloads both at the end.
class QtBinderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The widgets carry the controls' names in their descriptions, as test drivers ask.
    qputenv("ZEPHRIN_CONTROL_NAMES", "1");
    main_.Move(0, 0, 12000, 9000);
    main_.Load();
    main_.Show();
    plot_.Load();
    plot_.Move(0, 0, 6000, 3600);
    plot_.Show();
    Pump();
    window_ = qobject_cast<QMainWindow*>(app().FormWidget(main_));
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    qunsetenv("ZEPHRIN_CONTROL_NAMES");
    plot_.cancel_unload = 0;
    main_.cancel_unload = 0;
    plot_.Unload();
    main_.Unload();
    Pump();
  }
  static QtApp& app() { return TestApp(); }
  QWidget* W(const tk::Control& c) { return app().ControlWidget(c); }

  MainForm main_{app()};
  PlotForm plot_{app()};
  QMainWindow* window_ = nullptr;
};

TEST_F(QtBinderTest, MainWindowHasMenusStripAndChildAreaBelow) {
  EXPECT_EQ(window_->objectName(), "mdiTest");
  EXPECT_EQ(window_->windowTitle(), "Test  Evaluation");

  // Every widget names its control as the program writes it.
  for (const char* name :
       {"Picture1", "frameSetup", "lblDevice", "txtDevice", "frameADC", "optAdcIn(0)",
        "optAdcIn(3)", "ckSelfTestPos", "DatalogLengthCBX", "cmdSingleSweep"}) {
    SCOPED_TRACE(name);
    QWidget* w = Find(window_, name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->accessibleDescription(), name);
  }
  // Besides the names, the widget classes matter: a text box has to be a line edit, an option a
  // radio button.
  EXPECT_NE(Find<QLineEdit>(window_, "txtDevice"), nullptr);
  EXPECT_NE(Find<QRadioButton>(window_, "optAdcIn(2)"), nullptr);
  EXPECT_EQ(Find<QGroupBox>(window_, "frameADC")->title(), "Part Setup");
  EXPECT_EQ(Find<QLabel>(window_, "lblDevice")->toolTip(), "Right Click to change the device");

  // The strip: 1720 twips high, full width, on top; the child windows live below it.
  QWidget* strip = Find(window_, "Picture1");
  QMdiArea* mdi = window_->findChild<QMdiArea*>();
  ASSERT_NE(mdi, nullptr);
  // The 1720 twips of the strip, 114.67 pixels, rounded to the nearest pixel.
  EXPECT_EQ(strip->height(), 115);
  EXPECT_EQ(strip->width(), window_->centralWidget()->width());
  // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
  // menu bar.
  EXPECT_EQ(strip->mapTo(window_, QPoint(0, 0)).y(), window_->menuBar()->geometry().bottom() + 1);
  EXPECT_GE(mdi->mapTo(window_, QPoint(0, 0)).y(), strip->mapTo(window_, QPoint(0, 0)).y() + 115);
  QWidget* sub = app().FormWidget(plot_);
  ASSERT_NE(sub, nullptr);
  // QMdiArea keeps its child windows under its viewport, not directly under itself.
  EXPECT_EQ(sub->parentWidget(), mdi->viewport());
  EXPECT_TRUE(sub->isVisible());

  // Controls sit where the model puts them, relative to their frame.
  EXPECT_EQ(Find(window_, "txtDevice")->geometry(), QRect(72, 16, 80, 19));
  EXPECT_EQ(Find(window_, "txtDevice")->parentWidget(), Find(window_, "frameSetup"));

  // The main window's client size is the child area, in twips, and follows the strip at once.
  EXPECT_FLOAT_EQ(main_.client_width(), mdi->contentsRect().width() * kTw);
  EXPECT_FLOAT_EQ(main_.client_height(), mdi->contentsRect().height() * kTw);
  const float before = main_.client_height();
  // 30 pixels more: 2170 / 15 = 144.67, rounded to 145 against 115 before. There is no Pump()
  // between the change and the check, so the layout has to be redone inside SetHeight().
  main_.strip.SetHeight(1720 + 30 * kTw);
  EXPECT_FLOAT_EQ(main_.client_height(), before - 30 * kTw);
  // Hiding the strip gives back its original 115 pixels, counted from the height measured before
  // it grew, not the 145 it has now.
  main_.strip.SetVisible(false);
  EXPECT_FLOAT_EQ(main_.client_height(), before + 115 * kTw);

  // The user resizes the main window: the model hears the outer size and the new client size.
  const QSize frame = window_->frameGeometry().size() - window_->size();
  window_->resize(700, 500);
  EXPECT_FLOAT_EQ(main_.width(), (700 + frame.width()) * kTw);
  EXPECT_FLOAT_EQ(main_.height(), (500 + frame.height()) * kTw);
  EXPECT_FLOAT_EQ(main_.client_width(), mdi->contentsRect().width() * kTw);
  EXPECT_FLOAT_EQ(main_.client_height(), mdi->contentsRect().height() * kTw);
}

TEST_F(QtBinderTest, MenuBarMirrorsTheMenuTree) {
  QMenuBar* bar = window_->menuBar();
  QStringList shown;
  // actions() lists hidden entries too; mnuDataScale has an action but must not be among those
  // shown.
  for (QAction* a : bar->actions()) {
    if (a->isVisible()) shown << a->text();
  }
  EXPECT_EQ(shown, QStringList({"&Interface", "Read &Temp", "Exit"}));

  QAction* scaling = app().MenuAction(main_.mnuDataScale);
  ASSERT_NE(scaling, nullptr);
  EXPECT_EQ(scaling->objectName(), "mnuDataScale");
  EXPECT_FALSE(scaling->isVisible());
  QAction* full = app().MenuAction(main_.mnuScaleFull);
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->isChecked());
  EXPECT_EQ(full->objectName(), "mnuScaleFull");
  // A menu with items below it hangs a QMenu on its action; the two actions in it are those of
  // mnuPort and mnuUSB.
  ASSERT_NE(app().MenuAction(main_.mnuInterface)->menu(), nullptr);
  EXPECT_EQ(app().MenuAction(main_.mnuInterface)->menu()->actions().size(), 2);

  // Model changes reach the actions.
  main_.mnuScaleFull.SetChecked(false);
  main_.mnuScaleHalf.SetChecked(true);
  main_.mnuUSB.SetVisible(false);
  main_.mnuPort.SetEnabled(false);
  main_.mnuExit.SetCaption("E&xit");
  EXPECT_FALSE(full->isChecked());
  EXPECT_TRUE(app().MenuAction(main_.mnuScaleHalf)->isChecked());
  EXPECT_FALSE(app().MenuAction(main_.mnuUSB)->isVisible());
  EXPECT_FALSE(app().MenuAction(main_.mnuPort)->isEnabled());
  EXPECT_EQ(app().MenuAction(main_.mnuExit)->text(), "E&xit");

  // Choosing an item runs its click; the model's check mark wins over Qt's toggle.
  main_.mnuPort.SetEnabled(true);
  main_.mnuScaleHalf.on_click = [] {};
  app().MenuAction(main_.mnuPort)->trigger();
  // trigger() flips a checkable action before its handler runs, here from checked to unchecked.
  // The empty on_click leaves the model checked, so the action has to be set back to match.
  app().MenuAction(main_.mnuScaleHalf)->trigger();
  EXPECT_EQ(main_.port_clicks, 1);
  EXPECT_TRUE(app().MenuAction(main_.mnuScaleHalf)->isChecked());
}

TEST_F(QtBinderTest, ClicksReachTheModelAndOptionsStayExclusive) {
  auto radio = [&](int i) { return static_cast<QRadioButton*>(W(main_.optAdcIn(i))); };
  // Reads the four states from both sides, reports any difference between them and returns the
  // model's, so each use below checks the widgets as well.
  auto checked = [&] {
    std::vector<bool> q, m;
    for (int i = 0; i < 4; ++i) {
      q.push_back(radio(i)->isChecked());
      m.push_back(main_.optAdcIn(i).value());
    }
    EXPECT_EQ(q, m) << "widgets do not mirror the model";
    return m;
  };
  // A radio button or check box takes clicks only on its indicator and text, and the default click
  // position is the widget's centre, which a short caption may not reach. This point lies on the
  // indicator at the left.
  const QPoint indicator(6, 8);
  QTest::mouseClick(radio(2), Qt::LeftButton, {}, indicator);
  EXPECT_EQ(checked(), std::vector<bool>({false, false, true, false}));
  QTest::mouseClick(radio(1), Qt::LeftButton, {}, indicator);
  EXPECT_EQ(checked(), std::vector<bool>({false, true, false, false}));
  QTest::mouseClick(radio(1), Qt::LeftButton, {}, indicator);  // already selected: no click
  main_.optAdcIn(3).SetValue(true);                            // from code: runs the handler
  EXPECT_EQ(checked(), std::vector<bool>({false, false, false, true}));
  // Three entries for four selections: the repeated click adds none, and neither does an option
  // that goes off because another one came on.
  EXPECT_EQ(main_.option_clicks, std::vector<int16_t>({2, 1, 3}));

  auto* box = static_cast<QCheckBox*>(W(main_.ckSelfTestPos));
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
  EXPECT_EQ(main_.ckSelfTestPos.value(), 1);
  EXPECT_TRUE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
  EXPECT_EQ(main_.ckSelfTestPos.value(), 0);
  EXPECT_FALSE(box->isChecked());
  // A handler that refuses the change: the box shows what the model holds.
  main_.refuse_check = true;
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
  EXPECT_EQ(main_.ckSelfTestPos.value(), 0);
  EXPECT_FALSE(box->isChecked());
  // Only a lower bound: the three mouse clicks each ran the handler, and the SetValue(0) inside it
  // may run it again.
  EXPECT_GE(main_.check_clicks, 3);

  QTest::mouseClick(static_cast<QPushButton*>(W(main_.cmdSingleSweep)), Qt::LeftButton);
  EXPECT_EQ(main_.button_clicks, 1);
  main_.cmdSingleSweep.SetEnabled(false);
  // A disabled widget takes no mouse input, so the count must stay at 1.
  QTest::mouseClick(static_cast<QPushButton*>(W(main_.cmdSingleSweep)), Qt::LeftButton);
  EXPECT_EQ(main_.button_clicks, 1);
}

// A table of single changes, each applied and looked at before the next. The changes add up, since
// nothing is undone between cases, so a new case has to work with whatever the earlier ones left.
TEST_F(QtBinderTest, ModelChangesReachWidgets) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> seen;
  };
  auto* label = static_cast<QLabel*>(W(main_.lblDevice));
  auto* edit = static_cast<QLineEdit*>(W(main_.txtDevice));
  auto* option = static_cast<QRadioButton*>(W(main_.optAdcIn(0)));
  // Pixel values in the cases are twips divided by 15: the move to 150, 300, 1500, 300 becomes 10,
  // 20, 100, 20. The label and edit pointers are fetched once, so a setter must update the
  // existing widget and not replace it.
  const std::vector<Case> cases = {
      {"label caption", [&] { main_.lblDevice.SetCaption("Model"); },
       [&] { return label->text() == "Model"; }},
      {"label alignment", [&] { main_.lblDevice.SetAlignment(tk::Align::kRight); },
       [&] { return (label->alignment() & Qt::AlignRight) != 0; }},
      {"text", [&] { main_.txtDevice.SetText("QV2410"); },
       [&] { return edit->text() == "QV2410"; }},
      {"option caption", [&] { main_.optAdcIn(0).SetCaption("Rate"); },
       [&] { return option->text() == "Rate"; }},
      {"hidden", [&] { main_.optAdcIn(0).SetVisible(false); },
       [&] { return !option->isVisible(); }},
      {"moved", [&] { main_.optAdcIn(1).Move(150, 300, 1500, 300); },
       [&] { return W(main_.optAdcIn(1))->geometry() == QRect(10, 20, 100, 20); }},
      {"frame disabled disables what it holds", [&] { main_.frameSetup.SetEnabled(false); },
       [&] { return !edit->isEnabled(); }},
      {"frame caption", [&] { main_.frameADC.SetCaption("Gyro Setup"); },
       [&] { return static_cast<QGroupBox*>(W(main_.frameADC))->title() == "Gyro Setup"; }},
      {"tooltip", [&] { main_.lblDevice.SetToolTip("tip"); },
       [&] { return label->toolTip() == "tip"; }},
      {"window caption", [&] { plot_.SetCaption("Time Plot of X"); },
       [&] { return app().FormWidget(plot_)->windowTitle() == "Time Plot of X"; }},
  };
  for (const Case& c : cases) {
    c.change();
    // No Pump() comes before this check: the change has to be visible as soon as the setter
    // returns. A failure names its case and lets the others run.
    EXPECT_TRUE(c.seen()) << c.what;
  }
  main_.frameSetup.SetEnabled(true);
  // The text box itself was never disabled, so enabling its frame is enough to bring it back.
  EXPECT_TRUE(edit->isEnabled());
}

TEST_F(QtBinderTest, TypingAndChoosingReachTheModel) {
  std::vector<int16_t> keys;
  main_.txtDevice.on_key_down = [&](int16_t k, int16_t) { keys.push_back(k); };
  auto* edit = static_cast<QLineEdit*>(W(main_.txtDevice));
  // Typed straight into the widget; the handler should see a key code for each stroke while the
  // text arrives in the model separately.
  QTest::keyClicks(edit, "3b8");
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Tab);  // moves the focus; no KeyDown
  EXPECT_EQ(main_.txtDevice.text(), "3b");
  // Key codes, not characters: b is reported as 66, the code of capital B, though the text keeps
  // the small letter. 51 and 56 are the digits 3 and 8, 13 is Return, and 8 is Backspace, which
  // removed the typed 8.
  EXPECT_EQ(keys, std::vector<int16_t>({51, 66, 56, 13, 8}));

  auto* combo = static_cast<QComboBox*>(W(main_.DatalogLengthCBX));
  EXPECT_EQ(combo->count(), 4);
  EXPECT_TRUE(combo->isEditable());
  main_.DatalogLengthCBX.SetText("2048");  // from code: shown, no click
  EXPECT_EQ(combo->currentText(), "2048");
  EXPECT_EQ(main_.combo_clicks, 0);
  combo->setFocus();
  // Down moves one on from the current index. It reaches item 0 only if setting the text left no
  // item selected, even though 2048 is also the fourth item in the list.
  QTest::keyClick(combo, Qt::Key_Down);  // the user picks the first item
  EXPECT_EQ(main_.combo_clicks, 1);
  EXPECT_EQ(main_.DatalogLengthCBX.list_index(), 0);
  EXPECT_EQ(main_.DatalogLengthCBX.text(), "256");
  EXPECT_EQ(combo->currentText(), "256");
  // Typing after the chosen 256 gives 2560, which is not in the list; the model's text has to
  // follow the edit field and not just the selection.
  QTest::keyClicks(combo->lineEdit(), "0");
  EXPECT_EQ(main_.DatalogLengthCBX.text(), "2560");
}

TEST_F(QtBinderTest, ChildWindowGeometryBothWays) {
  auto* sub = qobject_cast<QMdiSubWindow*>(app().FormWidget(plot_));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->objectName(), "frmData");
  plot_.Move(300, 450, 6000, 4500);
  // 300 / 15 = 20, 450 / 15 = 30, 6000 / 15 = 400 and 4500 / 15 = 300. The position is relative to
  // the child area.
  EXPECT_EQ(sub->geometry(), QRect(20, 30, 400, 300));
  // The client size is current as soon as Move returns.
  EXPECT_FLOAT_EQ(plot_.client_width(), sub->contentsRect().width() * kTw);
  EXPECT_FLOAT_EQ(plot_.client_height(), sub->contentsRect().height() * kTw);
  // The title bar takes part of the outer height, so equal values would mean the client size is
  // only a copy of the outer one.
  EXPECT_LT(plot_.client_height(), plot_.height());

  // The user drags the frame: the model hears the new size, with the client size already current
  // when Form_Resize runs.
  plot_.resizes.clear();
  sub->resize(500, 350);
  // Resizing a visible widget delivers its resize event inside the call, so Form_Resize must
  // already have run, without a Pump().
  ASSERT_FALSE(plot_.resizes.empty());
  const PlotForm::Size s = plot_.resizes.back();
  // 500 pixels are 7500 twips, 350 are 5250. The last entry is taken because one drag may cause
  // more than one resize.
  EXPECT_FLOAT_EQ(s.w, 500 * kTw);
  EXPECT_FLOAT_EQ(s.h, 350 * kTw);
  EXPECT_FLOAT_EQ(s.cw, sub->contentsRect().width() * kTw);
  EXPECT_FLOAT_EQ(s.ch, sub->contentsRect().height() * kTw);

  // The user maximises it.
  sub->showMaximized();
  Pump();
  EXPECT_EQ(plot_.window_state(), tk::WindowState::kMaximized);
  EXPECT_FLOAT_EQ(plot_.width(), sub->width() * kTw);
  // The opposite direction: here the model asks for the normal state and the window has to leave
  // its maximised one.
  plot_.SetWindowState(tk::WindowState::kNormal);
  Pump();
  EXPECT_FALSE(sub->isMaximized());
}

TEST_F(QtBinderTest, CustomScaleMapsControlPositions) {
  // The client size in twips, used below to work out the expected pixels independently of the new
  // scale.
  const float cw = plot_.client_width(), ch = plot_.client_height();
  plot_.SetScaleWidth(1000);
  plot_.SetScaleHeight(100);
  plot_.lblPlotX.Move(500, 50, 100, 10);  // the middle of the client area, a tenth wide
  QWidget* label = W(plot_.lblPlotX);
  // 500 of 1000 units is half of the client width. One pixel of tolerance covers the rounding of
  // position and size.
  EXPECT_NEAR(label->x(), cw / kTw / 2, 1);
  EXPECT_NEAR(label->y(), ch / kTw / 2, 1);
  EXPECT_NEAR(label->width(), cw / kTw / 10, 1);

  // A press on the label arrives in the form's scale units, relative to the label.
  QTest::mousePress(label, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 4));
  ASSERT_EQ(plot_.downs.size(), 1u);
  EXPECT_EQ(plot_.downs[0].button, tk::kLeftButton);
  EXPECT_EQ(plot_.downs[0].shift, 1);
  // Pixels to twips to scale units: 10 pixels are 150 twips, and if the client area were 6000
  // twips wide they would be 150 * 1000 / 6000 = 25 units. Height works alike with its scale of
  // 100.
  EXPECT_NEAR(plot_.downs[0].x, 10 * kTw * 1000 / cw, 0.01);
  EXPECT_NEAR(plot_.downs[0].y, 4 * kTw * 100 / ch, 0.01);
}

TEST_F(QtBinderTest, CloseBoxAsksTheModel) {
  // A QPointer turns null when its widget is deleted, which is how the test tells a hidden window
  // from a deleted one.
  QPointer<QWidget> sub = app().FormWidget(plot_);
  plot_.cancel_unload = 1;
  sub->close();
  Pump();
  // Exactly one question per close, with the close box given as the reason.
  EXPECT_EQ(plot_.unload_modes, std::vector<int16_t>({tk::kUnloadCloseBox}));
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->isVisible());
  EXPECT_TRUE(plot_.loaded());

  plot_.cancel_unload = 0;
  sub->close();
  // Checked before Pump() on purpose: the unload and the detaching of the views happen inside
  // close(), while the widgets themselves may live until deferred deletions run.
  EXPECT_FALSE(plot_.loaded());
  EXPECT_EQ(plot_.pic1.view(), nullptr);  // views detached
  EXPECT_EQ(plot_.view(), nullptr);
  Pump();
  EXPECT_FALSE(sub);  // widgets deleted
  EXPECT_EQ(app().FormWidget(plot_), nullptr);
}

TEST_F(QtBinderTest, FormDestroyedWithoutUnloadLeavesNoDanglingView) {
  QPointer<QWidget> sub;
  {
    PlotForm extra(app());
    extra.Load();
    extra.Show();
    // Leaves a repaint pending for a picture that is about to be destroyed; without it the later
    // FlushPainting() would have nothing of this form to trip over.
    extra.pic1.DrawLine(0, 0, 100, 100);
    sub = app().FormWidget(extra);
    ASSERT_TRUE(sub);
  }
  TestApp().FlushPainting();  // must not touch the destroyed picture
  Pump();
  EXPECT_FALSE(sub);
}

TEST_F(QtBinderTest, PictureDisplayListReachesTheBackingImage) {
  tk::Picture& pic = plot_.pic1;
  const QImage* image = app().PictureImage(pic);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->size(), QSize(198, 98));  // 200 x 100 less the sunken border
  const QColor red(255, 0, 0), green(0, 160, 0), blue(0, 0, 128);
  auto any_in = [&](QRect r, QColor c) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image->pixelColor(x, y) == c) return true;
    return false;
  };

  pic.DrawLine(0, 250, 1000, 250, tk::RGB(255, 0, 0));
  // Drawing only marks the picture dirty; the pixels come with the coalesced repaint.
  EXPECT_EQ(image->pixelColor(99, 49), QColor(Qt::white));
  app().FlushPainting();
  EXPECT_EQ(image->pixelColor(99, 49), red);  // y = 250 of 500 -> row 49 of 98
  EXPECT_EQ(image->pixelColor(10, 49), red);

  // Incremental: a dotted vertical line at x = 250 with gaps, and a circle of radius 50 x-units.
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  pic.DrawLine(250, 0, 250, 500, tk::RGB(0, 160, 0));
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  pic.DrawCircle(700, 300, 50, tk::RGB(0, 0, 128));  // centre (138.6, 58.8) px, radius 9.9 px
  app().FlushPainting();
  int dots = 0;
  for (int y = 0; y < 98; ++y) dots += any_in(QRect(48, y, 4, 1), green) ? 1 : 0;
  EXPECT_GT(dots, 98 / 5);
  EXPECT_LT(dots, 98 * 4 / 5);
  EXPECT_TRUE(any_in(QRect(146, 57, 5, 4), blue));
  EXPECT_TRUE(any_in(QRect(137, 47, 4, 3), blue));
  EXPECT_FALSE(any_in(QRect(136, 56, 5, 5), blue));  // an outline, not a disc
  EXPECT_EQ(image->pixelColor(99, 49), red);

  // A new scale repaints everything in the new coordinates.
  pic.SetScaleWidth(500);
  app().FlushPainting();
  EXPECT_EQ(image->pixelColor(190, 49), red);       // the line now runs off to x = 1000 of 500
  EXPECT_TRUE(any_in(QRect(95, 0, 6, 98), green));  // x = 250 of 500: the middle
  pic.SetScaleWidth(1000);
  app().FlushPainting();

  // A clear starts over from the background; what was copied into the background stays.
  pic.CopyImageToBackground();
  pic.Cls();
  pic.DrawLine(0, 100, 1000, 100, tk::RGB(0, 0, 128));
  app().FlushPainting();
  EXPECT_EQ(image->pixelColor(99, 49), red);
  EXPECT_TRUE(any_in(QRect(99, 18, 1, 4), blue));
  pic.SetBackColor(tk::RGB(255, 255, 0));
  app().FlushPainting();
  EXPECT_EQ(image->pixelColor(5, 90), QColor(255, 255, 0));
  EXPECT_EQ(image->pixelColor(99, 49), red);
}

// A relayout resizes a shown picture several times before it draws: the image is painted once
// at the last size, and a paint that comes before the frame timer shows the picture at that size.
TEST_F(QtBinderTest, ResizedPictureIsPaintedAtItsNewSize) {
  tk::Picture& pic = plot_.pic1;
  const QColor red(255, 0, 0);
  pic.DrawLine(0, 250, 1000, 250, tk::RGB(255, 0, 0));
  app().FlushPainting();
  const QImage* image = app().PictureImage(pic);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->size(), QSize(198, 98));
  ASSERT_TRUE(W(pic)->isVisible());

  pic.Move(pic.left(), pic.top(), 3000, 3000);  // 200 x 200 px
  pic.Move(pic.left(), pic.top(), 6000, 3000);  // 400 x 200 px
  EXPECT_EQ(image->size(), QSize(198, 98)) << "painted at each step of the relayout";

  const QImage shown = W(pic)->grab().toImage();
  EXPECT_EQ(image->size(), QSize(398, 198));
  ASSERT_EQ(shown.size(), QSize(400, 200));
  // y = 250 of 500: row 99 of 198 inside the one-pixel border, across the whole new width.
  for (int x : {2, 200, 397}) {
    bool red_near = false;
    for (int y = 98; y <= 102; ++y) red_near |= shown.pixelColor(x, y) == red;
    EXPECT_TRUE(red_near) << "x = " << x;
  }
  EXPECT_NE(shown.pixelColor(200, 20), red);
}

// What Print copies into a picture's background stays as it was drawn when the picture is given
// another size or scale: the same pixels at the top-left corner, cut off where the picture ends
// or where the image ended.
struct BackgroundCase {
  std::string name;
  float width, height;              // the picture's new size in twips (it was 3000 x 1500)
  float scale_width, scale_height;  // its new extents (they were 1000 x 500)
  friend void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }
};

class PictureBackgroundTest : public QtBinderTest,
                              public testing::WithParamInterface<BackgroundCase> {};

TEST_P(PictureBackgroundTest, KeepsThePixelsItWasDrawnWith) {
  const BackgroundCase& c = GetParam();
  tk::Picture& pic = plot_.pic1;
  const tk::Rgb grid = tk::RGB(192, 192, 192), trace = tk::RGB(0, 0, 128);
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (int i = 1; i < 8; ++i) pic.DrawLine(0, 62.5f * i, 1000, 62.5f * i, grid);
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  for (int i = 0; i < 1000; i += 4) {
    pic.DrawLine(static_cast<float>(i), 250 + 150 * std::sin(i * 0.02f), i + 4.0f,
                 250 + 150 * std::sin((i + 4) * 0.02f), trace);
  }
  pic.DrawCircle(990, 20, 30, tk::kBlack);  // runs off the right edge
  app().FlushPainting();
  const QImage before = app().PictureImage(pic)->copy();
  ASSERT_EQ(before.size(), QSize(198, 98));

  pic.CopyImageToBackground();
  pic.Move(pic.left(), pic.top(), c.width, c.height);
  pic.SetScaleWidth(c.scale_width);
  pic.SetScaleHeight(c.scale_height);
  pic.Cls();
  app().FlushPainting();
  const QImage& after = *app().PictureImage(pic);
  const QSize size(static_cast<int>(c.width / kTw) - 2, static_cast<int>(c.height / kTw) - 2);
  ASSERT_EQ(after.size(), size);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const QRgb want =
          x < before.width() && y < before.height() ? before.pixel(x, y) : qRgb(255, 255, 255);
      ASSERT_EQ(after.pixel(x, y), want) << "at (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    QtBinder, PictureBackgroundTest,
    testing::Values(
        // The plot's extents follow its size (a relayout): the image keeps its pixels.
        BackgroundCase{"Unchanged", 3000, 1500, 1000, 500},
        BackgroundCase{"TallerWithItsScale", 3000, 3000, 1000, 1000},
        BackgroundCase{"WiderAndTallerWithItsScale", 6000, 3000, 2000, 1000},
        // The picture grows under the same extents (as a maximised window's does).
        BackgroundCase{"LargerUnderTheSameScale", 6000, 3000, 1000, 500},
        // New extents only, at the same size.
        BackgroundCase{"NewScaleOnly", 3000, 1500, 2000, 1000},
        BackgroundCase{"SmallerScaleOnly", 3000, 1500, 400, 300},
        // Smaller: cut off at the picture's edge, the rest where it was.
        BackgroundCase{"Smaller", 1500, 900, 500, 300}),
    [](const auto& info) { return info.param.name; });

// Print, then new extents at the same size and the grid drawn again in them: the new grid lies on
// the printed one, and no second grid at another spacing shows.
TEST_F(QtBinderTest, PrintedGridUnderANewScaleIsNotDoubled) {
  tk::Picture& pic = plot_.pic1;
  const QColor grid(192, 192, 192);
  auto draw_grid = [&] {
    pic.Cls();
    const float w = pic.scale_width(), h = pic.scale_height();
    for (int i = 1; i < 7; ++i) pic.DrawLine(0, h * i / 7, w, h * i / 7, tk::RGB(192, 192, 192));
    app().FlushPainting();
  };
  auto grid_rows = [&] {
    const QImage& image = *app().PictureImage(pic);
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(50, y) == grid) rows.push_back(y);
    }
    return rows;
  };
  draw_grid();
  const std::vector<int> printed = grid_rows();
  ASSERT_EQ(printed.size(), 6u);

  pic.CopyImageToBackground();
  pic.SetScaleHeight(1000);
  pic.SetScaleWidth(400);
  draw_grid();
  EXPECT_EQ(grid_rows(), printed);
}

// A sweep's worth of progress marks is stamped from a few patterns; painting in many small flushes
// gives the picture one full repaint gives, and a repaint of part of the widget shows that part of
// the image.
TEST_F(QtBinderTest, PictureIncrementalPaintMatchesAFullRepaint) {
  tk::Picture& pic = plot_.pic1;
  // Fails the test if the picture is shown by some other widget class, since the stamp counter
  // below belongs to this one.
  auto* widget = dynamic_cast<tk::qt::PictureWidget*>(W(pic));
  ASSERT_NE(widget, nullptr);
  const QImage* image = app().PictureImage(pic);
  ASSERT_NE(image, nullptr);
  const tk::Rgb grid = tk::RGB(192, 192, 192), trace = tk::RGB(0, 0, 128);
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  // Seven dotted grid lines, from 62.5 to 437.5. They are flushed with the first marks, so later
  // batches have to leave their dots alone.
  for (int i = 1; i < 8; ++i) pic.DrawLine(0, 62.5f * i, 1000, 62.5f * i, grid);
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  float prev = 250;
  // The trace swings between 100 and 400 while circles run along the top edge, each step moving
  // only 0.198 pixels, so neighbouring marks overlap across flushes.
  for (int i = 0; i < 1000; ++i) {
    const float x = static_cast<float>(i), y = 250 + 150 * std::sin(i * 0.02f);
    pic.DrawLine(x, prev, x + 1, y, trace);
    pic.DrawCircle(x, 0, 7, tk::kBlack);  // 1.4 px
    prev = y;
    // Flushes at 0, 37, 74 and so on up to 999, so most batches start in the middle of the trace.
    if (i % 37 == 0) app().FlushPainting();
  }
  app().FlushPainting();
  EXPECT_GT(widget->stamps().patterns_drawn(), 0);
  // A thousand circles were drawn, yet the number of patterns is bounded by the count of subpixel
  // positions: one pattern serves many circles.
  EXPECT_LE(widget->stamps().patterns_drawn(), tk::qt::CircleStamps::kSubpixels);
  // The centres lie on y = 0, so only the lower half of a mark is visible, within the top three
  // rows. The outermost columns at both ends are left out.
  for (int x = 2; x < 196; ++x) {
    bool mark = false;
    for (int y = 0; y < 3; ++y) mark = mark || image->pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(mark) << "no progress mark over column " << x;
  }
  // A separate copy, because image points at the live picture that the repaints below overwrite.
  const QImage incremental = image->copy();
  // Going to another scale and back forces two complete repaints and ends with the coordinates of
  // the incremental run, so the images must agree in every pixel.
  pic.SetScaleWidth(1001);
  app().FlushPainting();
  pic.SetScaleWidth(1000);
  app().FlushPainting();  // everything again from the display list
  EXPECT_TRUE(*image == incremental);

  // The image covers only the area inside the border; the offset of inner is what turns widget
  // pixels into image pixels below.
  const QRect inner = widget->contentsRect();
  const QRect part(inner.left() + 20, inner.top(), 30, 12);
  QImage shown(widget->size(), QImage::Format_RGB32);
  // Magenta occurs nowhere in the picture, so any pixel the render leaves untouched is easy to
  // recognise.
  shown.fill(Qt::magenta);
  // Placing the output at part's own corner keeps widget and target coordinates the same, so the
  // loops can use one pair of x and y for both.
  widget->render(&shown, part.topLeft(), QRegion(part), QWidget::RenderFlags());
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      ASSERT_EQ(shown.pixel(x, y), image->pixel(x - inner.left(), y - inner.top()))
          << "at (" << x << ", " << y << ")";
    }
  }
  // The first pixel to the right of the requested part must still be the filler: the paint has to
  // stay within its region.
  EXPECT_EQ(shown.pixelColor(part.right() + 1, part.top()), QColor(Qt::magenta));
}

// A redraw after a clear starts from the kept image of the part it shares with the list painted
// before (under a marked overlay, or most of the list); each step shows what a full repaint of
// the same display list shows, also where the shared part changed under it.
struct RedrawStep {
  float trace_shift;  // the traces, moved: nothing shared but the grid
  float cursor_x;
  bool mark;   // the overlay marked before the cursor
  bool print;  // the drawing copied to the persistent picture first
  tk::Rgb back;
};
struct RedrawCase {
  const char* name;
  std::vector<RedrawStep> steps;
};
void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class PictureRedrawTest : public QtBinderTest, public testing::WithParamInterface<RedrawCase> {};

TEST_P(PictureRedrawTest, SharedStartRedrawMatchesAFullRepaint) {
  tk::Picture& pic = plot_.pic1;
  const QImage* image = app().PictureImage(pic);
  ASSERT_NE(image, nullptr);
  const tk::Rgb grid = tk::RGB(192, 192, 192), trace = tk::RGB(0, 0, 128);
  int step = 0;
  for (const RedrawStep& st : GetParam().steps) {
    SCOPED_TRACE(step++);
    if (st.print) pic.CopyImageToBackground();
    if (pic.back_color() != st.back) pic.SetBackColor(st.back);
    pic.Cls();
    pic.SetDrawStyle(tk::DrawStyle::kDot);
    for (int i = 1; i < 8; ++i) pic.DrawLine(0, 62.5f * i, 1000, 62.5f * i, grid);
    pic.SetDrawStyle(tk::DrawStyle::kSolid);
    for (int i = 0; i < 400; ++i) {
      const float x = 2.5f * static_cast<float>(i);
      pic.DrawLine(x, 250 + 200 * std::sin(i * 0.3f + st.trace_shift), x + 2.5f,
                   250 - 200 * std::cos(i * 0.7f + st.trace_shift), trace);
    }
    if (st.mark) pic.MarkOverlay();
    pic.SetDrawStyle(tk::DrawStyle::kDot);
    pic.DrawLine(st.cursor_x, 0, st.cursor_x, 500, tk::RGB(220, 0, 0));
    pic.SetDrawStyle(tk::DrawStyle::kSolid);
    app().FlushPainting();
    const QImage redrawn = image->copy();
    pic.SetScaleWidth(1001);
    app().FlushPainting();
    pic.SetScaleWidth(1000);
    app().FlushPainting();  // everything again from the display list
    EXPECT_TRUE(*image == redrawn);
  }
}

constexpr tk::Rgb kWhiteBack = tk::RGB(255, 255, 255);
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureRedrawTest,
    testing::Values(RedrawCase{"CursorDraggedOverMarkedTraces",
                               {{0, 100, true, false, kWhiteBack},
                                {0, 300, true, false, kWhiteBack},
                                {0, 700, true, false, kWhiteBack}}},
                    RedrawCase{"TracesZoomedUnderTheMark",
                               {{0, 100, true, false, kWhiteBack},
                                {0.5f, 100, true, false, kWhiteBack},
                                {1.0f, 400, true, false, kWhiteBack}}},
                    RedrawCase{"CursorDraggedWithoutAMark",
                               {{0, 100, false, false, kWhiteBack},
                                {0, 300, false, false, kWhiteBack},
                                {0.5f, 300, false, false, kWhiteBack}}},
                    RedrawCase{"PrintedBetweenTwoDrags",
                               {{0, 100, true, false, kWhiteBack},
                                {0, 300, true, true, kWhiteBack},
                                {0, 500, true, false, kWhiteBack}}},
                    RedrawCase{"BackColourChangedBetweenTwoDrags",
                               {{0, 100, true, false, kWhiteBack},
                                {0, 300, true, false, tk::RGB(255, 255, 200)},
                                {0, 500, true, false, tk::RGB(255, 255, 200)}}}),
    [](const testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

TEST_F(QtBinderTest, PictureMouseDownArrivesInScaleUnits) {
  QWidget* w = W(plot_.pic1);
  struct Case {
    Qt::MouseButton qt;
    int16_t button;
    QPoint at;  // widget pixels, inside the 1-pixel border
    float x, y;
  };
  // The interior is 198 x 98 pixels from (1, 1). Its middle, 99 / 198 of 1000 and 49 / 98 of 500,
  // gives 500 and 250. The last case lies on the border just past the interior and has to give the
  // full 1000 and 500.
  const Case cases[] = {
      {Qt::RightButton, tk::kRightButton, QPoint(1 + 99, 1 + 49), 500.0f, 250.0f},
      {Qt::LeftButton, tk::kLeftButton, QPoint(1, 1), 0.0f, 0.0f},
      {Qt::MiddleButton, tk::kMiddleButton, QPoint(1 + 198, 1 + 98), 1000.0f, 500.0f},
  };
  for (const Case& c : cases) {
    plot_.downs.clear();
    QTest::mousePress(w, c.qt, {}, c.at);
    // The release ends the press before the next case uses another button; it must not add to
    // downs.
    QTest::mouseRelease(w, c.qt, {}, c.at);
    ASSERT_EQ(plot_.downs.size(), 1u);
    EXPECT_EQ(plot_.downs[0].button, c.button);
    EXPECT_NEAR(plot_.downs[0].x, c.x, 0.01);
    EXPECT_NEAR(plot_.downs[0].y, c.y, 0.01);
  }
}

// A drag reports its moves and its release with the button held, and the wheel whole notches
// (finer turns add up), all in the picture's scale units.
TEST_F(QtBinderTest, PictureDragAndWheelArriveInScaleUnits) {
  QWidget* w = W(plot_.pic1);
  struct Event {
    char kind;      // 'm' move, 'u' up, 'w' wheel
    int16_t value;  // button, or notches
    int16_t shift;
    float x, y;
  };
  // The three handlers append to one list, so the order between moves, releases and wheel turns is
  // checked along with their values.
  std::vector<Event> seen;
  plot_.pic1.on_mouse_move = [&](int16_t b, int16_t s, float x, float y) {
    seen.push_back({'m', b, s, x, y});
  };
  plot_.pic1.on_mouse_up = [&](int16_t b, int16_t s, float x, float y) {
    seen.push_back({'u', b, s, x, y});
  };
  plot_.pic1.on_mouse_wheel = [&](int16_t n, int16_t s, float x, float y) {
    seen.push_back({'w', n, s, x, y});
  };
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(1 + 10, 1 + 10));
  // Built by hand because a move has no button of its own: the first button argument is none, and
  // the held left button is only in the second one, which is what the handler should report.
  QMouseEvent move(QEvent::MouseMove, QPointF(1 + 99, 1 + 49), w->mapToGlobal(QPointF(100, 50)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(1 + 99, 1 + 49));
  // The delta is Qt's angle delta, in which 120 stands for one notch of an ordinary wheel.
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(1 + 99, 1 + 49), w->mapToGlobal(QPointF(100, 50)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  };
  wheel(120, Qt::NoModifier);
  wheel(60, Qt::NoModifier);  // half a notch: nothing yet
  // Completes the notch begun by the 60 before it. The single event that results carries the Shift
  // state of this turn, not of the first half.
  wheel(60, Qt::ShiftModifier);
  wheel(-240, Qt::NoModifier);
  // The two half turns give one entry, and -240 gives a single entry of -2 rather than two of -1.
  // The press is not listed, since it goes to on_mouse_down.
  const std::vector<std::tuple<char, int16_t, int16_t>> expected = {
      {'m', tk::kLeftButton, 0}, {'u', tk::kLeftButton, 0}, {'w', 1, 0}, {'w', 1, 1}, {'w', -2, 0}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, std::get<0>(expected[i]));
    EXPECT_EQ(seen[i].value, std::get<1>(expected[i]));
    EXPECT_EQ(seen[i].shift, std::get<2>(expected[i]));
    EXPECT_NEAR(seen[i].x, 500.0f, 0.01);
    EXPECT_NEAR(seen[i].y, 250.0f, 0.01);
  }
  // The handlers refer to the local list, which is gone before the fixture unloads the form, so
  // they are removed here.
  plot_.pic1.on_mouse_move = nullptr;
  plot_.pic1.on_mouse_up = nullptr;
  plot_.pic1.on_mouse_wheel = nullptr;
}

// A paint device that records what a painter sends it, to tell vectors from bitmaps.
class RecordingEngine : public QPaintEngine {
 public:
  // Claiming every feature keeps QPainter from working out transforms itself: it passes shapes in
  // their own coordinates and reports the transform as state, which the draw functions then apply.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  // QPainter sends only what has changed, so the transform and pen colour are kept for the shapes
  // that follow.
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & QPaintEngine::DirtyTransform) transform_ = s.transform();
    if (s.state() & QPaintEngine::DirtyPen) pen_ = s.pen().color();
  }
  using QPaintEngine::drawLines;
  // Stored in device coordinates with the pen colour of the moment, so a test can find a line by
  // its colour. The parameter hides the member of the same name, hence this->.
  void drawLines(const QLineF* lines, int n) override {
    for (int i = 0; i < n; ++i) this->lines.push_back({transform_.map(lines[i]), pen_});
  }
  using QPaintEngine::drawEllipse;
  void drawEllipse(const QRectF& r) override { ellipses.push_back(transform_.mapRect(r)); }
  // Only the target rectangle is kept: its width is enough to tell a small pattern from a whole
  // picture sent as a bitmap.
  void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
    images.push_back(transform_.mapRect(r));
  }
  void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    images.push_back(transform_.mapRect(r));
  }
  // Paths leave no trace, so a shape sent as a path is missing from both lines and ellipses.
  void drawPath(const QPainterPath&) override {}
  // A polyline is its segments; filled polygons are not recorded.
  void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override {
    if (mode != PolylineMode) return;
    // n points make n - 1 segments; the end is not joined to the start, and an empty list adds
    // nothing.
    for (int i = 0; i + 1 < n; ++i) {
      lines.push_back({transform_.map(QLineF(points[i], points[i + 1])), pen_});
    }
  }
  void drawTextItem(const QPointF&, const QTextItem& t) override { texts << t.text(); }
  Type type() const override { return QPaintEngine::User; }

  struct Line {
    QLineF line;
    QColor color;
  };
  std::vector<Line> lines;
  std::vector<QRectF> ellipses, images;
  QStringList texts;

 private:
  QTransform transform_;
  QColor pen_;
};

// A pretend sheet of paper ten inches square: 6000 units at 600 dpi, which is 254 mm. The metrics
// have to agree with one another, as code scaling for paper may use any of them.
class RecordingDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine; }
  // Mutable because paintEngine() is const but has to hand out a pointer through which painting
  // changes the engine.
  mutable RecordingEngine engine;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
      case PdmHeight:
        return 6000;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 600;
      case PdmWidthMM:
      case PdmHeightMM:
        return 254;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

TEST_F(QtBinderTest, PrintingPaintsPicturesAsVectors) {
  plot_.pic1.DrawLine(0, 250, 1000, 250, tk::RGB(255, 0, 0));
  plot_.pic1.DrawCircle(500, 250, 100, tk::RGB(0, 0, 255));
  plot_.lblPlotX.SetCaption("2048");
  RecordingDevice device;
  {
    // The inner block ends the painter, and with it the painting, before the records are read.
    QPainter painter(&device);
    app().RenderForm(plot_, painter, QRectF(0, 0, 6000, 6000));
  }
  const RecordingEngine& e = device.engine;
  // 600 dpi paper against a 96 dpi screen: 6.25 device units per screen pixel.
  const double s = 600.0 / 96.0;
  const auto red = std::find_if(e.lines.begin(), e.lines.end(),
                                [](const auto& l) { return l.color == QColor(255, 0, 0); });
  ASSERT_NE(red, e.lines.end());
  // The full interior width: 198 * 6.25 = 1237.5 units, give or take two screen pixels.
  EXPECT_NEAR(red->line.length(), 198 * s, 2 * s);
  // 8 pixels to the top of the picture, 1 for its border and 49 down to the line make 58 pixels,
  // or 362.5 units.
  EXPECT_NEAR(red->line.y1(), (8 + 1 + 49) * s, 2 * s);
  ASSERT_EQ(e.ellipses.size(), 1u);
  // A radius of 100 units is 19.8 screen pixels, so the width is 39.6 * 6.25 = 247.5 units.
  EXPECT_NEAR(e.ellipses[0].width(), 2 * 100 * 198.0 / 1000 * s, s);
  // Small images are tolerated, up to 937.5 units wide; the picture as a whole would be about 1237
  // and fail.
  for (const QRectF& r : e.images) EXPECT_LT(r.width(), 150 * s) << "picture printed as a bitmap";
  EXPECT_TRUE(e.texts.join("").contains("2048"));
}

// A printed background keeps its own scale on paper too: the line copied across the picture still
// spans it after the extents doubled, and the line drawn since is at the new scale.
TEST_F(QtBinderTest, PrintedBackgroundKeepsItsScaleOnPaper) {
  plot_.pic1.DrawLine(0, 250, 1000, 250, tk::RGB(255, 0, 0));
  plot_.pic1.CopyImageToBackground();
  plot_.pic1.SetScaleWidth(2000);
  plot_.pic1.SetScaleHeight(1000);
  plot_.pic1.DrawLine(0, 250, 1000, 250, tk::RGB(0, 0, 255));
  RecordingDevice device;
  {
    QPainter painter(&device);
    app().RenderForm(plot_, painter, QRectF(0, 0, 6000, 6000));
  }
  const RecordingEngine& e = device.engine;
  const double s = 600.0 / 96.0;
  auto line_of = [&](QColor c) {
    return std::find_if(e.lines.begin(), e.lines.end(),
                        [&](const auto& l) { return l.color == c; });
  };
  const auto red = line_of(QColor(255, 0, 0)), blue = line_of(QColor(0, 0, 255));
  ASSERT_NE(red, e.lines.end());
  ASSERT_NE(blue, e.lines.end());
  EXPECT_NEAR(red->line.length(), 198 * s, 2 * s);
  EXPECT_NEAR(red->line.y1(), (8 + 1 + 49) * s, 2 * s);
  EXPECT_NEAR(blue->line.length(), 99 * s, 2 * s);
  EXPECT_NEAR(blue->line.y1(), (8 + 1 + 24.5) * s, 2 * s);
}

TEST_F(QtBinderTest, PrinterJobPrintsOnePagePerFormAndCancelPrintsNothing) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("out.pdf");
  app().SetPrinterDialogHook([&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    return true;
  });
  ASSERT_TRUE(app().ShowPrinterDialog("plot"));
  EXPECT_TRUE(app().PrintForm(plot_));
  EXPECT_TRUE(app().PrintForm(plot_));
  EXPECT_TRUE(app().EndPrint());
  // A job printed to a file comes back to the program, which writes it through its safe files;
  // the toolkit never opens the name.
  const tk::PrintedFile file = app().TakePrintedFile();
  EXPECT_EQ(file.path, pdf.toStdString());
  EXPECT_FALSE(QFileInfo::exists(pdf));
  const QByteArray data = QByteArray::fromStdString(file.bytes);
  EXPECT_EQ(data.count("/Type /Page\n"), 2) << data.left(400).toStdString();
  EXPECT_TRUE(app().TakePrintedFile().path.empty()) << "once";

  app().SetPrinterDialogHook([](QPrinter&) { return false; });
  EXPECT_FALSE(app().ShowPrinterDialog("plot"));
  EXPECT_FALSE(app().PrintForm(plot_));
  EXPECT_TRUE(app().EndPrint());
  app().SetPrinterDialogHook(nullptr);
}

TEST_F(QtBinderTest, ModalDialogReturnsWhenTheModelHidesIt) {
  PortDialog dialog(app());
  dialog.Load();
  struct Seen {
    bool visible = false, modal = false;
  } seen;
  // ShowModal() blocks, so this runs from the dialog's own event loop. The last step clicks OK,
  // whose handler hides the form and so ends that loop.
  QTimer::singleShot(0, [&] {
    QWidget* w = app().FormWidget(dialog);
    // Both flags stay false if there is no widget. They are kept outside the lambda because after
    // ShowModal() the dialog is no longer visible.
    seen = {w != nullptr && w->isVisible(), w != nullptr && w->isModal()};
    QTest::keyClicks(app().ControlWidget(dialog.txtPort), "378");
    QTest::keyClick(app().ControlWidget(dialog.txtPort), Qt::Key_Return);
    QTest::mouseClick(static_cast<QPushButton*>(app().ControlWidget(dialog.cmdOK)), Qt::LeftButton);
  });
  dialog.ShowModal();
  EXPECT_TRUE(seen.visible);
  EXPECT_TRUE(seen.modal);
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(app().FormWidget(dialog)->isVisible());
  EXPECT_EQ(dialog.txtPort.text(), "378");
  ASSERT_FALSE(dialog.keys.empty());
  EXPECT_EQ(dialog.keys.back().first,
            tk::kKeyReturn);  // Return is the box's, not a default button's

  // Shown again, then closed with its close box: the form hides itself and the loop ends.
  QTimer::singleShot(0, [&] { app().FormWidget(dialog)->close(); });
  dialog.ShowModal();
  EXPECT_FALSE(dialog.visible());
  // A single entry from two showings: leaving through OK only hides the form and asks nothing.
  EXPECT_EQ(dialog.unload_modes, std::vector<int16_t>({tk::kUnloadCloseBox}));

  // Unloaded while shown modally: the loop ends too.
  QTimer::singleShot(0, [&] {
    // Named through Form to reach the base class Close(), given another reason than the close box.
    dialog.Form::Close(tk::kUnloadCode);  // the dialog refuses; hides
  });
  dialog.ShowModal();
  EXPECT_FALSE(dialog.visible());
}

TEST_F(QtBinderTest, SignalClosesTheMainWindowAsItsCloseBoxDoes) {
  // Has to come before the raise: with the default handling, SIGTERM would end the whole test
  // process.
  app().CloseOnSignals();
  main_.cancel_unload = 1;  // a handler may still cancel
  std::raise(SIGTERM);
  // The close is not expected inside raise() but from the event loop, so events are processed
  // until the question arrives. Fifty rounds at most keep a lost signal from hanging the test.
  for (int i = 0; i < 50 && main_.unload_modes.empty(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(main_.unload_modes, std::vector<int16_t>({tk::kUnloadCloseBox}));
  EXPECT_TRUE(main_.loaded());
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(QtBinderTest, MainWindowUnloadedUnderAMessageBoxEndsTheBox) {
  // A handler run from the box's loop (a signal, a timer) unloads the main window: the box goes
  // with it and MsgBox returns, nothing is freed twice.
  QTimer::singleShot(0, [&] { main_.Unload(); });
  app().MsgBox("Please select an interface before taking data");
  EXPECT_FALSE(main_.loaded());
  // Runs the deferred deletions after MsgBox() has returned, so a widget deleted a second time
  // would show itself here.
  Pump();
  EXPECT_EQ(app().FormWidget(main_), nullptr);
}

TEST_F(QtBinderTest, PopupMenuReturnsTheChosenItem) {
  tk::Menu* chosen_item = nullptr;
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "mnuInterface");
    QAction* usb = popup->findChild<QAction*>("mnuUSB");
    ASSERT_NE(usb, nullptr);
    // Clicks the middle of the item's own rectangle in the popup, as a user would; this closes the
    // menu and lets the blocked call return.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(usb).center());
  });
  // The app's version only reports which item was picked, as a pointer to the form's own Menu
  // member.
  chosen_item = app().PopupMenu(main_, main_.mnuInterface);
  EXPECT_EQ(chosen_item, &main_.mnuUSB);

  // Form::PopupMenu runs the chosen item's click.
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QAction* port = popup->findChild<QAction*>("mnuPort");
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(port).center());
  });
  main_.PopupMenu(main_.mnuInterface);
  // Still the first click on this item: the earlier popup chose another one.
  EXPECT_EQ(main_.port_clicks, 1);
}

TEST(QtAppTest, MessageBoxShowsTitleAndText) {
  struct Case {
    std::string text;
    std::string title;
    Qt::TextFormat format;
    QString shown_part;
  };
  // Plain text only has its line ends turned to \n. Text with tabs is shown as rich text, where
  // the columns become table cells, so a <td tag is looked for.
  const Case cases[] = {
      {"USB not available\r\nfor Windows95", "Zephrin Evaluation", Qt::PlainText,
       "USB not available\nfor Windows95"},
      {"Phase\tAverage\r\nGyro\t2048.5", "Self Test", Qt::RichText, "<td"},
  };
  for (const Case& c : cases) {
    QString title, text, description;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // Copied out while the box exists; it is gone once MsgBox() returns. The click on OK at the
      // end is what makes it return.
      title = box->windowTitle();
      text = box->text();
      format = box->textFormat();
      description = box->accessibleDescription();
      EXPECT_EQ(box->buttons().size(), 1);
      box->button(QMessageBox::Ok)->click();
    });
    // The case with the default title leaves the argument out, so the default value itself is
    // tested.
    if (c.title == tk::kAppTitle) {
      TestApp().MsgBox(c.text);
    } else {
      TestApp().MsgBox(c.text, c.title);
    }
    EXPECT_EQ(title.toStdString(), c.title);
    EXPECT_EQ(format, c.format);
    EXPECT_TRUE(text.contains(c.shown_part)) << text.toStdString();
    EXPECT_FALSE(description.contains('\r'));
  }
}

// The three buttons in order, the default one focused; each way out gives its button, Escape the
// last one (Cancel).
TEST(QtAppTest, QuestionBoxAnswersWithTheButtonChosen) {
  struct Case {
    const char* how;  // "click 0", "enter", "escape"
    int expected;
  };
  for (const Case& c :
       {Case{"click 0", 0}, Case{"click 2", 2}, Case{"enter", 1}, Case{"escape", 2}}) {
    SCOPED_TRACE(c.how);
    tk::Question q;
    q.text = "The data log file exists already:\r\n/tmp/Datalog_1.txt";
    q.title = "Log Data";
    q.buttons = {"Replace", "Use the next free index", "Cancel"};
    q.default_button = 1;
    QStringList captions;
    QString title;
    QString focused;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) captions << b->text();
      if (box->defaultButton() != nullptr) focused = box->defaultButton()->text();
      const std::string how = c.how;
      if (how == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
      } else if (how == "escape") {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        const QString wanted = QString::fromStdString(q.buttons[how == "click 0" ? 0 : 2]);
        for (QAbstractButton* b : box->buttons()) {
          if (b->text() == wanted) b->click();
        }
      }
    });
    EXPECT_EQ(TestApp().Ask(q), c.expected);
    EXPECT_EQ(title, "Log Data");
    EXPECT_EQ(captions.size(), 3);
    for (const std::string& b : q.buttons) {
      EXPECT_TRUE(captions.contains(QString::fromStdString(b))) << b;
    }
    EXPECT_EQ(focused, "Use the next free index");
  }
}

// The clock is replaced by a local nanosecond counter, so the limit can be tested to the
// nanosecond without waiting.
TEST(QtAppTest, YieldProcessesEventsAtMostOnceAMillisecond) {
  int64_t now = 1'000'000'000;
  TestApp().SetClockForTest([&] { return now; });
  int fired = 0;
  QObject receiver;
  auto post = [&] {
    // A queued call runs only when events are processed, so fired tells whether DoEvents() did so
    // or returned early.
    QMetaObject::invokeMethod(
        &receiver, [&] { ++fired; }, Qt::QueuedConnection);
  };
  post();
  TestApp().DoEvents();
  EXPECT_EQ(fired, 1);
  post();
  // 999,999 ns after the last run is one short of a millisecond, so the posted call stays queued.
  // One more makes exactly 1,000,000, which is enough, and the waiting call runs then.
  now += 999'999;
  TestApp().DoEvents();
  EXPECT_EQ(fired, 1);  // too soon: returned at once
  now += 1;
  TestApp().DoEvents();
  EXPECT_EQ(fired, 2);
  // The clock refers to the local counter, so the shared app must not keep it after this test.
  TestApp().SetClockForTest(nullptr);
}

TEST(QtAppTest, ScreenSizeAndDateServices) {
  // Pixels times 15: a screen 800 pixels wide would be reported as 12000 twips.
  EXPECT_FLOAT_EQ(TestApp().ScreenWidth(),
                  QGuiApplication::primaryScreen()->geometry().width() * kTw);
  EXPECT_FLOAT_EQ(TestApp().ScreenHeight(),
                  QGuiApplication::primaryScreen()->geometry().height() * kTw);
  EXPECT_FALSE(TestApp().ShortDate().empty());
  TestApp().SetBusy(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt stacks override cursors, so a second push here would survive the single SetBusy(false). The
  // null check below proves that busy is a plain on or off state and not a count.
  TestApp().SetBusy(true);
  TestApp().SetBusy(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  TestApp().ShowHelp("/opt/ze/ZephrinEval.hlp", 11, 0);  // a window, not a blocking box
  Pump();
  bool help_shown = false;
  // The help window belongs to no form, so it is looked for by name among the top-level widgets
  // and closed here, leaving nothing on screen for later tests.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "HelpWindow" && w->isVisible()) {
      help_shown = true;
      w->close();
    }
  }
  EXPECT_TRUE(help_shown);
  Pump();
}

}  // namespace
