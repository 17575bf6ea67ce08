#include "forms/frm_data_design.h"

namespace forms {

namespace {

// Design geometry in twips. The Y labels and their ticks stand left of the plot, the X ticks,
// X labels and phase names below it (placed by the resize), the statistics panel at the right.
constexpr float kLabelHeight = 255;
constexpr float kYLabelLeft = 60;
constexpr float kYLabelWidth = 840;
constexpr float kYTickLeft = 940;
constexpr float kYTickRight = 1070;
constexpr float kPlotLeft = 1080;
constexpr float kPlotTop = 120;
constexpr float kXLabelWidth = 1000;
constexpr float kTestLabelWidth = 1600;
// The panel's rows are in twips, its frame in the window's scale, which packs the outer height
// into the inner one: the frame is made tall enough to hold the rows at the smallest height.
constexpr float kStatsWidth = 2100;
constexpr float kStatsHeight = 2500;
constexpr float kStatsTop = 60;
constexpr float kStatsRow0 = 300;
constexpr float kStatsRowStep = 265;

}  // namespace

frmDataDesign::frmDataDesign(tk::App& app) : tk::Form(app, "frmData", tk::FormKind::kMdiChild) {
  SetHelpContext(3);  // F1: plot scaling, as the plot's scale menu
  pic1.Move(kPlotLeft, kPlotTop, 8400, 4800);
  pic1.SetAccessibleName("Time plot");  // its description: what it shows, in words

  for (int i = 0; i <= 8; ++i) {
    tk::Label& label = lblYscale(i);
    label.Move(kYLabelLeft, 0, kYLabelWidth, kLabelHeight);
    label.SetAlignment(tk::Align::kRight);
    label.SetToolTip("Right click to change the scale");
    LineY(i).SetEnds(kYTickLeft, 0, kYTickRight, 0);
  }
  for (int i = 0; i <= 4; ++i) {
    lblPlotX(i).Move(0, 0, kXLabelWidth, kLabelHeight);
    lblPlotX(i).SetAlignment(tk::Align::kCenter);
  }
  const char* const phases[] = {"Gyro", "Self Test Pos", "Self Test Neg", "Gyro"};
  for (int i = 0; i <= 3; ++i) {
    tk::Label& label = lblTest(i);
    label.Move(0, 0, kTestLabelWidth, kLabelHeight);
    label.SetAlignment(tk::Align::kCenter);
    label.SetCaption(phases[i]);
    label.SetVisible(false);  // a self-test run shows them
  }

  frameStats.SetCaption("Statistics");
  frameStats.Move(width() - kStatsWidth - 140, kStatsTop, kStatsWidth, kStatsHeight);
  struct Row {
    tk::Label& caption;
    const char* text;
    tk::Label& value;
    const char* cleared;
  };
  const Row rows[] = {{lblShowAverage, "Average", lblAverage, "0"},
                      {Label7, "Min", lblMin, "0"},
                      {Label6, "Max", lblMax, "0"},
                      {label5, "Pk Pk", lblPkPk, "0"},
                      {Label3, "AC RMS", lblRMS, "0"},
                      {lblTS, "Ts (mS)", lblTsample, "0"},
                      {Label2, "Temp", lblTemp, "---  "}};
  float top = kStatsRow0;
  for (const Row& row : rows) {
    row.caption.Move(150, top, 960, kLabelHeight);
    row.caption.SetCaption(row.text);
    row.value.Move(1110, top, 840, kLabelHeight);
    row.value.SetAlignment(tk::Align::kRight);
    row.value.SetCaption(row.cleared);
    top += kStatsRowStep;
  }
  lblShowAverage.SetToolTip("Right Click to Set Plot to Average");
  lblTS.SetToolTip("Right Click to show Sample rate");

  lblCursors.Move(kPlotLeft + 60, kPlotTop + 30, 7600, 3 * kLabelHeight);
  lblCursors.SetVisible(false);
  lblLegend.Move(kPlotLeft + 5000, kPlotTop + 30, 3300, 6 * kLabelHeight);
  lblLegend.SetAlignment(tk::Align::kRight);
  lblLegend.SetVisible(false);
}

frmDataDesign::~frmDataDesign() = default;

}  // namespace forms
