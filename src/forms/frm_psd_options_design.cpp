#include "forms/frm_psd_options_design.h"

namespace forms {

frmPsdOptionsDesign::frmPsdOptionsDesign(tk::App& app)
    : tk::Form(app, "frmPsdOptions", tk::FormKind::kDialog) {
  SetCaption("Band and Segment");
  SetHelpContext(23);  // F1: the noise density's topic
  // A row for the band, one for the segment, a line of limits, the buttons; twips.
  Move(0, 0, 6000, 2460);
  lblBand.SetCaption("Band from");
  lblBand.Move(180, 300, 1500, 255);
  txtBandLow.Move(1740, 255, 1200, 285);
  txtBandLow.SetAccessibleName("Band low edge, Hz");
  lblBandTo.SetCaption("to");
  lblBandTo.Move(3000, 300, 360, 255);
  txtBandHigh.Move(3420, 255, 1200, 285);
  txtBandHigh.SetAccessibleName("Band high edge, Hz");
  lblBandUnit.SetCaption("Hz");
  lblBandUnit.Move(4680, 300, 600, 255);
  lblSegment.SetCaption("Segment");
  lblSegment.Move(180, 720, 1500, 255);
  cboSegment.Move(1740, 675, 3900, 285);
  cboSegment.SetAccessibleName("Segment length, samples");
  lblLimits.Move(180, 1110, 5640, 255);
  cmdOK.SetCaption("OK");
  cmdOK.Move(1740, 1560, 1380, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Move(3240, 1560, 1380, 375);
}

frmPsdOptionsDesign::~frmPsdOptionsDesign() = default;

}  // namespace forms
