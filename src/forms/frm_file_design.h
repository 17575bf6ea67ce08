#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"

namespace forms {

// The window of a file opened again (a recording, a Log Data file, an exported plot, a column
// of numbers), a child of the main window: the time plot of a column with its axis labels, the
// spectrum of the view below it, and on the right the column choice, the Fit command and the
// statistics of the view. ui::frmFile adds the handlers.
class frmFileDesign : public tk::Form {
 public:
  ~frmFileDesign() override;

  tk::Label lblFile{*this, "lblFile"};                      // the file's name, what it is, its rows
  tk::Picture pic1{*this, "pic1"};                          // the time plot of the view
  tk::ControlArray<tk::Label> lblY{*this, "lblY", 0, 4};    // values, 0 at the top
  tk::ControlArray<tk::Label> lblX{*this, "lblX", 0, 4};    // times (s), 0 at the left
  tk::Picture pic2{*this, "pic2"};                          // the spectrum of the view
  tk::ControlArray<tk::Label> lblFy{*this, "lblFy", 0, 2};  // amplitudes, 0 at the top
  tk::ControlArray<tk::Label> lblFx{*this, "lblFx", 0, 4};  // frequencies (Hz)

  tk::Label lblColumn{*this, "lblColumn"};
  tk::ComboBox cboColumn{*this, "cboColumn"};
  tk::Button cmdFit{*this, "cmdFit"};
  tk::Button cmdDensity{*this, "cmdDensity"};  // the noise density of the view
  tk::Button cmdAllan{*this, "cmdAllan"};      // its Allan deviation
  tk::Label lblView{*this, "lblView"};         // the samples in view

  tk::Frame frameStats{*this, "frameStats"};
  tk::Label Label1{frameStats, "Label1"};
  tk::Label lblAverage{frameStats, "lblAverage"};
  tk::Label Label2{frameStats, "Label2"};
  tk::Label lblMin{frameStats, "lblMin"};
  tk::Label Label3{frameStats, "Label3"};
  tk::Label lblMax{frameStats, "lblMax"};
  tk::Label Label4{frameStats, "Label4"};
  tk::Label lblPkPk{frameStats, "lblPkPk"};
  tk::Label Label5{frameStats, "Label5"};
  tk::Label lblRMS{frameStats, "lblRMS"};
  tk::Label Label6{frameStats, "Label6"};
  tk::Label lblSamples{frameStats, "lblSamples"};

  tk::Frame frameSpectrum{*this, "frameSpectrum"};
  tk::Label Label8{frameSpectrum, "Label8"};
  tk::Label lblPoints{frameSpectrum, "lblPoints"};
  tk::Label Label9{frameSpectrum, "Label9"};
  tk::Label lblBin{frameSpectrum, "lblBin"};
  tk::Label Label10{frameSpectrum, "Label10"};
  tk::Label lblPeak{frameSpectrum, "lblPeak"};
  tk::Label Label11{frameSpectrum, "Label11"};
  tk::Label lblPeakFreq{frameSpectrum, "lblPeakFreq"};

  // The smallest window the layout works in, in twips.
  static constexpr float kMinWidth = 9000;
  static constexpr float kMinHeight = 4800;

  // Places every control for a window of `width` x `height` twips (its client area).
  void Layout(float width, float height);

 protected:
  explicit frmFileDesign(tk::App& app);
};

}  // namespace forms
