#include "ui/dialog_placement.h"

#include <algorithm>

#include "core/program.h"
#include "forms/windows.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"

namespace ui {

void PlaceAtTimePlotCorner(Program& p, tk::Form& dialog) {
  // The time plot window's position counts from the main window's client area and the dialog's
  // from the screen, so the main window's frame, menu bar and strip are added: all of its outer
  // height above the client area but one bottom border.
  const frmData& data = Handlers(forms::WindowsOf(p).frmData());
  float left = data.left();
  float top = data.top();
  if (p.windows->IsLoaded("mdiAnalyzer")) {
    const mdiAnalyzer& main = Handlers(forms::WindowsOf(p).mdiAnalyzer());
    const float border = std::max(0.0f, (main.width() - main.client_width()) / 2);
    left += main.left() + border;
    top += main.top() + std::max(0.0f, main.height() - main.client_height() - border);
  }
  dialog.SetLeft(left);
  dialog.SetTop(top);
}

}  // namespace ui
