#pragma once

#include "toolkit/qt/qt_app.h"

// The process's one QtApp (a QApplication can exist only once), made in main().
tk::qt::QtApp& TestApp();

// Delivers posted events and deletes what was scheduled for deletion.
void Pump();
