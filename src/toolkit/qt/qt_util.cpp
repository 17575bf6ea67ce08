#include "toolkit/qt/qt_util.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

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
  // Where each field starts with a tab stop every 8 characters, as a fixed-pitch box would show
  // it: fields that start at the same stop share a table column, a field that reaches past a stop
  // spans the columns it covers, and an empty field adds no column (two tabs after a short word
  // skip a stop, as they would on a typewriter).
  struct Field {
    QString text;
    qsizetype stop;
  };
  const QStringList lines = plain.split(QChar('\n'));
  std::vector<std::vector<Field>> rows;
  std::vector<qsizetype> stops;
  for (const QString& line : lines) {
    std::vector<Field> row;
    qsizetype at = 0;
    const QStringList fields = line.split(QChar('\t'));
    for (qsizetype i = 0; i < fields.size(); ++i) {
      if (i > 0) at = (at / 8 + 1) * 8;
      if (!fields[i].isEmpty() || (i == 0 && fields.size() > 1)) {
        row.push_back({fields[i], at});
        stops.push_back(at);
      }
      at += fields[i].size();
    }
    rows.push_back(row);
  }
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  auto column = [&](qsizetype stop) {
    return std::lower_bound(stops.begin(), stops.end(), stop) - stops.begin();
  };
  const auto columns = static_cast<qsizetype>(stops.size());
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
  for (const std::vector<Field>& row : rows) {
    html += QStringLiteral("<tr>");
    if (row.empty()) html += QStringLiteral("<td colspan=\"%1\">&nbsp;</td>").arg(columns);
    for (size_t i = 0; i < row.size(); ++i) {
      const qsizetype first = column(row[i].stop);
      // A cell reaches to the next field of its line; the last one runs across the rest.
      const qsizetype end = i + 1 < row.size() ? column(row[i + 1].stop) : columns;
      const qsizetype span = std::max<qsizetype>(1, end - first);
      html += span > 1 ? QStringLiteral("<td colspan=\"%1\"").arg(span) : QStringLiteral("<td");
      html += QStringLiteral(" style=\"padding-right:12px; white-space:pre\">");
      html += row[i].text.isEmpty() ? QStringLiteral("&nbsp;") : row[i].text.toHtmlEscaped();
      html += QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  return html;
}

}  // namespace tk::qt
