#include "toolkit/qt/qt_util.h"

#include <QStringList>
#include <cmath>

namespace tk::qt {

int TwipsScale::Px(double twips) const {
  return static_cast<int>(std::lround(twips * px_per_twip_));
}

int16_t VbKeyCode(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<int16_t>(96 + key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int16_t>(key);  // 65..90
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<int16_t>(key);  // 48..57
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<int16_t>(112 + key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Asterisk:
      return keypad ? 106 : 56;
    case Qt::Key_Plus:
      return keypad ? 107 : 187;
    case Qt::Key_Minus:
      return keypad ? 109 : 189;
    case Qt::Key_Period:
      return keypad ? 110 : 190;
    case Qt::Key_Slash:
      return keypad ? 111 : 191;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return 186;
    case Qt::Key_Equal:
      return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return 188;
    case Qt::Key_Underscore:
      return 189;
    case Qt::Key_Greater:
      return 190;
    case Qt::Key_Question:
      return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return 222;
    default:
      return 0;
  }
}

int16_t VbShift(Qt::KeyboardModifiers modifiers) {
  int16_t s = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) s |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) s |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) s |= 4;
  return s;
}

int16_t VbButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

QString PlainMessageText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

QString MessageText(const std::string& text, bool* rich) {
  const QString plain = PlainMessageText(text);
  if (!plain.contains(QChar('\t'))) {
    *rich = false;
    return plain;
  }
  *rich = true;
  const QStringList lines = plain.split(QChar('\n'));
  qsizetype columns = 1;
  for (const QString& line : lines) columns = std::max(columns, line.count(QChar('\t')) + 1);
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
  for (const QString& line : lines) {
    const QStringList cells = line.split(QChar('\t'));
    html += QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
      // A line with fewer fields lets its last one run across the remaining columns.
      const qsizetype span = i + 1 == cells.size() ? columns - i : 1;
      html += span > 1 ? QStringLiteral("<td colspan=\"%1\"").arg(span) : QStringLiteral("<td");
      html += QStringLiteral(" style=\"padding-right:12px; white-space:pre\">");
      html += cells[i].isEmpty() ? QStringLiteral("&nbsp;") : cells[i].toHtmlEscaped();
      html += QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  return html;
}

}  // namespace tk::qt
