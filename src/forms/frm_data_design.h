#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"

namespace forms {

// The time plot window's design, a child of the main window: the plot with its axis ticks and
// labels, the self-test phase labels and the statistics panel. ui::frmData adds the handlers.
class frmDataDesign : public tk::Form {
 public:
  ~frmDataDesign() override;

  tk::Picture pic1{*this, "pic1"};
  tk::ControlArray<tk::Line> LineY{*this, "LineY", 0, 8};           // Y ticks, 0 at the top
  tk::ControlArray<tk::Label> lblYscale{*this, "lblYscale", 0, 8};  // label k with tick 8 - k
  tk::ControlArray<tk::Line> LineX{*this, "LineX", 0, 4};           // X ticks at 0, 1/4 .. 1
  tk::ControlArray<tk::Label> lblPlotX{*this, "lblPlotX", 0, 4};
  tk::ControlArray<tk::Label> lblTest{*this, "lblTest", 0, 3};  // self-test phase names

  tk::Frame frameStats{*this, "frameStats"};
  tk::Label lblShowAverage{frameStats, "lblShowAverage"};
  tk::Label lblAverage{frameStats, "lblAverage"};
  tk::Label Label7{frameStats, "Label7"};
  tk::Label lblMin{frameStats, "lblMin"};
  tk::Label Label6{frameStats, "Label6"};
  tk::Label lblMax{frameStats, "lblMax"};
  tk::Label label5{frameStats, "label5"};
  tk::Label lblPkPk{frameStats, "lblPkPk"};
  tk::Label Label3{frameStats, "Label3"};
  tk::Label lblRMS{frameStats, "lblRMS"};
  tk::Label lblTS{frameStats, "lblTS"};
  tk::Label lblTsample{frameStats, "lblTsample"};
  tk::Label Label2{frameStats, "Label2"};
  tk::Label lblTemp{frameStats, "lblTemp"};

  // Over the plot, hidden until used: the cursors' readout and the extra inputs' legend.
  tk::Label lblCursors{*this, "lblCursors"};
  tk::Label lblLegend{*this, "lblLegend"};

 protected:
  explicit frmDataDesign(tk::App& app);
};

}  // namespace forms
