#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"

namespace forms {

// The spectrum window's design, a child of the main window: the spectrum plot with its axis
// ticks and labels, and the peak statistics. ui::frmFFT adds the handlers.
class frmFFTDesign : public tk::Form {
 public:
  ~frmFFTDesign() override;

  tk::Picture pic1{*this, "pic1"};
  tk::ControlArray<tk::Line> LineY{*this, "LineY", 0, 8};           // Y ticks, 0 at the top
  tk::ControlArray<tk::Label> lblYscale{*this, "lblYscale", 0, 8};  // label k with tick 8 - k
  tk::ControlArray<tk::Line> LineX{*this, "LineX", 0, 4};           // X ticks at 0, 1/4 .. 1
  tk::ControlArray<tk::Label> lblPlotX{*this, "lblPlotX", 0, 4};    // frequencies in Hz
  tk::Label lblTS{*this, "lblTS"};                                  // X axis title

  tk::Frame frameFreqStats{*this, "frameFreqStats"};
  tk::Label Label3{frameFreqStats, "Label3"};
  tk::Label lblFs{frameFreqStats, "lblFs"};
  tk::Label Label2{frameFreqStats, "Label2"};
  tk::Label lblTemp{frameFreqStats, "lblTemp"};
  tk::Label Label5{frameFreqStats, "Label5"};
  tk::Label lblFftMax{frameFreqStats, "lblFftMax"};
  tk::Label Label7{frameFreqStats, "Label7"};
  tk::Label lblFftMaxFreq{frameFreqStats, "lblFftMaxFreq"};

  // Over the plot, hidden until the cursors are on: their readout.
  tk::Label lblCursors{*this, "lblCursors"};

 protected:
  explicit frmFFTDesign(tk::App& app);

  // Geometry in twips that the resize keeps: ticks 50 above the bottom row and 150 long, the
  // plot 50 above the ticks and 200 from the statistics frame, the frame 200 from the right edge.
  static constexpr float kXTickLength = 150;
  static constexpr float kBottomGap =
      50;  // label row to the lower edge, ticks to labels, plot to ticks
  static constexpr float kStatsRight = 200;  // frame to the window's right edge
  static constexpr float kPicRight = 200;    // plot to the frame
  // A picture's vertical extent runs 40 past its height, as the tick spacing (H + 40) / 8 assumes.
  static constexpr float kPicScaleExtra = 40;
};

}  // namespace forms
