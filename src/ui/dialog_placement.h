#pragma once

struct Program;

namespace tk {
class Form;
}

namespace ui {

// Places a dialog with its top-left corner at the time plot window's, on the screen.
void PlaceAtTimePlotCorner(Program& p, tk::Form& dialog);

}  // namespace ui
