/*
 * Turns a series of samples into two plot windows, the Welch noise density and the Allan
 * deviation, each with a readout panel and draggable cursors. A NoiseInput is checked by Usable,
 * handed to a window's ShowInput, estimated once there, and kept with its result as members.
 * Redraw draws from those members alone, so resizing, toggling or dragging cursors costs no new
 * estimate. Both windows share the static helpers for layout, labels, rows and cursor wiring, and
 * keep their settings in the program's plot_view. NoiseDataText writes the same stored results as
 * text, scaled by the same unit factors as the screen.
 */
#include "ui/frm_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "core/channels.h"
#include "core/format.h"
#include "core/plot_view.h"
#include "core/program.h"
#include "forms/windows.h"
#include "toolkit/app.h"
#include "ui/batch_noise.h"
#include "ui/frm_psd_options.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/version.h"
#include "ui/window_menu.h"

namespace ui {

namespace {

constexpr float kRelayout = 60;  // a smaller change of size keeps the layout
constexpr char kNotReached[] = "Not reached";

// Four significant digits, as the readouts are estimates.
std::string Shown(double v) {
  // NaN and infinity both come out as a dash, so callers can pass an estimate without testing it
  // first. As an example of the rounding, 12346 reads 1.235e+04.
  if (!std::isfinite(v)) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// An empty unit adds no trailing space; a null one is not allowed, since the first character is
// read.
std::string WithUnit(double v, const char* unit) {
  return *unit != '\0' ? Shown(v) + " " + unit : Shown(v);
}

// A decade's label: plain digits from 0.001 to 1000, powers of ten beyond.
std::string DecadeText(int d) {
  // 10 to the power -3 gives "0.001" and 3 gives "1000"; 4 gives "1e4", where Shown would have
  // written "1e+04".
  if (d >= -3 && d <= 3) return Shown(std::pow(10.0, d));
  return "1e" + std::to_string(d);
}

// Labels each whole decade of `axis` (every second or third one when it has more decades than
// labels) and hides the labels left over.
template <class Place>
void LabelDecades(tk::ControlArray<tk::Label>& labels, const plots::LogAxis& axis, Place place) {
  // Five decade marks span four decades, so step 1 fits only while decades is less than the number
  // of labels. With 7 labels, 6 decades use all seven; 7 decades give step (7 + 6) / 6 = 2 and
  // label decades 0, 2, 4 and 6; 12 decades give step 3 and five labels.
  const int decades = axis.hi - axis.lo;
  const int count = labels.last() - labels.first() + 1;
  const int step = decades < count ? 1 : (decades + count - 1) / (count - 1);
  int i = labels.first();
  for (int d = axis.lo; d <= axis.hi && i <= labels.last(); d += step, ++i) {
    labels(i).SetCaption(DecadeText(d));
    labels(i).SetVisible(true);
    // The place callback gets the label's index and its share of the axis length, 0 at axis.lo and
    // 1 at axis.hi: on an axis from -2 to 2, the label of decade 0 lands at 0.5.
    place(i, static_cast<float>(d - axis.lo) / static_cast<float>(decades));
  }
  // Labels left from an earlier plot with more decades would otherwise stay on screen at their old
  // places.
  for (; i <= labels.last(); ++i) {
    labels(i).SetCaption("");
    labels(i).SetVisible(false);
  }
}

// Writing a row also replaces its tooltip, so a call without a tip removes the one an earlier
// result left there. A row outside the panel's labels is dropped without notice, so a new readout
// needs a label pair in the design to be seen. The value label takes the row's name as its
// accessible name.
void SetRow(forms::NoisePlotDesign& w, int row, const std::string& name, const std::string& value,
            const std::string& tip = "") {
  if (row < w.lblName.first() || row > w.lblName.last()) return;
  w.lblName(row).SetCaption(name);
  w.lblValue(row).SetCaption(value);
  w.lblValue(row).SetToolTip(tip);
  w.lblValue(row).SetAccessibleName(name);
}

// Each Redraw starts with this, as the number of rows filled depends on the input: a result with
// fewer rows would leave the old ones standing below it.
void ClearRows(forms::NoisePlotDesign& w) {
  for (int i = w.lblName.first(); i <= w.lblName.last(); ++i) SetRow(w, i, "", "");
}

// Over the whole client area of the main window, as the file window stands.
void PlaceOverTheArea(Program& p, forms::NoisePlotDesign& w) {
  // The size is the main window's client area but at least the design's minimum, so in a small
  // main window this one extends past the area instead of squeezing its layout.
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p).mdiAnalyzer());
  w.Move(0, 0, std::max(main.client_width(), forms::NoisePlotDesign::kMinWidth),
         std::max(main.client_height(), forms::NoisePlotDesign::kMinHeight));
  w.Layout(w.client_width(), w.client_height());
  w.SetWindowState(tk::WindowState::kMaximized);
}

// Whether the window's client area moved far enough from the last layout to lay it out again.
bool Relayout(forms::NoisePlotDesign& w, float& width, float& height) {
  // A minimized window keeps its last layout, and width and height stay as they were, so restoring
  // it to about the same size needs no new layout.
  if (w.window_state() == tk::WindowState::kMinimized) return false;
  // The comparison is with the size last laid out, not with the last resize, so small steps add
  // up: growing by 25 three times gives differences of 25, 50 and 75, and the third one lays the
  // window out.
  if (std::fabs(w.client_width() - width) < kRelayout &&
      std::fabs(w.client_height() - height) < kRelayout) {
    return false;
  }
  width = w.client_width();
  height = w.client_height();
  w.Layout(width, height);
  return true;
}

// The pointer reaches into the input's own channel and is valid only while that input lives
// unchanged; null means the samples came without channel data.
const ChannelInfo* ChannelOfInput(const NoiseInput& input) {
  return input.channel ? &*input.channel : nullptr;
}

std::string SourceLine(const NoiseInput& input) {
  return input.source + " (" + std::to_string(input.values.size()) + " samples, Ts " +
         General(static_cast<float>(input.period_s * 1000.0)) + " mS)";
}

// Checked before a window is touched, so a refused input leaves the density or Allan window
// showing what it had. The user has been told by the time this returns false.
bool Usable(Program& p, const NoiseInput& input) {
  if (input.values.empty()) {
    p.app.MsgBox("No samples to analyse: take a sweep or a log run first, or open a file.");
    return false;
  }
  // Written as a negated comparison so that NaN fails it too; the finite test then catches an
  // infinite period.
  if (!(input.period_s > 0) || !std::isfinite(input.period_s)) {
    p.app.MsgBox("The samples have no sample period to analyse them with.");
    return false;
  }
  return true;
}

// The mouse and keys of the plot reach the cursors; `redraw` draws the plot and them again.
void WireNoiseCursors(forms::NoisePlotDesign& w, NoiseCursorPad& pad, std::function<void()> redraw,
                      std::function<void()> toggle) {
  // The handlers hold references to the window and its pad, so both must live as long as pic1 can
  // raise events; the callers pass the window itself and its own member. Picking and dragging work
  // on the frame and points that ShowNoiseCursors stored at the last draw.
  w.pic1.SetToolTip("C: cursors on or off; right-click or the menu key: the plot's menu");
  w.pic1.on_mouse_down = [&w, &pad](int16_t b, int16_t, float x, float y) {
    if (b == tk::kRightButton) {
      w.pic1.ContextMenu();  // the plot's menu, as the menu key gives it
      return;
    }
    if (b != tk::kLeftButton) return;
    pad.dragging = plots::PickNoiseCursor(pad.frame, pad.xs, pad.cursors, x, y);
    // The last cursor taken by itself is the one the keys move afterwards; any other kind of pick
    // leaves that choice alone.
    if (pad.dragging == 'a' || pad.dragging == 'b') pad.last = pad.dragging;
  };
  auto drag = [&pad, redraw](int16_t b, float x, float y) {
    // A dragging value of 0 means the button went down on nothing that can be dragged, and moves
    // are then ignored.
    if (b != tk::kLeftButton || pad.dragging == 0) return;
    plots::DragNoiseCursor(pad.frame, pad.xs, pad.cursors, pad.dragging, x, y);
    redraw();
  };
  w.pic1.on_mouse_move = [drag](int16_t b, int16_t, float x, float y) { drag(b, x, y); };
  w.pic1.on_mouse_up = [drag, &pad](int16_t b, int16_t, float x, float y) {
    // The release position is applied before the drag ends; clearing dragging first would make
    // this last step do nothing.
    drag(b, x, y);
    if (b == tk::kLeftButton) pad.dragging = 0;
  };
  w.pic1.on_key_down = [&pad, redraw, toggle](int16_t key, int16_t shift) {
    // The cursor key counts only without Shift, Ctrl or the like. Other keys go to the step
    // function, and the plot is redrawn only if it reports that it took the key.
    if (key == kNoiseCursorKey && shift == 0) {
      toggle();
    } else if (plots::StepNoiseCursor(pad.frame, pad.xs, pad.cursors, pad.last, key)) {
      redraw();
    }
  };
}

// The plot's context menu, with the cursors' item checked as they are.
void WireNoiseMenu(forms::NoisePlotDesign& w, NoiseCursorPad& pad, std::function<void()> toggle) {
  // The menu item and the cursor key end in the same toggle. The check mark is set just before the
  // menu pops up, so it is right whichever of the two was used last.
  w.mnuNoiseCursors.on_click = std::move(toggle);
  w.pic1.on_context_menu = [&w, &pad] {
    w.mnuNoiseCursors.SetChecked(pad.cursors.on);
    w.PopupMenu(w.mnuNoisePlot);
  };
}

// Keeps the points as drawn and lays the cursors and their readout over the plot.
void ShowNoiseCursors(forms::NoisePlotDesign& w, NoiseCursorPad& pad, const plots::LogLogFrame& f,
                      std::vector<double> xs, std::vector<double> ys, const char* x_name,
                      const char* x_unit, const std::string& y_unit) {
  // Frame and points are stored even with the cursors off, replacing those of the plot before. xs
  // and ys must run in parallel, in display units, and match what was just drawn in f.
  pad.frame = f;
  pad.xs = std::move(xs);
  pad.ys = std::move(ys);
  if (!pad.cursors.on || pad.xs.empty()) {
    w.lblCursors.SetVisible(false);
    return;
  }
  plots::PlaceNoiseCursors(pad.xs, pad.ys, pad.cursors);
  // Must come after the plot itself is drawn, as the cursors are laid on top of the picture.
  plots::DrawNoiseCursors(w.pic1, f, pad.xs, pad.cursors);
  const std::string text = plots::NoiseCursorText(pad.Read(), x_name, x_unit, y_unit);
  w.lblCursors.SetCaption(text);
  w.lblCursors.SetToolTip(text);  // the whole readout where a long figure runs past the panel
  w.lblCursors.SetVisible(true);
}

// Used when there is no result to plot. Emptying the points keeps later cursor work off the old
// curve, while the on/off setting is left as it is, so the cursors come back with the next usable
// input.
void HideNoiseCursors(forms::NoisePlotDesign& w, NoiseCursorPad& pad) {
  pad.xs.clear();
  pad.ys.clear();
  w.lblCursors.SetVisible(false);
}

}  // namespace

// The input is a copy of the run's samples, so a window goes on showing this run while the buffer
// is refilled by the next.
NoiseInput LastRunNoiseInput(const Program& p) {
  const ProgramState& s = p.state;
  NoiseInput in;
  // SampleCount is limited at both ends: a negative count gives no samples, and a count of 5000
  // with 4096 values in the buffer gives 4096.
  const size_t n = std::min(static_cast<size_t>(std::max(s.SampleCount, 0)), s.ValueBuf.size());
  in.values.assign(s.ValueBuf.begin(), s.ValueBuf.begin() + static_cast<std::ptrdiff_t>(n));
  in.period_s = static_cast<double>(s.SamplePeriodS);
  if (const ChannelInfo* c = SelectedChannel(s)) in.channel = *c;
  // The channel's title names the model already ("QV7730 Gryo Channel - ..."); it is not said
  // twice.
  const bool titled = !s.ChannelTitle.empty() && s.ChannelTitle.starts_with(s.DeviceModel);
  in.source = "Last run: " +
              (titled ? s.ChannelTitle
                      : s.DeviceModel + (s.ChannelTitle.empty() ? "" : " " + s.ChannelTitle));
  return in;
}

// The noise density window.

frmDensity::frmDensity(Program& p) : forms::frmDensityDesign(p.app), p_(p) {
  AddShortcut('S', false, [this] { SavePlotWindow(p_, PlotKind::kDensity); });
  WireNoiseCursors(
      *this, pad_, [this] { Redraw(); }, [this] { ToggleCursors(); });
  WireNoiseMenu(*this, pad_, [this] { ToggleCursors(); });
  mnuBandSegment.on_click = [this] { AskPsdOptions(p_, *this); };
}

void frmDensity::ToggleCursors() {
  pad_.cursors.on = !pad_.cursors.on;
  // Stored at once, so the next Form_Load starts with the same cursor setting.
  p_.plot_view.noise_cursors[kNoiseDensityWindow] = pad_.cursors.on;
  Redraw();
}

void frmDensity::Form_Load() {
  // What the window was last set to, this session or the one before (the layout file).
  const PlotView& v = p_.plot_view;
  pad_.cursors.on = v.noise_cursors[kNoiseDensityWindow];
  options_.band_lo_hz = v.density_band_lo_hz;
  options_.band_hi_hz = v.density_band_hi_hz;
  options_.segment = v.density_segment;
  PlaceOverTheArea(p_, *this);
}

// Copies the options back to plot_view, from where Form_Load takes them; call it after every
// change of options_, or the change is lost when the window is loaded again.
void frmDensity::KeepPsdOptions() {
  PlotView& v = p_.plot_view;
  v.density_band_lo_hz = options_.band_lo_hz;
  v.density_band_hi_hz = options_.band_hi_hz;
  v.density_segment = options_.segment;
}

void frmDensity::Form_Resize() {
  if (Relayout(*this, laid_out_width_, laid_out_height_)) Redraw();
}

void frmDensity::ShowInput(NoiseInput input) {
  input_ = std::move(input);
  // A segment chosen for another record that this one cannot hold gives way to the default.
  if (options_.segment > static_cast<int64_t>(input_.values.size())) options_.segment = 0;
  KeepPsdOptions();
  Estimate();
}

void frmDensity::SetPsdOptions(const analysis::PsdOptions& options) {
  options_ = options;
  KeepPsdOptions();
  Estimate();
}

// The only place psd_ is set, so whatever changes input_ or options_ must end here. A period of
// 0.002 s gives a rate of 500 Hz; a period that is not positive gives rate 0 instead of a division
// by zero.
void frmDensity::Estimate() {
  const double rate = input_.period_s > 0 ? 1.0 / input_.period_s : 0.0;
  psd_ = analysis::WelchPsd(std::span<const float>(input_.values), rate, options_);
  pad_.cursors.a = pad_.cursors.b = -1;  // placed afresh on the new points
  Redraw();
}

// Draws from input_ and psd_ without estimating again. The plot comes first, because it returns
// the frame whose axes the cursors and the decade labels need.
void frmDensity::Redraw() {
  const NoiseUnits u = NoiseUnitsOf(ChannelOfInput(input_));
  lblSource.SetCaption(SourceLine(input_));
  ClearRows(*this);
  lblYUnit.SetCaption(std::string("Amplitude spectral density") +
                      (*u.density_unit != '\0' ? std::string(" (") + u.density_unit + ")" : ""));
  // No estimate exists for a record too short for one segment: picture, rows and cursors of the
  // previous input must all go, or they would appear under the new source line.
  if (!psd_) {
    pic1.Cls();
    lblMethod.SetCaption("Welch, Hann window: too few samples for one segment");
    HideNoiseCursors(*this, pad_);
    SetRow(*this, 0, "Samples", std::to_string(input_.values.size()));
    LabelDecades(lblX, {}, [](int, float) {});
    LabelDecades(lblY, {}, [](int, float) {});
    return;
  }
  const analysis::PsdResult& r = *psd_;
  // The equivalent noise bandwidth is given in Hz and, divided by the bin width, in bins; for a
  // Hann window that is about 1.5, so bins of 0.5 Hz give 0.75 Hz.
  lblMethod.SetCaption("Welch: Hann window, 50 % overlap, " + std::to_string(r.segment) +
                       "-sample segments x " + std::to_string(r.segments) + "; ENBW " +
                       Shown(r.enbw_hz) + " Hz (" + Shown(r.enbw_hz / r.bin_hz) + " bins)");
  const plots::LogLogFrame f = plots::DrawAsdPlot(pic1, r, u.density);
  {
    std::vector<double> xs, ys;  // bins 1..N/2, as DrawAsdPlot draws them
    for (size_t j = 1; j < r.asd.size() && j < r.freq_hz.size(); ++j) {
      xs.push_back(r.freq_hz[j]);
      // The same factor as given to DrawAsdPlot, so the cursors sit on the curve and read in its
      // unit.
      ys.push_back(r.asd[j] * u.density);
    }
    ShowNoiseCursors(*this, pad_, f, std::move(xs), std::move(ys), "f", "Hz", u.density_unit);
  }
  LabelDecades(lblX, f.x, [this](int i, float part) { PlaceXLabel(i, part); });
  LabelDecades(lblY, f.y, [this](int i, float part) { PlaceYLabel(i, part); });

  // Gyro channels are recognised by this exact units text; a change to its spelling in the channel
  // data would remove the per-hour rows.
  const bool gyro = ChannelOfInput(input_) != nullptr && input_.channel->units == "Dgr/S";
  int row = 0;
  SetRow(*this, row++, "Band", Shown(r.band_lo_hz) + " to " + Shown(r.band_hi_hz) + " Hz");
  SetRow(*this, row++, "Band mean",
         r.band_bins > 0 ? WithUnit(r.band_mean * u.density, u.density_unit) : "No bin in it");
  if (gyro) {
    // The estimate is in degrees per second per root Hz before u.density is applied, so 3600
    // seconds to the hour convert it directly: 0.005 becomes 18. The empty name marks the row as a
    // second unit for the one above.
    SetRow(*this, row++, "",
           r.band_bins > 0 ? WithUnit(r.band_mean * 3600.0, "°/h/√Hz") : "No bin in it");
  }
  SetRow(*this, row++, "Floor", WithUnit(r.floor * u.density, u.density_unit),
         "The median density over every bin but DC and Nyquist");
  if (gyro) SetRow(*this, row++, "", WithUnit(r.floor * 3600.0, "°/h/√Hz"));
  SetRow(*this, row++, "Window", "Hann");
  SetRow(*this, row++, "ENBW", Shown(r.enbw_hz) + " Hz");
  SetRow(*this, row++, "Bin", Shown(r.bin_hz) + " Hz");
}

// The Allan deviation window.

frmAllan::frmAllan(Program& p) : forms::frmAllanDesign(p.app), p_(p) {
  AddShortcut('S', false, [this] { SavePlotWindow(p_, PlotKind::kAllan); });
  WireNoiseCursors(
      *this, pad_, [this] { Redraw(); }, [this] { ToggleCursors(); });
  WireNoiseMenu(*this, pad_, [this] { ToggleCursors(); });
}

void frmAllan::ToggleCursors() {
  pad_.cursors.on = !pad_.cursors.on;
  p_.plot_view.noise_cursors[kAllanWindow] = pad_.cursors.on;
  Redraw();
}

void frmAllan::Form_Load() {
  pad_.cursors.on = p_.plot_view.noise_cursors[kAllanWindow];
  PlaceOverTheArea(p_, *this);
}

void frmAllan::Form_Resize() {
  if (Relayout(*this, laid_out_width_, laid_out_height_)) Redraw();
}

void frmAllan::ShowInput(NoiseInput input) {
  input_ = std::move(input);
  // The deviations come first, as the readouts are read from them; both are kept together, so
  // Redraw and the export see one consistent pair.
  allan_ = analysis::AllanDeviation(std::span<const float>(input_.values), input_.period_s);
  readouts_ = analysis::ReadAllan(allan_);
  pad_.cursors.a = pad_.cursors.b = -1;  // placed afresh on the new points
  Redraw();
}

// Like the density window's Redraw, this only shows stored results. Each coefficient has its own
// factor and unit in NoiseUnits, because N, K and Q differ from the deviation in dimension.
void frmAllan::Redraw() {
  const NoiseUnits u = NoiseUnitsOf(ChannelOfInput(input_));
  lblSource.SetCaption(SourceLine(input_));
  lblMethod.SetCaption(
      "Overlapping, octave tau; bars: 68 % chi-squared bounds, white-FM degrees of freedom; "
      "guides: -1/2 N, +1/2 K, -1 Q, flat B");
  lblYUnit.SetCaption(std::string("Allan deviation") +
                      (*u.bias_unit != '\0' ? std::string(" (") + u.bias_unit + ")" : ""));
  ClearRows(*this);
  if (allan_.points.empty()) {
    pic1.Cls();
    SetRow(*this, 0, "Samples", std::to_string(input_.values.size()) + ", too few");
    HideNoiseCursors(*this, pad_);
    LabelDecades(lblX, {}, [](int, float) {});
    LabelDecades(lblY, {}, [](int, float) {});
    return;
  }
  const plots::LogLogFrame f = plots::DrawAllanPlot(pic1, allan_, readouts_, u.bias);
  {
    std::vector<double> xs, ys;
    for (const analysis::AllanPoint& pt : allan_.points) {
      xs.push_back(pt.tau_s);
      ys.push_back(pt.adev * u.bias);
    }
    ShowNoiseCursors(*this, pad_, f, std::move(xs), std::move(ys), "tau", "s", u.bias_unit);
  }
  LabelDecades(lblX, f.x, [this](int i, float part) { PlaceXLabel(i, part); });
  LabelDecades(lblY, f.y, [this](int i, float part) { PlaceYLabel(i, part); });

  // A readout's value counts only when reached is set. The value and, in the tooltip, its bounds
  // are scaled by the same factor, so they can be compared directly.
  auto figure = [](const analysis::AllanReadout& r, double factor, const char* unit) {
    return r.reached ? WithUnit(r.value * factor, unit) : std::string(kNotReached);
  };
  auto bounds = [](const analysis::AllanReadout& r, double factor, const char* unit) {
    return r.reached ? "68 %: " + Shown(r.lo * factor) + " to " + WithUnit(r.hi * factor, unit) +
                           ", read at tau " + Shown(r.tau_s) + " s"
                     : std::string("The record is too short for this slope");
  };
  const analysis::AllanReadouts& r = readouts_;
  SetRow(*this, 0, "N", figure(r.arw, u.arw, u.arw_unit), bounds(r.arw, u.arw, u.arw_unit));
  SetRow(*this, 1, "B", figure(r.bias_instability, u.bias, u.bias_unit),
         bounds(r.bias_instability, u.bias, u.bias_unit));
  SetRow(*this, 2, "B min", figure(r.bias_min, u.bias, u.bias_unit),
         bounds(r.bias_min, u.bias, u.bias_unit));
  SetRow(*this, 3, "B at tau", r.bias_min.reached ? Shown(r.bias_min.tau_s) + " s" : kNotReached);
  SetRow(*this, 4, "K", figure(r.rrw, u.rrw, u.rrw_unit), bounds(r.rrw, u.rrw, u.rrw_unit));
  SetRow(*this, 5, "Q", figure(r.quantization, u.quantization, u.quantization_unit),
         bounds(r.quantization, u.quantization, u.quantization_unit));
  SetRow(*this, 6, "Octaves", std::to_string(allan_.points.size()));
}

namespace {

// Nine significant digits: a float's value and a double's estimate, read back by any tool.
std::string DataNumber(double v) {
  // Infinity is written as "nan" too, so a reader has one word to handle for a missing number.
  if (!std::isfinite(v)) return "nan";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The value must hold no line break: what follows it would start a line without the # and be taken
// for data.
void Key(std::string& text, const std::string& key, const std::string& value) {
  text += "# " + key + ": " + value + "\n";
}

// The unit line is written even when the slope was not reached, so the set of keys is the same for
// every Allan export.
void ReadoutKeys(std::string& text, const char* key, const analysis::AllanReadout& r, double factor,
                 const char* unit) {
  Key(text, key, r.reached ? DataNumber(r.value * factor) : std::string("not reached"));
  Key(text, std::string(key) + "_unit", unit);
}

}  // namespace

// The casts rely on source.plot and source.window belonging together: kDensity needs a frmDensity,
// and any other kind is taken as a frmAllan. The result carries either the text or, with the text
// empty, the reason there is none.
ExportFile NoiseDataText(const ExportSource& source) {
  std::string text;
  if (source.plot == PlotKind::kDensity) {
    const auto& w = static_cast<const frmDensity&>(source.window);
    const NoiseUnits u = NoiseUnitsOf(ChannelOfInput(w.input()));
    if (!w.result()) return {{}, "the record is too short for one segment"};
    const analysis::PsdResult& r = *w.result();
    text = "freq_hz\tasd\n";
    Key(text, "zephrin_export", "1");
    Key(text, "plot", "noise density");
    Key(text, "source", w.input().source);
    Key(text, "asd_unit", u.density_unit);
    Key(text, "psd_window", "hann");
    Key(text, "psd_segment", std::to_string(r.segment));
    Key(text, "psd_segments", std::to_string(r.segments));
    Key(text, "enbw_hz", DataNumber(r.enbw_hz));
    Key(text, "asd_band_hz", DataNumber(r.band_lo_hz) + ":" + DataNumber(r.band_hi_hz));
    Key(text, "asd_band_mean", r.band_bins > 0 ? DataNumber(r.band_mean * u.density) : "nan");
    Key(text, "asd_floor", DataNumber(r.floor * u.density));
    Key(text, "sample_period_s", DataNumber(w.input().period_s));
    Key(text, "date", source.date);
    Key(text, "program", std::string(tk::kAppTitle) + " " + VersionText());
    const size_t n = std::min(r.freq_hz.size(), r.asd.size());
    // Starts at bin 0, so the table has the DC row that the plot and its cursors leave out.
    for (size_t j = 0; j < n; ++j) {
      text += DataNumber(r.freq_hz[j]) + "\t" + DataNumber(r.asd[j] * u.density) + "\n";
    }
    // Stands after the data, so a reader can compare it with the rows found and notice a file that
    // was cut short.
    Key(text, "rows", std::to_string(n));
    return {text, {}};
  }
  const auto& w = static_cast<const frmAllan&>(source.window);
  const NoiseUnits u = NoiseUnitsOf(ChannelOfInput(w.input()));
  const analysis::AllanReadouts& r = w.readouts();
  text = "tau_s\tadev\tadev_lo\tadev_hi\tadev_plain\n";
  Key(text, "zephrin_export", "1");
  Key(text, "plot", "allan deviation");
  Key(text, "source", w.input().source);
  Key(text, "adev_unit", u.bias_unit);
  Key(text, "bounds", "68 % chi-squared, white-FM degrees of freedom");
  ReadoutKeys(text, "arw", r.arw, u.arw, u.arw_unit);
  ReadoutKeys(text, "bias_instability", r.bias_instability, u.bias, u.bias_unit);
  ReadoutKeys(text, "bias_instability_min", r.bias_min, u.bias, u.bias_unit);
  Key(text, "bias_instability_tau_s",
      r.bias_min.reached ? DataNumber(r.bias_min.tau_s) : std::string("not reached"));
  ReadoutKeys(text, "rrw", r.rrw, u.rrw, u.rrw_unit);
  ReadoutKeys(text, "quantization", r.quantization, u.quantization, u.quantization_unit);
  Key(text, "sample_period_s", DataNumber(w.input().period_s));
  Key(text, "date", source.date);
  Key(text, "program", std::string(tk::kAppTitle) + " " + VersionText());
  // With no points the file still has its header and keys, and ends with a row count of 0.
  for (const analysis::AllanPoint& pt : w.result().points) {
    text += DataNumber(pt.tau_s) + "\t" + DataNumber(pt.adev * u.bias) + "\t" +
            DataNumber(pt.adev_lo * u.bias) + "\t" + DataNumber(pt.adev_hi * u.bias) + "\t" +
            DataNumber(pt.adev_plain * u.bias) + "\n";
  }
  Key(text, "rows", std::to_string(w.result().points.size()));
  return {text, {}};
}

void ShowNoiseDensity(Program& p, NoiseInput input) {
  if (!Usable(p, input)) return;
  frmDensity& w = Handlers(forms::WindowsOf(p).frmDensity());
  // Show comes before ShowInput because Form_Load has to fill options_ from plot_view first:
  // ShowInput writes them back, and would otherwise replace the remembered band and segment.
  w.Show();
  w.ShowInput(std::move(input));
  // Takes the input from the window, as the local one has been moved from.
  RememberNoiseWindow(p, kNoiseDensityWindow, w.input());
  w.pic1.SetFocus();
}

void ShowAllanDeviation(Program& p, NoiseInput input) {
  if (!Usable(p, input)) return;
  frmAllan& w = Handlers(forms::WindowsOf(p).frmAllan());
  w.Show();
  w.ShowInput(std::move(input));
  RememberNoiseWindow(p, kAllanWindow, w.input());
  w.pic1.SetFocus();
}

void SetUpNoiseMenus(Program& p, mdiAnalyzer& main) {
  Program* program = &p;
  // The last run is read at the click, not when the menu is set up, so each choice analyses the
  // newest samples. The handlers keep a pointer to the program, which must outlive the main
  // window's menus.
  main.mnuNoiseDensity.on_click = [program] {
    ShowNoiseDensity(*program, LastRunNoiseInput(*program));
  };
  main.mnuAllan.on_click = [program] { ShowAllanDeviation(*program, LastRunNoiseInput(*program)); };
}

}  // namespace ui
