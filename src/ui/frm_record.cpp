#include "ui/frm_record.h"

#include <algorithm>

#include "core/program.h"
#include "forms/windows.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

constexpr float kTwipsPerPixel = 15;  // at 96 DPI; the chart needs a column per pixel or so

}  // namespace

frmRecord::frmRecord(Program& p) : forms::frmRecordDesign(p.app), p_(p) {}

void frmRecord::Form_Load() {
  // The lower part of the main window, over the spectrum's place.
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  const float height = std::max(kSmallestHeight, main.client_height() * 0.4f);
  Move(0, std::max(0.0f, main.client_height() - height), main.client_width(), height);
}

void frmRecord::Form_Resize() {
  if (window_state() != tk::WindowState::kNormal) return;
  Layout(width(), height());
  DrawStrip();
}

void frmRecord::DrawStrip() {
  plots::DrawStripChart(picStrip, strip_, picStrip.width() / kTwipsPerPixel);
}

}  // namespace ui
