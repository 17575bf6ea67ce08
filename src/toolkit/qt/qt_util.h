#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <string>

namespace tk::qt {

// Twips (1/1440 inch) to logical pixels and back at the screen's logical DPI: 15 twips a pixel
// at 96 DPI.
class TwipsScale {
 public:
  explicit TwipsScale(double dpi = 96.0) : px_per_twip_(dpi > 0 ? dpi / 1440.0 : 96.0 / 1440.0) {}
  double px_per_twip() const { return px_per_twip_; }
  int Px(double twips) const;
  double Twips(double px) const { return px / px_per_twip_; }

 private:
  double px_per_twip_;
};

// The key code a KeyDown handler receives for a Qt key (13 for Return, 65 for A, 48 for 0, 112
// for F1, ...); 0 for keys that have none.
int16_t VbKeyCode(int qt_key, Qt::KeyboardModifiers modifiers);
// Shift state as mouse and key events report it: 1 Shift, 2 Ctrl, 4 Alt.
int16_t VbShift(Qt::KeyboardModifiers modifiers);
// 1 left, 2 right, 4 middle; 0 for other buttons.
int16_t VbButton(Qt::MouseButton button);

// Message box text: CR LF and lone CR or LF become line breaks. Text without tabs stays plain;
// text with tabs becomes a rich-text table whose columns are the tab stops (every 8 characters)
// the fields start at, so the columns line up in a proportional font as they would with fixed
// pitch: a heading placed with two tabs after a short word sits over the column below it.
// `rich` tells which.
QString MessageText(const std::string& text, bool* rich);
// The text with line breaks normalised to "\n" (what the box says, as plain text).
QString PlainMessageText(const std::string& text);

}  // namespace tk::qt
