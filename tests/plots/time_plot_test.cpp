/*
 * Drives the time plot through its functions, menu handlers and mouse events, then compares the
 * recorded draw operations, captions and program state with expected figures. The fixture opens
 * the data window and sets scale, offset and input; the axes have to be set up before samples are
 * plotted, since that fixes the pixels per code and per sample. Plotted codes are kept in CodeBuf
 * from index 1, and a zoom, resize or midscale change redraws from them, whereas the statistics
 * take their values from ValueBuf, which starts at index 0. Parameter tables carry the worked
 * cases for axis range, point position, panel figures, midscale and wheel.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/format.h"
#include "plots/plot_fixture.h"
#include "plots/statistics_panel.h"
#include "toolkit/color.h"

namespace {

using test::PlotTest;

// Colour tells the two kinds of line apart in the recorded operations: grey for the dotted grid,
// dark blue for the solid trace.
constexpr tk::Rgb kGrey = tk::RGB(192, 192, 192);
constexpr tk::Rgb kDarkBlue = tk::RGB(0, 0, 128);

// ---- Y axis: labels, code range and the divisor check marks ----

struct YAxisCase {
  // Becomes the last part of the test's name through the generator at the instantiation, so it
  // must be unique within the table and hold nothing but letters, digits or underscores.
  std::string name;
  std::string device;  // what the main window's device field shows
  int16_t input;
  float scale;
  // The code that stands for zero: a value is (code - offset) * scale, so code 0 with offset 2048
  // and scale 0.001 is labelled -2.048.
  int32_t offset;
  int32_t decimals;
  int32_t divisor;
  int32_t midscale;
  std::array<const char*, 9> labels;  // lblYscale(0), the bottom one, first
  int32_t y_min, y_max;
  // YLabelDecimals after the setup. The QV7720 cases go in with 2 and come out with 0, so the
  // setup writes this field as well as reading it.
  int32_t decimals_after;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name on a
  // failure, in place of a dump of the struct's bytes.
  friend void PrintTo(const YAxisCase& c, std::ostream* os) { *os << c.name; }
};

class YAxis : public PlotTest, public testing::WithParamInterface<YAxisCase> {};

// The device text, channel and zoom fields are inputs that SetupTimeYAxis reads, so they are put
// in place before the call. The expected range is the midscale plus and minus four label steps, a
// step being 512 / divisor codes.
TEST_P(YAxis, LabelsAndRange) {
  const YAxisCase& c = GetParam();
  Open();
  main().txtDevice.SetText(c.device);
  UseChannel(c.scale, c.offset, c.input);
  state().YLabelDecimals = c.decimals;
  state().YScaleDivisor = c.divisor;
  state().PlotMidscale = c.midscale;

  SetupTimeYAxis(*p_);

  for (int i = 0; i <= 8; ++i) EXPECT_EQ(data().lblYscale(i).caption(), c.labels[i]) << i;
  EXPECT_EQ(state().YMin, c.y_min);
  EXPECT_EQ(state().YMax, c.y_max);
  EXPECT_EQ(state().YLabelDecimals, c.decimals_after);
  // The grid follows the new range at once.
  EXPECT_FLOAT_EQ(state().YPixPerCode, H() / static_cast<float>(c.y_max - c.y_min));
}

// Divisor 32 gives a step of 16 codes, so midscale 2048 spans 2048 - 64 = 1984 to 2112. With scale
// 0.5, offset 2048 and divisor 4 the bottom code is 2048 - 512 = 1536, labelled (1536 - 2048) *
// 0.5 = -256. On the QV7720, inputs 0 and 2 get fixed captions whatever the divisor and midscale,
// yet YMin and YMax still follow them: divisor 8 about 1000 gives 744 to 1256 under labels -100 to
// 100. Its input 1 is labelled from the codes.
INSTANTIATE_TEST_SUITE_P(
    TimePlot, YAxis,
    testing::Values(YAxisCase{"AccelFullScale",
                              "QV2410",
                              0,
                              0.001f,
                              2048,
                              3,
                              1,
                              2048,
                              {"-2.048", "-1.536", "-1.024", "-0.512", "0.000", "0.512", "1.024",
                               "1.536", "2.048"},
                              0,
                              4096,
                              3},
                    YAxisCase{"Divisor32",
                              "QV7730",
                              0,
                              1.0f,
                              0,
                              2,
                              32,
                              2048,
                              {"1984.00", "2000.00", "2016.00", "2032.00", "2048.00", "2064.00",
                               "2080.00", "2096.00", "2112.00"},
                              1984,
                              2112,
                              2},
                    YAxisCase{"Divisor32AtLowestMidscale",
                              "QV7730",
                              0,
                              1.0f,
                              0,
                              2,
                              32,
                              1000,
                              {"936.00", "952.00", "968.00", "984.00", "1000.00", "1016.00",
                               "1032.00", "1048.00", "1064.00"},
                              936,
                              1064,
                              2},
                    YAxisCase{"GyroQuarterWithOffset",
                              "QV7790",
                              0,
                              0.5f,
                              2048,
                              2,
                              4,
                              2048,
                              {"-256.00", "-192.00", "-128.00", "-64.00", "0.00", "64.00", "128.00",
                               "192.00", "256.00"},
                              1536,
                              2560,
                              2},
                    YAxisCase{"Qv7720RateFixedSpan",
                              "QV7720",
                              0,
                              1.0f,
                              0,
                              2,
                              8,
                              1000,
                              {"-100", "-75", "-50", "-25", "0", "25", "50", "75", "100"},
                              744,
                              1256,
                              0},
                    YAxisCase{
                        "Qv7720AnalogueFixedSpan",
                        "QV7720",
                        2,
                        1.0f,
                        0,
                        2,
                        1,
                        2048,
                        {"0", "2048", "4096", "6144", "8192", "10240", "12288", "14336", "16384"},
                        0,
                        4096,
                        0},
                    YAxisCase{"Qv7720OtherInputFromCodes",
                              "QV7720",
                              1,
                              1.0f,
                              0,
                              2,
                              1,
                              2048,
                              {"0", "512", "1024", "1536", "2048", "2560", "3072", "3584", "4096"},
                              0,
                              4096,
                              0}),
    [](const auto& info) { return info.param.name; });

struct DivisorCase {
  std::string name;
  // The menu click handler as a pointer to member, called on the main window, so that one test
  // body serves the six zoom commands.
  void (ui::mdiAnalyzer::*handler)();
  int32_t divisor;
  int32_t step;
  std::string checked;
  friend void PrintTo(const DivisorCase& c, std::ostream* os) { *os << c.name; }
};

class Divisor : public PlotTest, public testing::WithParamInterface<DivisorCase> {};

TEST_P(Divisor, SetsTheZoomAndItsCheckMark) {
  const DivisorCase& c = GetParam();
  Open();
  state().PlotMidscale = 1500;

  (main().*c.handler)();

  EXPECT_EQ(state().YScaleDivisor, c.divisor);
  EXPECT_EQ(state().YLabelStep, c.step);
  EXPECT_EQ(state().PlotMidscale, 1500) << "a zoom keeps the midscale";
  // Nine labels enclose eight steps: Half has a step of 256 and so spans 2048 codes, ThirtySecond
  // a step of 16 and so 128 codes.
  EXPECT_EQ(state().YMax - state().YMin, 8 * c.step);
  // Gathers the checked items of the whole menu rather than looking at the expected one alone, so
  // a mark left over from the former zoom makes the comparison fail.
  std::vector<std::string> checked;
  for (tk::Menu* item : main().mnuDataYScale.items()) {
    if (item->checked()) checked.push_back(item->name());
  }
  EXPECT_EQ(checked, std::vector<std::string>{c.checked});
}

// The step is 512 / divisor in each row, and the names in the last column are the menu items' own
// names as name() returns them.
INSTANTIATE_TEST_SUITE_P(
    TimePlot, Divisor,
    testing::Values(
        DivisorCase{"Full", &ui::mdiAnalyzer::mnuScaleFull_Click, 1, 512, "mnuScaleFull"},
        DivisorCase{"Half", &ui::mdiAnalyzer::mnuScaleHalf_Click, 2, 256, "mnuScaleHalf"},
        DivisorCase{"Quarter", &ui::mdiAnalyzer::mnuScaleQuarter_Click, 4, 128, "mnuScaleQuarter"},
        DivisorCase{"Eighth", &ui::mdiAnalyzer::mnuScaleEighth_Click, 8, 64, "mnuScaleEighth"},
        DivisorCase{"Sixteenth", &ui::mdiAnalyzer::mnuScaleSixteenth_Click, 16, 32,
                    "mnuScaleSixteenth"},
        DivisorCase{"ThirtySecond", &ui::mdiAnalyzer::mnuScale32_Click, 32, 16, "mnuScale32"}),
    [](const auto& info) { return info.param.name; });

// The divisor is written straight into the state, past the menu, after Half has set its mark. The
// axis setup must therefore take the old mark away itself and not leave that to the click
// handlers.
TEST_F(PlotTest, NoCheckMarkForAnyOtherDivisor) {
  Open();
  main().mnuScaleHalf_Click();
  state().YScaleDivisor = 3;
  SetupTimeYAxis(*p_);
  for (tk::Menu* item : main().mnuDataYScale.items()) EXPECT_FALSE(item->checked()) << item->name();
  // Integer division: 512 / 3 = 170, with the remainder dropped.
  EXPECT_EQ(state().YLabelStep, 170);
}

// ---- Grid, ticks and axis labels ----

TEST_F(PlotTest, GridTicksAndLabelsFollowThePicture) {
  ui::frmData& f = Open();
  const float w = W(), h = H();
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);

  const auto& ops = pic().ops();
  ASSERT_EQ(ops.size(), 16u) << "eight rows and eight columns, nothing else";
  // The row spacing is rounded once and then multiplied, so the rounding error grows down the
  // picture: for a height of 1003, 125.375 becomes 125 and the eighth row lies at 1000. The
  // columns further down round each position by itself and stay within half a unit.
  const float g = static_cast<float>(RoundHalfEven(h / 8));
  for (int i = 0; i < 16; ++i) {
    const tk::DrawOp& op = ops[static_cast<size_t>(i)];
    EXPECT_EQ(op.kind, tk::DrawOp::Kind::kLine) << i;
    EXPECT_EQ(op.style, tk::DrawStyle::kDot) << i;
    EXPECT_EQ(op.color, kGrey) << i;
    EXPECT_EQ(op.width_px, 1) << i;
    if (i < 8) {  // rows at G, 2G .. 8G across the width
      EXPECT_EQ(op.y1, g * static_cast<float>(i + 1)) << i;
      EXPECT_EQ(op.y2, op.y1) << i;
      EXPECT_EQ(op.x1, 0) << i;
      EXPECT_EQ(op.x2, w) << i;
    } else {  // columns at 0, W/8 .. 7W/8 down the height
      const float x = static_cast<float>(RoundHalfEven(w * static_cast<float>(i - 8) / 8));
      EXPECT_EQ(op.x1, x) << i;
      EXPECT_EQ(op.x2, x) << i;
      EXPECT_EQ(op.y1, 0) << i;
      EXPECT_EQ(op.y2, h) << i;
    }
  }
  // The grid switches the pen to dots. If it were left so, the trace drawn next would come out
  // dotted too.
  EXPECT_EQ(pic().draw_style(), tk::DrawStyle::kSolid) << "the pen goes back to solid";

  // Y ticks from the top edge down, each label 100 above its tick; label k by tick 8 - k.
  EXPECT_EQ(f.LineY(0).y1(), pic().top() + 10);
  for (int i = 0; i <= 8; ++i) {
    EXPECT_EQ(f.LineY(i).y1(), f.LineY(i).y2()) << i;
    EXPECT_EQ(f.lblYscale(8 - i).top(), f.LineY(i).y1() - 100) << i;
    EXPECT_LT(f.LineY(i).x2(), pic().left() + 1) << "left of the plot";
    // Eight gaps of (h + 40) / 8 - 10 add up to h - 40. With the first tick 10 below the top edge,
    // the last one ends 30 above the bottom edge.
    if (i > 0) EXPECT_FLOAT_EQ(f.LineY(i).y1() - f.LineY(i - 1).y1(), (h + 40) / 8 - 10) << i;
  }
  // X ticks at 0, 1/4 .. 1 of the width with their labels centred under them, the phase names
  // centred between them.
  for (int i = 0; i <= 4; ++i) {
    const float x = w * static_cast<float>(i) / 4 + pic().left();
    EXPECT_EQ(f.LineX(i).x1(), x) << i;
    EXPECT_EQ(f.LineX(i).x2(), x) << i;
    // Checked as left plus half the width, so the label must be centred by its own width, which
    // may change with the caption.
    EXPECT_FLOAT_EQ(f.lblPlotX(i).left() + f.lblPlotX(i).width() / 2, x) << i;
  }
  for (int i = 0; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(f.lblTest(i).left() + f.lblTest(i).width() / 2,
                    (f.LineX(i).x1() + f.LineX(i + 1).x1()) / 2)
        << i;
  }
  const std::array<const char*, 5> marks = {"0", "512", "1024", "1536", "2048"};
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(f.lblPlotX(i).caption(), marks[i]) << i;

  EXPECT_EQ(state().PlotRange, 2048);
  EXPECT_FLOAT_EQ(state().PlotXStep, w / 2048);
  // The full span is 4096 codes over the height, the figure that later tests use to turn a code's
  // distance from the midscale into a height.
  EXPECT_FLOAT_EQ(state().YPixPerCode, h / 4096);
}

// PlotSamples is the length asked for; SetupTimeXAxis takes it over into PlotRange and derives the
// marks and the step from it. For 1000 samples the marks are quarters of 1000 and one sample is W
// / 1000 wide.
TEST_F(PlotTest, XAxisAdoptsThePlotLength) {
  ui::frmData& f = Open();
  state().PlotSamples = 1000;  // not a power of two: the marks are whole-number quotients
  SetupTimeXAxis(*p_);
  EXPECT_EQ(state().PlotRange, 1000);
  const std::array<const char*, 5> marks = {"0", "250", "500", "750", "1000"};
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(f.lblPlotX(i).caption(), marks[i]) << i;
  EXPECT_FLOAT_EQ(state().PlotXStep, W() / 1000);
  // One element more than the length, so that index 1000 is valid too.
  EXPECT_EQ(state().FftBuffer.size(), 1001u) << "the spectrum arrays follow the length";
}

// ---- PlotSample ----

TEST_F(PlotTest, FirstSampleStartsATraceOnAFreshGrid) {
  Open();
  UseChannel(0.5f, 2048);
  // Something of an earlier trace that the restart must clear.
  pic().DrawLine(1, 1, 2, 2);
  // A stale count. The restart has to bring it back to 1 for the new first sample and not carry on
  // to 78.
  state().PlotCount = 77;
  const int64_t yields = app_.yields;

  PlotTrace({2048});

  const float step = state().PlotXStep;
  const float mid = H() / 2;
  const auto& ops = pic().ops();
  // Sixteen grid lines, then the lead-in, the segment and the progress mark. The line drawn by
  // hand above would make it twenty if the restart did not clear the picture.
  ASSERT_EQ(ops.size(), 16u + 3u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(ops[i].style, tk::DrawStyle::kDot) << i;
  const tk::DrawOp& lead = ops[16];  // flat from the left edge to the first point
  EXPECT_EQ(lead.kind, tk::DrawOp::Kind::kLine);
  EXPECT_EQ(lead.style, tk::DrawStyle::kSolid);
  EXPECT_EQ(lead.color, kDarkBlue);
  EXPECT_EQ(lead.width_px, 1);
  EXPECT_EQ(lead.x1, 0);
  EXPECT_EQ(lead.x2, step);
  EXPECT_EQ(lead.y1, mid);
  EXPECT_EQ(lead.y2, mid);
  const tk::DrawOp& segment = ops[17];
  EXPECT_EQ(segment.kind, tk::DrawOp::Kind::kLine);
  EXPECT_EQ(segment.style, tk::DrawStyle::kSolid);
  EXPECT_EQ(segment.color, kDarkBlue);
  EXPECT_EQ(segment.x1, step);
  // Sample n runs from n steps to n + 1 steps: the first ends at two steps, the lead-in having
  // covered the first one.
  EXPECT_EQ(segment.x2, step + step);
  EXPECT_EQ(segment.y2, mid);
  const tk::DrawOp& mark = ops[18];  // progress mark on the top edge
  EXPECT_EQ(mark.kind, tk::DrawOp::Kind::kCircle);
  EXPECT_EQ(mark.x1, step);
  EXPECT_EQ(mark.y1, 0);
  EXPECT_EQ(mark.x2, 20);
  EXPECT_EQ(mark.color, pic().fore_color());

  EXPECT_EQ(state().PlotCount, 1);
  EXPECT_EQ(state().PlotX, step);
  // Codes are stored from index 1, so that PlotCount is also the index of the latest code.
  EXPECT_EQ(state().CodeBuf[1], 2048);
  EXPECT_EQ(state().PlotValue, 0.0f);
  // The height is kept rounded to a whole number, halves to even, although the segment itself ends
  // at the unrounded height. The next segment starts from this rounded value.
  EXPECT_EQ(state().PrevPlotY, RoundHalfEven(mid));
  // Two yields for a plotted sample; the statistics refresh at the 250th adds to this.
  EXPECT_EQ(app_.yields - yields, 2);
}

TEST_F(PlotTest, EachLaterSampleAddsOneSegmentAndOneMark) {
  Open();
  UseChannel(0.25f, 2000);
  PlotTrace({2048, 2100});
  const size_t after_two = pic().ops().size();
  const int64_t yields = app_.yields;

  int32_t code = 1900;
  PlotSample(*p_, code);

  const float step = state().PlotXStep;
  const auto& ops = pic().ops();
  ASSERT_EQ(ops.size(), after_two + 2);
  const tk::DrawOp& segment = ops[after_two];
  // Heights grow downwards, so a code above the midscale is subtracted: 2100 lies 52 codes above
  // the centre line, and 1900 lies 148 below it.
  const float y_prev = H() / 2 - (2100 - 2048) * state().YPixPerCode;
  const float y = H() / 2 - (1900 - 2048) * state().YPixPerCode;
  EXPECT_EQ(segment.x1, 3 * step);
  EXPECT_EQ(segment.y1, static_cast<float>(RoundHalfEven(y_prev))) << "from the rounded last y";
  EXPECT_FLOAT_EQ(segment.x2, 4 * step);
  EXPECT_FLOAT_EQ(segment.y2, y);
  EXPECT_EQ(ops[after_two + 1].kind, tk::DrawOp::Kind::kCircle);
  EXPECT_FLOAT_EQ(ops[after_two + 1].x1, 3 * step);
  EXPECT_EQ(state().PlotCount, 3);
  EXPECT_EQ(state().CodeBuf[3], 1900);
  // (1900 - 2000) * 0.25 = -25: the value uses the channel's offset of 2000, while the height is
  // measured from the midscale of 2048.
  EXPECT_FLOAT_EQ(state().PlotValue, -25.0f);
  EXPECT_EQ(app_.yields - yields, 2);
}

struct PositionCase {
  std::string name;
  std::string device;
  int16_t input;
  float scale;
  int32_t offset;
  int32_t divisor;
  int32_t midscale;
  int32_t code;
  float fraction_of_height;  // where the point lands: 0 top, 1 bottom
  friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
};

class Position : public PlotTest, public testing::WithParamInterface<PositionCase> {};

// A single code gives two segments, the lead-in and the point itself, and both must lie at the
// expected height. The axis is set up again after the divisor and midscale are written, as the
// trace uses the scale computed there.
TEST_P(Position, OfOneCode) {
  const PositionCase& c = GetParam();
  Open();
  main().txtDevice.SetText(c.device);
  UseChannel(c.scale, c.offset, c.input);
  state().YScaleDivisor = c.divisor;
  state().PlotMidscale = c.midscale;
  SetupTimeYAxis(*p_);

  PlotTrace({c.code});

  const std::vector<tk::DrawOp> segments = Segments();
  ASSERT_EQ(segments.size(), 2u);
  const float y = c.fraction_of_height * H();
  EXPECT_NEAR(segments[0].y1, y, 0.01f) << "the lead-in";
  EXPECT_NEAR(segments[1].y2, y, 0.01f) << "the point";
}

// By code, the fraction is 0.5 - (code - midscale) / span: 3072 about 2048 over 4096 codes gives
// 0.25, and 1064 about 1000 over 128 codes gives 0. On QV7720 inputs 0 and 3 the converted value
// counts: (302 - 100) * 0.5 = 101 is the top, (-102 - 100) * 0.5 = -101 the bottom, and code 100
// is zero and so the middle, even with the midscale at 3000.
INSTANTIATE_TEST_SUITE_P(
    TimePlot, Position,
    testing::Values(
        PositionCase{"MidscaleInTheMiddle", "QV7730", 0, 1, 0, 1, 2048, 2048, 0.5f},
        PositionCase{"TopOfTheSpan", "QV7730", 0, 1, 0, 1, 2048, 4096, 0.0f},
        PositionCase{"AboveTheSpanClipsAtTheTop", "QV7730", 0, 1, 0, 1, 2048, 9000, 0.0f},
        PositionCase{"BottomOfTheSpan", "QV7730", 0, 1, 0, 1, 2048, 0, 1.0f},
        PositionCase{"BelowTheSpanClipsAtTheBottom", "QV7730", 0, 1, 0, 1, 2048, -500, 1.0f},
        PositionCase{"QuarterUp", "QV7730", 0, 1, 0, 1, 2048, 3072, 0.25f},
        PositionCase{"Zoomed32Top", "QV2410", 0, 1, 0, 32, 1000, 1064, 0.0f},
        PositionCase{"Zoomed32Bottom", "QV2410", 0, 1, 0, 32, 1000, 936, 1.0f},
        PositionCase{"Zoomed32Centre", "QV2410", 0, 1, 0, 32, 1000, 1000, 0.5f},
        // The QV7720's rate input: the converted value on +-101 units, whatever the midscale.
        PositionCase{"Qv7720PlusSpanAtTop", "QV7720", 0, 0.5f, 100, 8, 1000, 302, 0.0f},
        PositionCase{"Qv7720MinusSpanAtBottom", "QV7720", 0, 0.5f, 100, 8, 1000, -102, 1.0f},
        PositionCase{"Qv7720ZeroInTheMiddle", "QV7720", 0, 0.5f, 100, 8, 3000, 100, 0.5f},
        PositionCase{"Qv7720AnalogueInputToo", "QV7720", 3, 1, 0, 1, 2048, 101, 0.0f},
        PositionCase{"Qv7720OtherInputByCode", "QV7720", 1, 1, 0, 1, 2048, 2048, 0.5f}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlotTest, TraceRunningOffTheEdgeRefreshesTheTemperatureAndStartsOver) {
  Open();
  UseChannel(1, 0);
  // No link here: a temperature read shows the last value on the panel, which says it was made.
  state().Temperature = 25.0f;
  int temperature_reads = 0;
  // Sets the caption back after looking at it, so that a later call counts just what was shown
  // since. Several reads between two calls would count as one.
  auto count_reads = [&] {
    if (data().lblTemp.caption() == "25.00") ++temperature_reads;
    data().lblTemp.SetCaption("---  ");
  };
  data().lblTemp.SetCaption("---  ");
  PlotTrace({2048, 2048, 2048});
  count_reads();
  EXPECT_EQ(temperature_reads, 0);

  // The next step lands past the right edge.
  state().PlotX = W() - state().PlotXStep / 2;
  int32_t code = 3072;
  PlotSample(*p_, code);
  count_reads();

  EXPECT_EQ(temperature_reads, 1);
  // The sample that finds no room is not lost: it becomes the first of the new trace, stored at
  // index 1 and drawn after the fresh grid.
  EXPECT_EQ(state().PlotCount, 1);
  EXPECT_EQ(state().PlotX, state().PlotXStep);
  EXPECT_EQ(state().CodeBuf[1], 3072);
  EXPECT_EQ(pic().ops().size(), 16u + 3u) << "a fresh grid and the first point only";

  // Past the edge again: the trace starts over once more.
  state().PlotX = W() + 1;
  PlotSample(*p_, code);
  EXPECT_EQ(state().PlotCount, 1);
}

// The count is raised by hand while PlotX stays near the left edge. Starting over depends on
// PlotX, so the trace goes on and the count can pass the end of the buffer.
TEST_F(PlotTest, CountPastTheBufferStoresNoCode) {
  Open();
  UseChannel(1, 0);
  PlotTrace({2048, 2048});
  // The spectrum plot has added its points to the count.
  state().PlotCount = kBufLast - 1;
  // A marker no plotted sample here has as its code, so the check below proves that the last
  // element was written.
  state().CodeBuf[kBufLast] = -7;
  int32_t code = 1234;
  PlotSample(*p_, code);
  EXPECT_EQ(state().PlotCount, kBufLast);
  EXPECT_EQ(state().CodeBuf[kBufLast], 1234) << "the last index is still in the buffer";

  const size_t ops = pic().ops().size();
  code = 4321;
  PlotSample(*p_, code);
  EXPECT_EQ(state().PlotCount, kBufLast + 1);
  // Index 0 is part of the buffer, hence a size of kBufLast + 1. The sample numbered kBufLast + 1
  // has no element and must neither grow the buffer nor overwrite the last code.
  EXPECT_EQ(state().CodeBuf.size(), static_cast<size_t>(kBufLast) + 1) << "nothing appended";
  EXPECT_EQ(state().CodeBuf[kBufLast], 1234);
  EXPECT_EQ(pic().ops().size(), ops + 2) << "the point is drawn all the same";
}

TEST_F(PlotTest, EveryTwoHundredFiftiethPointRefreshesTheStatistics) {
  Open();
  UseChannel(1, 0);
  ClearStatistics(*p_);
  std::vector<int32_t> codes;
  for (int i = 0; i < 500; ++i) {
    // Values start at index 0 and run one below the codes, so the source of the average can be
    // told: the first 250 values average 124.5, while the codes 1 to 250 would give 125.5.
    state().ValueBuf[static_cast<size_t>(i)] = static_cast<float>(i);  // what the sweep stores
    codes.push_back(i + 1);
  }
  // PlotSample is called directly in the loop below, so the trace position is put at the left edge
  // by hand.
  state().PlotX = 0;
  int64_t yields_at_249 = 0, yields_at_250 = 0;
  for (int i = 0; i < 500; ++i) {
    int32_t code = codes[static_cast<size_t>(i)];
    if (i == 249) yields_at_249 = app_.yields;
    PlotSample(*p_, code);
    if (i == 248) EXPECT_EQ(data().lblAverage.caption(), "0") << "not before the 250th";
    if (i == 249) {
      yields_at_250 = app_.yields;
      EXPECT_EQ(data().lblAverage.caption(), "124.50");
      EXPECT_EQ(data().lblMin.caption(), "0.00");
      EXPECT_EQ(data().lblMax.caption(), "249.00");
      EXPECT_EQ(data().lblPkPk.caption(), "249.00");
    }
    // The 251st sample has the value 250, above the maximum on show, but the panel keeps its
    // figures between refreshes.
    if (i == 250) EXPECT_EQ(data().lblMax.caption(), "249.00") << "held until the 500th";
  }
  // Two yields belong to the sample and one to the statistics, taken before the labels change.
  EXPECT_EQ(yields_at_250 - yields_at_249, 3) << "the statistics yield once more";
  EXPECT_EQ(data().lblAverage.caption(), "249.50");
  EXPECT_EQ(data().lblMax.caption(), "499.00");
}

// ---- ReplotSamples ----

TEST_F(PlotTest, ReplotWithNothingPlottedChangesNothing) {
  Open();
  state().PlotCount = 0;
  state().PlotX = 123.5f;
  const size_t ops = pic().ops().size();
  const uint64_t epoch = pic().epoch();
  const int64_t yields = app_.yields;
  ReplotSamples(*p_);
  EXPECT_EQ(state().PlotX, 123.5f);
  EXPECT_EQ(pic().ops().size(), ops);
  EXPECT_EQ(pic().epoch(), epoch);
  EXPECT_EQ(app_.yields, yields);
}

TEST_F(PlotTest, ZoomRedrawsTheSameTraceAtTheNewScale) {
  Open();
  UseChannel(1, 0);
  const std::vector<int32_t> codes = {2048, 2050, 2060, 2040, 2030, 2048, 2100, 2000, 2049, 2047};
  PlotTrace(codes);

  main().mnuScale32_Click();

  EXPECT_EQ(state().PlotCount, 10);
  const std::vector<tk::DrawOp> segments = Segments();
  ASSERT_EQ(segments.size(), 11u) << "lead-in and ten points";
  for (size_t i = 0; i < codes.size(); ++i) {
    // The redraw must leave the stored codes as they were, because the next zoom or resize draws
    // from them again.
    EXPECT_EQ(state().CodeBuf[i + 1], codes[i]) << i;
    // At divisor 32 the height covers 128 codes. Code 2100 is 52 above the centre and lands at 0.5
    // - 52 / 128 = 0.09375 of the height.
    float y = H() / 2 - static_cast<float>(codes[i] - 2048) * (H() / 128);
    if (y < 0) y = 0;
    if (y > H()) y = H();
    EXPECT_NEAR(segments[i + 1].y2, y, 0.01f) << i;
  }
}

TEST_F(PlotTest, ReplotAfterTheRangeShrankDrawsOnlyWhatFits) {
  ui::frmData& f = Open();
  UseChannel(1, 0);
  std::vector<int32_t> codes;
  for (int i = 0; i < 1000; ++i) codes.push_back(2000 + i % 100);
  PlotTrace(codes);
  ASSERT_EQ(state().PlotCount, 1000);

  // A shorter plot length, then a narrower window: the resize redraws from the kept codes.
  state().PlotSamples = 256;
  SetupTimeXAxis(*p_);
  f.SetWidth(f.width() - 3000);

  // The count comes down from 1000 to the new range. A sample past the right edge starts a trace
  // over at index 1, so a replay of the full 1000 codes could not leave the first 256 as one
  // unbroken trace.
  EXPECT_EQ(state().PlotCount, 256);
  const std::vector<tk::DrawOp> segments = Segments();
  ASSERT_EQ(segments.size(), 257u);
  // Sample 256 starts at 256 steps of W / 256, which is the right edge itself, so equality has to
  // be allowed.
  EXPECT_LE(segments.back().x1, W());
  for (size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(state().CodeBuf[i + 1], codes[i]) << i;
  }
}

// ---- Statistics panel ----

struct PanelCase {
  std::string name;
  std::string model;
  float scale;
  int32_t offset;
  std::vector<float> values;
  std::vector<int32_t> codes;
  std::array<const char*, 5> texts;  // lblAverage, lblMin, lblMax, lblPkPk, lblRMS
  friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

class Panel : public PlotTest, public testing::WithParamInterface<PanelCase> {};

// UpdateStatistics reads the values from ValueBuf and the codes from CodeBuf, so both are filled
// for the same samples, one index apart.
TEST_P(Panel, ShowsTheFiguresWithTwoDecimals) {
  const PanelCase& c = GetParam();
  ui::frmData& f = data();
  // The model is given through DeviceModel here, whereas the axis and position tests set the text
  // of the device field.
  state().DeviceModel = c.model;
  UseChannel(c.scale, c.offset);
  for (size_t i = 0; i < c.values.size(); ++i) state().ValueBuf[i] = c.values[i];
  for (size_t i = 0; i < c.codes.size(); ++i) state().CodeBuf[i + 1] = c.codes[i];
  for (tk::Label* l : {&f.lblAverage, &f.lblMin, &f.lblMax, &f.lblPkPk, &f.lblRMS}) {
    l->SetCaption("old");
  }
  // The labels change only after the pending events ran.
  bool labels_old_at_yield = false;
  // Runs inside UpdateStatistics, at its yield, and notes whether the maximum still has its old
  // text. Without a yield the flag stays false and the test fails.
  app_.on_yield = [&] { labels_old_at_yield = f.lblMax.caption() == "old"; };

  int32_t n = static_cast<int32_t>(c.values.size());
  UpdateStatistics(*p_, n);

  EXPECT_TRUE(labels_old_at_yield);
  EXPECT_EQ(f.lblAverage.caption(), c.texts[0]);
  EXPECT_EQ(f.lblMin.caption(), c.texts[1]);
  EXPECT_EQ(f.lblMax.caption(), c.texts[2]);
  EXPECT_EQ(f.lblPkPk.caption(), c.texts[3]);
  EXPECT_EQ(f.lblRMS.caption(), c.texts[4]);
  EXPECT_EQ(n, static_cast<int32_t>(c.values.size())) << "the caller's count is not changed";
}

// RMS is the root of the mean squared distance of the converted codes from the average, divided by
// the full count. OneSample gives 1.5 - 1.25 = 0.25. NegativeValues has distances 0, -1 and 1 from
// -1.5, so sqrt(2 / 3) = 0.82. For the QV7720 the code goes in unconverted: 2048 against an
// average of 0 gives 2048.
INSTANTIATE_TEST_SUITE_P(
    TimePlot, Panel,
    testing::Values(
        // RMS re-converts the code: (2049 - 2046) x 0.5 = 1.5 against the stored 1.25.
        PanelCase{"OneSample",
                  "QV2410",
                  0.5f,
                  2046,
                  {1.25f},
                  {2049},
                  {"1.25", "1.25", "1.25", "0.00", "0.25"}},
        PanelCase{"ConstantRun",
                  "QV7730",
                  1,
                  0,
                  std::vector<float>(100, 3.0f),
                  std::vector<int32_t>(100, 3),
                  {"3.00", "3.00", "3.00", "0.00", "0.00"}},
        PanelCase{"NegativeValues",
                  "QV7790",
                  0.5f,
                  0,
                  {-1.5f, -2.5f, -0.5f},
                  {-3, -5, -1},
                  {"-1.50", "-2.50", "-0.50", "2.00", "0.82"}},
        PanelCase{"Qv7720RmsOfRawCodes",
                  "QV7720",
                  1,
                  0,
                  std::vector<float>(10, 0.0f),
                  std::vector<int32_t>(10, 2048),
                  {"0.00", "0.00", "0.00", "0.00", "2048.00"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlotTest, NoSamplesLeaveThePanelAsItWas) {
  ui::frmData& f = data();
  f.lblAverage.SetCaption("1.00");
  f.lblRMS.SetCaption("2.00");
  state().ValueBuf[0] = 9;
  const int64_t yields = app_.yields;
  int32_t n = 0;
  UpdateStatistics(*p_, n);
  EXPECT_EQ(f.lblAverage.caption(), "1.00");
  EXPECT_EQ(f.lblRMS.caption(), "2.00");
  EXPECT_EQ(app_.yields, yields);
  // With a count of zero the stored average still takes the first element of ValueBuf, here 9,
  // while the labels stay and nothing yields.
  EXPECT_EQ(state().StatAverage, 9) << "the stored figures restart all the same";
}

TEST_F(PlotTest, ClearStatisticsBlanksThePanelMakingTheWindowIfNeeded) {
  ClearStatistics(*p_);
  // The call needs the labels, so it makes the data window when there is none. The second call
  // below must find that window and not make another.
  EXPECT_EQ(windows_->data_made, 1);
  ui::frmData& f = data();
  EXPECT_FALSE(f.visible()) << "made, not shown";
  for (tk::Label* l :
       {&f.lblTemp, &f.lblAverage, &f.lblPkPk, &f.lblMax, &f.lblMin, &f.lblRMS, &f.lblTsample}) {
    l->SetCaption("12.34");
  }
  state().StatAverage = 5;
  ClearStatistics(*p_);
  // The temperature gets dashes with two trailing spaces, the other figures a plain 0; the spaces
  // are part of the text compared.
  EXPECT_EQ(f.lblTemp.caption(), "---  ");
  for (tk::Label* l : {&f.lblAverage, &f.lblPkPk, &f.lblMax, &f.lblMin, &f.lblRMS, &f.lblTsample}) {
    EXPECT_EQ(l->caption(), "0") << l->name();
  }
  EXPECT_EQ(state().StatAverage, 5) << "only the texts go";
  EXPECT_EQ(windows_->data_made, 1);
}

// ---- Midscale commands ----

struct MidscaleCase {
  std::string name;
  bool to_average;  // "Set Plot Midscale to Average", else "Reset Midscale to 0"
  float scale;
  int32_t offset;
  float average;
  int32_t midscale;
  friend void PrintTo(const MidscaleCase& c, std::ostream* os) { *os << c.name; }
};

class Midscale : public PlotTest, public testing::WithParamInterface<MidscaleCase> {};

// The midscale starts at 2222, away from the clamps and the offsets in the table, so an expected
// 2222 means that the command left it alone. Divisor 4 gives steps of 128 codes, and so 512 on
// either side of the centre.
TEST_P(Midscale, MovesTheCentreWithinItsLimits) {
  const MidscaleCase& c = GetParam();
  Open();
  UseChannel(c.scale, c.offset);
  main().mnuScaleQuarter_Click();
  state().PlotMidscale = 2222;
  SetupTimeYAxis(*p_);
  state().StatAverage = c.average;
  PlotTrace({2222, 2300});

  if (c.to_average) {
    main().mnuSetPlottoAvg_Click();
  } else {
    main().mnuResetMidScale_Click();
  }

  EXPECT_EQ(state().PlotMidscale, c.midscale);
  EXPECT_EQ(state().YScaleDivisor, 4) << "the zoom stays";
  EXPECT_EQ(state().YMax, c.midscale + 4 * 128);
  EXPECT_EQ(state().YMin, c.midscale - 4 * 128);
  // The trace is redrawn about the new centre.
  const std::vector<tk::DrawOp> segments = Segments();
  ASSERT_EQ(segments.size(), 3u);
  // The span is 1024 codes, so code 2300 is off the picture when the centre is clamped: 1300 above
  // a centre of 1000 it is drawn at the top edge, 700 below a centre of 3000 at the bottom edge.
  float y = H() / 2 - static_cast<float>(2300 - c.midscale) * (H() / 1024);
  if (y < 0) y = 0;
  if (y > H()) y = H();
  EXPECT_NEAR(segments[2].y2, y, 0.01f);
}

// Reset takes the offset, and the average becomes offset + average / scale; both are held within
// 1000 to 3000. An average of 0.5 at scale 0.001 gives 2048 + 500 = 2548, and -1.5 gives 548,
// raised to 1000. Halves round to even: 2048.5 to 2048, 2049.5 to 2050. A scale of 0 would be a
// division by zero, so that case leaves the centre in place.
INSTANTIATE_TEST_SUITE_P(
    TimePlot, Midscale,
    testing::Values(MidscaleCase{"ResetToAccelOffset", false, 0.001f, 2048, 0, 2048},
                    MidscaleCase{"ResetToZeroOffsetClamped", false, 1, 0, 0, 1000},
                    MidscaleCase{"ResetAboveTheTopClamped", false, 1, 3500, 0, 3000},
                    MidscaleCase{"AverageCode", true, 0.001f, 2048, 0.5f, 2548},
                    MidscaleCase{"AverageAboveClamped", true, 0.001f, 2048, 2.0f, 3000},
                    MidscaleCase{"AverageBelowClamped", true, 0.001f, 2048, -1.5f, 1000},
                    MidscaleCase{"AverageBeforeAnyRun", true, 0.001f, 2048, 0, 2048},
                    MidscaleCase{"AverageTieToEvenDown", true, 1, 0, 2048.5f, 2048},
                    MidscaleCase{"AverageTieToEvenUp", true, 1, 0, 2049.5f, 2050},
                    // An input without a scale has no code for the average: the centre stays.
                    MidscaleCase{"AverageWithoutScaleKeepsTheCentre", true, 0, 2048, 0.5f, 2222}),
    [](const auto& info) { return info.param.name; });

}  // namespace

// --- The mouse: wheel zoom about the pointer and drag pan ------------------------------------

namespace mouse {

// Joins the names of the checked items. Two marks at once give a run-together name and none gives
// an empty string, so a comparison with one name also proves that a single item is checked.
std::string CheckedScaleItem(ui::mdiAnalyzer& main) {
  std::string checked;
  for (tk::Menu* item : main.mnuDataYScale.items()) {
    if (item->checked()) checked += item->name();
  }
  return checked;
}

// The code at height y of the plot, from the midscale and the span the labels show.
double CodeAt(const ProgramState& s, float y, float h) {
  // The inverse of the drawing formula. A quarter down a span of 4096 about 2048 is 2048 + 0.25 *
  // 4096 = 3072. The result is not rounded, so callers allow for half a code.
  return s.PlotMidscale + (0.5 - static_cast<double>(y) / h) * (s.YMax - s.YMin);
}

}  // namespace mouse

TEST_F(PlotTest, WheelStepsThroughTheMenuDivisorsWithTheirCheckMarks) {
  Open();
  struct Step {
    int16_t notches;
    int32_t divisor;
    const char* checked;
  };
  // The rows build on one another. A notch in doubles the divisor and a notch out halves it, held
  // within 1 to 32: from 32 two notches out give 8, nine more stop at 1, and three in from there
  // give 8 again.
  const Step steps[] = {{1, 2, "mnuScaleHalf"},    {1, 4, "mnuScaleQuarter"},
                        {1, 8, "mnuScaleEighth"},  {1, 16, "mnuScaleSixteenth"},
                        {1, 32, "mnuScale32"},     {1, 32, "mnuScale32"},
                        {-2, 8, "mnuScaleEighth"}, {-9, 1, "mnuScaleFull"},
                        {-1, 1, "mnuScaleFull"},   {3, 8, "mnuScaleEighth"}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.checked);
    // At half the height the zoom leaves the midscale alone, so the steps differ in their divisor
    // and not in the centre.
    pic().MouseWheel(st.notches, 0, W() / 3, H() / 2);
    EXPECT_EQ(state().YScaleDivisor, st.divisor);
    EXPECT_EQ(state().YLabelStep, 512 / st.divisor);
    EXPECT_EQ(mouse::CheckedScaleItem(main()), st.checked);
  }
}

struct WheelCase {
  std::string name;
  int32_t midscale;
  int32_t divisor;
  float y_fraction;  // pointer height over the picture's height
  int16_t notches;
  int32_t new_midscale;
  friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
};

class WheelAboutThePointer : public PlotTest, public testing::WithParamInterface<WheelCase> {};

// The code under the pointer stays at the pointer's height (to the nearest code), unless the
// midscale would leave 1000 ... 3000; the trace is replotted at the new scale.
TEST_P(WheelAboutThePointer, KeepsTheCodeUnderThePointer) {
  const WheelCase& c = GetParam();
  Open();
  UseChannel(1, 0);
  state().YScaleDivisor = c.divisor;
  state().PlotMidscale = c.midscale;
  SetupTimeYAxis(*p_);
  const float y = H() * c.y_fraction;
  const double code = mouse::CodeAt(state(), y, H());
  // The first sample is the code under the pointer, to the nearest whole code, so that its point
  // can be looked for at the pointer's height after the zoom.
  PlotTrace({static_cast<int32_t>(std::lround(code)), 2048});

  pic().MouseWheel(c.notches, 0, W() / 2, y);

  EXPECT_EQ(state().PlotMidscale, c.new_midscale);
  EXPECT_EQ(state().PlotCount, 2) << "replotted";
  // At a limit the midscale was held back and the code has moved away from the pointer, so the two
  // position checks do not apply there.
  if (c.new_midscale > 1000 && c.new_midscale < 3000) {
    EXPECT_NEAR(mouse::CodeAt(state(), y, H()), code, 0.5);
    // The first point is drawn where the pointer is.
    const std::vector<tk::DrawOp> segments = Segments();
    ASSERT_EQ(segments.size(), 3u);
    // The tolerance is the height of one code: half a code from rounding the sample and half from
    // rounding the new midscale.
    EXPECT_NEAR(segments[1].y2, y, H() / (state().YMax - state().YMin));
  }
}

// The new midscale is the code under the pointer less (0.5 - y_fraction) times the new span.
// ThreeNotchesAtTheTenth: 2000 + 0.4 * 1024 = 2409.6, less 0.4 * 128 = 51.2, gives 2358.
// ClampedAtTheTop: 2048 + 0.49 * 4096 = 4055.04, less 0.49 * 2048, gives about 3051 and is held at
// 3000. ClampedAtTheBottom comes to about 639 and is raised to 1000.
INSTANTIATE_TEST_SUITE_P(
    TimePlot, WheelAboutThePointer,
    testing::Values(
        // At the centre the midscale stays: the wheel is the menu's divisor command there.
        WheelCase{"CentreKeepsTheMidscale", 2048, 1, 0.5f, 1, 2048},
        // A quarter from the top at Full: code 3072 stays there, 2048 codes span half.
        WheelCase{"UpperQuarterIn", 2048, 1, 0.25f, 1, 2560},
        WheelCase{"UpperQuarterOut", 2560, 2, 0.25f, -1, 2048},
        WheelCase{"LowerEighthTwoNotches", 1800, 2, 0.875f, 2, 1800 - 768 + 192},
        WheelCase{"ThreeNotchesAtTheTenth", 2000, 4, 0.1f, 3, 2358},
        // Near the top edge at Full the centre would pass 3000: clamped as the menu clamps.
        WheelCase{"ClampedAtTheTop", 2048, 1, 0.01f, 1, 3000},
        WheelCase{"ClampedAtTheBottom", 1100, 2, 0.95f, 1, 1000}),
    [](const auto& info) { return info.param.name; });

// A drag moves the midscale with the pointer and ends in the plot the midscale command makes.
TEST_F(PlotTest, LeftDragMovesTheMidscaleToTheSamePlotAsTheMenuCommand) {
  Open();
  UseChannel(1, 2048);
  main().mnuScaleQuarter_Click();  // 1024 codes over the height
  std::vector<int32_t> codes;
  for (int i = 0; i < 300; ++i) codes.push_back(2048 + (i % 37) * 9 - 160);
  PlotTrace(codes);

  // Down a quarter of the height: the centre shows 256 codes more.
  const float from = H() * 0.4f;
  pic().MouseDown(tk::kLeftButton, 0, W() / 2, from);
  pic().MouseMove(tk::kLeftButton, 0, W() / 2, from + H() * 0.1f);
  // A tenth of the 1024 codes is 102.4, rounded to 102. The midscale follows during the drag,
  // before the button is released.
  EXPECT_EQ(state().PlotMidscale, 2048 + 102);
  pic().MouseMove(tk::kLeftButton, 0, W() / 2, from + H() * 0.25f);
  pic().MouseUp(tk::kLeftButton, 0, W() / 2, from + H() * 0.25f);
  EXPECT_EQ(state().PlotMidscale, 2048 + 256);
  // A copy, because the menu commands below redraw the picture and its list of operations would
  // change under a reference.
  const std::vector<tk::DrawOp> dragged = pic().ops();
  std::vector<std::string> labels;
  for (int i = 0; i <= 8; ++i) labels.push_back(data().lblYscale(i).caption());
  EXPECT_EQ(state().PlotCount, 300);

  // Back to the centre and to the same midscale by the menu: "Set Plot Midscale to Average"
  // with an average of 256 units above the zero code.
  main().mnuResetMidScale_Click();
  ASSERT_EQ(state().PlotMidscale, 2048);
  // With scale 1 and offset 2048 the average stands for code 2048 + 256 / 1, the midscale the drag
  // ended on.
  state().StatAverage = 256;
  main().mnuSetPlottoAvg_Click();
  ASSERT_EQ(state().PlotMidscale, 2048 + 256);
  const std::vector<tk::DrawOp>& by_menu = pic().ops();
  ASSERT_EQ(dragged.size(), by_menu.size());
  for (size_t i = 0; i < dragged.size(); ++i) {
    EXPECT_EQ(dragged[i].x1, by_menu[i].x1) << i;
    EXPECT_EQ(dragged[i].y1, by_menu[i].y1) << i;
    EXPECT_EQ(dragged[i].x2, by_menu[i].x2) << i;
    EXPECT_EQ(dragged[i].y2, by_menu[i].y2) << i;
  }
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(data().lblYscale(i).caption(), labels[i]) << i;

  // Moves after the release, and drags with the right button, pan nothing; a right-click still
  // reads out the point.
  const int32_t m = state().PlotMidscale;
  // The left button is still passed as held, so the pan has to depend on the press and release it
  // has seen and not on the button argument of the move.
  pic().MouseMove(tk::kLeftButton, 0, W() / 2, 0);
  const float x = state().PlotXStep * 10;
  pic().MouseDown(tk::kRightButton, 0, x, H() / 2);
  pic().MouseMove(tk::kRightButton, 0, x, 0);
  pic().MouseUp(tk::kRightButton, 0, x, 0);
  EXPECT_EQ(state().PlotMidscale, m);
  // Exactly one entry: the right-click opened its menu, and the left drag before it opened none.
  EXPECT_EQ(app_.popups, std::vector<std::string>{"mnuAux"});
}
