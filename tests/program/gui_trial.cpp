// The program on a real X server with a window manager (run by gui_trial.sh under Xvfb and
// openbox, at one screen size and scale factor per run): the whole program on the simulated
// bench, driven through its widgets. After each step the time plot's X labels and its statistics
// panel (and the spectrum's, when shown) must lie inside the MDI area's viewport, measured
// through Qt, and a screenshot of the screen is kept.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "forms/windows.h"
#include "platform/clock.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "toolkit/qt/qt_app.h"
#include "toolkit_qt/box_closer.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace {

tk::qt::QtApp* g_app = nullptr;

std::string Str(const QRect& r) {
  return QStringLiteral("%1x%2+%3+%4")
      .arg(r.width())
      .arg(r.height())
      .arg(r.x())
      .arg(r.y())
      .toStdString();
}

// Processes events until `done` holds; false after `timeout_ms` (generous: the machine may be
// busy, and nothing here measures time).
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000) {
  QDeadlineTimer deadline(timeout_ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

class GuiTrial : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir::setCurrent(dir_.path());
    QFile settings(dir_.filePath(QStringLiteral("ZephrinEval.cfg")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // A parallel link and a gyro, so the start shows no message; short sweeps keep it cheap.
    settings.write(
        "Device = QV7730\r\nInterface =  1 \r\nPlot Samples =  256 \r\n"
        "Port Address =  888 \r\n");
    settings.close();
    shots_ = qEnvironmentVariable("ZE_TRIAL_SHOTS");
    name_ = qEnvironmentVariable("ZE_TRIAL_NAME", QStringLiteral("trial"));
    if (!shots_.isEmpty()) QDir().mkpath(shots_);

    bench_ = std::make_unique<sim::Bench>(clock_, sim::BenchConfig());
    port_ = std::make_unique<sim::SimPortAccess>(*bench_);
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.port_access = port_.get();
    os.program_folder = QCoreApplication::applicationDirPath().toStdString();
    p_ = std::make_unique<Program>(*g_app, os);
    p_->windows = std::make_unique<ui::ProgramWindows>(*p_);
    bench_->SetModelSource([this] { return std::string_view(p_->state.DeviceModel); });
    Main(*p_);
    ASSERT_TRUE(closer_.texts.empty()) << closer_.texts[0];
    ASSERT_TRUE(WaitFor([this] { return main_window() != nullptr && main_window()->isVisible(); }));
  }
  void TearDown() override {
    if (p_->windows->IsLoaded("mdiAnalyzer")) forms::WindowsOf(*p_).mdiAnalyzer().Unload();
    QTest::qWait(20);
    p_.reset();
  }

  ui::mdiAnalyzer& w() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  ui::frmData& data() { return ui::Handlers(forms::WindowsOf(*p_).frmData()); }
  QMainWindow* main_window() const {
    if (!p_->windows->IsLoaded("mdiAnalyzer")) return nullptr;
    return qobject_cast<QMainWindow*>(g_app->FormWidget(forms::WindowsOf(*p_).mdiAnalyzer()));
  }
  QMdiArea* area() const { return main_window()->findChild<QMdiArea*>(); }
  QMdiSubWindow* Sub(const tk::Form& f) const {
    return qobject_cast<QMdiSubWindow*>(g_app->FormWidget(f));
  }

  // Where the windows stand, to see when the window manager and the layout have settled.
  std::vector<QRect> Geometry() const {
    std::vector<QRect> g{main_window()->frameGeometry(), main_window()->geometry(),
                         area()->viewport()->geometry()};
    for (QMdiSubWindow* s : area()->subWindowList())
      g.push_back(s->isVisible() ? s->geometry() : QRect());
    return g;
  }
  // The window manager has framed the main window and nothing moved for a while.
  void Settle() {
    ASSERT_TRUE(WaitFor([this] {
      return main_window()->frameGeometry().height() > main_window()->geometry().height();
    })) << "the window manager never framed the main window";
    std::vector<QRect> last;
    int still = 0;
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<QRect> now = Geometry();
      still = now == last ? still + 1 : 0;
      last = now;
      return still >= 10;
    })) << "the windows never came to rest";
  }

  void Shot(const std::string& step) {
    if (shots_.isEmpty()) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap pixmap = screen->grabWindow(0);
    pixmap.save(QDir(shots_).filePath(name_ + "-" + QString::fromStdString(step) + ".png"));
  }

  // The widget lies wholly inside the viewport and inside its window's client area. When the
  // viewport is smaller than the window's smallest layout, the window cannot fit: then the area
  // must offer the scroll bars that reach it.
  void ExpectShown(const tk::Form& form, const tk::Control& control, const std::string& step,
                   QSize min_fit) {
    QWidget* widget = g_app->ControlWidget(control);
    ASSERT_NE(widget, nullptr) << control.FullName();
    if (!control.visible()) return;
    QWidget* viewport = area()->viewport();
    QWidget* client = g_app->ClientWidget(form);
    const QRect in_client(widget->mapTo(client, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(client->rect().contains(in_client))
        << step << ": " << control.FullName() << " " << Str(in_client) << " outside its window's "
        << Str(client->rect()) << " (window " << Str(Sub(form)->geometry()) << ", model "
        << form.width() << " x " << form.height() << " twips)";
    const QRect in_view(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    const bool fits =
        min_fit.width() <= viewport->width() && min_fit.height() <= viewport->height();
    const bool any_maximized = Sub(data())->isMaximized();
    if (fits || Sub(form)->isMaximized()) {
      EXPECT_TRUE(viewport->rect().contains(in_view))
          << step << ": " << control.FullName() << " " << Str(in_view) << " outside the viewport "
          << Str(viewport->rect());
    } else if (!any_maximized) {
      // (Over a maximised child there are no scroll bars: a window too tall for so small a
      // viewport is then only checked inside itself, above.)
      const QRect reach = viewport->rect().adjusted(
          -area()->horizontalScrollBar()->value(), -area()->verticalScrollBar()->value(),
          area()->horizontalScrollBar()->maximum() - area()->horizontalScrollBar()->value(),
          area()->verticalScrollBar()->maximum() - area()->verticalScrollBar()->value());
      EXPECT_TRUE(reach.contains(in_view))
          << step << ": " << control.FullName() << " " << Str(in_view)
          << " beyond the scroll range " << Str(reach);
    }
  }

  void Check(const std::string& step) {
    Settle();
    Shot(step);
    SCOPED_TRACE(step);
    // The smallest layouts the windows keep, in twips at this screen's pixels: the time plot's
    // 8360 x 2800 and the spectrum's 8200 x 3000, stacked unless the time plot is maximised.
    // Where the viewport is smaller they cannot fit, and the scroll bars must reach them.
    const double px = main_window()->logicalDpiX() / 1440.0;
    auto twips = [px](int w, int h) {
      return QSize(static_cast<int>(w * px + 0.5), static_cast<int>(h * px + 0.5));
    };
    const bool spectrum =
        p_->windows->IsLoaded("frmFFT") && forms::WindowsOf(*p_).frmFFT().visible();
    const ui::frmData& d = data();
    ASSERT_TRUE(Sub(d)->isVisible());
    const bool stacked = spectrum && !Sub(d)->isMaximized();
    const QSize data_min = stacked ? twips(8360, 5800) : twips(8360, 2800);
    for (int i = 0; i <= 4; ++i) ExpectShown(d, d.lblPlotX(i), step, data_min);
    ExpectShown(d, d.frameStats, step, data_min);
    if (spectrum) {
      const ui::frmFFT& f = ui::Handlers(forms::WindowsOf(*p_).frmFFT());
      const QSize fft_min = stacked ? twips(8360, 5800) : twips(8200, 3000);
      for (int i = 0; i <= 4; ++i) ExpectShown(f, f.lblPlotX(i), step, fft_min);
      ExpectShown(f, f.frameFreqStats, step, fft_min);
    }
  }

  void Trigger(const tk::Menu& menu) {
    QAction* action = g_app->MenuAction(menu);
    ASSERT_NE(action, nullptr) << menu.name();
    action->trigger();
  }

  QTemporaryDir dir_;
  platform::SystemClock clock_;
  platform::UnameSysInfo sysinfo_;
  std::unique_ptr<sim::Bench> bench_;
  std::unique_ptr<sim::SimPortAccess> port_;
  std::unique_ptr<Program> p_;
  BoxCloser closer_{20};  // the whole program runs on a real display: a slower poll
  QString shots_, name_;
};

TEST_F(GuiTrial, PlotsStayInsideTheViewport) {
  Check("1-start");

  auto* sweep = qobject_cast<QPushButton*>(g_app->ControlWidget(w().cmdSingleSweep));
  ASSERT_NE(sweep, nullptr);
  const int32_t before = p_->state.SampleCount;
  sweep->click();  // the sweep runs inside the click
  EXPECT_EQ(p_->state.SampleCount, 256) << "from " << before;
  Check("2-sweep");

  Trigger(w().mnuFFTon);
  Check("3-fft-on");
  Trigger(w().mnuFFToff);
  Check("4-fft-off");

  QMainWindow* main = main_window();
  const QSize full = main->size();
  main->resize(full * 3 / 4);
  ASSERT_TRUE(WaitFor([&] { return main->size() != full; }));
  Check("5-smaller");
  Trigger(w().mnuFFTon);
  Check("6-smaller-fft-on");
  Trigger(w().mnuFFToff);
  const QSize smaller = main->size();
  main->resize(full);
  // At a fractional scale the window system may round the size a pixel off what was asked.
  ASSERT_TRUE(WaitFor([&] { return main->size().height() > smaller.height(); }));
  Check("7-larger");

  // Maximised as the user does it; FFT On and Off leave it maximised.
  QMdiSubWindow* plot = Sub(data());
  plot->showMaximized();
  Check("8-maximized");
  Trigger(w().mnuFFTon);
  Check("9-maximized-fft-on");
  EXPECT_TRUE(plot->isMaximized());
  EXPECT_TRUE(Sub(forms::WindowsOf(*p_).frmFFT())->isVisible());
  Trigger(w().mnuFFToff);
  Check("10-maximized-fft-off");
  EXPECT_TRUE(plot->isMaximized());
  plot->showNormal();

  // Closed with its close box, the time plot comes back at the next sweep.
  plot->close();
  ASSERT_TRUE(WaitFor([this] { return !p_->windows->IsLoaded("frmData"); }));
  sweep->click();
  Check("11-reopened");
  EXPECT_TRUE(closer_.texts.empty()) << closer_.texts[0];
}

// FFT On over a maximised time plot, then the time plot restored: the spectrum keeps its frame
// (title bar and all, not maximised with the time plot) inside the viewport.
TEST_F(GuiTrial, RestoredSpectrumKeepsItsFrame) {
  QMdiSubWindow* plot = Sub(data());
  plot->showMaximized();
  Check("r1-maximized");
  Trigger(w().mnuFFTon);
  Check("r2-maximized-fft-on");
  plot->showNormal();
  Check("r3-restored");
  QMdiSubWindow* spectrum = Sub(forms::WindowsOf(*p_).frmFFT());
  ASSERT_TRUE(spectrum->isVisible());
  EXPECT_FALSE(spectrum->isMaximized());
  EXPECT_FALSE(plot->isMaximized());
  // Its frame is drawn: the client area sits below a title bar inside the window, and the title
  // bar in the viewport, clear of the time plot where both fit at their smallest (8360 x 5800
  // twips stacked; on a smaller viewport the spectrum reaches below, where the scroll bars are).
  const QRect view = area()->viewport()->rect();
  EXPECT_GT(spectrum->widget()->geometry().top(), 10);
  EXPECT_TRUE(view.contains(spectrum->geometry().topLeft())) << Str(spectrum->geometry());
  const double px = main_window()->logicalDpiY() / 1440.0;
  if (view.height() >= static_cast<int>(5800 * px + 0.5)) {
    EXPECT_TRUE(view.contains(spectrum->geometry()))
        << Str(spectrum->geometry()) << " in " << Str(view);
    EXPECT_GE(spectrum->geometry().top(), plot->geometry().bottom())
        << Str(spectrum->geometry()) << " under " << Str(plot->geometry());
  }
  Trigger(w().mnuFFToff);
}

// Each dialog fits the screen (at 1366 x 768 and scale 1.5 a 910 x 512 one), its frame wholly on
// it, and each of its buttons can be brought into view by its scroll bars.
TEST_F(GuiTrial, DialogsFitTheScreen) {
  struct Case {
    const char* name;
    std::function<tk::Form&()> form;
  };
  const Case cases[] = {
      {"frmPort", [this]() -> tk::Form& { return forms::WindowsOf(*p_).frmPort(); }},
      {"frmLogSetup", [this]() -> tk::Form& { return forms::WindowsOf(*p_).frmLogSetup(); }},
      {"frmUSBselect", [this]() -> tk::Form& { return forms::WindowsOf(*p_).frmUSBselect(); }},
      {"frmUSBdebug", [this]() -> tk::Form& { return forms::WindowsOf(*p_).frmUSBdebug(); }},
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::Form& form = c.form();
    bool checked = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = g_app->FormWidget(form);
      if (dialog == nullptr) {
        form.Hide();
        return;
      }
      // Framed, and placed again for the frame.
      EXPECT_TRUE(WaitFor([&] {
        return dialog->isVisible() && dialog->frameGeometry().height() > dialog->height();
      }));
      QTest::qWait(300);
      EXPECT_TRUE(screen.contains(dialog->frameGeometry()))
          << Str(dialog->frameGeometry()) << " on " << Str(screen);
      auto* scroll = dialog->findChild<QScrollArea*>();
      EXPECT_NE(scroll, nullptr);
      // A dialog the screen holds shows no scroll bar.
      if (scroll != nullptr && scroll->widget() != nullptr) {
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        const QSize page = scroll->widget()->size() + frame;
        if (page.width() <= screen.width() && page.height() <= screen.height()) {
          EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << Str(dialog->geometry());
          EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << Str(dialog->geometry());
        }
      }
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        if (scroll != nullptr) scroll->ensureWidgetVisible(button, 0, 0);
        const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(at)) << button->objectName().toStdString() << " "
                                                 << Str(at) << " beyond " << Str(dialog->rect());
      }
      Shot(std::string("dialog-") + c.name);
      checked = true;
      QTest::keyClick(dialog, Qt::Key_Escape);
      if (form.visible()) form.Hide();
    });
    form.ShowModal();
    EXPECT_TRUE(checked);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tk::qt::QtApp app(argc, argv);
  g_app = &app;
  const int rc = RUN_ALL_TESTS();
  g_app = nullptr;
  return rc;
}
