/*
 * Runs the suite around one QtApp on main's stack, reached through g_app, which is set only while
 * tests run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QtGlobal>

#include "toolkit_qt/qt_test_env.h"

namespace {
tk::qt::QtApp* g_app = nullptr;
}

tk::qt::QtApp& TestApp() { return *g_app; }

void Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  // processEvents() can leave deferred deletions queued, so they are sent here explicitly, after
  // the ordinary events have settled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int main(int argc, char** argv) {
  // Test discovery runs this binary too, without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  tk::qt::QtApp app(argc, argv);
  g_app = &app;
  const int rc = RUN_ALL_TESTS();
  g_app = nullptr;
  return rc;
}
