// The spectrum window on the headless toolkit: its placement and resize rules, the scale and
// plot-length commands, the readout pop-ups, and a spectrum of a known tone drawn and labelled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/spectrum.h"
#include "core/fake_clock.h"
#include "core/format.h"
#include "core/program.h"
#include "core/startup.h"
#include "forms/windows.h"
#include "plots/spectrum_plot.h"
#include "program_rig.h"
#include "toolkit/color.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace {

constexpr tk::Rgb kGrid = tk::RGB(192, 192, 192);
constexpr tk::Rgb kTrace = tk::RGB(0, 0, 128);
constexpr int kGridLines = 16;  // 8 horizontal, 8 vertical

constexpr int32_t kN = 2048;
constexpr int32_t kToneBin = kN / 4;  // cosine samples 1, 0, -1, 0: exact whole codes
constexpr float kRateHz = 28.0f;      // puts the tone at 7 Hz
constexpr int16_t kInput = 1;
constexpr int32_t kOffset = 2000;
constexpr float kScale = 0.1f;

std::vector<tk::DrawOp> OpsOf(const tk::Picture& pic, tk::Rgb color) {
  std::vector<tk::DrawOp> out;
  for (const tk::DrawOp& op : pic.ops()) {
    if (op.color == color) out.push_back(op);
  }
  return out;
}

// A program on the headless toolkit with the main window up and the time plot window shown,
// as after start-up with no settings file.
class SpectrumWindowTest : public testing::Test {
 protected:
  SpectrumWindowTest() {
    platform::Services os;
    os.clock = &clock_;
    p_ = test::MakeProgram(app_, os);
    SetStartValues(p_->state);
    PrepareFftArrays(s().PlotSamples, s().FftBuffer, s().FftReal, s().FftImag);
    main().Show();
    app_.messages.clear();
  }

  Program& p() { return *p_; }
  ProgramState& s() { return p_->state; }
  ui::mdiAnalyzer& main() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  ui::frmFFT& fft() { return ui::Handlers(forms::WindowsOf(*p_).frmFFT()); }
  ui::frmData& data() { return ui::Handlers(forms::WindowsOf(*p_).frmData()); }

  // A completed run of kN samples: a tone of `amplitude` codes peak on kToneBin over the
  // channel's offset, at kRateHz.
  void RecordTone(double amplitude) {
    s().PlotSamples = kN;
    PrepareFftArrays(s().PlotSamples, s().FftBuffer, s().FftReal, s().FftImag);
    s().InputSelect = kInput;
    s().ChannelTable[kInput].scale = kScale;
    s().ChannelTable[kInput].offset = kOffset;
    static constexpr int kCos[4] = {1, 0, -1, 0};
    for (int32_t i = 0; i < kN; ++i) {
      s().CodeBuf[static_cast<size_t>(i) + 1] =
          kOffset + static_cast<int32_t>(amplitude * kCos[i % 4]);
    }
    s().SampleCount = kN;
    s().SampleRateHz = kRateHz;
    s().Temperature = 25.25f;
  }

  // Records the menu captions of every pop-up and chooses nothing.
  std::vector<std::string> PopupAux(float x) {
    std::vector<std::string> captions;
    app_.on_popup = [&](tk::Form&, tk::Menu& m) -> tk::Menu* {
      for (const tk::Menu* item : m.items()) captions.push_back(item->caption());
      return nullptr;
    };
    fft().pic1.MouseDown(tk::kRightButton, 0, x, 10);
    app_.on_popup = nullptr;
    return captions;
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  std::unique_ptr<Program> p_;
};

TEST_F(SpectrumWindowTest, LoadStacksTheWindowsAndFramesAnEmptyPlot) {
  s().FftYScale = 0.004f;
  s().ChannelTitle = "Rate";
  ui::frmFFT& w = fft();
  EXPECT_FALSE(w.visible()) << "referring to it makes it hidden";
  EXPECT_EQ(s().FftYScale, 1.0f);
  EXPECT_EQ(s().FftXBins, kN / 2.0f);
  EXPECT_EQ(w.caption(), "Freq Data -- Rate");

  const float inner_h = main().client_height();
  EXPECT_FLOAT_EQ(data().height(), inner_h / 2) << "the time plot halves even while hidden";
  EXPECT_EQ(w.left(), 0);
  EXPECT_FLOAT_EQ(w.top(), data().top() + data().height());
  EXPECT_FLOAT_EQ(w.width(), main().client_width());
  EXPECT_FLOAT_EQ(w.height(), inner_h - data().height());

  EXPECT_EQ(w.frameFreqStats.caption(), "FFT Statistics");
  EXPECT_EQ(w.Label3.caption(), "Fs (Hz)");
  EXPECT_EQ(w.Label2.caption(), "Temp");
  EXPECT_EQ(w.Label5.caption(), "Peak");
  EXPECT_EQ(w.Label7.caption(), "@ Freq");
  EXPECT_EQ(w.lblTS.caption(), "FREQ (Hz)");

  // Only the dotted grey grid; no bin width yet, so every frequency label reads 0.
  ASSERT_EQ(w.pic1.ops().size(), static_cast<size_t>(kGridLines));
  for (const tk::DrawOp& op : w.pic1.ops()) {
    EXPECT_EQ(op.color, kGrid);
    EXPECT_EQ(op.style, tk::DrawStyle::kDot);
  }
  EXPECT_EQ(w.lblPlotX(0).caption(), "0");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(w.lblPlotX(i).caption(), "0.0") << i;
}

// --- Resize rules ------------------------------------------------------------------------------

struct ResizeCase {
  const char* name;
  float dw, dh;  // change from the laid-out size; or, with `absolute`, the new size
  bool absolute;
  tk::WindowState state;
  bool relays_height, relays_width;
  float want_w, want_h;  // size after the resize (absolute cases)
};
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class SpectrumResizeTest : public SpectrumWindowTest,
                           public testing::WithParamInterface<ResizeCase> {};

TEST_P(SpectrumResizeTest, RelaysOutPastTheThresholdsAndKeepsTheMinimum) {
  const ResizeCase& c = GetParam();
  ui::frmFFT& w = fft();
  w.Show();
  w.SetSizeFromUser(12000, 6000);  // whole twips: the thresholds are tested on exact sizes
  const float w0 = w.width(), h0 = w.height();
  const float pic_h0 = w.pic1.height(), pic_w0 = w.pic1.width();
  const uint64_t epoch0 = w.pic1.epoch();
  const int32_t count0 = s().PlotCount;

  if (c.state != tk::WindowState::kNormal) {
    w.SetWindowState(c.state);
    w.SetSizeFromUser(1000, 1000);
  } else if (c.absolute) {
    w.SetSizeFromUser(c.dw, c.dh);
  } else {
    w.SetSizeFromUser(w0 + c.dw, h0 + c.dh);
  }

  if (c.absolute) {
    EXPECT_EQ(w.width(), c.want_w);
    EXPECT_EQ(w.height(), c.want_h);
  }
  const float H = w.height(), W = w.width();
  if (c.relays_height) {
    EXPECT_EQ(s().LastFftHeight, RoundHalfEven(H));
    EXPECT_EQ(w.scale_height(), H);
    for (int i = 0; i <= 4; ++i) {
      EXPECT_FLOAT_EQ(w.lblPlotX(i).top() + w.lblPlotX(i).height() + 50, H) << i;
      EXPECT_FLOAT_EQ(w.LineX(i).y2(), w.lblPlotX(0).top() - 50) << i;
      EXPECT_FLOAT_EQ(w.LineX(i).y2() - w.LineX(i).y1(), 150) << i;
    }
    EXPECT_FLOAT_EQ(w.pic1.top() + w.pic1.height() + 50, w.LineX(0).y1());
    EXPECT_FLOAT_EQ(w.pic1.scale_height(), w.pic1.height() + 40);
  } else {
    EXPECT_EQ(w.pic1.height(), pic_h0);
  }
  if (c.relays_width) {
    EXPECT_EQ(s().LastFftWidth, RoundHalfEven(W));
    EXPECT_EQ(w.scale_width(), W);
    EXPECT_FLOAT_EQ(w.frameFreqStats.left() + w.frameFreqStats.width() + 200, W);
    EXPECT_FLOAT_EQ(w.pic1.left() + w.pic1.width() + 200, w.frameFreqStats.left());
    EXPECT_EQ(w.pic1.scale_width(), w.pic1.width());
  } else {
    EXPECT_EQ(w.pic1.width(), pic_w0);
  }
  // Each relayout redraws the plot; none leaves the picture untouched.
  const int redraws = (c.relays_height ? 1 : 0) + (c.relays_width ? 1 : 0);
  if (redraws == 0) {
    EXPECT_EQ(w.pic1.epoch(), epoch0);
    EXPECT_EQ(s().PlotCount, count0);
  } else {
    EXPECT_NE(w.pic1.epoch(), epoch0);
    EXPECT_EQ(s().PlotCount, count0 + redraws * (kN / 2 - 1)) << "one count per bin drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SpectrumResizeTest,
    testing::Values(
        ResizeCase{"WithinBothThresholds", 200, 100, false, tk::WindowState::kNormal, false, false,
                   0, 0},
        ResizeCase{"ShrinkWithinBothThresholds", -200, -100, false, tk::WindowState::kNormal, false,
                   false, 0, 0},
        ResizeCase{"TallerPastThreshold", 0, 101, false, tk::WindowState::kNormal, true, false, 0,
                   0},
        ResizeCase{"WiderPastThreshold", 201, 0, false, tk::WindowState::kNormal, false, true, 0,
                   0},
        ResizeCase{"BothPastThresholds", -1000, -1000, false, tk::WindowState::kNormal, true, true,
                   0, 0},
        ResizeCase{"TooSmallSnapsToMinimum", 5000, 2000, true, tk::WindowState::kNormal, true, true,
                   8200, 3000},
        ResizeCase{"ExactlyTheMinimum", 8200, 3000, true, tk::WindowState::kNormal, true, true,
                   8200, 3000},
        ResizeCase{"Minimized", 0, 0, false, tk::WindowState::kMinimized, false, false, 0, 0},
        ResizeCase{"Maximized", 0, 0, false, tk::WindowState::kMaximized, false, false, 0, 0}),
    [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

// --- A spectrum of a known tone ------------------------------------------------------------------

TEST_F(SpectrumWindowTest, ToneShowsItsPeakTextsAndOneSegmentPerBin) {
  fft().Show();
  RecordTone(1024);  // half of full scale
  s().ChannelTitle = "Rate";
  const int32_t count0 = s().PlotCount;
  RunSpectrum(p());

  ui::frmFFT& w = fft();
  EXPECT_EQ(w.caption(), "Freq Data -- Rate");
  EXPECT_EQ(w.lblFs.caption(), "28.0");
  EXPECT_EQ(w.lblTemp.caption(), "25.3");
  EXPECT_EQ(w.lblFftMax.caption(), "102.375");  // 0.5 x 2047.5 x 0.1
  EXPECT_EQ(w.lblFftMaxFreq.caption(), "7.0");
  EXPECT_EQ(s().FftYScale, 1.0f) << "twice the peak, at most full scale";
  // Bins of 28 / 2048 Hz, 1024 of them across the width.
  EXPECT_EQ(w.lblPlotX(1).caption(), "3.5");
  EXPECT_EQ(w.lblPlotX(4).caption(), "14.0");
  EXPECT_EQ(w.lblYscale(8).caption(), "204.75");  // full scale in units, two decimals (gyro)
  EXPECT_EQ(w.lblYscale(0).caption(), "0.00");

  const std::vector<tk::DrawOp> grid = OpsOf(w.pic1, kGrid);
  const std::vector<tk::DrawOp> trace = OpsOf(w.pic1, kTrace);
  EXPECT_EQ(grid.size(), static_cast<size_t>(kGridLines));
  ASSERT_EQ(trace.size(), static_cast<size_t>(kN / 2)) << "the DC segment, then bins 1..N/2-1";
  EXPECT_EQ(s().PlotCount, count0 + kN / 2 - 1);
  for (const tk::DrawOp& op : trace) EXPECT_EQ(op.style, tk::DrawStyle::kSolid);

  // The tone's segment ends at half height (peak 0.5 of a full scale 1.0) at x = (k + 1) step;
  // the curve runs to the right edge and rests on the bottom elsewhere.
  const float W = w.pic1.scale_width(), H = w.pic1.scale_height();
  const tk::DrawOp& tone = trace[kToneBin];
  EXPECT_NEAR(tone.x2, (kToneBin + 1) * W / (kN / 2), 0.5);
  EXPECT_EQ(tone.y2, RoundHalfEven(H / 2));
  EXPECT_NEAR(trace.back().x2, W, 0.5);
  EXPECT_EQ(trace[kToneBin + 1].y1, tone.y2) << "segments join";
  EXPECT_EQ(trace[kToneBin - 1].y2, RoundHalfEven(H));
}

TEST_F(SpectrumWindowTest, NoRunNoChannelOrNoRateLeaveTheirMarks) {
  // No sample recorded: nothing changes, no window is made.
  s().SampleCount = 0;
  RunSpectrum(p());
  EXPECT_FALSE(p().windows->IsLoaded("frmFFT"));

  // A rate of 0: "0" for the rate, bin width 0, every frequency 0.
  RecordTone(1024);
  s().SampleRateHz = 0;
  RunSpectrum(p());
  EXPECT_EQ(fft().lblFs.caption(), "0");
  EXPECT_EQ(fft().lblFftMaxFreq.caption(), "0.0");
  EXPECT_EQ(fft().lblPlotX(0).caption(), "0");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(fft().lblPlotX(i).caption(), "0.0") << i;
}

TEST_F(SpectrumWindowTest, AccelerometerLabelsHaveThreeDecimals) {
  s().DeviceModel = "QV2410";
  s().InputSelect = 0;
  s().ChannelTable[0].scale = 1.0f / 820.0f;
  main().mnuFFTYfull.Click();
  EXPECT_EQ(fft().lblYscale(8).caption(), "2.497");  // 2047.5 / 820
  EXPECT_EQ(fft().lblYscale(4).caption(), "1.248");
  EXPECT_EQ(fft().lblYscale(0).caption(), "0.000");
}

TEST_F(SpectrumWindowTest, MagnitudeAboveTheScaleIsDrawnAtTheTopEdge) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  main().mnuFFTY100th.Click();  // full scale 0.01, the tone is at 0.5
  const std::vector<tk::DrawOp> trace = OpsOf(fft().pic1, kTrace);
  ASSERT_EQ(trace.size(), static_cast<size_t>(kN / 2));
  EXPECT_EQ(trace[kToneBin].y2, 0);
}

// The spectrum range items carry no check marks, so none can tick a scale that a wheel step, a
// command or a new spectrum has since replaced: the names of any ticked ones.
std::string TickedSpectrumItems(ui::mdiAnalyzer& main) {
  std::string ticked;
  for (tk::Menu* menu : {&main.mnuFFTXscale, &main.mnuFFTYscale}) {
    for (tk::Menu* item : menu->items()) {
      if (item->checked()) ticked += item->name() + " ";
    }
  }
  return ticked;
}

// --- Scale commands ----------------------------------------------------------------------------

struct ScaleCase {
  const char* menu;
  float y_scale;  // 0: the Y scale is not this command's
  float x_bins;   // 0: the X range is not this command's
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.menu; }

class SpectrumScaleTest : public SpectrumWindowTest,
                          public testing::WithParamInterface<ScaleCase> {};

// Each command on a program whose spectrum window does not exist yet: the window is made hidden,
// its load step runs first, and the command's value is the one that stays.
TEST_P(SpectrumScaleTest, CommandSetsItsScaleAndRedraws) {
  const ScaleCase& c = GetParam();
  ASSERT_FALSE(p().windows->IsLoaded("frmFFT"));
  tk::Menu* item = tk::FindMenu(main().mnuFFTXscale, c.menu);
  if (item == nullptr) item = tk::FindMenu(main().mnuFFTYscale, c.menu);
  ASSERT_NE(item, nullptr);
  item->Click();

  ASSERT_TRUE(p().windows->IsLoaded("frmFFT"));
  EXPECT_FALSE(fft().visible());
  EXPECT_EQ(s().FftYScale, c.y_scale > 0 ? c.y_scale : 1.0f);
  EXPECT_EQ(s().FftXBins, c.x_bins > 0 ? c.x_bins : kN / 2.0f);
  EXPECT_FLOAT_EQ(s().FftXStep, fft().pic1.scale_width() / s().FftXBins);
  EXPECT_FLOAT_EQ(s().FftYPixPerUnit, fft().pic1.scale_height() / s().FftYScale);
  EXPECT_FALSE(OpsOf(fft().pic1, kTrace).empty()) << "the plot was redrawn";
  EXPECT_EQ(TickedSpectrumItems(main()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Menus, SpectrumScaleTest,
    testing::Values(ScaleCase{"mnuFFTXfull", 0, kN / 2}, ScaleCase{"mnuFFTXhalf", 0, kN / 4},
                    ScaleCase{"mnuFFTXquarter", 0, kN / 8}, ScaleCase{"mnuFFTXeighth", 0, kN / 16},
                    ScaleCase{"mnuFFTX16th", 0, kN / 32}, ScaleCase{"mnuFFTYfull", 1.0f, 0},
                    ScaleCase{"mnuFFTYhalf", 0.5f, 0}, ScaleCase{"mnuFFTYQuarter", 0.25f, 0},
                    ScaleCase{"mnuFFTYeighth", 0.125f, 0}, ScaleCase{"mnuFFTY16th", 0.0625f, 0},
                    ScaleCase{"mnuFFTY32nd", 0.03125f, 0}, ScaleCase{"mnuFFTY100th", 0.01f, 0},
                    ScaleCase{"mnuFFTY250th", 0.004f, 0},
                    // No spectrum yet: a peak of 0 gives the smallest scale.
                    ScaleCase{"mnuFFTYauto", 0.001f, 0}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.menu); });

TEST_F(SpectrumWindowTest, AutoHasNoCapAndANewSpectrumResetsAChosenScale) {
  fft().Show();
  RecordTone(1600);  // 0.78 of full scale
  RunSpectrum(p());
  EXPECT_EQ(s().FftYScale, 1.0f) << "a new spectrum caps its own scale";
  main().mnuFFTYauto.Click();
  EXPECT_FLOAT_EQ(s().FftYScale, 2 * 1600 / 2048.0f) << "Auto does not";

  main().mnuFFTY250th.Click();
  EXPECT_EQ(s().FftYScale, 0.004f);
  RecordTone(256);
  RunSpectrum(p());
  EXPECT_FLOAT_EQ(s().FftYScale, 2 * 256 / 2048.0f);
}

TEST_F(SpectrumWindowTest, NarrowRangeDrawsOnlyTheBinsThatFit) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  const int32_t count0 = s().PlotCount;
  main().mnuFFTX16th.Click();  // N / 32 bins across
  const float W = fft().pic1.scale_width();
  const std::vector<tk::DrawOp> trace = OpsOf(fft().pic1, kTrace);
  const int32_t drawn = s().PlotCount - count0;
  EXPECT_GE(drawn, kN / 32 - 1);
  EXPECT_LE(drawn, kN / 32);
  EXPECT_EQ(trace.size(), static_cast<size_t>(drawn) + 1);
  for (const tk::DrawOp& op : trace) EXPECT_LE(op.x1, W + 0.5f);
  EXPECT_GT(trace.back().x2, W - 1) << "the last segment reaches or passes the right edge";
  EXPECT_EQ(fft().lblPlotX(4).caption(), "0.9");  // 64 bins of 28/2048 Hz
}

// --- Plot lengths --------------------------------------------------------------------------------

TEST_F(SpectrumWindowTest, PlotLengthResetsTheRangeAndErasesTheCurveWhenOn) {
  main().mnuFFTon.Click();
  RecordTone(1024);
  RunSpectrum(p());
  main().mnuFFTXhalf.Click();
  ASSERT_FALSE(OpsOf(fft().pic1, kTrace).empty());

  main().PlotLength(512);
  EXPECT_EQ(s().PlotSamples, 512);
  EXPECT_EQ(s().FftXBins, 256.0f);
  EXPECT_FLOAT_EQ(s().FftXStep, fft().pic1.scale_width() / 256);
  EXPECT_TRUE(OpsOf(fft().pic1, kTrace).empty()) << "the grid is drawn anew, the curve gone";
  EXPECT_EQ(OpsOf(fft().pic1, kGrid).size(), static_cast<size_t>(kGridLines));
}

TEST_F(SpectrumWindowTest, PlotLengthWithTheSpectrumOffLeavesItsWindowAlone) {
  main().PlotLength(8192);
  EXPECT_EQ(s().PlotSamples, 8192);
  EXPECT_EQ(s().FftXBins, 4096.0f);
  EXPECT_FALSE(p().windows->IsLoaded("frmFFT"));

  main().PlotLength(1000);  // no such command
  main().PlotLength(65536);
  EXPECT_EQ(s().PlotSamples, 8192);
}

// --- Readouts and pop-ups ----------------------------------------------------------------------

TEST_F(SpectrumWindowTest, RightClickOnThePlotReadsOutTheBin) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  const float step = s().FftXStep;

  // Anywhere on the tone's segment, which ends at (k + 1) steps.
  EXPECT_EQ(PopupAux((kToneBin + 0.7f) * step),
            (std::vector<std::string>{"Index = 512", "Value =   102.375", "Freq =  7.0"}));
  EXPECT_EQ(app_.popups.back(), "mnuAux");
  // Left of the plot's first half step: bin 0.
  EXPECT_EQ(PopupAux(0).front(), "Index = 0");
  // Accelerometer decimals: one more.
  s().YLabelDecimals = 3;
  EXPECT_EQ(PopupAux((kToneBin + 0.7f) * step)[1], "Value =   102.3750");

  // Other buttons do nothing.
  const size_t popups = app_.popups.size();
  fft().pic1.MouseDown(tk::kLeftButton, 0, 100, 10);
  fft().pic1.MouseDown(tk::kMiddleButton, 0, 100, 10);
  EXPECT_EQ(app_.popups.size(), popups);
}

TEST_F(SpectrumWindowTest, ReadoutStaysWithinTheBinsThatExist) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  const float W = fft().pic1.scale_width();

  // The right edge is half a step past the last bin: bin N/2 holds no magnitude.
  s().PlotCount = std::numeric_limits<int32_t>::max();  // the time plot adds to it too
  EXPECT_TRUE(PopupAux(W).empty());
  EXPECT_TRUE(PopupAux(10 * W).empty());
  EXPECT_EQ(PopupAux(W - 0.6f * s().FftXStep).front(), "Index = 1023");

  // A buffer shorter than the run length (sized for another length): still only its bins.
  s().FftBuffer.resize(100);
  EXPECT_TRUE(PopupAux(W / 2).empty());
  EXPECT_EQ(PopupAux(50 * s().FftXStep).front(), "Index = 50");

  // Nothing plotted: nothing to read out.
  s().PlotCount = 0;
  EXPECT_TRUE(PopupAux(100).empty());
}

TEST_F(SpectrumWindowTest, AxisLabelsPopUpTheirScaleMenus) {
  fft().Show();
  app_.on_popup = [](tk::Form&, tk::Menu& m) { return tk::FindMenu(m, "mnuFFTXquarter"); };
  fft().lblPlotX(3).MouseDown(tk::kRightButton, 0, 0, 0);
  EXPECT_EQ(app_.popups, (std::vector<std::string>{"mnuFFTXscale"}));
  EXPECT_EQ(s().FftXBins, kN / 8.0f) << "the chosen item runs";

  app_.on_popup = [](tk::Form&, tk::Menu& m) { return tk::FindMenu(m, "mnuFFTYeighth"); };
  fft().lblYscale(0).MouseDown(tk::kRightButton, 0, 0, 0);
  EXPECT_EQ(app_.popups.back(), "mnuFFTYscale");
  EXPECT_EQ(s().FftYScale, 0.125f);

  fft().lblPlotX(0).MouseDown(tk::kLeftButton, 0, 0, 0);
  fft().lblYscale(8).MouseDown(tk::kLeftButton, 0, 0, 0);
  EXPECT_EQ(app_.popups.size(), 2u);
}

// --- FFT On and closing the window ---------------------------------------------------------------

TEST_F(SpectrumWindowTest, FftOnShowsTheSpectrumOfTheLastRunUnderTheTimePlot) {
  RecordTone(1024);
  main().mnuFFTon.Click();
  ui::frmFFT& w = fft();
  EXPECT_TRUE(w.visible());
  EXPECT_TRUE(s().FftOn);
  EXPECT_FLOAT_EQ(data().height(), main().client_height() / 2);
  EXPECT_FLOAT_EQ(w.top(), data().top() + data().height());
  EXPECT_EQ(w.lblFftMaxFreq.caption(), "7.0");
  EXPECT_EQ(OpsOf(w.pic1, kTrace).size(), static_cast<size_t>(kN / 2));
  // Laid out for its size at its first showing.
  EXPECT_EQ(s().LastFftWidth, RoundHalfEven(w.width()));
  EXPECT_EQ(s().LastFftHeight, RoundHalfEven(w.height()));
}

TEST_F(SpectrumWindowTest, ClosingTheWindowClearsFftOnAndANewOneIsLaidOutAgain) {
  main().mnuFFTon.Click();
  const float pic_w = fft().pic1.width(), pic_h = fft().pic1.height();
  EXPECT_TRUE(fft().UserClose());
  EXPECT_FALSE(s().FftOn);
  EXPECT_FALSE(p().windows->IsLoaded("frmFFT"));
  EXPECT_TRUE(main().mnuFFTon.checked()) << "the check marks stay as they were";
  EXPECT_FALSE(main().mnuFFToff.checked());

  // The same size as the window before: the new one is still laid out, not left at its
  // design layout.
  main().mnuFFTon.Click();
  EXPECT_TRUE(s().FftOn);
  EXPECT_TRUE(fft().visible());
  EXPECT_EQ(fft().pic1.width(), pic_w);
  EXPECT_EQ(fft().pic1.height(), pic_h);
}

// --- Handlers that run in the redraw's yields ---------------------------------------------------

TEST_F(SpectrumWindowTest, ClosingTheWindowDuringARedrawStopsIt) {
  fft().Show();
  RecordTone(1024);
  int64_t yields = 0;
  app_.on_yield = [&] {
    if (++yields == 20) fft().UserClose();
  };
  RunSpectrum(p());
  app_.on_yield = nullptr;
  EXPECT_EQ(yields, 20) << "no drawing after the window went";
  EXPECT_FALSE(p().windows->IsLoaded("frmFFT"));
  EXPECT_FALSE(s().FftOn);
}

TEST_F(SpectrumWindowTest, ARedrawDuringARedrawLeavesOneWholePlot) {
  fft().Show();
  RecordTone(1024);
  int64_t yields = 0;
  app_.on_yield = [&] {
    if (++yields == 20) fft().SetSizeFromUser(fft().width() - 1000, fft().height());
  };
  RunSpectrum(p());
  app_.on_yield = nullptr;
  EXPECT_EQ(OpsOf(fft().pic1, kGrid).size(), static_cast<size_t>(kGridLines));
  EXPECT_EQ(OpsOf(fft().pic1, kTrace).size(), static_cast<size_t>(kN / 2));
  EXPECT_NEAR(OpsOf(fft().pic1, kTrace).back().x2, fft().pic1.scale_width(), 0.5);
}

}  // namespace

// --- The mouse wheel on the spectrum -----------------------------------------------------------

namespace {

struct WheelStep {
  int16_t notches;
  float expected;
};

}  // namespace

// The wheel steps the X range through the menu's fractions, Shift+wheel the Y scale through its
// values (from an automatic scale between two of them, to the next one); past the ends nothing
// changes. The other scale stays as it is.
TEST_F(SpectrumWindowTest, WheelStepsTheRangesThroughTheMenuValues) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  const float n = static_cast<float>(kN);
  const WheelStep x_steps[] = {{1, n / 4},   {1, n / 8},  {2, n / 32}, {1, n / 32},
                               {-1, n / 16}, {-9, n / 2}, {-1, n / 2}};
  const float y_scale = s().FftYScale;
  for (const WheelStep& st : x_steps) {
    SCOPED_TRACE(st.expected);
    fft().pic1.MouseWheel(st.notches, 0, 100, 100);
    EXPECT_EQ(s().FftXBins, st.expected);
    EXPECT_EQ(s().FftYScale, y_scale);
    EXPECT_EQ(TickedSpectrumItems(main()), "");
  }

  s().FftYScale = 0.3f;
  const WheelStep y_steps[] = {{1, 0.25f}, {1, 0.125f}, {-1, 0.25f}, {-2, 1.0f},
                               {-1, 1.0f}, {7, 0.004f}, {1, 0.004f}, {-1, 0.01f}};
  for (const WheelStep& st : y_steps) {
    SCOPED_TRACE(st.expected);
    fft().pic1.MouseWheel(st.notches, 1, 100, 100);
    EXPECT_EQ(s().FftYScale, st.expected);
    EXPECT_EQ(s().FftXBins, n / 2);
    EXPECT_EQ(TickedSpectrumItems(main()), "");
  }
  s().FftYScale = 0.3f;
  fft().pic1.MouseWheel(-1, 1, 100, 100);
  EXPECT_EQ(s().FftYScale, 0.5f);
}

// A wheel step redraws exactly as the menu command does.
TEST_F(SpectrumWindowTest, WheelStepDrawsWhatTheMenuCommandDraws) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  fft().pic1.MouseWheel(2, 0, 100, 100);
  fft().pic1.MouseWheel(1, 1, 100, 100);
  const std::vector<tk::DrawOp> by_wheel = fft().pic1.ops();
  const float x_bins = s().FftXBins;
  const float y_scale = s().FftYScale;
  main().mnuFFTXfull.Click();
  main().mnuFFTYfull.Click();
  main().mnuFFTXquarter.Click();
  main().mnuFFTYhalf.Click();
  EXPECT_EQ(s().FftXBins, x_bins);
  EXPECT_EQ(s().FftYScale, y_scale);
  const std::vector<tk::DrawOp>& by_menu = fft().pic1.ops();
  ASSERT_EQ(by_wheel.size(), by_menu.size());
  for (size_t i = 0; i < by_wheel.size(); ++i) {
    EXPECT_EQ(by_wheel[i].x2, by_menu[i].x2) << i;
    EXPECT_EQ(by_wheel[i].y2, by_menu[i].y2) << i;
  }
}
