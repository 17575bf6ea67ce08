#pragma once

#include <QString>
#include <string>

class QMdiArea;

namespace tk::qt {

// Model text (UTF-8) as Qt text.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// Scroll bars reach children that a small main window cannot hold; over a maximised child they
// would only take its room (and a child left outside would bring them back under it).
void UpdateScrollBars(QMdiArea* mdi);

}  // namespace tk::qt
