#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/picture.h"

namespace forms {

// The layout the two noise plot windows share, a child of the main window: a line naming the
// input and the estimate, the log-log plot with a label per decade on each axis and the axes'
// units, and on the right the readouts, a name and a value a row. The windows' designs below
// give it their names, captions and help topics.
class NoisePlotDesign : public tk::Form {
 public:
  ~NoisePlotDesign() override;

  // Decade labels each axis has at most; a longer axis labels every second or third decade.
  static constexpr int kMostDecadeLabels = 10;
  // Readout rows.
  static constexpr int kReadoutRows = 8;

  tk::Label lblSource{*this, "lblSource"};  // the input, its samples and period
  tk::Label lblMethod{*this, "lblMethod"};  // the estimate (window function and ENBW, or bars)
  tk::Picture pic1{*this, "pic1"};
  tk::Label lblYUnit{*this, "lblYUnit"};  // above the value labels
  tk::Label lblXUnit{*this, "lblXUnit"};  // below the frequency or tau labels
  tk::ControlArray<tk::Label> lblY{*this, "lblY", 0, kMostDecadeLabels - 1};
  tk::ControlArray<tk::Label> lblX{*this, "lblX", 0, kMostDecadeLabels - 1};

  tk::Frame frameReadouts{*this, "frameReadouts"};
  tk::ControlArray<tk::Label> lblName{frameReadouts, "lblName", 0, kReadoutRows - 1};
  tk::ControlArray<tk::Label> lblValue{frameReadouts, "lblValue", 0, kReadoutRows - 1};
  tk::Label lblCursors{*this, "lblCursors"};  // the cursors' readout, hidden until they are on

  // The plot's context menu (the window has no menu bar of its own): the cursors on or off.
  tk::Menu mnuNoisePlot{*this, "mnuNoisePlot", "Plot"};
  tk::Menu mnuNoiseCursors{mnuNoisePlot, "mnuNoiseCursors", "&Cursors"};

  // The smallest window the layout works in, in twips.
  static constexpr float kMinWidth = 8400;
  static constexpr float kMinHeight = 4200;

  // Places every control for a client area of `width` x `height` twips.
  void Layout(float width, float height);

  // Where the label of a value `part` (0 at the left or bottom, 1 at the right or top) of the
  // plot's axis goes; the window puts its decade labels with these.
  void PlaceYLabel(int index, float part);
  void PlaceXLabel(int index, float part);

 protected:
  NoisePlotDesign(tk::App& app, const char* name);
};

// The noise density window: the amplitude spectral density (Welch) of one input.
class frmDensityDesign : public NoisePlotDesign {
 public:
  ~frmDensityDesign() override;

  tk::Menu mnuBandSegment{mnuNoisePlot, "mnuBandSegment", "&Band and Segment..."};

 protected:
  explicit frmDensityDesign(tk::App& app);
};

// The Allan deviation window: the overlapping Allan deviation of one input with its readouts.
class frmAllanDesign : public NoisePlotDesign {
 public:
  ~frmAllanDesign() override;

 protected:
  explicit frmAllanDesign(tk::App& app);
};

}  // namespace forms
