/*
 * Drives the time data window on the headless toolkit and checks its texts, its placement in the
 * main window, its layout on resize and its mouse handlers. The tests build on PlotTest, which
 * gives them the window, the plot picture and the program state. A typical test opens the window,
 * selects a channel, plots raw codes, then moves the window or presses a mouse button. The outcome
 * is read from the controls, the state and the popups the headless app records. The order matters,
 * since a click is looked up in the trace already plotted.
 */
#include "ui/frm_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/format.h"
#include "plots/plot_fixture.h"
#include "toolkit/headless.h"
#include "ui/mdi_analyzer.h"

namespace {

using test::PlotTest;

TEST_F(PlotTest, DesignTextsOfTheWindow) {
  // The title is set ahead of the data() call so that the window caption can take it in.
  state().ChannelTitle = "QV7730 Gyro";
  ui::frmData& f = data();
  EXPECT_EQ(f.caption(), "Time Data -- QV7730 Gyro");
  EXPECT_EQ(f.frameStats.caption(), "Statistics");
  // The labels are held by reference, so the loop reads the window's own controls and a failure
  // can name the control at fault.
  const struct {
    tk::Label& label;
    const char* caption;
    const char* tooltip;
  } captions[] = {
      {f.lblShowAverage, "Average", "Right Click to Set Plot to Average"},
      {f.Label7, "Min", ""},
      {f.Label6, "Max", ""},
      {f.label5, "Pk Pk", ""},
      {f.Label3, "AC RMS", ""},
      {f.lblTS, "Ts (mS)", "Right Click to show Sample rate"},
      {f.Label2, "Temp", ""},
      {f.lblAverage, "0", ""},
      {f.lblMin, "0", ""},
      {f.lblMax, "0", ""},
      {f.lblPkPk, "0", ""},
      {f.lblRMS, "0", ""},
      {f.lblTsample, "0", ""},
      {f.lblTemp, "---  ", ""},
  };
  for (const auto& c : captions) {
    EXPECT_EQ(c.label.caption(), c.caption) << c.label.name();
    EXPECT_EQ(c.label.tooltip(), c.tooltip) << c.label.name();
  }
  for (int i = 0; i <= 8; ++i) {
    EXPECT_EQ(f.lblYscale(i).tooltip(), "Right click to change the scale") << i;
  }
  const char* const phases[] = {"Gyro", "Self Test Pos", "Self Test Neg", "Gyro"};
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(f.lblTest(i).caption(), phases[i]) << i;
    EXPECT_FALSE(f.lblTest(i).visible()) << "a self-test run shows them";
  }
}

TEST_F(PlotTest, LoadFillsTheMainWindowOrItsUpperHalf) {
  ui::frmData& f = data();
  EXPECT_EQ(f.left(), 0);
  EXPECT_EQ(f.top(), 0);
  EXPECT_EQ(f.width(), main().client_width());
  EXPECT_EQ(f.height(), main().client_height());
  EXPECT_EQ(f.lblPlotX(4).caption(), "2048") << "the time axis is set up";
}

TEST_F(PlotTest, LoadWithTheSpectrumOnTakesTheUpperHalf) {
  // The flag has to be on before the window is fetched, because the placement under test is the
  // one chosen at load.
  state().FftOn = true;
  ui::frmData& f = data();
  EXPECT_EQ(f.width(), main().client_width());
  EXPECT_EQ(f.height(), main().client_height() / 2);
}

// ---- Resize ----

struct ResizeCase {
  // It also becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  // Change in window width and height, added to the size the window has after opening.
  float dw, dh;
  // Whether the height and the width, respectively, are expected to be laid out anew.
  bool vertical, horizontal;
  friend void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }
};

// PlotTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class Resize : public PlotTest, public testing::WithParamInterface<ResizeCase> {};

// Each axis has its own limit and the limit itself does not count: 100 more in height changes
// nothing and 101 does, while for the width 200 changes nothing and 201 does. Below the limit the
// stored last size stays as it was, so it keeps describing the size that was laid out.
TEST_P(Resize, RelaysOutOnlyPastItsThreshold) {
  const ResizeCase& c = GetParam();
  ui::frmData& f = Open();
  UseChannel(1, 0);
  PlotTrace({2048, 2100, 2000});
  // These values are copied before the move, because the resize overwrites them in place and there
  // would be nothing left to compare with.
  const float pic_w = pic().width(), pic_h = pic().height();
  const uint64_t epoch = pic().epoch();
  const int32_t last_w = state().LastDataWidth, last_h = state().LastDataHeight;
  const float plot_x = state().PlotX;

  f.Move(0, 0, f.width() + c.dw, f.height() + c.dh);

  EXPECT_EQ(pic().height() != pic_h, c.vertical);
  EXPECT_EQ(state().LastDataHeight != last_h, c.vertical);
  EXPECT_EQ(pic().width() != pic_w, c.horizontal);
  EXPECT_EQ(state().LastDataWidth != last_w, c.horizontal);
  if (c.vertical || c.horizontal) {
    EXPECT_NE(pic().epoch(), epoch) << "redrawn";
    EXPECT_EQ(state().PlotCount, 3) << "the trace is drawn again";
    EXPECT_EQ(Segments().size(), 4u);
    // The picture's scale has to follow its new size, or the redrawn trace would be drawn in the
    // old coordinates.
    EXPECT_EQ(pic().scale_width(), pic().width());
    EXPECT_EQ(pic().scale_height(), pic().height());
  } else {
    EXPECT_EQ(pic().epoch(), epoch) << "not redrawn";
    EXPECT_EQ(state().PlotX, plot_x);
  }
}

INSTANTIATE_TEST_SUITE_P(FrmData, Resize,
                         testing::Values(ResizeCase{"Taller100", 0, 100, false, false},
                                         ResizeCase{"Shorter100", 0, -100, false, false},
                                         ResizeCase{"Taller101", 0, 101, true, false},
                                         ResizeCase{"Shorter101", 0, -101, true, false},
                                         ResizeCase{"Wider200", 200, 0, false, false},
                                         ResizeCase{"Narrower200", -200, 0, false, false},
                                         ResizeCase{"Wider201", 201, 0, false, true},
                                         ResizeCase{"BothSmall", 190, 90, false, false},
                                         ResizeCase{"BothLarge", -900, -700, true, true}),
                         [](const auto& info) { return info.param.name; });

struct LayoutCase {
  std::string name;
  // The size asked for, followed by the size the window is expected to end up with.
  float width, height;
  float laid_width, laid_height;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class Layout : public PlotTest, public testing::WithParamInterface<LayoutCase> {};

// The expected positions are chained from the window's edges. For the "Usual" case, 9000 high with
// X labels of height h, the labels start at 8950 - h, the ticks run from 8800 - h to 8920 - h, the
// phase names start at 8820 - h and the plot ends at 8780 - h. Across, with a panel of width w,
// the panel starts at 14860 - w and the plot ends at 14660 - w.
TEST_P(Layout, PlacesThePlotTicksAndPanel) {
  const LayoutCase& c = GetParam();
  ui::frmData& f = Open();

  f.Move(0, 0, c.width, c.height);

  EXPECT_EQ(f.width(), c.laid_width);
  EXPECT_EQ(f.height(), c.laid_height);
  EXPECT_EQ(f.scale_width(), c.laid_width);
  EXPECT_EQ(f.scale_height(), c.laid_height);
  // The remembered size is the one after snapping, not the one asked for: 5000 by 2000 is stored
  // as 8360 by 2800.
  EXPECT_EQ(state().LastDataWidth, static_cast<int32_t>(c.laid_width));
  EXPECT_EQ(state().LastDataHeight, static_cast<int32_t>(c.laid_height));
  // Bottom up: X labels 50 above the bottom, ticks 30 above them and 120 long, the phase names
  // 20 below the ticks' tops, the plot ending 20 above them.
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(f.lblPlotX(i).top(), c.laid_height - f.lblPlotX(i).height() - 50) << i;
    EXPECT_EQ(f.LineX(i).y2(), f.lblPlotX(0).top() - 30) << i;
    EXPECT_EQ(f.LineX(i).y1(), f.LineX(i).y2() - 120) << i;
  }
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(f.lblTest(i).top(), f.LineX(0).y1() + 20) << i;
  EXPECT_EQ(pic().top() + pic().height(), f.LineX(0).y1() - 20);
  // Right to left: the panel 140 from the edge, the plot ending 200 before it.
  EXPECT_EQ(f.frameStats.left(), c.laid_width - f.frameStats.width() - 140);
  EXPECT_EQ(pic().left() + pic().width(), f.frameStats.left() - 200);
  EXPECT_EQ(pic().scale_width(), pic().width());
  EXPECT_EQ(pic().scale_height(), pic().height());
  // Everything inside the window's own coordinates.
  EXPECT_GT(pic().width(), 0);
  EXPECT_GT(pic().height(), 0);
  EXPECT_GE(f.lblYscale(8).top(), 0);
  EXPECT_LE(f.frameStats.top() + f.frameStats.height(), c.laid_height);
  EXPECT_EQ(state().PlotX, pic().width() + 1) << "the next live sample starts a new trace";
}

// The two sides are raised to their minimum separately: 12000 by 1000 keeps its width and becomes
// 2800 high, and 3000 by 7000 keeps its height and becomes 8360 wide.
INSTANTIATE_TEST_SUITE_P(FrmData, Layout,
                         testing::Values(LayoutCase{"Usual", 15000, 9000, 15000, 9000},
                                         LayoutCase{"SnapsToTheSmallest", 5000, 2000, 8360, 2800},
                                         LayoutCase{"TooLowOnly", 12000, 1000, 12000, 2800},
                                         LayoutCase{"TooNarrowOnly", 3000, 7000, 8360, 7000}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PlotTest, MinimisedOrMaximisedWindowIsNotLaidOut) {
  ui::frmData& f = Open();
  const float pic_w = pic().width();
  const uint64_t epoch = pic().epoch();
  f.SetWindowState(tk::WindowState::kMinimized);
  // Taking 2000 off each side is far past both resize limits, so only the window state can be what
  // holds the layout back.
  f.SetSizeFromUser(f.width() - 2000, f.height() - 2000);
  f.SetWindowState(tk::WindowState::kMaximized);
  EXPECT_EQ(pic().width(), pic_w);
  EXPECT_EQ(pic().epoch(), epoch);
}

// ---- Readouts ----

struct PointCase {
  std::string name;
  int16_t button;
  float x_steps;  // mouse x in plot steps
  int32_t decimals;
  bool pops_up;
  // Expected texts after the "Index = ", "Value = " and "Code  = " prefixes; they stay empty where
  // no menu pops up.
  std::string index, value, code;
  friend void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }
};

class PointReadout : public PlotTest, public testing::WithParamInterface<PointCase> {};

// The mouse position is rounded to the nearest plot step, and samples count from 1. At 2.6 steps
// the index is 3 and the code 2070, so the value is (2070 - 2048) * 0.01 = 0.220. At 0.2 steps the
// rounded 0 is raised to 1, the first sample. At step 5, equal to the number of samples plotted,
// no menu appears.
TEST_P(PointReadout, ShowsTheSampleUnderTheMouse) {
  const PointCase& c = GetParam();
  ui::frmData& f = Open();
  UseChannel(0.01f, 2048);
  PlotTrace({2050, 2000, 2070, 2080, 2090});
  state().YLabelDecimals = c.decimals;
  // A known caption is put in place first, so the cases without a popup can show that the handler
  // left the menu text alone.
  main().mnuAux1.SetCaption("Aux1");

  f.pic1.MouseDown(c.button, 0, c.x_steps * state().PlotXStep, 300);

  if (!c.pops_up) {
    EXPECT_TRUE(app_.popups.empty());
    EXPECT_EQ(main().mnuAux1.caption(), "Aux1");
    return;
  }
  // An assertion that stops the test, since the captions below mean nothing if the menu did not
  // pop up.
  ASSERT_EQ(app_.popups, std::vector<std::string>{"mnuAux"});
  EXPECT_EQ(main().mnuAux1.caption(), "Index = " + c.index);
  EXPECT_EQ(main().mnuAux2.caption(), "Value = " + c.value);
  EXPECT_EQ(main().mnuAux3.caption(), "Code  = " + c.code);
}

INSTANTIATE_TEST_SUITE_P(
    FrmData, PointReadout,
    testing::Values(PointCase{"OnAPoint", 2, 3, 3, true, "3", "0.220", "2070"},
                    PointCase{"NearestPoint", 2, 2.6f, 3, true, "3", "0.220", "2070"},
                    PointCase{"TwoDecimalsForGyros", 2, 3, 2, true, "3", "0.22", "2070"},
                    PointCase{"NegativeValue", 2, 2, 3, true, "2", "-0.480", "2000"},
                    // The flat lead-in left of the first step is the first sample's.
                    PointCase{"LeadIn", 2, 0.2f, 3, true, "1", "0.020", "2050"},
                    PointCase{"AtTheCount", 2, 5, 3, false, "", "", ""},
                    PointCase{"RightOfTheTrace", 2, 40, 3, false, "", "", ""},
                    PointCase{"LeftButton", 1, 3, 3, false, "", "", ""},
                    PointCase{"MiddleButton", 4, 3, 3, false, "", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlotTest, PointReadoutWithNothingPlottedDoesNothing) {
  ui::frmData& f = Open();
  // The count is cleared by hand, which leaves no sample for a click to find.
  state().PlotCount = 0;
  f.pic1.MouseDown(tk::kRightButton, 0, 10, 10);
  EXPECT_TRUE(app_.popups.empty());
}

struct RateCase {
  float period_s;
  std::string text;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.period_s << " s: " << c.text; }

class RateReadout : public PlotTest, public testing::WithParamInterface<RateCase> {};

// The rate is the reciprocal of the period, in kHz with three decimals from 1000 Hz up and in Hz
// with one decimal below. A period of 0.0005 s gives 2.000 kHz and 0.002 s gives 500.0 Hz. Zero
// must not be divided by and reads 0.0 Hz; 0.0000005 s is treated the same way, while 0.00001 s
// still gives 100.000 kHz.
TEST_P(RateReadout, ShowsTheSampleRate) {
  ui::frmData& f = Open();
  state().SamplePeriodS = GetParam().period_s;
  f.lblTS.MouseDown(tk::kRightButton, 0, 0, 0);
  EXPECT_EQ(app_.popups, std::vector<std::string>{"mnuSampleRate"});
  EXPECT_EQ(main().mnuFrequency.caption(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(FrmData, RateReadout,
                         testing::Values(RateCase{0.0005f, "Sample Rate = 2.000 kHz"},
                                         RateCase{0.002f, "Sample Rate = 500.0 Hz"},
                                         RateCase{0.0f, "Sample Rate = 0.0 Hz"},
                                         RateCase{0.001f, "Sample Rate = 1.000 kHz"},
                                         RateCase{0.0010001f, "Sample Rate = 999.9 Hz"},
                                         RateCase{0.00001f, "Sample Rate = 100.000 kHz"},
                                         RateCase{0.0000005f, "Sample Rate = 0.0 Hz"}));

TEST_F(PlotTest, OnlyTheRightButtonActsOnTheLabels) {
  ui::frmData& f = Open();
  state().SamplePeriodS = 0.002f;
  f.lblTS.MouseDown(tk::kLeftButton, 0, 0, 0);
  f.lblYscale(3).MouseDown(tk::kLeftButton, 0, 0, 0);
  f.lblShowAverage.MouseDown(tk::kLeftButton, 0, 0, 0);
  EXPECT_TRUE(app_.popups.empty());
  // "Frequency" is the caption from before the click, so the rate handler did not run.
  EXPECT_EQ(main().mnuFrequency.caption(), "Frequency");
}

TEST_F(PlotTest, YLabelPopsUpTheScaleMenu) {
  ui::frmData& f = Open();
  UseChannel(1, 0);
  PlotTrace({2048, 2060});
  // The hook stands in for the user: the entry it returns is the one picked from the popup, so the
  // click below runs the whole path from label to menu to replot.
  app_.on_popup = [](tk::Form&, tk::Menu& menu) { return tk::FindMenu(menu, "mnuScaleHalf"); };

  f.lblYscale(5).MouseDown(tk::kRightButton, 0, 10, 10);

  EXPECT_EQ(app_.popups, std::vector<std::string>{"mnuDataYScale"});
  EXPECT_EQ(state().YScaleDivisor, 2);
  EXPECT_TRUE(main().mnuScaleHalf.checked());
  EXPECT_EQ(state().PlotCount, 2) << "replotted at the new scale";
}

TEST_F(PlotTest, AverageCaptionSetsTheMidscaleToTheAverage) {
  ui::frmData& f = Open();
  UseChannel(0.001f, 2048);
  state().StatAverage = 0.25f;
  f.lblShowAverage.MouseDown(tk::kRightButton, 0, 0, 0);
  // The average is turned back into a raw code: 0.25 / 0.001 = 250 steps above the offset 2048
  // gives 2298.
  EXPECT_EQ(state().PlotMidscale, 2298);
}

}  // namespace
