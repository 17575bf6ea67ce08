#include "forms/frm_axis_ranges_design.h"

namespace forms {

frmAxisRangesDesign::frmAxisRangesDesign(tk::App& app)
    : tk::Form(app, "frmAxisRanges", tk::FormKind::kDialog) {
  SetCaption("Axis Ranges");
  // Two rows of a caption and two entries (from, to), the three buttons below; twips.
  Move(0, 0, 5400, 2100);
  lblX.Move(180, 300, 1800, 255);
  txtXFrom.Move(2040, 255, 1380, 285);
  txtXTo.Move(3540, 255, 1380, 285);
  lblY.Move(180, 720, 1800, 255);
  txtYFrom.Move(2040, 675, 1380, 285);
  txtYTo.Move(3540, 675, 1380, 285);
  cmdOK.SetCaption("OK");
  cmdOK.Move(240, 1200, 1380, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Move(1860, 1200, 1380, 375);
  cmdFit.SetCaption("Fit");
  cmdFit.Move(3480, 1200, 1380, 375);
}

frmAxisRangesDesign::~frmAxisRangesDesign() = default;

}  // namespace forms
