// The plot windows' layout file across two starts: written at exit beside an unchanged settings
// file, read after the next load step; a damaged file changes only what it says sensibly.

#include "ui/plot_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/format.h"
#include "core/program.h"
#include "core/settings.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_noise.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_view_commands.h"
#include "ui/sysinfo_fake.h"

namespace {

// Returns the bytes unchanged, so line endings compare exactly as written. A file that cannot be
// opened gives an empty string, not an error, so a missing layout shows up as a failed comparison
// or search.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Plays several program starts against one working directory. The directory lasts from SetUp to
// TearDown while Start replaces the program inside it, so what one program writes at exit the next
// one finds. The app, clock and system information are shared by the successive programs and are
// declared before p_, so they outlive it.
class PlotLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    workdir_.emplace("ze_layout");
    clock_.record = false;
  }
  // The order matters: the program goes while its working directory still exists. Left to the
  // destructors it would be the other way round, since workdir_ is declared last and so is
  // destroyed first.
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  // Ends the running program before the next is built on the same app_. References to the earlier
  // Program, its plot view or its windows dangle after this call, so tests fetch them again from
  // the new one.
  Program& Start() {
    p_.reset();
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    test::StartProgram(p_, app_, os);
    return *p_;
  }
  // Looks the window up in the current program at each call, so it stays right across restarts
  // where a stored reference would not. It needs a started program, as p_ is dereferenced
  // unchecked.
  ui::mdiAnalyzer& main() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }

  // A run of n samples of a ramp on input 1 (0.1 deg/s a code about 2000), drawn as a sweep
  // draws it.
  void PlotRamp(int32_t n) {
    ProgramState& s = p_->state;
    s.InputSelect = 1;
    s.ChannelTable[1].scale = 0.1f;
    s.ChannelTable[1].offset = 2000;
    s.PlotX = 0;
    // Codes run from 1500 to 2499 and then repeat: 1500 gives (1500 - 2000) x 0.1 = -50 and 2499
    // gives 49.9. The levels the tests use are chosen around that span.
    for (int32_t i = 0; i < n; ++i) PlotSample(*p_, 1500 + (i % 1000));
    // Count and period are set before the redraw, so that it works on the finished run; cursor
    // places are judged against this length.
    s.SampleCount = n;
    s.SamplePeriodS = 0.002f;
    ui::RedrawTimePlot(*p_);
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;

 private:
  std::optional<TempWorkingDir> workdir_;
};

TEST_F(PlotLayoutTest, OptionsAndWindowsComeBackAtTheNextStart) {
  Program& first = Start();
  main().mnuFFTon.Click();
  main().mnuTimeCursors.Click();
  main().mnuFFTWindowFlatTop.Click();
  main().mnuFFTdB.Click();
  main().mnuFFTAverage4.Click();
  ui::frmFFT& fft = ui::Handlers(forms::WindowsOf(first).frmFFT());
  fft.Move(300, 4000, 12000, 5000);
  // Taken from the live state just before the exit, so the file can be compared with exactly what
  // the settings should hold, free of any layout keys.
  const std::string settings_expected = SettingsText(first.state);
  // The exit command itself writes the layout. The Program object still exists afterwards, until
  // Start replaces it, so the file can be read at once.
  main().mnuExit.Click();

  EXPECT_EQ(Read(kSettingsFile), settings_expected) << "the settings file keeps its four lines";
  const std::string layout = Read(ui::kLayoutFile);
  // The four numbers are left, top, width and height, in the order given to Move above.
  EXPECT_NE(layout.find("frmFFT = open 300 4000 12000 5000 normal\n"), std::string::npos) << layout;
  EXPECT_NE(layout.find("spectrum.window = flattop\n"), std::string::npos) << layout;

  // From here on `first` and `fft` refer to destroyed objects; the checks below use `second` and
  // `again`.
  Program& second = Start();
  const PlotView& v = second.plot_view;
  EXPECT_TRUE(v.time_cursors);
  EXPECT_EQ(v.window, SpectrumWindow::kFlatTop);
  EXPECT_TRUE(v.db);
  EXPECT_EQ(v.average, 4);
  // Never switched on in the first run, so it must stay off: restoring the time cursors must not
  // bring the spectrum's with them.
  EXPECT_FALSE(v.spectrum_cursors);
  EXPECT_TRUE(second.state.FftOn) << "the spectrum window was open";
  // The menu ticks are checked apart from the values, since a restored value with a stale tick
  // would show the user the wrong choice.
  EXPECT_TRUE(main().mnuFFTon.checked());
  EXPECT_TRUE(main().mnuFFTWindowFlatTop.checked());
  EXPECT_TRUE(main().mnuFFTdB.checked());
  ui::frmFFT& again = ui::Handlers(forms::WindowsOf(second).frmFFT());
  EXPECT_TRUE(again.visible());
  EXPECT_EQ(again.left(), 300);
  EXPECT_EQ(again.top(), 4000);
  EXPECT_EQ(again.width(), 12000);
  EXPECT_EQ(again.height(), 5000);
}

// Typed ranges and the cursors' places come back; a new run shorter than the places (and a plot
// whose range no longer holds a level) clamps them instead of placing them afresh.
TEST_F(PlotLayoutTest, TypedRangesAndCursorPlacesComeBackClampedToTheNewRun) {
  Program& first = Start();
  // A run of the full plot length, long enough to hold samples 1700 and 1900. In a shorter one the
  // redraw before the exit would place the cursors afresh and the layout would not hold these
  // numbers.
  PlotRamp(first.state.PlotSamples);
  ui::ToggleTimeCursors(first);
  PlotView& v = first.plot_view;
  v.time_a = 1700;
  v.time_b = 1900;
  // Above the top of the range typed below, 50.5. The layout still records 80 as it stands; it is
  // clamped after the next start, once a run is drawn.
  v.level_a = 80.0f;
  v.level_b = -12.25f;
  ui::SetTimeRange(first, -50, 50.5);
  main().mnuFFTon.Click();
  ui::ToggleSpectrumCursors(first);
  ui::SetSpectrumRanges(first, 1.5, 200, 0, 2.75);
  v.bin_a = 3;
  v.bin_b = 900;
  ui::RedrawTimePlot(first);
  main().mnuExit.Click();
  std::string layout = Read(ui::kLayoutFile);
  for (const char* line : {"time.range = -50 50.5\n", "spectrum.x_range = 1.5 200\n",
                           "spectrum.y_range = 0 2.75\n", "time.cursor_samples = 1700 1900\n",
                           "time.cursor_levels = 80 -12.25\n", "spectrum.cursor_bins = 3 900\n"}) {
    EXPECT_NE(layout.find(line), std::string::npos) << line << layout;
  }
  // As a longer run's spectrum leaves it.
  layout.replace(layout.find("3 900"), 5, "3 5000");
  // Opening for output truncates, so the edited text replaces the whole file. The temporary stream
  // closes at the end of the statement, which puts the text on disk before the next start reads
  // it.
  std::ofstream(ui::kLayoutFile, std::ios::binary) << layout;

  Program& second = Start();
  const PlotView& w = second.plot_view;
  EXPECT_TRUE(w.time_y.set);
  EXPECT_EQ(w.time_y.low, -50);
  EXPECT_EQ(w.time_y.high, 50.5);
  EXPECT_TRUE(w.spectrum_x.set);
  EXPECT_EQ(w.spectrum_x.low, 1.5);
  EXPECT_EQ(w.spectrum_x.high, 200);
  EXPECT_TRUE(w.spectrum_y.set);
  EXPECT_EQ(w.spectrum_y.high, 2.75);
  const ui::frmData& data = ui::Handlers(forms::WindowsOf(second).frmData());
  EXPECT_EQ(data.lblYscale(0).caption(), Format(-50.0, "0.00")) << "typed range on the axis";
  EXPECT_FALSE(main().mnuScaleFull.checked()) << "no divisor is in force";
  EXPECT_TRUE(main().mnuFFTRanges.checked());
  // The spectrum's bins are there at once: the places beyond them clamp to its last bin.
  const int32_t last_bin = second.state.PlotSamples / 2 - 1;
  // Guards the premise: 5000 has to lie past the last bin or the clamp would go untested. With
  // 2048 plot samples, for instance, the last bin would be 1023.
  ASSERT_LT(last_bin, 5000);
  EXPECT_EQ(w.bin_a, 3);
  EXPECT_EQ(w.bin_b, last_bin);
  // Before a run the time cursors keep their places; a run of 1000 samples clamps them.
  EXPECT_EQ(w.time_a, 1700);
  EXPECT_EQ(w.time_b, 1900);
  // Both 1700 and 1900 lie past sample 1000, so both cursors end on it. Clamping may make two
  // places equal, although a file naming two equal bins is refused.
  PlotRamp(1000);
  EXPECT_EQ(w.time_a, 1000);
  EXPECT_EQ(w.time_b, 1000);
  EXPECT_FLOAT_EQ(w.level_a, 50.5f) << "into the typed range";
  EXPECT_FLOAT_EQ(w.level_b, -12.25f);
  // A cursor placed by the user afterwards is not clamped again.
  second.plot_view.time_a = 5000;
  // The clamp is spent once the restored places have met their first run. A later place outside
  // the run follows the ordinary rule, a quarter of the way in: 1000 / 4 + 1 = 251, not 1000.
  ui::RedrawTimePlot(second);
  EXPECT_EQ(w.time_a, 1000 / 4 + 1) << "out of the run: placed afresh, as without a layout";
}

// A file with bad, missing or out-of-range values: each key falls back to its default by itself
// and the good line after it is read.
struct BadLayout {
  // Also the test's name suffix, so it must be unique and made of letters, digits or underscores.
  // Rows are filled by position: a new field belongs at the end with a default, or the existing
  // rows shift.
  const char* name;
  // Written without a final newline, because the test adds one before its own good line.
  const char* text;
  bool time_range, x_range, y_range;
  // Expected places after loading; 0 means that the file's pair was not taken.
  int32_t time_a, time_b;
  float level_a;
  int32_t bin_a, bin_b;
  // The noise windows' keys (the plain ones unless a row says otherwise).
  double band_lo = 1.0, band_hi = 10.0;
  // 0 asks for the default length, worked out from the input when one is shown.
  int64_t segment = 0;
  bool density_cursors = false, allan_cursors = false;
};
// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the struct's raw bytes.
void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because PlotLayoutTest is already a
// testing::Test; TestWithParam would bring in a second one.
class PlotLayoutBadFileTest : public PlotLayoutTest,
                              public testing::WithParamInterface<BadLayout> {};

TEST_P(PlotLayoutBadFileTest, FallsBackPerKeyWithoutACrash) {
  const BadLayout& c = GetParam();
  // Must be on disk before Start, which reads it. The appended key is off in a plain start, so
  // finding it on proves that reading went on past the bad text.
  std::ofstream(ui::kLayoutFile, std::ios::binary) << c.text << "\nspectrum.log_frequency = 1\n";
  Program& p = Start();
  const PlotView& v = p.plot_view;
  EXPECT_TRUE(v.log_frequency) << "the line after the bad one";
  EXPECT_EQ(v.time_y.set, c.time_range);
  EXPECT_EQ(v.spectrum_x.set, c.x_range);
  EXPECT_EQ(v.spectrum_y.set, c.y_range);
  EXPECT_EQ(v.time_a, c.time_a);
  EXPECT_EQ(v.time_b, c.time_b);
  EXPECT_EQ(v.level_a, c.level_a);
  EXPECT_EQ(v.bin_a, c.bin_a);
  EXPECT_EQ(v.bin_b, c.bin_b);
  EXPECT_EQ(v.density_band_lo_hz, c.band_lo);
  EXPECT_EQ(v.density_band_hi_hz, c.band_hi);
  EXPECT_EQ(v.density_segment, c.segment);
  EXPECT_EQ(v.noise_cursors[kNoiseDensityWindow], c.density_cursors);
  EXPECT_EQ(v.noise_cursors[kAllanWindow], c.allan_cursors);
  if (!c.time_range) {
    EXPECT_TRUE(main().mnuScaleFull.checked()) << "the plain scale is in force";
  }
}

// Several rows fail for one reason alone. 4294967297 is 2^32 + 1, which cut to 32 bits would pass
// as sample 1. 33554432 is 2^25 and 8 is 2^3, so their length is refused, not their form. 1e300 is
// a finite double beyond float's range, while 1e999 overflows even a double. LevelsNotFinite keeps
// its samples 3 and 4, so a bad key does not spoil its neighbour; LevelsWithoutSamples shows that
// levels need the samples to count.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotLayoutBadFileTest,
    testing::Values(
        BadLayout{"AllGood",
                  "time.range = -1 1\nspectrum.x_range = 0 10\nspectrum.y_range = -90 0\n"
                  "time.cursor_samples = 4 9\ntime.cursor_levels = 0.5 -0.5\n"
                  "spectrum.cursor_bins = 2 6",
                  true, true, true, 4, 9, 0.5f, 2, 6},
        BadLayout{"RangeReversed", "time.range = 5 -5", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeEmpty", "spectrum.x_range = 3 3", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeNan", "spectrum.x_range = nan 10", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeInfinite", "spectrum.y_range = 0 inf", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeHuge", "spectrum.y_range = 0 1e300", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeOverflow", "time.range = 0 1e999", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeOneNumber", "time.range = 4", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeThreeNumbers", "time.range = 1 2 3", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeWords", "time.range = low high", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"RangeMissing", "time.range = ", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"SamplesNegative", "time.cursor_samples = -1 5", false, false, false, 0, 0, 0, 0,
                  0},
        BadLayout{"SamplesZero", "time.cursor_samples = 0 5", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"SamplesPastTheBuffer", "time.cursor_samples = 1 65541", false, false, false, 0,
                  0, 0, 0, 0},
        BadLayout{"SamplesBeyondInt", "time.cursor_samples = 1 4294967297", false, false, false, 0,
                  0, 0, 0, 0},
        BadLayout{"SamplesFraction", "time.cursor_samples = 1.5 5", false, false, false, 0, 0, 0, 0,
                  0},
        BadLayout{"LevelsWithoutSamples", "time.cursor_levels = 3 4", false, false, false, 0, 0, 0,
                  0, 0},
        BadLayout{"LevelsNotFinite", "time.cursor_samples = 3 4\ntime.cursor_levels = nan 4", false,
                  false, false, 3, 4, 0, 0, 0},
        BadLayout{"BinsEqual", "spectrum.cursor_bins = 7 7", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"BinsPastTheLongestRun", "spectrum.cursor_bins = 1 32768", false, false, false, 0,
                  0, 0, 0, 0},
        BadLayout{"NoiseKeysGood",
                  "density.band = 0.25 40.5\ndensity.segment = 2048\ndensity.cursors = 1\n"
                  "allan.cursors = 1",
                  false, false, false, 0, 0, 0, 0, 0, 0.25, 40.5, 2048, true, true},
        BadLayout{"NoiseSegmentDefault", "density.segment = 0\nallan.cursors = 1", false, false,
                  false, 0, 0, 0, 0, 0, 1.0, 10.0, 0, false, true},
        BadLayout{"BandReversed", "density.band = 10 1", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"BandBelowZero", "density.band = -1 5", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"BandNan", "density.band = nan 5", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"BandOneNumber", "density.band = 5", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"SegmentNotAPowerOfTwo", "density.segment = 1000", false, false, false, 0, 0, 0,
                  0, 0},
        BadLayout{"SegmentTooShort", "density.segment = 8", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"SegmentTooLong", "density.segment = 33554432", false, false, false, 0, 0, 0, 0,
                  0},
        BadLayout{"SegmentNegative", "density.segment = -1024", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"SegmentFraction", "density.segment = 1024.5", false, false, false, 0, 0, 0, 0,
                  0},
        BadLayout{"SegmentBeyondInt", "density.segment = 1e30", false, false, false, 0, 0, 0, 0, 0},
        BadLayout{"CursorsWord", "density.cursors = yes\nallan.cursors = 2", false, false, false, 0,
                  0, 0, 0, 0},
        BadLayout{"NotText", "time.range = \x01\xff\xfe 2\n\xff\xfe = \x80", false, false, false, 0,
                  0, 0, 0, 0}),
    [](const testing::TestParamInfo<BadLayout>& info) { return std::string(info.param.name); });

// White noise of unit variance at 100 samples a second, as a noise window's input.
ui::NoiseInput WhiteInput(size_t n, unsigned seed) {
  // The fixed seed repeats the same values on each run; different seeds give the restarts
  // different data, so what comes back is the choices and not an old input.
  std::mt19937 gen(seed);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  ui::NoiseInput in;
  in.values.resize(n);
  for (float& x : in.values) x = noise(gen);
  // 100 samples a second put the highest frequency at 50 Hz, so the 2.5 to 20 Hz band used below
  // fits.
  in.period_s = 0.01;
  in.source = "white noise";
  return in;
}

// The density window's band and segment and both noise windows' cursors come back at the next
// start, on the first input shown there; a segment that input cannot hold gives way to its
// default while the band stays.
TEST_F(PlotLayoutTest, NoiseWindowsBandSegmentAndCursorsComeBack) {
  Program& first = Start();
  ui::ShowNoiseDensity(first, WhiteInput(8192, 1));
  ui::ShowAllanDeviation(first, WhiteInput(8192, 1));
  ui::frmDensity& density = ui::Handlers(forms::WindowsOf(first).frmDensity());
  ui::frmAllan& allan = ui::Handlers(forms::WindowsOf(first).frmAllan());
  analysis::PsdOptions chosen;
  chosen.segment = 512;
  chosen.band_lo_hz = 2.5;
  chosen.band_hi_hz = 20;
  density.SetPsdOptions(chosen);
  density.pic1.KeyDown(ui::kNoiseCursorKey, 0);  // the key, as a user turns them on
  // Turned on by the method here and by the key in the other window, so both ways of switching are
  // seen to reach the layout.
  allan.ToggleCursors();
  main().mnuExit.Click();
  const std::string layout = Read(ui::kLayoutFile);
  for (const char* line : {"density.band = 2.5 20\n", "density.segment = 512\n",
                           "density.cursors = 1\n", "allan.cursors = 1\n"}) {
    EXPECT_NE(layout.find(line), std::string::npos) << line << layout;
  }

  Program& second = Start();
  // 4096 samples hold eight segments of 512 end to end, so the remembered length can be used as it
  // is.
  ui::ShowNoiseDensity(second, WhiteInput(4096, 2));
  ui::ShowAllanDeviation(second, WhiteInput(4096, 2));
  ui::frmDensity& d2 = ui::Handlers(forms::WindowsOf(second).frmDensity());
  ui::frmAllan& a2 = ui::Handlers(forms::WindowsOf(second).frmAllan());
  // Stops the test when there is no result, as the lines below dereference it.
  ASSERT_TRUE(d2.result());
  EXPECT_EQ(d2.result()->segment, 512);
  EXPECT_EQ(d2.result()->band_lo_hz, 2.5);
  EXPECT_EQ(d2.result()->band_hi_hz, 20);
  EXPECT_NE(d2.lblMethod.caption().find("512-sample segments"), std::string::npos);
  for (forms::NoisePlotDesign* w : std::vector<forms::NoisePlotDesign*>{&d2, &a2}) {
    EXPECT_TRUE(w->lblCursors.visible()) << w->name();
  }
  EXPECT_TRUE(d2.cursor_pad().cursors.on);
  EXPECT_TRUE(a2.cursor_pad().cursors.on);
  // Turned off again, the cursors stay off at the start after.
  a2.pic1.KeyDown(ui::kNoiseCursorKey, 0);
  EXPECT_FALSE(a2.lblCursors.visible());
  main().mnuExit.Click();
  EXPECT_NE(Read(ui::kLayoutFile).find("allan.cursors = 0\n"), std::string::npos);

  Program& third = Start();
  EXPECT_EQ(third.plot_view.density_segment, 512) << "kept until an input cannot hold it";
  // 300 samples cannot hold one segment of 512. The option falls back to 0 and the result uses the
  // default for 300 samples at 100 Hz, while the band, which does not depend on the length, stays.
  ui::ShowNoiseDensity(third, WhiteInput(300, 3));
  ui::ShowAllanDeviation(third, WhiteInput(300, 3));
  ui::frmDensity& d3 = ui::Handlers(forms::WindowsOf(third).frmDensity());
  ASSERT_TRUE(d3.result());
  EXPECT_EQ(d3.psd_options().segment, 0);
  EXPECT_EQ(d3.result()->segment, analysis::DefaultPsdSegment(300, 100.0));
  EXPECT_EQ(d3.result()->band_lo_hz, 2.5);
  EXPECT_TRUE(d3.cursor_pad().cursors.on);
  EXPECT_FALSE(ui::Handlers(forms::WindowsOf(third).frmAllan()).cursor_pad().cursors.on);
}

TEST_F(PlotLayoutTest, WithoutAFileTheStartIsThePlainOne) {
  Program& p = Start();
  EXPECT_FALSE(p.state.FftOn);
  EXPECT_TRUE(main().mnuFFToff.checked());
  EXPECT_FALSE(p.plot_view.time_cursors);
  EXPECT_EQ(p.plot_view.window, SpectrumWindow::kNone);
  EXPECT_FALSE(std::filesystem::exists(ui::kLayoutFile)) << "written at exit only";
}

TEST_F(PlotLayoutTest, DamagedLinesArePassedOver) {
  // Mixes line endings on purpose: the db line ends in a carriage return and must still count as
  // 1. Neither average is accepted, 0 being too small and 99999 too large, so it stays at 1. The
  // closed spectrum window has a sensible place but must not turn the spectrum on.
  std::ofstream(ui::kLayoutFile, std::ios::binary) << "frmData = open -5 nan 1e30 x normal\r\n"
                                                      "spectrum.window = blackman\n"
                                                      "spectrum.average = 0\n"
                                                      "spectrum.average = 99999\n"
                                                      "garbage without an equals sign\n"
                                                      "spectrum.db = 1\r\n"
                                                      "frmFFT = closed 0 0 100 100 normal\n";
  Program& p = Start();
  EXPECT_EQ(p.plot_view.window, SpectrumWindow::kNone);
  EXPECT_EQ(p.plot_view.average, 1);
  EXPECT_TRUE(p.plot_view.db) << "a good line among bad ones";
  EXPECT_FALSE(p.state.FftOn);
  const ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());
  EXPECT_EQ(data.left(), 0) << "an impossible place leaves the load step's";
  EXPECT_EQ(data.top(), 0);
}

TEST_F(PlotLayoutTest, TheBatchModeNeitherReadsNorWritesIt) {
  // A value unlike the default, so reading it would show in plot_view, and a single line, so an
  // exit that wrote the layout would change the file.
  std::ofstream(ui::kLayoutFile, std::ios::binary) << "spectrum.db = 1\n";
  p_.reset();
  platform::Services os;
  os.clock = &clock_;
  os.sysinfo = &sysinfo_;
  // Built and run in two steps instead of through Start, because Main needs the start options with
  // the layout switched off.
  p_ = test::MakeProgram(app_, os);
  StartOptions start;
  start.plot_layout = false;
  Main(*p_, start);
  EXPECT_FALSE(p_->plot_view.db);
  main().mnuExit.Click();
  EXPECT_EQ(Read(ui::kLayoutFile), "spectrum.db = 1\n");
}

}  // namespace
