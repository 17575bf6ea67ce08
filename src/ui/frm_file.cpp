/*
 * Shows a data file one column at a time: a plot of the samples in view, their statistics and
 * their spectrum. OpenDataFile reads the file and hands it to ShowFile, which picks the preferred
 * column; ShowColumn then moves that column's samples into envelope_ and fits the view. Buttons,
 * wheel and keys change the view through SetView, which redraws all three parts. While a column is
 * shown its samples live in envelope_, and its own vector in file_ stays empty until another
 * column is chosen.
 */
#include "ui/frm_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "forms/windows.h"
#include "toolkit/app.h"
#include "ui/batch_noise.h"
#include "ui/frm_noise.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

constexpr float kTwipsPerPixel = 15;  // at 96 DPI, as the toolkit maps them
constexpr double kWheelZoom = 0.8;    // a notch of Ctrl+wheel or a press of + shows 80 %
constexpr double kKeyPan = 0.125;     // an arrow key moves an eighth of the view
constexpr double kWheelPan = 0.1;     // a wheel notch a tenth
constexpr float kRelayout = 60;       // a smaller change of size keeps the layout

// Key codes as the toolkit gives them.
constexpr int16_t kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36;
constexpr int16_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int16_t kKeyPlus = 187, kKeyMinus = 189, kKeyPadPlus = 107, kKeyPadMinus = 109;
constexpr int16_t kShiftCtrl = 2;

// Seven significant digits, as the values were kept.
std::string Figure(double v) {
  // The cast to float drops the digits a double would add; NaN and infinity show as a dash.
  return std::isfinite(v) ? General(static_cast<float>(v)) : std::string("-");
}

// Seconds as an axis shows them: fewer digits as the span grows.
std::string Seconds(double t, double span) {
  // The digits depend on the whole span, so all labels of an axis match: over 5 s a label reads
  // 1.25, over 0.05 s it reads 0.0125. Frequency files use this too, with both arguments in Hz.
  const char* pattern = span >= 100   ? "0"
                        : span >= 10  ? "0.0"
                        : span >= 1   ? "0.00"
                        : span >= 0.1 ? "0.000"
                                      : "0.0000";
  return Format(t, pattern);
}

}  // namespace

frmFile::frmFile(Program& p) : forms::frmFileDesign(p.app), p_(p) {
  cboColumn.on_click = [this] { cboColumn_Click(); };
  cmdFit.on_click = [this] { cmdFit_Click(); };
  cmdDensity.on_click = [this] { cmdDensity_Click(); };
  cmdAllan.on_click = [this] { cmdAllan_Click(); };
  pic1.on_mouse_wheel = [this](int16_t n, int16_t s, float x, float y) {
    pic1_MouseWheel(n, s, x, y);
  };
  pic1.on_key_down = [this](int16_t key, int16_t s) { pic1_KeyDown(key, s); };
}

void frmFile::Form_Load() {
  // Over the whole client area of the main window, in front of the plot windows.
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p_).mdiAnalyzer());
  Move(0, 0, std::max(main.client_width(), kMinWidth), std::max(main.client_height(), kMinHeight));
  // This direct layout does not record its size in laid_out_width_ and laid_out_height_, so the
  // next resize is still compared with what they held before.
  Layout(client_width(), client_height());
  // Filling the area whatever room the strip and the scale leave it; Restore gives the window.
  SetWindowState(tk::WindowState::kMaximized);
}

void frmFile::Form_Resize() {
  if (window_state() == tk::WindowState::kMinimized) return;
  // The comparison is with the size last laid out, not with the last event, so the small steps of
  // a slow drag add up until one passes 60 twips, which is 4 pixels. A change in either direction
  // is enough.
  if (std::fabs(client_width() - laid_out_width_) < kRelayout &&
      std::fabs(client_height() - laid_out_height_) < kRelayout) {
    return;
  }
  // Recorded before the layout and the redraw, so a resize event that arrives during them with the
  // same size returns early.
  laid_out_width_ = client_width();
  laid_out_height_ = client_height();
  Layout(client_width(), client_height());
  Redraw();
}

// The picture's width in whole pixels: 6000 twips give 400 columns. The floor of 1 keeps a
// collapsed picture from giving zero columns.
int frmFile::PlotColumns(const tk::Picture& pic) const {
  return std::max(1, static_cast<int>(pic.width() / kTwipsPerPixel));
}

int frmFile::PlotRows(const tk::Picture& pic) const {
  return std::max(1, static_cast<int>(pic.height() / kTwipsPerPixel));
}

void frmFile::ShowFile(const std::string& path, datafiles::DataFile file) {
  envelope_.Clear();
  path_ = path;
  file_ = std::move(file);
  // An index one past the end makes ShowColumn skip its write-back. With the old index kept, it
  // would overwrite a column of the new file with the envelope emptied above.
  column_ = file_.columns.size();  // none shown yet
  std::vector<std::string> items;
  for (const datafiles::DataColumn& c : file_.columns) {
    // The unit is added only where the title has no bracket of its own: "Rate" with unit "mV"
    // becomes "Rate (mV)", while "Rate (mV)" stays as it is.
    items.push_back(c.title + (c.unit.empty() || c.title.find('(') != std::string::npos
                                   ? ""
                                   : " (" + c.unit + ")"));
  }
  cboColumn.SetItems(items);
  const std::string name = std::filesystem::path(path).filename().string();
  SetCaption(name + " -- " + datafiles::KindName(file_.kind));
  std::string what = name + ": " + std::to_string(file_.rows()) + " rows";
  if (file_.block_starts.size() > 1)
    what += " in " + std::to_string(file_.block_starts.size()) + " runs";
  if (const std::string* device = file_.Header("device")) what += ", " + *device;
  // sample_period is Hz per row in a frequency file and seconds per row otherwise, so 0.002 is
  // shown as 2 mS.
  what += file_.axis == datafiles::Axis::kFrequency
              ? ", " + General(file_.sample_period) + " Hz a row"
              : ", Ts " + General(static_cast<float>(file_.sample_period * 1000.0)) + " mS (" +
                    file_.period_from + ")";
  lblFile.SetCaption(what);
  // The choice has to come back through cboColumn_Click to reach ShowColumn and its redraw, which
  // is why only a file without columns is redrawn directly below.
  if (!file_.columns.empty()) cboColumn.Choose(static_cast<int>(file_.preferred_column));
  if (file_.columns.empty()) Redraw();
}

void frmFile::cboColumn_Click() {
  const int i = cboColumn.list_index();
  if (i < 0 || static_cast<size_t>(i) >= file_.columns.size()) return;
  ShowColumn(static_cast<size_t>(i));
}

// Makes a column the shown one by moving its samples between file_ and envelope_, so that a long
// column is not held twice. Choosing the shown column again also works, because its samples are
// written back before they are taken out.
void frmFile::ShowColumn(size_t column) {
  if (column >= file_.columns.size()) return;
  if (column_ < file_.columns.size()) {
    // The shown column's samples go back to the file before another's come out.
    std::span<const float> s = envelope_.samples();
    file_.columns[column_].values.assign(s.begin(), s.end());
  }
  // Must follow the write-back: the span copied there looks into the envelope's own storage.
  envelope_.Clear();
  std::vector<float>& values = file_.columns[column].values;
  envelope_.Reserve(values.size());
  envelope_.Append(values);
  values.clear();
  values.shrink_to_fit();
  column_ = column;
  // The sums belong to exactly these samples. DrawStatistics passes both together, so they must be
  // rebuilt whenever the envelope is refilled.
  sums_.Build(envelope_.samples());
  view_ = plots::FitView(envelope_.size());
  Redraw();
}

void frmFile::cmdFit_Click() { SetView(plots::FitView(envelope_.size())); }

// Fills input with a copy of the samples in view, so the analysis does not depend on what this
// window shows later. On false the user has already been told why and input is untouched.
bool frmFile::ViewNoiseInput(NoiseInput& input) {
  if (column_ >= file_.columns.size() || envelope_.size() == 0) {
    p_.app.MsgBox("No column to analyse: open a file first.");
    return false;
  }
  if (file_.axis == datafiles::Axis::kFrequency) {
    p_.app.MsgBox("This file holds a spectrum, not samples in time: its noise cannot be taken.");
    return false;
  }
  const std::span<const float> all = envelope_.samples();
  // Fractional views are widened to whole samples and then cut to the data: a first of 10.4 and a
  // count of 99.2 become 10 and 100, the samples at indexes 10 to 109.
  const double first = std::clamp(std::floor(view_.first), 0.0, static_cast<double>(all.size()));
  const double count =
      std::clamp(std::ceil(view_.count), 0.0, static_cast<double>(all.size()) - first);
  const std::span<const float> shown =
      all.subspan(static_cast<size_t>(first), static_cast<size_t>(count));
  input.values.assign(shown.begin(), shown.end());
  input.period_s = file_.sample_period;
  const datafiles::DataColumn& c = file_.columns[column_];
  ChannelInfo channel;
  // A unit that matches no channel leaves input.channel at its default.
  if (NoiseChannelOfUnit(c.unit, channel) != nullptr) input.channel = channel;
  // Samples are named from 1, so indexes 10 to 109 read "samples 11 to 110".
  input.source = std::filesystem::path(path_).filename().string() + ", " + c.title + ", samples " +
                 std::to_string(static_cast<size_t>(first) + 1) + " to " +
                 std::to_string(static_cast<size_t>(first + count));
  return true;
}

void frmFile::cmdDensity_Click() {
  NoiseInput input;
  if (ViewNoiseInput(input)) ShowNoiseDensity(p_, std::move(input));
}

void frmFile::cmdAllan_Click() {
  NoiseInput input;
  if (ViewNoiseInput(input)) ShowAllanDeviation(p_, std::move(input));
}

// The common way in for fit, zoom and pan. The zoom by 1.0 asks for no change of scale; it passes
// the view through ZoomView together with the current sample count before it is kept.
void frmFile::SetView(const plots::SeriesView& v) {
  view_ = plots::ZoomView(v, 1.0, 0.0, envelope_.size());
  Redraw();
}

void frmFile::pic1_MouseWheel(int16_t steps, int16_t shift, float x, float /*y*/) {
  // The pointer's place as a fraction of the plot's width, so that a zoom is centred on the sample
  // under it; a plot without width uses the middle.
  const double anchor = pic1.scale_width() > 0 ? x / pic1.scale_width() : 0.5;
  if ((shift & kShiftCtrl) != 0) {
    // Notches multiply: two show 0.8 * 0.8 = 64 % of the span, and one the other way shows 125 %.
    SetView(plots::ZoomView(view_, std::pow(kWheelZoom, steps), anchor, envelope_.size()));
  } else {
    // Away from the user: later in the file.
    SetView(plots::PanView(view_, kWheelPan * steps, envelope_.size()));
  }
}

void frmFile::pic1_KeyDown(int16_t key_code, int16_t /*shift*/) {
  const size_t n = envelope_.size();
  switch (key_code) {
    case kKeyLeft:
      SetView(plots::PanView(view_, -kKeyPan, n));
      break;
    case kKeyRight:
      SetView(plots::PanView(view_, kKeyPan, n));
      break;
    case kKeyPageUp:
      SetView(plots::PanView(view_, -1.0, n));
      break;
    case kKeyPageDown:
      SetView(plots::PanView(view_, 1.0, n));
      break;
    case kKeyUp:
    case kKeyPlus:
    case kKeyPadPlus:
      SetView(plots::ZoomView(view_, kWheelZoom, 0.5, n));
      break;
    case kKeyDown:
    case kKeyMinus:
    case kKeyPadMinus:
      // The reciprocal, 1.25, so one press out undoes one press in as far as the span goes.
      SetView(plots::ZoomView(view_, 1.0 / kWheelZoom, 0.5, n));
      break;
    // Home returns to the fitted view of the whole column, not just to its start.
    case kKeyHome:
      cmdFit_Click();
      break;
    case kKeyEnd:
      // Pans count in views, so n of them reach past the last sample from anywhere; this relies on
      // PanView to stop at the end.
      SetView(plots::PanView(view_, static_cast<double>(n), n));
      break;
    default:
      break;
  }
}

// Turns a sample position, which may be fractional, into the X value the axis shows there.
double frmFile::TimeAt(double sample) const {
  // A file with its own time column keeps it; elsewhere the rows are a period apart.
  const std::vector<double>& t = file_.axis_values;
  // The test for an empty column also protects size() - 1 below, which would wrap round at zero.
  if (file_.axis == datafiles::Axis::kTime && !t.empty()) {
    const double i = std::clamp(sample, 0.0, static_cast<double>(t.size() - 1));
    const auto k = static_cast<size_t>(i);
    // Between two rows the time is interpolated, so uneven rows are followed: with rows at 0, 1
    // and 4 s, position 1.5 gives 1 + 3 * 0.5 = 2.5 s.
    if (k + 1 < t.size()) return t[k] + (t[k + 1] - t[k]) * (i - static_cast<double>(k));
    return t[k] + (i - static_cast<double>(k)) * file_.sample_period;
  }
  // For a frequency file the same product is in Hz: row 200 at 0.5 Hz a row is 100 Hz.
  return sample * file_.sample_period;
}

void frmFile::Redraw() {
  DrawTimePlot();
  DrawStatistics();
  DrawSpectrum();
}

void frmFile::DrawTimePlot() {
  const auto [a, b] = plots::ViewSamples(view_, envelope_.size());
  // Only the samples in view set the Y range, so the scale follows each zoom and pan.
  const plots::Envelope::MinMax range = envelope_.Range(a, b);
  const auto [low, high] = plots::PlotRange(range.first, range.second);
  plots::DrawSeries(pic1, envelope_, view_, PlotColumns(pic1), PlotRows(pic1), low, high,
                    file_.block_starts, scratch_);
  const int ny = lblY.last() - lblY.first();
  for (int i = lblY.first(); i <= lblY.last(); ++i) {
    // Labels run from the top down: with five of them over 0 to 8, the second reads 8 - 8 * 1 / 4
    // = 6.
    const double v = high - (high - low) * (i - lblY.first()) / ny;
    lblY(i).SetCaption(envelope_.size() == 0 ? "" : General(static_cast<float>(v)));
  }
  const double t0 = TimeAt(view_.first);
  // Taken as a difference of two times rather than count times period, so it also holds for a file
  // with its own time column.
  const double span = TimeAt(view_.first + view_.count) - t0;
  const int nx = lblX.last() - lblX.first();
  const bool frequency = file_.axis == datafiles::Axis::kFrequency;
  for (int i = lblX.first(); i <= lblX.last(); ++i) {
    const double t = TimeAt(view_.first + view_.count * (i - lblX.first()) / nx);
    std::string text = envelope_.size() == 0 ? "" : Seconds(t, span);
    if (i == lblX.last() && !text.empty()) text += frequency ? " Hz" : " s";
    lblX(i).SetCaption(text);
  }
  // a counts from 0 and b is one past the last sample, so 0 and 500 read "samples 1 to 500".
  lblView.SetCaption(envelope_.size() == 0
                         ? "no samples"
                         : "samples " + std::to_string(a + 1) + " to " + std::to_string(b) +
                               " of " + std::to_string(envelope_.size()));
}

void frmFile::DrawStatistics() {
  const auto [a, b] = plots::ViewSamples(view_, envelope_.size());
  // Without a computed result every figure becomes a dash, while the sample count is still shown.
  const SeriesStatistics st = sums_.Statistics(envelope_.samples(), a, b);
  const std::string unit = column_ < file_.columns.size() && !file_.columns[column_].unit.empty()
                               ? " " + file_.columns[column_].unit
                               : "";
  lblAverage.SetCaption(st.computed ? Figure(st.average) + unit : "-");
  lblMin.SetCaption(st.computed ? Figure(st.minimum) + unit : "-");
  lblMax.SetCaption(st.computed ? Figure(st.maximum) + unit : "-");
  lblPkPk.SetCaption(st.computed ? Figure(st.maximum - st.minimum) + unit : "-");
  lblRMS.SetCaption(st.computed ? Figure(st.ac_rms) + unit : "-");
  lblSamples.SetCaption(std::to_string(st.count));
}

void frmFile::DrawSpectrum() {
  const auto [a, b] = plots::ViewSamples(view_, envelope_.size());
  const int32_t points = SeriesSpectrumPoints(b - a);
  const bool time_axis = file_.axis == datafiles::Axis::kTime;
  // The order matters: the transform runs only for samples in time and only once a usable number
  // of points is known.
  const bool ok = time_axis && points > 0 &&
                  ComputeSeriesSpectrum(envelope_.samples().subspan(a, b - a), points,
                                        file_.sample_period, spectrum_, real_, imag_);
  if (!ok) {
    // Clears the last result, so that no figures of an earlier view stay behind the blank plot.
    spectrum_ = SeriesSpectrum{};
    plots::DrawAmplitudes(pic2, {}, PlotColumns(pic2), PlotRows(pic2), 0);
    for (int i = lblFy.first(); i <= lblFy.last(); ++i) lblFy(i).SetCaption("");
    for (int i = lblFx.first(); i <= lblFx.last(); ++i) lblFx(i).SetCaption("");
    lblPoints.SetCaption(time_axis ? "fewer than 256" : "a spectrum file");
    lblBin.SetCaption("-");
    lblPeak.SetCaption("-");
    lblPeakFreq.SetCaption("-");
    return;
  }
  double top = 0;
  // The DC bin is left out of the scale, as the peak search leaves it out.
  for (size_t k = 1; k < spectrum_.amplitudes.size(); ++k)
    top = std::max(top, spectrum_.amplitudes[k]);
  // A tenth of headroom above the highest bin: a peak of 2 gives a scale of 2.2. When all bins are
  // zero the scale is 1, which keeps it from being zero.
  top = top > 0 ? top * 1.1 : 1.0;
  // Bin 1 is the first one drawn. subspan(1) needs at least one amplitude, so a successful
  // ComputeSeriesSpectrum must have supplied it.
  plots::DrawAmplitudes(pic2, std::span<const double>(spectrum_.amplitudes).subspan(1),
                        PlotColumns(pic2), PlotRows(pic2), top);
  const int ny = lblFy.last() - lblFy.first();
  for (int i = lblFy.first(); i <= lblFy.last(); ++i) {
    lblFy(i).SetCaption(General(static_cast<float>(top * (ny - (i - lblFy.first())) / ny)));
  }
  // The right edge lies one bin past the last amplitude: 128 amplitudes 2 Hz apart end the axis at
  // 256 Hz.
  const double nyquist = spectrum_.bin_hz * static_cast<double>(spectrum_.amplitudes.size());
  const int nx = lblFx.last() - lblFx.first();
  for (int i = lblFx.first(); i <= lblFx.last(); ++i) {
    std::string text = General(static_cast<float>(nyquist * (i - lblFx.first()) / nx));
    if (i == lblFx.last()) text += " Hz";
    lblFx(i).SetCaption(text);
  }
  const std::string unit = column_ < file_.columns.size() && !file_.columns[column_].unit.empty()
                               ? " " + file_.columns[column_].unit
                               : "";
  lblPoints.SetCaption(std::to_string(spectrum_.points));
  lblBin.SetCaption(General(static_cast<float>(spectrum_.bin_hz)));
  lblPeak.SetCaption(Format(spectrum_.peak.peak_units, "0.0000") + unit);
  lblPeakFreq.SetCaption(Format(spectrum_.peak.peak_hz, "0.00") + " Hz");
}

// Reads into a local file first, so a failed read or a file without columns leaves the window and
// what it shows alone. Returns false once the user has been told.
bool OpenDataFile(Program& p, const std::string& path) {
  datafiles::DataFile file;
  datafiles::ReadError error;
  p.app.SetBusy(true);
  const bool read = datafiles::ReadDataFile(path, {}, file, error);
  p.app.SetBusy(false);
  if (!read) {
    const std::string name = std::filesystem::path(path).filename().string();
    p.app.MsgBox((error.line == 0 ? "" : name + ", ") + error.Text(), "Open");
    return false;
  }
  if (file.columns.empty()) {
    p.app.MsgBox(
        std::filesystem::path(path).filename().string() + " holds no column of values to show.",
        "Open");
    return false;
  }
  frmFile& w = Handlers(forms::WindowsOf(p).frmFile());
  // Shown before it is filled, because ShowFile draws at once and takes its columns and rows from
  // the pictures' sizes.
  w.Show();
  w.ShowFile(path, std::move(file));
  return true;
}

void OpenDataFileFromDialog(Program& p) {
  std::error_code ec;
  // The error_code form does not throw for a current directory that cannot be read; the dialog
  // then gets an empty start folder.
  const std::string here = std::filesystem::current_path(ec).string();
  const std::string path =
      p.app.ShowOpenDialog("Open", here,
                           {"Data files (*.tsv *.txt *.csv *.dat)", "Recordings (*.tsv)",
                            "Log Data and exports (*.txt)", "All files (*)"});
  if (path.empty()) return;
  OpenDataFile(p, path);
}

// True means that the command line named an existing file, even if reading it failed, since
// OpenDataFile has then reported the failure itself.
bool OpenCommandLineFile(Program& p) {
  const std::string& text = p.command_line;
  // A model name wins over a file of the same name.
  if (text.empty() || FindModel(text) != nullptr) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(text, ec)) return false;
  OpenDataFile(p, text);
  return true;
}

}  // namespace ui
