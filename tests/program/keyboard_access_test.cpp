// The program on the Qt backend (offscreen) without a mouse and with a screen reader: one Tab
// ring through the strip and both plot windows, Ctrl+Tab between them, F10 and the Alt keys of
// the menu bar, the context-menu key on a plot, the Window menu, and what the accessibility tree
// says of every control (a name, no internal name as description, read-only where only shown).

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/program.h"
#include "forms/windows.h"
#include "program/qt_program_fixture.h"
#include "toolkit_qt/qt_test_env.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_log_setup.h"
#include "ui/frm_noise.h"
#include "ui/frm_port.h"
#include "ui/frm_usb_debug.h"
#include "ui/frm_usb_select.h"
#include "ui/mdi_analyzer.h"

namespace {

tk::qt::QtApp& app() { return TestApp(); }

void Later(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

// Every control of `form` and of its frames.
void Controls(const tk::Container& c, std::vector<const tk::Control*>& out) {
  for (const tk::Control* child : c.children()) {
    out.push_back(child);
    if (const auto* inner = dynamic_cast<const tk::Container*>(child)) Controls(*inner, out);
  }
}

// The widgets of the form's controls that a keyboard user reaches with Tab.
std::set<QWidget*> TabStops(const tk::Form& form) {
  std::vector<const tk::Control*> all;
  Controls(form, all);
  std::set<QWidget*> stops;
  for (const tk::Control* c : all) {
    QWidget* w = app().ControlWidget(*c);
    if (w != nullptr && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      stops.insert(w);
    }
  }
  return stops;
}

// What a screen reader names a widget by: its name, or for a combo box the label it is
// labelled by.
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

class KeyboardAccessTest : public QtProgramTest {
 protected:
  void SetUp() override {
    qunsetenv("ZEPHRIN_CONTROL_NAMES");
    QtProgramTest::SetUp();
    if (HasFatalFailure()) return;
    main_window().mnuFFTon.Click();  // both plot windows shown
    Pump();
    main_ = app().FormWidget(main_window());
    QApplication::setActiveWindow(main_);
  }
  tk::Form& data() { return forms::WindowsOf(*p_).frmData(); }
  tk::Form& fft() { return forms::WindowsOf(*p_).frmFFT(); }
  QMdiSubWindow* Sub(const tk::Form& f) {
    return qobject_cast<QMdiSubWindow*>(app().FormWidget(f));
  }
  QMenuBar* Bar() { return main_->findChild<QMenuBar*>(); }

  QWidget* main_ = nullptr;
};

// Tab from the first control visits every stop of the strip and of both plot windows once and
// comes back; Shift+Tab walks the same ring the other way.
TEST_F(KeyboardAccessTest, TabAndShiftTabCycleThroughEveryControlOnce) {
  std::set<QWidget*> expected = TabStops(main_window());
  for (const tk::Form* f : {&data(), &fft()}) {
    const std::set<QWidget*> in = TabStops(*f);
    expected.insert(in.begin(), in.end());
  }
  ASSERT_TRUE(
      expected.count(app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmData()).pic1)));
  ASSERT_TRUE(
      expected.count(app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmFFT()).pic1)));
  QWidget* first = app().ControlWidget(main_window().txtDevice);
  for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);
    std::vector<QWidget*> visited{first};
    for (size_t i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), key,
                      key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited.back(), first) << "round to the start after every stop";
    visited.pop_back();
    const std::set<QWidget*> seen(visited.begin(), visited.end());
    EXPECT_EQ(seen.size(), visited.size()) << "each stop once";
    EXPECT_EQ(seen, expected);
  }
}

struct ChildKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
};

class ChildKeyTest : public KeyboardAccessTest, public testing::WithParamInterface<ChildKey> {};

TEST_P(ChildKeyTest, GoesToTheOtherPlotWindowAndBack) {
  const ChildKey& c = GetParam();
  QMdiArea* area = Sub(data())->mdiArea();
  area->setActiveSubWindow(Sub(data()));
  app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmData()).pic1)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
  EXPECT_EQ(area->activeSubWindow(), Sub(fft()));
  EXPECT_TRUE(Sub(fft())->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
  EXPECT_EQ(area->activeSubWindow(), Sub(data()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChildKeyTest,
    testing::Values(ChildKey{"CtrlTab", Qt::Key_Tab, Qt::ControlModifier},
                    ChildKey{"CtrlF6", Qt::Key_F6, Qt::ControlModifier},
                    ChildKey{"CtrlShiftTab", Qt::Key_Backtab,
                             Qt::ControlModifier | Qt::ShiftModifier},
                    ChildKey{"CtrlShiftF6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier}),
    [](const testing::TestParamInfo<ChildKey>& info) { return std::string(info.param.name); });

// F10 opens the first menu of the bar; Alt and a letter open a title that has no access key of
// its own (FFT) and choose a command title (Exit) without changing its caption.
TEST_F(KeyboardAccessTest, F10AndAltKeysReachTheMenuBar) {
  QMenuBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const tk::Menu* opened;
  };
  const Case cases[] = {{Qt::Key_F10, Qt::NoModifier, &main_window().mnuInterface},
                        {Qt::Key_F, Qt::AltModifier, &main_window().mnuFFT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened->name());
    app().ControlWidget(main_window().txtLoopDelay)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
    Pump();
    EXPECT_EQ(bar->activeAction(), app().MenuAction(*c.opened));
    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "its menu is open";
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Pump();
  }
  EXPECT_EQ(app().MenuAction(main_window().mnuFFT)->text(), QStringLiteral("FFT"));
}

// The context-menu key and Shift+F10 on a plot pop up the scale menus its axis labels offer.
struct PlotKey {
  const char* name;
  bool spectrum;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  std::vector<std::string> shown;  // the pop-up's items or submenus
};

class PlotKeyTest : public KeyboardAccessTest, public testing::WithParamInterface<PlotKey> {};

TEST_P(PlotKeyTest, PopsUpTheScaleMenus) {
  const PlotKey& c = GetParam();
  QWidget* plot = c.spectrum
                      ? app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmFFT()).pic1)
                      : app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmData()).pic1);
  plot->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), plot);
  std::vector<std::string> shown;
  bool at_plot = false;
  Later([&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (popup == nullptr) return;
    for (QAction* a : popup->actions()) shown.push_back(a->objectName().toStdString());
    at_plot = plot->rect().contains(plot->mapFromGlobal(popup->pos()));
    popup->close();
  });
  QTest::keyClick(plot, c.key, c.mods);
  Pump();
  std::vector<std::string> expected = c.shown;
  if (expected.size() > 2) shown.resize(std::min(shown.size(), expected.size()));
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(at_plot) << "at the plot, not at the mouse";
}

INSTANTIATE_TEST_SUITE_P(
    Plots, PlotKeyTest,
    testing::Values(PlotKey{"TimeMenuKey",
                            false,
                            Qt::Key_Menu,
                            Qt::NoModifier,
                            {"mnuScaleFull", "mnuScaleHalf", "mnuScaleQuarter"}},
                    PlotKey{"TimeShiftF10",
                            false,
                            Qt::Key_F10,
                            Qt::ShiftModifier,
                            {"mnuScaleFull", "mnuScaleHalf", "mnuScaleQuarter"}},
                    PlotKey{"SpectrumMenuKey",
                            true,
                            Qt::Key_Menu,
                            Qt::NoModifier,
                            {"mnuFFTXscale", "mnuFFTYscale"}}),
    [](const testing::TestParamInfo<PlotKey>& info) { return std::string(info.param.name); });

// The Window menu lists both plot windows, ticked while shown, and brings a closed one back laid
// out: the time plot with its Y labels, the spectrum stacked below it inside the viewport.
TEST_F(KeyboardAccessTest, WindowMenuBringsBackClosedPlotWindows) {
  auto* menu = Bar()->findChild<QMenu*>(QStringLiteral("WindowMenu"));
  ASSERT_NE(menu, nullptr);
  auto items = [menu] {
    Q_EMIT menu->aboutToShow();
    std::vector<QAction*> a;
    for (QAction* action : menu->actions()) {
      if (action->objectName().startsWith(QLatin1String("WindowItem"))) a.push_back(action);
    }
    return a;
  };
  std::vector<QAction*> shown = items();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0]->isChecked());
  EXPECT_TRUE(shown[1]->isChecked());
  EXPECT_TRUE(shown[0]->text().contains(QStringLiteral("Time Data")));

  for (const char* name : {"frmData", "frmFFT"}) {
    SCOPED_TRACE(name);
    const int index = std::string(name) == "frmData" ? 0 : 1;
    Sub(index == 0 ? data() : fft())->close();
    Pump();
    ASSERT_FALSE(p_->windows->IsLoaded(name));
    std::vector<QAction*> now = items();
    EXPECT_FALSE(now[static_cast<size_t>(index)]->isChecked());
    now[static_cast<size_t>(index)]->trigger();
    Pump();
    ASSERT_TRUE(p_->windows->IsLoaded(name));
    EXPECT_TRUE(Sub(index == 0 ? data() : fft())->isVisible());
    EXPECT_TRUE(items()[static_cast<size_t>(index)]->isChecked());
  }
  const ui::frmData& d = ui::Handlers(forms::WindowsOf(*p_).frmData());
  for (int i = 0; i <= 8; ++i) EXPECT_FALSE(d.lblYscale(i).caption().empty()) << i;
  EXPECT_TRUE(p_->state.FftOn);
  QWidget* viewport = Sub(data())->mdiArea()->viewport();
  EXPECT_TRUE(viewport->rect().contains(Sub(data())->geometry()));
  EXPECT_TRUE(viewport->rect().contains(Sub(fft())->geometry()));
  // The scaling menus are there too, for the keyboard.
  std::set<std::string> offered;
  for (QAction* a : menu->actions()) {
    if (a->menu() != nullptr) offered.insert(a->objectName().toStdString());
  }
  EXPECT_EQ(offered, (std::set<std::string>{"mnuDataYScale_window", "mnuFFTXscale_window",
                                            "mnuFFTYscale_window"}));

  // Once shown, the noise windows follow, named as under FFT; a closed one comes back shown.
  ui::NoiseInput input;
  for (int i = 0; i < 2048; ++i) input.values.push_back(static_cast<float>((i * 37) % 29));
  input.period_s = 0.01;
  ui::ShowNoiseDensity(*p_, input);
  ui::ShowAllanDeviation(*p_, input);
  Pump();
  std::vector<QAction*> all = items();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(all[0]->text().contains(QStringLiteral("Time Data")));
  EXPECT_TRUE(all[1]->text().contains(QStringLiteral("Freq Data")));
  EXPECT_TRUE(all[2]->text().endsWith(QStringLiteral("Noise Density")));
  EXPECT_TRUE(all[3]->text().endsWith(QStringLiteral("Allan Deviation")));
  for (const char* name : {"frmDensity", "frmAllan"}) {
    SCOPED_TRACE(name);
    const size_t index = std::string(name) == "frmDensity" ? 2 : 3;
    auto form = [this, index]() -> tk::Form& {
      return index == 2 ? static_cast<tk::Form&>(forms::WindowsOf(*p_).frmDensity())
                        : static_cast<tk::Form&>(forms::WindowsOf(*p_).frmAllan());
    };
    EXPECT_TRUE(items()[index]->isChecked());
    Sub(form())->close();
    Pump();
    ASSERT_FALSE(p_->windows->IsLoaded(name));
    std::vector<QAction*> now = items();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_FALSE(now[index]->isChecked());
    now[index]->trigger();
    Pump();
    ASSERT_TRUE(p_->windows->IsLoaded(name));
    EXPECT_TRUE(Sub(form())->isVisible());
    EXPECT_TRUE(items()[index]->isChecked());
  }
  // The plot windows' items keep their places and marks.
  all = items();
  EXPECT_TRUE(all[0]->isChecked());
  EXPECT_TRUE(all[1]->isChecked());
}

// What the accessibility tree says of every control a user reaches in each window: a name,
// never the internal control name as description, and read-only for fields that only show.
struct AuditCase {
  const char* name;
  std::function<tk::Form&(Program&)> form;
  bool modal;
};
void PrintTo(const AuditCase& c, std::ostream* os) { *os << c.name; }

class AuditTest : public KeyboardAccessTest, public testing::WithParamInterface<AuditCase> {};

TEST_P(AuditTest, EveryControlIsNamedForPeople) {
  tk::Form& form = GetParam().form(*p_);
  auto audit = [&] {
    std::vector<const tk::Control*> all;
    Controls(form, all);
    for (const tk::Control* c : all) {
      QWidget* w = app().ControlWidget(*c);
      if (w == nullptr || !w->isVisible()) continue;
      SCOPED_TRACE(c->FullName());
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(iface, nullptr);
      const QString description = iface->text(QAccessible::Description);
      EXPECT_NE(description.toStdString(), c->FullName()) << "the internal name";
      if (!(w->focusPolicy() & Qt::TabFocus)) continue;  // labels, frames, lines
      EXPECT_FALSE(AccessibleName(w).trimmed().isEmpty()) << "no name";
      if (c->read_only()) EXPECT_TRUE(iface->state().readOnly);
      if (c->kind() == tk::Kind::kTextBox && !c->read_only()) EXPECT_TRUE(iface->state().editable);
    }
    // The window itself is described for people too.
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(app().FormWidget(form));
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->text(QAccessible::Description).toStdString(), form.name());
  };
  if (GetParam().modal) {
    Later([&] {
      audit();
      QTest::keyClick(app().FormWidget(form), Qt::Key_Escape);
      if (form.visible()) form.Hide();  // never a test left waiting on its dialog
    });
    form.ShowModal();
  } else {
    audit();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AuditTest,
    testing::Values(
        AuditCase{"mdiAnalyzer",
                  [](Program& p) -> tk::Form& { return forms::WindowsOf(p).mdiAnalyzer(); }, false},
        AuditCase{"frmData", [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmData(); },
                  false},
        AuditCase{"frmFFT", [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmFFT(); },
                  false},
        AuditCase{"frmPort", [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmPort(); },
                  true},
        AuditCase{"frmLogSetup",
                  [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmLogSetup(); }, true},
        AuditCase{"frmUSBselect",
                  [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmUSBselect(); }, true},
        AuditCase{"frmUSBdebug",
                  [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmUSBdebug(); }, true}),
    [](const testing::TestParamInfo<AuditCase>& info) { return std::string(info.param.name); });

// The same-named fields of the card dialogs are told apart by their row and column.
TEST_F(KeyboardAccessTest, CardFieldsAreNamedByRowAndColumn) {
  auto& select = ui::Handlers(forms::WindowsOf(*p_).frmUSBselect());
  auto& console = ui::Handlers(forms::WindowsOf(*p_).frmUSBdebug());
  struct Case {
    const tk::Control& field;
    const char* name;
  };
  const Case cases[] = {
      {select.txtDescript0(0), "EzUsb0 Device"},       {select.txtSpeed(3), "EzUsb3 Speed"},
      {console.txtDescript1(2), "EzUsb2 Descriptor1"}, {console.txtWriteSpi(16), "Write word 16"},
      {console.txtReadSpi(1), "Readback word 1"},      {main_window().txtFileIndex, "File Index"}};
  std::set<std::string> names;
  for (const Case& c : cases) EXPECT_EQ(c.field.accessible_name(), c.name) << c.field.FullName();
  std::vector<const tk::Control*> all;
  Controls(console, all);
  for (const tk::Control* c : all) {
    if (c->kind() != tk::Kind::kTextBox) continue;
    EXPECT_TRUE(
        names.insert(c->accessible_name().empty() ? c->FullName() : c->accessible_name()).second)
        << c->FullName() << " shares its name";
  }
}

// The end of a run is said aloud with the figures the plot's text alternative carries.
TEST_F(KeyboardAccessTest, TheEndOfARunIsAnnouncedAndThePlotDescribed) {
  main_window().cmdSingleSweep.Click();
  Pump();
  auto* announcer = main_->findChild<QLabel*>(QStringLiteral("Announcer"));
  ASSERT_NE(announcer, nullptr);
  const QString said = announcer->accessibleName();
  EXPECT_TRUE(said.startsWith(QStringLiteral("Plot Data finished."))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("2048 samples"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("Average"))) << said.toStdString();
  QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(
      app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmData()).pic1));
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->text(QAccessible::Name), QStringLiteral("Time plot"));
  EXPECT_TRUE(said.endsWith(plot->text(QAccessible::Description)) ||
              said.contains(plot->text(QAccessible::Description)))
      << plot->text(QAccessible::Description).toStdString();
  QAccessibleInterface* spectrum = QAccessible::queryAccessibleInterface(
      app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmFFT()).pic1));
  EXPECT_TRUE(spectrum->text(QAccessible::Description).contains(QStringLiteral("Peak")))
      << spectrum->text(QAccessible::Description).toStdString();
}

}  // namespace
