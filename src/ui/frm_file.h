#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/series_analysis.h"
#include "datafiles/data_file.h"
#include "forms/frm_file_design.h"
#include "plots/envelope.h"
#include "plots/series_plot.h"

struct Program;

namespace ui {

struct NoiseInput;

// The window of a file opened again: the time plot of one column as a min/max envelope of the
// whole file, zoomed and moved down to single samples (Ctrl+wheel or +/- zooms about the pointer,
// the wheel, the arrow keys and Page Up/Down move, Home or Fit shows it all), the statistics of
// the view and the spectrum of its first 256 to 32768 samples.
class frmFile final : public forms::frmFileDesign {
 public:
  explicit frmFile(Program& p);

  void Form_Load() override;
  void Form_Resize() override;

  // Shows `file`, read from `path`, at its preferred column, all of it in view.
  void ShowFile(const std::string& path, datafiles::DataFile file);

  void cboColumn_Click();
  void cmdFit_Click();
  // The noise windows over the samples in view of the column shown.
  void cmdDensity_Click();
  void cmdAllan_Click();
  void pic1_MouseWheel(int16_t steps, int16_t shift, float x, float y);
  void pic1_KeyDown(int16_t key_code, int16_t shift);

  // The view, in samples of the column shown; SetView redraws.
  const plots::SeriesView& view() const { return view_; }
  void SetView(const plots::SeriesView& v);
  const datafiles::DataFile& file() const { return file_; }
  size_t column() const { return column_; }
  const plots::Envelope& envelope() const { return envelope_; }
  // The pixel columns and rows the plots are drawn in.
  int PlotColumns(const tk::Picture& pic) const;
  int PlotRows(const tk::Picture& pic) const;

 private:
  void ShowColumn(size_t column);
  void Redraw();
  void DrawTimePlot();
  void DrawStatistics();
  void DrawSpectrum();
  double TimeAt(double sample) const;
  // The view's samples for the noise windows; false (and a message) when there are none.
  bool ViewNoiseInput(NoiseInput& input);

  Program& p_;
  std::string path_;
  datafiles::DataFile file_;
  size_t column_ = 0;
  // The shown column's samples live in the envelope while it is shown, not in file_.
  plots::Envelope envelope_;
  SeriesSums sums_;
  plots::SeriesView view_;
  std::vector<plots::Envelope::MinMax> scratch_;
  SeriesSpectrum spectrum_;
  std::vector<double> real_, imag_;
  float laid_out_width_ = 0, laid_out_height_ = 0;
};

// The window with its handlers: every frmFile the program makes is this class.
inline frmFile& Handlers(forms::frmFileDesign& w) { return static_cast<frmFile&>(w); }

// Reads `path` and shows it in the file window; a file that cannot be read gets a message box
// naming the line and what was wrong. True when the file is shown.
bool OpenDataFile(Program& p, const std::string& path);

// "Open...": the open dialog, then OpenDataFile.
void OpenDataFileFromDialog(Program& p);

// A file named on the command line (the argument text, when it names no model and is a file):
// shown once the main window stands. False when the text names no file.
bool OpenCommandLineFile(Program& p);

}  // namespace ui
