#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "toolkit_qt/box_closer.h"
#include "toolkit_qt/qt_test_env.h"
#include "ui/mdi_analyzer.h"
#include "ui/sysinfo_fake.h"

// The program started on the Qt backend (offscreen) in a working directory of its own, whose
// settings name a parallel link at 888 and a QV7730, so that the start shows no message.
// Message boxes are closed as they come up.
class QtProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_dir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    QFile settings(dir_.filePath(QStringLiteral("ZephrinEval.cfg")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(
        "Device = QV7730\r\nInterface =  1 \r\nPlot Samples =  2048 \r\n"
        "Port Address =  888 \r\n");
    settings.close();
    clock_.record = false;
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.program_folder = QCoreApplication::applicationDirPath().toStdString();
    test::StartProgram(p_, TestApp(), os);
    Pump();
  }
  void TearDown() override {
    if (p_->windows->IsLoaded("mdiAnalyzer")) forms::WindowsOf(*p_).mdiAnalyzer().Unload();
    Pump();
    p_.reset();
    Pump();
    QDir::setCurrent(old_dir_);
  }

  ui::mdiAnalyzer& main_window() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }

  QTemporaryDir dir_;
  QString old_dir_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;
  BoxCloser closer_;
};
