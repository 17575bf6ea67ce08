#pragma once

#include <cstdint>

#include "forms/frm_record_design.h"
#include "plots/strip_chart.h"

struct Program;

namespace ui {

// The recording window, a child of the main window: the strip chart of the whole recording so
// far (an envelope of fixed size, plots/strip_chart.h) and its readouts. A recording fills it
// (mdi_analyzer_record.cpp); a resize draws the chart again from the envelope.
class frmRecord final : public forms::frmRecordDesign {
 public:
  explicit frmRecord(Program& p);

  void Form_Load() override;
  void Form_Activate() override {}
  void Form_Resize() override;

  plots::StripEnvelope& strip() { return strip_; }
  void DrawStrip();

 private:
  Program& p_;
  plots::StripEnvelope strip_;
};

inline frmRecord& Handlers(forms::frmRecordDesign& w) { return static_cast<frmRecord&>(w); }

}  // namespace ui
