/*
 * Gives the file window its captions and places its controls: two plots stacked on the left, and a
 * panel on the right with the column choice, two frames of figures and three buttons. The
 * constructor sets the texts and ends with a first layout; Layout can then run again for another
 * size, since it works everything out from the width and height it is given. Some controls take
 * their place from ones already moved, so the order of the steps inside Layout matters.
 */
#include "forms/frm_file_design.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace forms {

namespace {

constexpr float kMargin = 90;
constexpr float kRowHeight = 285;
constexpr float kLabelGap = 30;       // a plot to its labels
constexpr float kYLabelWidth = 1050;  // the value labels left of the plots
constexpr float kPanelWidth = 2850;   // the column choice, statistics and spectrum figures
constexpr float kXLabelWidth = 1200;
constexpr float kTimeShare = 0.62f;  // of the plots' height, the rest the spectrum's
constexpr float kFrameRow = 300;
constexpr float kFrameTitle = 300;

struct Row {
  tk::Label& name;
  tk::Label& value;
};

// Stacks the rows from 300 down in steps of 300, then sizes the frame to what they took: six rows
// leave y at 2100 and make the frame 2190 tall. Layout reads that height back to place the
// buttons.
void PlaceRows(tk::Frame& frame, std::initializer_list<Row> rows, float left, float top,
               float width) {
  float y = kFrameTitle;
  for (const Row& r : rows) {
    r.name.Move(120, y, 1000, kRowHeight);
    // 120 stays free right of the value: in the 2850 wide panel it runs from 1080 to 2730.
    r.value.Move(1080, y, width - 1200, kRowHeight);
    r.value.SetAlignment(tk::Align::kRight);
    y += kFrameRow;
  }
  frame.Move(left, top, width, y + 90);
}

}  // namespace

frmFileDesign::frmFileDesign(tk::App& app) : tk::Form(app, "frmFile", tk::FormKind::kMdiChild) {
  SetCaption("File");
  lblColumn.SetCaption("Column");
  cmdFit.SetCaption("&Fit");
  cmdFit.SetToolTip(
      "The whole file (Home); Ctrl+wheel or +/- zooms, the wheel or the arrow keys "
      "move along it");
  cmdDensity.SetCaption("Noise &Density");
  cmdDensity.SetToolTip("The noise density of the samples in view, in a window of its own");
  cmdAllan.SetCaption("&Allan");
  cmdAllan.SetToolTip("The Allan deviation of the samples in view, in a window of its own");
  frameStats.SetCaption("Statistics of the view");
  Label1.SetCaption("Average");
  Label2.SetCaption("Min");
  Label3.SetCaption("Max");
  Label4.SetCaption("Pk Pk");
  Label5.SetCaption("AC RMS");
  Label6.SetCaption("Samples");
  frameSpectrum.SetCaption("Spectrum of the view");
  Label8.SetCaption("Points");
  Label9.SetCaption("Bin (Hz)");
  Label10.SetCaption("Peak");
  Label11.SetCaption("@ Freq");
  for (int i = lblY.first(); i <= lblY.last(); ++i) lblY(i).SetAlignment(tk::Align::kRight);
  for (int i = lblFy.first(); i <= lblFy.last(); ++i) lblFy(i).SetAlignment(tk::Align::kRight);
  for (int i = lblX.first(); i <= lblX.last(); ++i) lblX(i).SetAlignment(tk::Align::kCenter);
  for (int i = lblFx.first(); i <= lblFx.last(); ++i) lblFx(i).SetAlignment(tk::Align::kCenter);
  // Comes last because Layout replaces the centring of the outer X labels set just above.
  Layout(12000, 7200);
}

frmFileDesign::~frmFileDesign() = default;

// A size below kMinWidth x kMinHeight is laid out at that minimum, so the controls then reach past
// the window's edges.
void frmFileDesign::Layout(float width, float height) {
  width = std::max(width, kMinWidth);
  height = std::max(height, kMinHeight);
  const float panel_left = width - kMargin - kPanelWidth;
  const float plot_left = kMargin + kYLabelWidth + kLabelGap;
  // At 12000 wide the panel starts at 9060 and the plots run 7800 from 1170, ending one margin
  // before it.
  const float plot_width = panel_left - kMargin - plot_left;

  // The file on the left of the top row, the view's samples on its right.
  const float file_width = (panel_left - 2 * kMargin) * 0.6f;
  lblFile.Move(kMargin, kMargin, file_width, kRowHeight);
  lblView.Move(kMargin + file_width, kMargin, panel_left - 2 * kMargin - file_width, kRowHeight);
  lblView.SetAlignment(tk::Align::kRight);
  lblColumn.Move(panel_left, kMargin, 800, kRowHeight);
  cboColumn.Move(panel_left + 800, kMargin - 30, kPanelWidth - 800, 330);

  const float plots_top = kMargin + kRowHeight + kMargin;
  const float label_rows = 2 * (kLabelGap + kRowHeight) + kMargin;
  // What the two plots share once both X label rows and the gap between them are taken off: 7200 -
  // 465 - 90 - 720 = 5925, so 3673.5 for the time plot and 2251.5 for the spectrum.
  const float plots_height = height - plots_top - kMargin - label_rows;
  const float time_height = plots_height * kTimeShare;
  const float spectrum_height = plots_height - time_height;

  // Spreads the labels evenly along each edge, whatever their number. An array needs at least two
  // labels, as the step divides by last - first.
  auto place_axes = [&](tk::Picture& pic, tk::ControlArray<tk::Label>& y_labels,
                        tk::ControlArray<tk::Label>& x_labels, float top, float h) {
    pic.Move(plot_left, top, plot_width, h);
    const int ny = y_labels.last() - y_labels.first();
    for (int i = y_labels.first(); i <= y_labels.last(); ++i) {
      const float y = top + h * static_cast<float>(i - y_labels.first()) / static_cast<float>(ny);
      // Centred on its level but held inside the plot's height, so the top label starts at the
      // plot's top and the bottom one ends at its bottom. std::clamp needs h to be at least
      // kRowHeight; the minimum height sees to that, as the spectrum is then still 1339.5 tall.
      y_labels(i).Move(kMargin, std::clamp(y - kRowHeight / 2, top, top + h - kRowHeight),
                       kYLabelWidth, kRowHeight);
    }
    const int nx = x_labels.last() - x_labels.first();
    for (int i = x_labels.first(); i <= x_labels.last(); ++i) {
      const float x = plot_left + plot_width * static_cast<float>(i - x_labels.first()) /
                                      static_cast<float>(nx);
      // The ends' labels stand inside the plot's width, so the last one's unit shows whole.
      const bool first = i == x_labels.first(), last = i == x_labels.last();
      x_labels(i).SetAlignment(first  ? tk::Align::kLeft
                               : last ? tk::Align::kRight
                                      : tk::Align::kCenter);
      const float left = first ? x : last ? x - kXLabelWidth : x - kXLabelWidth / 2;
      x_labels(i).Move(left, top + h + kLabelGap, kXLabelWidth, kRowHeight);
    }
  };
  place_axes(pic1, lblY, lblX, plots_top, time_height);
  const float spectrum_top = plots_top + time_height + kLabelGap + kRowHeight + kMargin;
  place_axes(pic2, lblFy, lblFx, spectrum_top, spectrum_height);

  PlaceRows(frameStats,
            {{Label1, lblAverage},
             {Label2, lblMin},
             {Label3, lblMax},
             {Label4, lblPkPk},
             {Label5, lblRMS},
             {Label6, lblSamples}},
            panel_left, plots_top, kPanelWidth);
  // Read back from the frame, so it has to follow the PlaceRows call above: 465 + 2190 + 90 =
  // 2745.
  const float fit_top = frameStats.top() + frameStats.height() + kMargin;
  cmdFit.Move(panel_left, fit_top, 700, 330);
  cmdDensity.Move(panel_left + 760, fit_top, 1300, 330);
  cmdAllan.Move(panel_left + 2120, fit_top, kPanelWidth - 2120, 330);
  // The frame lines up with the spectrum plot unless the buttons reach lower. At 7200 high the
  // plot's top, 4543.5, wins; at the minimum of 4800 that top is 3055.5, so the frame goes to 3165
  // and ends at 4755.
  PlaceRows(frameSpectrum,
            {{Label8, lblPoints}, {Label9, lblBin}, {Label10, lblPeak}, {Label11, lblPeakFreq}},
            panel_left, std::max(spectrum_top, fit_top + 330 + kMargin), kPanelWidth);
}

}  // namespace forms
