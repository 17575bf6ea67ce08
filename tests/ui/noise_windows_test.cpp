// The noise density and Allan deviation windows on the headless toolkit: opened from the FFT
// menu over a run of the simulated bench told its white noise, and from the file window over
// the samples in view; their readouts, decade labels and help topics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "devices/device_fixture.h"
#include "forms/windows.h"
#include "plots/time_plot.h"
#include "temp_working_dir.h"
#include "ui/batch_noise.h"
#include "ui/frm_file.h"
#include "ui/frm_noise.h"
#include "ui/frm_psd_options.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/plot_view_commands.h"

namespace {

// The number a readout starts with ("0.4243 °/√h").
double Number(const std::string& text) {
  size_t used = 0;
  const double v = std::stod(text, &used);
  EXPECT_GT(used, 0u) << text;
  return v;
}

// The readout named `name`; empty when the window has none of that name.
std::string Readout(const forms::NoisePlotDesign& w, const std::string& name) {
  for (int i = w.lblName.first(); i <= w.lblName.last(); ++i) {
    if (w.lblName(i).caption() == name) return w.lblValue(i).caption();
  }
  return "";
}

std::vector<std::string> ShownLabels(const tk::ControlArray<tk::Label>& labels) {
  std::vector<std::string> v;
  for (int i = labels.first(); i <= labels.last(); ++i) {
    if (labels(i).visible()) v.push_back(labels(i).caption());
  }
  return v;
}

// A QV7720 told a white density of 0.01 degrees/s/sqrt(Hz) and nothing else: one sweep of 16384
// samples 10 ms apart (some 165 s, so tau = 1 s averages about 100 samples).
class NoiseWindowsTest : public testing::Test {
 protected:
  void Sweep() {
    b_.Start("QV7720", 1);
    ProgramState& s = b_.p.state;
    s.PlotSamples = 16384;
    SetupTimeXAxis(b_.p);
    b_.w().txtLoopDelay.SetText("10");
    b_.w().cmdSingleSweep.Click();
    ASSERT_EQ(s.SampleCount, 16384);
    ASSERT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  }
  ui::frmDensity& density() { return ui::Handlers(forms::WindowsOf(b_.p).frmDensity()); }
  ui::frmAllan& allan() { return ui::Handlers(forms::WindowsOf(b_.p).frmAllan()); }

  TempWorkingDir dir_{"ze_noise_windows"};
  devtest::DeviceBench b_{"white_density=0.01,noise=0,rate_amp=0,seed=3"};
};

TEST_F(NoiseWindowsTest, NoiseDensityOfTheLastRunReadsTheToldDensity) {
  Sweep();
  b_.w().mnuNoiseDensity.Click();
  ASSERT_TRUE(b_.p.windows->IsLoaded("frmDensity"));
  ui::frmDensity& w = density();
  EXPECT_TRUE(w.visible());
  EXPECT_EQ(w.help_context(), 23);
  ASSERT_TRUE(w.result().has_value());
  const std::string band = Readout(w, "Band mean");
  EXPECT_NEAR(Number(band), 0.01, 0.0015) << band;
  EXPECT_NE(band.find("°/s/√Hz"), std::string::npos) << band;
  EXPECT_NEAR(Number(Readout(w, "Floor")), 0.01, 0.0015);
  EXPECT_EQ(Readout(w, "Band"), "1 to 10 Hz");
  // A gyro's density also in degrees/h: 3600 times.
  bool per_hour = false;
  for (int i = w.lblValue.first(); i <= w.lblValue.last(); ++i) {
    const std::string v = w.lblValue(i).caption();
    if (v.find("°/h/√Hz") != std::string::npos && w.lblName(i - 1).caption() == "Band mean") {
      per_hour = true;
      EXPECT_NEAR(Number(v), 36.0, 36.0 * 0.15) << v;
    }
  }
  EXPECT_TRUE(per_hour);
  // The window function and its ENBW are named: 1.5 bins of the segment.
  const analysis::PsdResult& r = *w.result();
  EXPECT_NE(w.lblMethod.caption().find("Hann window"), std::string::npos);
  EXPECT_NE(w.lblMethod.caption().find("ENBW"), std::string::npos);
  EXPECT_NE(w.lblMethod.caption().find("(1.5 bins)"), std::string::npos) << w.lblMethod.caption();
  EXPECT_NEAR(r.enbw_hz, 1.5 * r.bin_hz, 1e-12);
  EXPECT_NE(w.lblSource.caption().find("Last run: QV7720"), std::string::npos);
  EXPECT_EQ(w.lblSource.caption().find("QV7720 QV7720"), std::string::npos)
      << w.lblSource.caption();
  EXPECT_NE(w.lblSource.caption().find("16384 samples"), std::string::npos);
  EXPECT_EQ(w.lblYUnit.caption(), "Amplitude spectral density (°/s/√Hz)");
  // The frequencies span bins of about 0.05 Hz up to 50 Hz: decades 0.01 .. 100.
  EXPECT_EQ(ShownLabels(w.lblX), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));
  EXPECT_FALSE(ShownLabels(w.lblY).empty());
  EXPECT_GT(w.pic1.ops().size(), r.asd.size() / 2) << "the trace is drawn";
}

TEST_F(NoiseWindowsTest, AllanDeviationOfTheLastRunReadsNAndSaysNotReached) {
  Sweep();
  b_.w().mnuAllan.Click();
  ASSERT_TRUE(b_.p.windows->IsLoaded("frmAllan"));
  ui::frmAllan& w = allan();
  EXPECT_TRUE(w.visible());
  EXPECT_EQ(w.help_context(), 24);
  // N = D / sqrt(2) = 0.00707 degrees/sqrt(s) = 0.424 degrees/sqrt(h).
  const std::string n = Readout(w, "N");
  EXPECT_NEAR(Number(n), 0.424, 0.06) << n;
  EXPECT_NE(n.find("°/√h"), std::string::npos) << n;
  EXPECT_NE(w.lblValue(0).tooltip().find("68 %"), std::string::npos);
  // White noise falls to the end of the record: no floor yet, and nowhere the rise of a rate
  // random walk (its unit: AllanWindowReadsKWhereTheCurveRises).
  EXPECT_EQ(Readout(w, "B"), "Not reached");
  EXPECT_EQ(Readout(w, "B min"), "Not reached");
  EXPECT_EQ(Readout(w, "B at tau"), "Not reached");
  EXPECT_EQ(Readout(w, "K"), "Not reached");
  EXPECT_NE(Readout(w, "Q").find("°"), std::string::npos);
  EXPECT_EQ(Readout(w, "Octaves"), "13");
  EXPECT_EQ(w.lblYUnit.caption(), "Allan deviation (°/h)");
  EXPECT_NE(w.lblMethod.caption().find("white-FM degrees of freedom"), std::string::npos);
  // tau from one period (about 10 ms) to 82 s, labelled by whole decades around them.
  const std::vector<std::string> x = ShownLabels(w.lblX);
  ASSERT_GE(x.size(), 5u);
  EXPECT_LE(Number(x.front()), w.result().points.front().tau_s);
  EXPECT_GT(Number(x.front()) * 10, w.result().points.front().tau_s);
  EXPECT_EQ(x.back(), "100");
  // A circle a point, three lines of its bar, and the guides of N, K and Q.
  int circles = 0;
  for (const tk::DrawOp& op : w.pic1.ops()) circles += op.kind == tk::DrawOp::Kind::kCircle;
  EXPECT_EQ(circles, 13);
}

// Four significant digits, as the cursor readout shows its figures.
std::string Sig4(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

TEST_F(NoiseWindowsTest, DensityCursorsAreOffUntilCAndStepOneBinWithTheArrows) {
  Sweep();
  b_.w().mnuNoiseDensity.Click();
  ui::frmDensity& w = density();
  ASSERT_TRUE(w.result().has_value());
  const analysis::PsdResult& r = *w.result();
  const size_t plain_ops = w.pic1.ops().size();
  EXPECT_FALSE(w.lblCursors.visible());
  w.pic1.KeyDown(ui::kNoiseCursorKey, 0);
  ASSERT_TRUE(w.lblCursors.visible());
  EXPECT_EQ(w.pic1.ops().size(), plain_ops + 4) << "two vertical and two horizontal lines";
  const int32_t a = w.cursor_pad().cursors.a;
  w.pic1.KeyDown(ui::kKeyRight, 0);
  ASSERT_EQ(w.cursor_pad().cursors.a, a + 1);
  // Point i of the plot is bin i + 1 (DC is not drawn), in the unit the plot shows.
  const double u = ui::NoiseUnitsOf(w.input().channel ? &*w.input().channel : nullptr).density;
  const auto bin = static_cast<size_t>(a + 2);
  const auto bin_b = static_cast<size_t>(w.cursor_pad().cursors.b + 1);
  const std::string text = w.lblCursors.caption();
  EXPECT_NE(text.find("A f " + Sig4(r.freq_hz[bin]) + " Hz: " + Sig4(r.asd[bin] * u)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("B f " + Sig4(r.freq_hz[bin_b]) + " Hz: " + Sig4(r.asd[bin_b] * u)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("B/A " + Sig4(r.asd[bin_b] / r.asd[bin])), std::string::npos) << text;
  w.pic1.KeyDown(ui::kNoiseCursorKey, 0);
  EXPECT_FALSE(w.lblCursors.visible());
  EXPECT_EQ(w.pic1.ops().size(), plain_ops) << "off, the plot is drawn as before";
}

TEST_F(NoiseWindowsTest, AllanCursorsReadTheWhiteNoiseSlope) {
  Sweep();
  b_.w().mnuAllan.Click();
  ui::frmAllan& w = allan();
  w.ToggleCursors();
  ASSERT_TRUE(w.lblCursors.visible());
  const ui::NoiseCursorPad& pad = w.cursor_pad();
  const std::vector<analysis::AllanPoint>& pts = w.result().points;
  ASSERT_EQ(pad.xs.size(), pts.size());
  // B dragged to the sixth octave, A to the first and stepped one on with the arrow key.
  auto drag = [&](int32_t from, size_t to) {
    w.pic1.MouseDown(tk::kLeftButton, 0, pad.frame.X(pad.xs[static_cast<size_t>(from)]), 10);
    w.pic1.MouseUp(tk::kLeftButton, 0, pad.frame.X(pts[to].tau_s), 10);
  };
  drag(pad.cursors.b, 5);
  ASSERT_EQ(pad.cursors.b, 5);
  drag(pad.cursors.a, 0);
  ASSERT_EQ(pad.cursors.a, 0);
  w.pic1.KeyDown(ui::kKeyRight, 0);
  ASSERT_EQ(pad.cursors.a, 1);
  const plots::NoiseCursorReadout r = pad.Read();
  const double slope = std::log(pts[static_cast<size_t>(pad.cursors.b)].adev / pts[1].adev) /
                       std::log(pts[static_cast<size_t>(pad.cursors.b)].tau_s / pts[1].tau_s);
  EXPECT_NEAR(r.slope, slope, 1e-9);
  EXPECT_NEAR(r.slope, -0.5, 0.08);
  EXPECT_NE(w.lblCursors.caption().find("slope " + Sig4(slope)), std::string::npos)
      << w.lblCursors.caption();
}

TEST_F(NoiseWindowsTest, WithoutARunTheCommandsSaySoAndOpenNothing) {
  b_.w().mnuNoiseDensity.Click();
  b_.w().mnuAllan.Click();
  ASSERT_EQ(b_.Messages().size(), 2u);
  EXPECT_NE(b_.Messages()[0].find("No samples"), std::string::npos) << b_.Messages()[0];
  EXPECT_FALSE(b_.p.windows->IsLoaded("frmDensity"));
  EXPECT_FALSE(b_.p.windows->IsLoaded("frmAllan"));
}

// A recording of white rate noise of density D at 100 Hz: the file window's buttons analyse the
// samples in view, in the unit the column names.
TEST_F(NoiseWindowsTest, FromTheFileWindowOverTheSamplesInView) {
  constexpr double kDensity = 0.02;
  constexpr double kRate = 100.0;
  constexpr int kRows = 40000;
  std::mt19937_64 random(7);
  std::normal_distribution<double> normal(0.0, kDensity * std::sqrt(kRate / 2));
  std::string text = "time_s\trate_dps\n# zephrin_recording: 1\n";
  for (int i = 0; i < kRows; ++i) {
    text += General(i / kRate) + "\t" + General(static_cast<float>(normal(random))) + "\n";
  }
  text += "# rate_measured_hz: 100\n";
  const std::filesystem::path path = dir_.path() / "white.tsv";
  std::ofstream(path, std::ios::binary) << text;
  b_.app.on_open_dialog = [&](const std::string&) { return path.string(); };
  b_.w().mnuOpen.Click();
  ASSERT_TRUE(b_.Messages().empty()) << b_.Messages()[0];
  ui::frmFile& file = ui::Handlers(forms::WindowsOf(b_.p).frmFile());
  ASSERT_EQ(file.envelope().size(), static_cast<size_t>(kRows));

  file.cmdAllan.Click();
  ASSERT_TRUE(b_.p.windows->IsLoaded("frmAllan"));
  EXPECT_NEAR(Number(Readout(allan(), "N")), kDensity / std::sqrt(2.0) * 60, 0.03 * 0.85);
  EXPECT_NE(allan().lblSource.caption().find("white.tsv, rate_dps, samples 1 to 40000"),
            std::string::npos)
      << allan().lblSource.caption();

  // Half the file in view: the density of that half only.
  file.SetView({10000, 20000});
  file.cmdDensity.Click();
  ASSERT_TRUE(b_.p.windows->IsLoaded("frmDensity"));
  EXPECT_NE(density().lblSource.caption().find("samples 10001 to 30000 (20000 samples, Ts 10 mS)"),
            std::string::npos)
      << density().lblSource.caption();
  EXPECT_NEAR(Number(Readout(density(), "Band mean")), kDensity, kDensity * 0.1);
  EXPECT_NE(Readout(density(), "Band mean").find("°/s/√Hz"), std::string::npos);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The "# key: value" of an export.
std::string KeyOf(const std::string& text, const std::string& key) {
  const std::string start = "\n# " + key + ": ";
  const size_t at = text.find(start);
  if (at == std::string::npos) return "";
  const size_t from = at + start.size();
  return text.substr(from, text.find('\n', from) - from);
}

// Ctrl+S in each noise window: its picture and, beside it, its data with the readouts it shows;
// Print gives each its page.
TEST_F(NoiseWindowsTest, SavedWithTheirDataAndReadouts) {
  Sweep();
  b_.app.on_save_dialog = [this](const std::string&) { return (dir_.path() / "noise").string(); };
  b_.w().mnuNoiseDensity.Click();
  ui::SavePlotWindow(b_.p, ui::PlotKind::kDensity);
  b_.w().mnuAllan.Click();
  b_.app.on_save_dialog = [this](const std::string&) { return (dir_.path() / "adev").string(); };
  ui::SavePlotWindow(b_.p, ui::PlotKind::kAllan);
  ASSERT_TRUE(b_.Messages().empty()) << b_.Messages()[0];

  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / "noise.svg"));
  const std::string asd = ReadAll(dir_.path() / "noise.txt");
  ASSERT_EQ(asd.rfind("freq_hz\tasd\n# zephrin_export: 1\n", 0), 0u) << asd.substr(0, 80);
  const analysis::PsdResult& r = *density().result();
  EXPECT_EQ(KeyOf(asd, "rows"), std::to_string(r.segment / 2 + 1));
  EXPECT_EQ(KeyOf(asd, "asd_unit"), "°/s/√Hz");
  EXPECT_EQ(KeyOf(asd, "psd_window"), "hann");
  EXPECT_NEAR(std::stod(KeyOf(asd, "asd_band_mean")), r.band_mean, 1e-8 * r.band_mean);
  EXPECT_NEAR(std::stod(KeyOf(asd, "enbw_hz")), 1.5 * r.bin_hz, 1e-8);

  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / "adev.svg"));
  const std::string adev = ReadAll(dir_.path() / "adev.txt");
  ASSERT_EQ(adev.rfind("tau_s\tadev\tadev_lo\tadev_hi\tadev_plain\n", 0), 0u);
  EXPECT_EQ(KeyOf(adev, "rows"), "13");
  EXPECT_EQ(KeyOf(adev, "adev_unit"), "°/h");
  EXPECT_EQ(KeyOf(adev, "bias_instability"), "not reached");
  EXPECT_NEAR(std::stod(KeyOf(adev, "arw")), Number(Readout(allan(), "N")), 0.0001);
  EXPECT_EQ(KeyOf(adev, "arw_unit"), "°/√h");

  // Print: each open noise window on a page of its own, after the time plot.
  b_.app.printed.clear();
  b_.w().mnuPrint.Click();
  EXPECT_EQ(b_.app.printed, (std::vector<std::string>{"frmData", "frmDensity", "frmAllan"}));
}

// Told a rate random walk of 0.05 degrees/s/sqrt(s) over the white noise, the window reads K
// off the curve's rise, in degrees/h/sqrt(h) (3600 x 60 per degree/s/sqrt(s)), with its bounds.
TEST(NoiseWindowsRrwTest, AllanWindowReadsKWhereTheCurveRises) {
  TempWorkingDir dir("ze_noise_windows");
  devtest::DeviceBench b("white_density=0.01,noise=0,rate_amp=0,seed=3,rate_random_walk=0.05");
  b.Start("QV7720", 1);
  b.p.state.PlotSamples = 16384;
  SetupTimeXAxis(b.p);
  b.w().txtLoopDelay.SetText("10");
  b.w().cmdSingleSweep.Click();
  ASSERT_EQ(b.p.state.SampleCount, 16384);
  b.w().mnuAllan.Click();
  ui::frmAllan& w = ui::Handlers(forms::WindowsOf(b.p).frmAllan());
  ASSERT_TRUE(w.readouts().rrw.reached);
  const std::string k = Readout(w, "K");
  EXPECT_NE(k.find("°/h/√h"), std::string::npos) << k;
  EXPECT_NEAR(Number(k), w.readouts().rrw.value * 3600.0 * 60.0, 1e-3 * Number(k));
  EXPECT_NEAR(Number(k), 0.05 * 3600.0 * 60.0, 0.25 * 0.05 * 3600.0 * 60.0) << k;
}

// The plot's context menu (a right click, or the menu key): Cursors turns them on and off and
// shows their state checked; the
// density's Band and Segment is there too, the Allan deviation's menu has only Cursors.
TEST_F(NoiseWindowsTest, ContextMenuTurnsTheCursorsOnAndOff) {
  Sweep();
  b_.w().mnuNoiseDensity.Click();
  b_.w().mnuAllan.Click();
  std::vector<bool> checked;
  b_.app.on_popup = [&](tk::Form&, tk::Menu& m) -> tk::Menu* {
    for (tk::Menu* item : m.items()) {
      if (item->name() == "mnuNoiseCursors") {
        checked.push_back(item->checked());
        return item;
      }
    }
    return nullptr;
  };
  for (forms::NoisePlotDesign* w : std::vector<forms::NoisePlotDesign*>{&density(), &allan()}) {
    checked.clear();
    EXPECT_FALSE(w->lblCursors.visible());
    w->pic1.MouseDown(tk::kRightButton, 0, w->pic1.width() / 2, w->pic1.height() / 2);
    EXPECT_TRUE(w->lblCursors.visible()) << w->name();
    w->pic1.ContextMenu();
    EXPECT_FALSE(w->lblCursors.visible()) << w->name();
    EXPECT_EQ(checked, (std::vector<bool>{false, true})) << w->name();
  }
  EXPECT_EQ(b_.app.popups, (std::vector<std::string>(4, "mnuNoisePlot")));
  EXPECT_EQ(density().mnuNoisePlot.items().size(), 2u);
  EXPECT_EQ(density().mnuNoisePlot.items()[1]->name(), "mnuBandSegment");
  EXPECT_EQ(allan().mnuNoisePlot.items().size(), 1u);
}

// Band and Segment from the context menu: the dialog opens on the band and segment shown, every
// entry named for a screen reader; OK estimates again with what was typed and chosen, and the
// readouts, the method line and the band mean follow. Escape leaves them as they were; a record
// too short for the chosen segment takes the default.
TEST_F(NoiseWindowsTest, BandAndSegmentReachTheEstimate) {
  Sweep();
  b_.w().mnuNoiseDensity.Click();
  ui::frmDensity& w = density();
  ASSERT_TRUE(w.result());
  const int64_t first_segment = w.result()->segment;
  b_.app.on_popup = [&](tk::Form&, tk::Menu&) -> tk::Menu* { return &w.mnuBandSegment; };
  int asked = 0;
  b_.app.on_modal = [&](tk::Form& f) {
    ++asked;
    auto& d = static_cast<ui::frmPsdOptions&>(f);
    EXPECT_EQ(d.caption(), "Band and Segment");
    EXPECT_EQ(d.txtBandLow.text(), "1");
    EXPECT_EQ(d.txtBandHigh.text(), "10");
    ASSERT_GE(d.cboSegment.list_index(), 0);
    EXPECT_EQ(d.segments()[static_cast<size_t>(d.cboSegment.list_index())], first_segment);
    EXPECT_NE(
        d.cboSegment.items()[static_cast<size_t>(d.cboSegment.list_index())].find("(default)"),
        std::string::npos);
    EXPECT_EQ(d.segments().front(), 16);
    EXPECT_EQ(d.segments().back(), 16384);
    for (const tk::Control* c :
         std::vector<const tk::Control*>{&d.txtBandLow, &d.txtBandHigh, &d.cboSegment}) {
      EXPECT_FALSE(c->accessible_name().empty()) << c->name();
    }
    d.txtBandLow.SetTextFromUser("2");
    d.txtBandHigh.SetTextFromUser("20");
    const auto at = std::find(d.segments().begin(), d.segments().end(), 512);
    ASSERT_NE(at, d.segments().end());
    d.cboSegment.Choose(static_cast<int>(at - d.segments().begin()));
    d.cmdOK.Click();
    EXPECT_FALSE(d.visible());
  };
  w.pic1.ContextMenu();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(b_.Messages().empty());
  ASSERT_TRUE(w.result());
  const analysis::PsdResult& r = *w.result();
  EXPECT_EQ(w.psd_options().segment, 512);
  EXPECT_EQ(r.segment, 512);
  EXPECT_DOUBLE_EQ(r.band_lo_hz, 2.0);
  EXPECT_DOUBLE_EQ(r.band_hi_hz, 20.0);
  EXPECT_EQ(Readout(w, "Band"), "2 to 20 Hz");
  EXPECT_NE(w.lblMethod.caption().find("512-sample segments"), std::string::npos)
      << w.lblMethod.caption();
  // The band mean is that of the bins from 2 to 20 Hz of the 512-sample estimate.
  double sum = 0;
  int bins = 0;
  for (size_t j = 1; j < r.psd.size(); ++j) {
    if (r.freq_hz[j] < 2.0 || r.freq_hz[j] > 20.0) continue;
    sum += r.psd[j];
    ++bins;
  }
  ASSERT_GT(bins, 0);
  EXPECT_EQ(r.band_bins, bins);
  EXPECT_NEAR(r.band_mean, std::sqrt(sum / bins), 1e-12 * r.band_mean);
  EXPECT_NEAR(Number(Readout(w, "Band mean")), r.band_mean, 1e-3 * r.band_mean);

  // Escape: nothing changes.
  b_.app.on_modal = [&](tk::Form& f) {
    auto& d = static_cast<ui::frmPsdOptions&>(f);
    EXPECT_EQ(d.txtBandLow.text(), "2");
    d.txtBandLow.SetTextFromUser("5");
    d.UserEscape();
  };
  w.pic1.ContextMenu();
  EXPECT_DOUBLE_EQ(w.result()->band_lo_hz, 2.0);
  EXPECT_EQ(w.result()->segment, 512);

  // A record of 300 samples holds no 512-sample segment: the default for it, the band kept.
  ui::NoiseInput shorter = w.input();
  shorter.values.resize(300);
  w.ShowInput(shorter);
  ASSERT_TRUE(w.result());
  EXPECT_EQ(w.psd_options().segment, 0);
  EXPECT_EQ(w.result()->segment, analysis::DefaultPsdSegment(300, 1.0 / shorter.period_s));
  EXPECT_DOUBLE_EQ(w.result()->band_lo_hz, 2.0);
}

// Bad entries are refused with a message that says what is wrong, the dialog stays open, and
// closing it leaves the estimate as it was.
struct BadBand {
  const char* low;
  const char* high;
  const char* says;
};

class BandRefusedTest : public NoiseWindowsTest, public testing::WithParamInterface<BadBand> {};

TEST_P(BandRefusedTest, SaysWhyAndKeepsTheEstimate) {
  Sweep();
  b_.w().mnuNoiseDensity.Click();
  ui::frmDensity& w = density();
  const int64_t segment = w.result()->segment;
  b_.app.on_popup = [&](tk::Form&, tk::Menu&) -> tk::Menu* { return &w.mnuBandSegment; };
  bool stayed = false;
  b_.app.on_modal = [&](tk::Form& f) {
    auto& d = static_cast<ui::frmPsdOptions&>(f);
    d.txtBandLow.SetTextFromUser(GetParam().low);
    d.txtBandHigh.SetTextFromUser(GetParam().high);
    d.cboSegment.Choose(0);
    d.cmdOK.Click();
    stayed = d.visible();
  };
  w.pic1.ContextMenu();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(b_.Messages().size(), 1u);
  EXPECT_NE(b_.Messages()[0].find(GetParam().says), std::string::npos) << b_.Messages()[0];
  EXPECT_EQ(Readout(w, "Band"), "1 to 10 Hz");
  EXPECT_EQ(w.result()->segment, segment);
  EXPECT_EQ(w.psd_options().segment, 0);
}

// The sweep's samples are about 10 ms apart: Nyquist near 50 Hz.
INSTANTIATE_TEST_SUITE_P(Cases, BandRefusedTest,
                         testing::Values(BadBand{"10", "1", "must be below its high edge"},
                                         BadBand{"5", "5", "must be below its high edge"},
                                         BadBand{"1", "80", "Nyquist frequency"},
                                         BadBand{"-1", "5", "Nyquist frequency"},
                                         BadBand{"one", "5", "must be numbers"},
                                         BadBand{"1", "", "must be numbers"}));

}  // namespace

namespace {

// No decade label under the axis reaches into the readouts' column (the cursors' readout stands
// there beside the labels' row), at the smallest layout and a large one; the last one ends at its
// tick.
TEST_F(NoiseWindowsTest, DecadeLabelsStayOutOfTheReadoutColumn) {
  Sweep();
  b_.w().mnuNoiseDensity.Click();
  b_.w().mnuAllan.Click();
  for (forms::NoisePlotDesign* w : std::vector<forms::NoisePlotDesign*>{&density(), &allan()}) {
    SCOPED_TRACE(w->name());
    if (w == &density()) {
      density().ToggleCursors();
    } else {
      allan().ToggleCursors();
    }
    ASSERT_TRUE(w->lblCursors.visible());
    for (const float width : {forms::NoisePlotDesign::kMinWidth, 20000.0f}) {
      w->SetWindowState(tk::WindowState::kNormal);
      w->Move(0, 0, width, 7000);
      int shown = 0;
      float rightmost = 0;
      for (int i = w->lblX.first(); i <= w->lblX.last(); ++i) {
        const tk::Label& l = w->lblX(i);
        if (!l.visible()) continue;
        ++shown;
        EXPECT_LE(l.left() + l.width(), w->lblCursors.left()) << l.caption() << " at " << width;
        rightmost = std::max(rightmost, l.left() + l.width());
      }
      EXPECT_GE(shown, 2);
      EXPECT_GE(rightmost, w->pic1.left() + w->pic1.width()) << "the last label reaches its tick";
    }
  }
}

}  // namespace
