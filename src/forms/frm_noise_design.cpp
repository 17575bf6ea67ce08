/*
 * Lays out the plot window that the noise density and Allan deviation windows share, then gives
 * each its texts and help topic. The base constructor runs first and arranges the controls; the
 * derived ones add only words and topic numbers, so a change of geometry here reaches both
 * windows. Layout parks the decade labels at the start of their axes, and PlaceYLabel and
 * PlaceXLabel move them to their values using the plot's current rectangle, so they have to be
 * called again after a Layout.
 */
#include "forms/frm_noise_design.h"

#include <algorithm>

namespace forms {

namespace {

constexpr float kMargin = 90;
constexpr float kRowHeight = 285;
constexpr float kLabelGap = 30;       // the plot to its labels
constexpr float kYLabelWidth = 1000;  // the decade labels left of the plot
constexpr float kXLabelWidth = 900;
constexpr float kPanelWidth = 3900;  // the readouts: "0.4243 °/√h" and its name
constexpr float kNameWidth = 1300;
constexpr float kFrameTitle = 300;
constexpr float kFrameRow = 300;
constexpr float kCursorRows = 4;  // the cursors' readout lines

}  // namespace

NoisePlotDesign::NoisePlotDesign(tk::App& app, const char* name)
    : tk::Form(app, name, tk::FormKind::kMdiChild) {
  frameReadouts.SetCaption("Readouts");
  for (int i = lblY.first(); i <= lblY.last(); ++i) lblY(i).SetAlignment(tk::Align::kRight);
  for (int i = lblX.first(); i <= lblX.last(); ++i) lblX(i).SetAlignment(tk::Align::kCenter);
  for (int i = lblValue.first(); i <= lblValue.last(); ++i) {
    lblValue(i).SetAlignment(tk::Align::kRight);
  }
  lblXUnit.SetAlignment(tk::Align::kCenter);
  lblCursors.SetVisible(false);
  Layout(12000, 7200);
}

NoisePlotDesign::~NoisePlotDesign() = default;

// Works in a fixed order, as later steps read back where pic1 and frameReadouts were put. Sizes
// under the minimum are raised to it, which leaves the plot at least 3200 x 2235.
void NoisePlotDesign::Layout(float width, float height) {
  width = std::max(width, kMinWidth);
  height = std::max(height, kMinHeight);
  const float panel_left = width - kMargin - kPanelWidth;
  const float plot_left = kMargin + kYLabelWidth + kLabelGap;
  const float plot_width = panel_left - kMargin - plot_left;

  lblSource.Move(kMargin, kMargin, width - 2 * kMargin, kRowHeight);
  lblMethod.Move(kMargin, kMargin + kRowHeight, width - 2 * kMargin, kRowHeight);
  const float units_top = kMargin + 2 * kRowHeight + kMargin / 2;
  lblYUnit.Move(kMargin, units_top, plot_width + kYLabelWidth, kRowHeight);
  // The extra half row is for a label at the plot's top edge, which is centred on it: the unit row
  // ends at 990, the plot starts at 1132.5, and that label starts at 990.
  const float plot_top = units_top + kRowHeight + kRowHeight / 2;
  const float plot_height =
      height - plot_top - kLabelGap - 2 * kRowHeight - kMargin - kRowHeight / 2;
  pic1.Move(plot_left, plot_top, plot_width, std::max(plot_height, 600.0f));
  lblXUnit.Move(plot_left, pic1.top() + pic1.height() + kLabelGap + kRowHeight, plot_width,
                kRowHeight);
  // Part 0 is only a starting place: the labels of an axis lie on one another until they are
  // placed by their values.
  for (int i = lblY.first(); i <= lblY.last(); ++i) PlaceYLabel(i, 0);
  for (int i = lblX.first(); i <= lblX.last(); ++i) PlaceXLabel(i, 0);

  float y = kFrameTitle;
  // A name and its value share an index and a row, so both arrays need the same bounds.
  for (int i = lblName.first(); i <= lblName.last(); ++i) {
    lblName(i).Move(120, y, kNameWidth, kRowHeight);
    lblValue(i).Move(120 + kNameWidth, y, kPanelWidth - kNameWidth - 240, kRowHeight);
    y += kFrameRow;
  }
  frameReadouts.Move(panel_left, plot_top, kPanelWidth, y + 90);
  lblCursors.Move(panel_left, frameReadouts.top() + frameReadouts.height() + kMargin / 2,
                  kPanelWidth, kCursorRows * kRowHeight);
}

void NoisePlotDesign::PlaceYLabel(int index, float part) {
  if (index < lblY.first() || index > lblY.last()) return;
  const float y = pic1.top() + pic1.height() * (1 - std::clamp(part, 0.0f, 1.0f));
  lblY(index).Move(kMargin,
                   std::clamp(y - kRowHeight / 2, pic1.top() - kRowHeight / 2,
                              pic1.top() + pic1.height() - kRowHeight / 2),
                   kYLabelWidth, kRowHeight);
}

void NoisePlotDesign::PlaceXLabel(int index, float part) {
  if (index < lblX.first() || index > lblX.last()) return;
  const float x = pic1.left() + pic1.width() * std::clamp(part, 0.0f, 1.0f);
  const float top = pic1.top() + pic1.height() + kLabelGap;
  // A label centred near the plot's right end would reach under the readouts beside the plot
  // (the cursors' lines among them): it ends at its tick instead.
  const bool at_end = x + kXLabelWidth / 2 > pic1.left() + pic1.width() + kMargin;
  // At 12000 wide the plot ends at 7920 and the readouts begin at 8010, so a tick beyond 7560 gets
  // a label that ends 30 past it. The alignment is set on each call, so a label moved back from
  // the end is centred again.
  lblX(index).SetAlignment(at_end ? tk::Align::kRight : tk::Align::kCenter);
  lblX(index).Move(at_end ? x - kXLabelWidth + kLabelGap : x - kXLabelWidth / 2, top, kXLabelWidth,
                   kRowHeight);
}

frmDensityDesign::frmDensityDesign(tk::App& app) : NoisePlotDesign(app, "frmDensity") {
  SetCaption("Noise Density");
  SetHelpContext(23);  // F1: how to read the noise density
  lblXUnit.SetCaption("Frequency (Hz)");
  pic1.SetAccessibleName("Noise density plot");
  // The cursors item is inherited, but its topic differs between the two windows, so each
  // constructor sets it.
  mnuNoiseCursors.SetHelpContext(23);
  mnuBandSegment.SetHelpContext(23);
}

frmDensityDesign::~frmDensityDesign() = default;

// Adds no control or menu item to the base; only the texts and the topic are its own.
frmAllanDesign::frmAllanDesign(tk::App& app) : NoisePlotDesign(app, "frmAllan") {
  SetCaption("Allan Deviation");
  SetHelpContext(24);  // F1: how to read the Allan deviation
  lblXUnit.SetCaption("Averaging time tau (s)");
  pic1.SetAccessibleName("Allan deviation plot");
  mnuNoiseCursors.SetHelpContext(24);
}

frmAllanDesign::~frmAllanDesign() = default;

}  // namespace forms
