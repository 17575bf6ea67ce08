// The plot windows' views on the headless toolkit, read off the display lists: the cursors and
// their readout against statistics computed here, the time zoom and pan, extra inputs on their
// own scales, the spectrum in dB, through a window and on a log axis, typed ranges, and a print
// followed by a resize.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/spectrum.h"
#include "core/channels.h"
#include "core/fake_clock.h"
#include "core/format.h"
#include "core/program.h"
#include "core/startup.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "plots/cursors.h"
#include "plots/spectrum_plot.h"
#include "plots/time_plot.h"
#include "plots/time_view.h"
#include "program_rig.h"
#include "toolkit/color.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"
#include "ui/frm_axis_ranges.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_view_commands.h"

namespace {

constexpr tk::Rgb kTrace = tk::RGB(0, 0, 128);
constexpr tk::Rgb kCursorA = tk::RGB(220, 0, 0);
constexpr tk::Rgb kCursorB = tk::RGB(0, 150, 0);
constexpr tk::Rgb kSlot0 = tk::RGB(200, 0, 0);
constexpr tk::Rgb kSlot4 = tk::RGB(0, 150, 150);
constexpr int16_t kInput = 1;
constexpr int32_t kOffset = 2000;
constexpr float kScale = 0.1f;
constexpr int32_t kN = 256;

std::vector<tk::DrawOp> OpsOf(const std::vector<tk::DrawOp>& ops, tk::Rgb color) {
  std::vector<tk::DrawOp> out;
  for (const tk::DrawOp& op : ops) {
    if (op.kind == tk::DrawOp::Kind::kLine && op.color == color) out.push_back(op);
  }
  return out;
}

bool SameOps(const std::vector<tk::DrawOp>& a, const std::vector<tk::DrawOp>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const tk::DrawOp &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.style != y.style || x.color != y.color || x.x1 != y.x1 ||
        x.y1 != y.y1 || x.x2 != y.x2 || x.y2 != y.y2) {
      return false;
    }
  }
  return true;
}

class PlotViewTest : public testing::Test {
 protected:
  PlotViewTest() {
    platform::Services os;
    os.clock = &clock_;
    p_ = test::MakeProgram(app_, os);
    SetStartValues(p_->state);
    s().PlotSamples = kN;
    PrepareFftArrays(s().PlotSamples, s().FftBuffer, s().FftReal, s().FftImag);
    main().Show();
    data().Show();
    s().InputSelect = kInput;
    s().ChannelTable[kInput].scale = kScale;
    s().ChannelTable[kInput].offset = kOffset;
    s().ChannelTable[kInput].units = "deg/s";
    s().YScaleDivisor = 1;
    s().PlotMidscale = 2048;
    SetupTimeXAxis(*p_);
    SetupTimeYAxis(*p_);
  }

  Program& p() { return *p_; }
  ProgramState& s() { return p_->state; }
  ui::mdiAnalyzer& main() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  ui::frmData& data() { return ui::Handlers(forms::WindowsOf(*p_).frmData()); }
  ui::frmFFT& fft() { return ui::Handlers(forms::WindowsOf(*p_).frmFFT()); }
  tk::Picture& pic() { return data().pic1; }
  float W() { return pic().scale_width(); }
  float H() { return pic().scale_height(); }

  // A sweep's trace of random codes, drawn sample by sample as a run draws it.
  void PlotRandomTrace(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> code(1200, 2800);
    s().PlotX = 0;
    for (int32_t i = 0; i < kN; ++i) PlotSample(p(), code(rng));
    s().SampleCount = kN;
    s().SamplePeriodS = 0.002f;
  }

  // The trace's values in units, sample n at n - 1, from the kept codes.
  std::vector<double> Values() {
    std::vector<double> v;
    for (int32_t n = 1; n <= s().PlotCount; ++n) {
      // Converted as the program keeps values: a 32-bit float product.
      v.push_back(static_cast<float>(s().CodeBuf[static_cast<size_t>(n)] - kOffset) * kScale);
    }
    return v;
  }

  // Vertical lines of a colour, drawn dotted from the top to the bottom edge: the x of each.
  std::vector<float> VerticalCursorX(tk::Rgb color) {
    std::vector<float> xs;
    for (const tk::DrawOp& op : OpsOf(pic().ops(), color)) {
      if (op.style == tk::DrawStyle::kDot && op.x1 == op.x2) xs.push_back(op.x1);
    }
    return xs;
  }

  // A tone of `amplitude` codes peak on bin N/4 at 28 Hz (cosine samples 1, 0, -1, 0).
  void RecordTone(double amplitude) {
    static constexpr int kCos[4] = {1, 0, -1, 0};
    for (int32_t i = 0; i < kN; ++i) {
      s().CodeBuf[static_cast<size_t>(i) + 1] =
          kOffset + static_cast<int32_t>(amplitude * kCos[i % 4]);
    }
    s().SampleCount = kN;
    s().SampleRateHz = 28.0f;
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  std::unique_ptr<Program> p_;
};

// --- Cursors ----------------------------------------------------------------------------------

struct CursorCase {
  const char* name;
  int32_t a, b;
};

class TimeCursorReadout : public PlotViewTest, public testing::WithParamInterface<CursorCase> {};

TEST_P(TimeCursorReadout, EqualsTheStatisticsOfTheSamplesBetween) {
  const CursorCase c = GetParam();
  PlotRandomTrace(11);
  ui::ToggleTimeCursors(p());
  p().plot_view.time_a = c.a;
  p().plot_view.time_b = c.b;
  p().plot_view.level_a = -12.5f;
  p().plot_view.level_b = 40.0f;
  ui::RedrawTimePlot(p());

  // Independently: the samples from the lower cursor to the upper, both included.
  const std::vector<double> v = Values();
  const int32_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
  double sum = 0, mn = 1e300, mx = -1e300;
  for (int32_t n = lo; n <= hi; ++n) {
    sum += v[static_cast<size_t>(n - 1)];
    mn = std::min(mn, v[static_cast<size_t>(n - 1)]);
    mx = std::max(mx, v[static_cast<size_t>(n - 1)]);
  }
  const int32_t count = hi - lo + 1;
  const double mean = sum / count;
  double ss = 0;
  for (int32_t n = lo; n <= hi; ++n) ss += std::pow(v[static_cast<size_t>(n - 1)] - mean, 2);

  std::vector<float> values(v.begin(), v.end());
  const CursorReadout r = ReadCursors(values, 1, c.a, c.b, s().SamplePeriodS, -12.5, 40.0);
  EXPECT_EQ(r.n, count);
  EXPECT_NEAR(r.average, mean, 1e-9);
  EXPECT_NEAR(r.minimum, mn, 1e-6);
  EXPECT_NEAR(r.maximum, mx, 1e-6);
  EXPECT_NEAR(r.peak_to_peak, mx - mn, 1e-6);
  EXPECT_NEAR(r.ac_rms, std::sqrt(ss / count), 1e-9);
  EXPECT_NEAR(r.std_dev, count > 1 ? std::sqrt(ss / (count - 1)) : 0.0, 1e-9);
  EXPECT_NEAR(r.dx, (hi - lo) * static_cast<double>(s().SamplePeriodS), 1e-12);
  if (hi > lo) EXPECT_NEAR(r.inverse_dx, 1.0 / ((hi - lo) * 0.002), 1e-3);
  EXPECT_NEAR(r.value_a, v[static_cast<size_t>(c.a - 1)], 1e-6);
  EXPECT_NEAR(r.value_b, v[static_cast<size_t>(c.b - 1)], 1e-6);
  EXPECT_DOUBLE_EQ(r.dy, 52.5);

  // The window shows these figures, and the cursors stand at their samples on the plot.
  const std::string text = data().lblCursors.caption();
  EXPECT_TRUE(data().lblCursors.visible());
  EXPECT_NE(text.find("avg " + Format(mean, std::abs(mean) < 10 ? "0.0000" : "0.000")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(" + std::to_string(count) + ")"), std::string::npos) << text;
  const float step = W() / static_cast<float>(s().PlotRange);
  ASSERT_EQ(VerticalCursorX(kCursorA).size(), 1u);
  ASSERT_EQ(VerticalCursorX(kCursorB).size(), 1u);
  EXPECT_NEAR(VerticalCursorX(kCursorA)[0], c.a * step, 0.01);
  EXPECT_NEAR(VerticalCursorX(kCursorB)[0], c.b * step, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Positions, TimeCursorReadout,
                         testing::Values(CursorCase{"Apart", 10, 200},
                                         CursorCase{"Reversed", 180, 3},
                                         CursorCase{"Together", 77, 77}, CursorCase{"Ends", 1, kN}),
                         [](const testing::TestParamInfo<CursorCase>& i) { return i.param.name; });

TEST_F(PlotViewTest, CursorsAreOffUntilChosenAndThePlotIsThePlainOne) {
  PlotRandomTrace(3);
  ui::RedrawTimePlot(p());  // the plain replot, as a scale command draws it
  const std::vector<tk::DrawOp> plain = pic().ops();
  EXPECT_FALSE(data().lblCursors.visible());
  ui::ToggleTimeCursors(p());
  EXPECT_FALSE(VerticalCursorX(kCursorA).empty());
  ui::ToggleTimeCursors(p());
  EXPECT_TRUE(SameOps(pic().ops(), plain)) << "cursors off: the plain replot, nothing over it";
  EXPECT_FALSE(data().lblCursors.visible());
}

// The spectrum plot counts its bins in PlotCount too: the cursors, their statistics and the zoom
// stay on the trace's own samples, not the codes past it.
TEST_F(PlotViewTest, CursorsAndZoomKeepToTheTraceWhenPlotCountRunsPastIt) {
  PlotRandomTrace(15);
  const std::vector<double> v = Values();
  const double lowest = *std::min_element(v.begin(), v.end());
  const double highest = *std::max_element(v.begin(), v.end());
  s().PlotCount += 1000;  // a spectrum drawn meanwhile
  ui::ToggleTimeCursors(p());
  EXPECT_FLOAT_EQ(p().plot_view.level_a, static_cast<float>(lowest));
  EXPECT_FLOAT_EQ(p().plot_view.level_b, static_cast<float>(highest));
  EXPECT_LE(p().plot_view.time_b, kN);
  ui::ZoomTimeSpan(p(), W() * 0.9f, W() * 1.5f);
  EXPECT_LE(p().plot_view.view_first + p().plot_view.view_count - 1, kN);
}

// Before any run a spectrum window's first plot counts its bins in PlotCount: there is no trace
// yet to place the cursors on.
TEST_F(PlotViewTest, CursorsWaitForATraceBeforeAnyRun) {
  s().PlotCount = 1023;
  ui::ToggleTimeCursors(p());
  EXPECT_EQ(data().lblCursors.caption(), "Cursors: no trace yet");
  EXPECT_FALSE(p().plot_view.time_placed);
  PlotRandomTrace(16);
  FinishTimeView(p());
  const std::vector<double> v = Values();
  EXPECT_FLOAT_EQ(p().plot_view.level_a, static_cast<float>(*std::min_element(v.begin(), v.end())));
}

TEST_F(PlotViewTest, ArrowKeysStepTheCursorOneSample) {
  PlotRandomTrace(5);
  ui::ToggleTimeCursors(p());
  p().plot_view.time_a = 2;
  ui::RedrawTimePlot(p());
  const float step = W() / static_cast<float>(s().PlotRange);
  pic().KeyDown(ui::kKeyRight, 0);
  EXPECT_EQ(p().plot_view.time_a, 3);
  ASSERT_EQ(VerticalCursorX(kCursorA).size(), 1u);
  EXPECT_NEAR(VerticalCursorX(kCursorA)[0], 3 * step, 0.01);
  pic().KeyDown(ui::kKeyLeft, 0);
  pic().KeyDown(ui::kKeyLeft, 0);
  pic().KeyDown(ui::kKeyLeft, 0);
  EXPECT_EQ(p().plot_view.time_a, 1) << "kept at the first sample";
  const float before = p().plot_view.level_a;
  pic().KeyDown(ui::kKeyUp, 0);
  EXPECT_GT(p().plot_view.level_a, before) << "up raises the level";
}

TEST_F(PlotViewTest, DraggingACursorMovesItNotTheMidscale) {
  PlotRandomTrace(6);
  ui::ToggleTimeCursors(p());
  p().plot_view.time_a = 40;
  p().plot_view.time_b = 200;
  ui::RedrawTimePlot(p());
  const float step = W() / static_cast<float>(s().PlotRange);
  const int32_t midscale = s().PlotMidscale;
  pic().MouseDown(tk::kLeftButton, 0, 40 * step + 1, H() / 3);
  pic().MouseMove(tk::kLeftButton, 0, 100 * step, H() / 2);
  pic().MouseUp(tk::kLeftButton, 0, 120 * step, H() / 2);
  EXPECT_EQ(p().plot_view.time_a, 120);
  EXPECT_EQ(p().plot_view.time_b, 200);
  EXPECT_EQ(s().PlotMidscale, midscale);
  ASSERT_EQ(VerticalCursorX(kCursorA).size(), 1u);
  EXPECT_NEAR(VerticalCursorX(kCursorA)[0], 120 * step, 0.01);
}

// A run of more samples than the plot has columns: per column its lowest to highest point,
// as the samples falling in it span, and far fewer entries than samples; a flat stretch is
// still a line one can see.
TEST_F(PlotViewTest, ADenseTraceIsDrawnColumnByColumnWithItsExtremes) {
  constexpr int32_t n = 32768;
  s().PlotSamples = n;
  PrepareFftArrays(n, s().FftBuffer, s().FftReal, s().FftImag);
  SetupTimeXAxis(p());
  std::mt19937 rng(21);
  std::uniform_int_distribution<int32_t> code(1500, 2600);
  for (int32_t k = 1; k <= n; ++k) s().CodeBuf[static_cast<size_t>(k)] = code(rng);
  s().PlotCount = n;
  s().SampleCount = n;
  ui::ToggleTimeCursors(p());

  const float w = W(), h = H();
  const int32_t columns = static_cast<int32_t>(pic().width() / 15.0f);
  const float column_w = w / static_cast<float>(columns);
  // Per column: the extremes of its samples and of the last sample of the column before.
  std::vector<float> lo(static_cast<size_t>(columns), h), hi(static_cast<size_t>(columns), 0);
  float last = 0;
  size_t column = SIZE_MAX;
  for (int32_t k = 1; k <= n; ++k) {
    const auto c = std::min(static_cast<size_t>(std::floor(k * (w / n) / column_w)),
                            static_cast<size_t>(columns - 1));
    const float y =
        std::clamp(h / 2 - static_cast<float>((s().CodeBuf[static_cast<size_t>(k)] - 2048) *
                                              static_cast<double>(s().YPixPerCode)),
                   0.0f, h);
    if (c != column && k > 1) {
      lo[c] = std::min(lo[c], last);
      hi[c] = std::max(hi[c], last);
    }
    column = c;
    lo[c] = std::min(lo[c], y);
    hi[c] = std::max(hi[c], y);
    last = y;
  }
  const std::vector<tk::DrawOp> trace = OpsOf(pic().ops(), kTrace);
  EXPECT_LE(trace.size(), static_cast<size_t>(columns));
  int checked = 0;
  for (const tk::DrawOp& op : trace) {
    // One line a column, across its width, from its lowest to its highest point.
    const auto c = static_cast<size_t>(std::lround(op.x1 / column_w));
    ASSERT_LT(c, lo.size());
    EXPECT_NEAR(op.x1, c * column_w, 0.01);
    EXPECT_NEAR(op.x2, (c + 1) * column_w, 0.01);
    EXPECT_NEAR(std::min(op.y1, op.y2), lo[c], 0.01) << "column " << c;
    EXPECT_NEAR(std::max(op.y1, op.y2), hi[c], 0.01) << "column " << c;
    ++checked;
  }
  EXPECT_GT(checked, columns / 2);

  for (int32_t k = 1; k <= n; ++k) s().CodeBuf[static_cast<size_t>(k)] = 2048;
  ui::RedrawTimePlot(p());
  const std::vector<tk::DrawOp> flat = OpsOf(pic().ops(), kTrace);
  ASSERT_FALSE(flat.empty());
  float covered = 0;
  for (const tk::DrawOp& op : flat) {
    EXPECT_EQ(op.y1, h / 2);
    EXPECT_EQ(op.y2, h / 2);
    covered += op.x2 - op.x1;
  }
  EXPECT_NEAR(covered, w, column_w) << "the flat trace runs across the plot";
}

// --- Time zoom and pan --------------------------------------------------------------------------

TEST_F(PlotViewTest, CtrlWheelZoomsTimeAboutThePointer) {
  PlotRandomTrace(7);
  const int32_t divisor = s().YScaleDivisor;
  const float x = W() * 0.3f;
  const double under = XSample(TimeSpan{1, kN}, W(), x);
  pic().MouseWheel(2, 2, x, H() / 2);
  const PlotView& v = p().plot_view;
  ASSERT_GT(v.view_count, 0);
  EXPECT_NEAR(v.view_count, kN * 0.64, 2) << "two notches of 0.8";
  EXPECT_EQ(s().YScaleDivisor, divisor) << "Ctrl zooms time, not the value axis";
  const TimeSpan span = ViewSpan(v, kN);
  EXPECT_NEAR(SampleX(span, W(), under), x, W() / span.count) << "the pointer's sample stays";

  // The trace in the view: a segment per pair of samples, sample n at (n - first + 1) steps.
  const std::vector<tk::DrawOp> trace = OpsOf(pic().ops(), kTrace);
  ASSERT_FALSE(trace.empty());
  const float step = W() / static_cast<float>(span.count);
  for (const tk::DrawOp& op : trace) EXPECT_NEAR(op.x2 - op.x1, step, 0.01);
  EXPECT_NEAR(trace.back().x2, W(), 0.01);
  EXPECT_EQ(data().lblPlotX(0).caption(), General(span.first - 1));
  EXPECT_EQ(data().lblPlotX(4).caption(), General(span.first - 1 + span.count));
  // Heights are the plain plot's for the same codes.
  const tk::DrawOp& first = trace.front();
  const int32_t n0 = std::max(1, span.first - 1);
  const float y0 = H() / 2 - static_cast<float>((s().CodeBuf[static_cast<size_t>(n0)] - 2048) *
                                                static_cast<double>(s().YPixPerCode));
  EXPECT_NEAR(first.y1, std::clamp(y0, 0.0f, H()), 0.01);
}

TEST_F(PlotViewTest, WheelPansOnceZoomedAndFitGivesThePlainPlotBack) {
  PlotRandomTrace(8);
  ui::RedrawTimePlot(p());
  const std::vector<tk::DrawOp> plain = pic().ops();
  const std::string label4 = data().lblPlotX(4).caption();
  pic().MouseWheel(3, 2, W() / 2, H() / 2);
  const PlotView& v = p().plot_view;
  const int32_t first = v.view_first, count = v.view_count;
  ASSERT_GT(count, 0);
  const int32_t divisor = s().YScaleDivisor;
  pic().MouseWheel(-1, 0, W() / 2, H() / 2);
  EXPECT_EQ(v.view_first, first + count / 10) << "towards the user: later in time";
  EXPECT_EQ(v.view_count, count);
  EXPECT_EQ(s().YScaleDivisor, divisor) << "zoomed, the wheel pans instead of scaling";
  for (int i = 0; i < 50; ++i) pic().MouseWheel(-1, 0, W() / 2, H() / 2);
  EXPECT_EQ(v.view_first + v.view_count - 1, kN) << "kept inside the run";

  main().mnuTimeFit.Click();
  EXPECT_EQ(v.view_count, 0);
  EXPECT_TRUE(main().mnuTimeFit.checked());
  EXPECT_TRUE(SameOps(pic().ops(), plain)) << "the whole run as the plain replot draws it";
  EXPECT_EQ(data().lblPlotX(4).caption(), label4);
}

// Zoomed, the right-click readout names the sample under the mouse in the view.
TEST_F(PlotViewTest, PointReadoutFollowsTheZoom) {
  PlotRandomTrace(17);
  ui::ZoomTimeSpan(p(), W() / 4, W() / 2);
  const TimeSpan span = ViewSpan(p().plot_view, kN);
  ASSERT_GT(p().plot_view.view_count, 0);
  std::vector<std::string> captions;
  app_.on_popup = [&](tk::Form&, tk::Menu& m) -> tk::Menu* {
    for (const tk::Menu* item : m.items()) captions.push_back(item->caption());
    return nullptr;
  };
  pic().MouseDown(tk::kRightButton, 0, SampleX(span, W(), 100), 10);
  app_.on_popup = nullptr;
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[0], "Index = 100");
  EXPECT_EQ(captions[2], "Code  = " + std::to_string(s().CodeBuf[100]));
}

TEST_F(PlotViewTest, DragAlongTheXAxisZoomsToTheSpan) {
  PlotRandomTrace(9);
  tk::Label& from = data().lblPlotX(1);
  tk::Label& to = data().lblPlotX(3);
  // Each label is centred on its tick: a quarter and three quarters of the run.
  from.MouseDown(tk::kLeftButton, 0, from.width() / 2, 10);
  // The press began on label 1: its release comes to that label, in its own units.
  from.MouseUp(tk::kLeftButton, 0, from.width() / 2 + (to.left() - from.left()), 10);
  const PlotView& v = p().plot_view;
  EXPECT_NEAR(v.view_first, kN / 4, 1);
  EXPECT_NEAR(v.view_first + v.view_count - 1, 3 * kN / 4, 1);
}

// --- Several inputs --------------------------------------------------------------------------

TEST_F(PlotViewTest, ExtraInputsEachSpanTheHeightOnTheirOwnScaleWithALegend) {
  PlotRandomTrace(10);
  main().mnuTimeInputs.Click();
  ASSERT_TRUE(p().plot_view.traces[0]);
  PrepareTraceInputs(p());
  // Slot 0 a small signal, the temperature a large one: each fills the plot the same way.
  for (int32_t i = 0; i < kN; ++i) {
    KeepTraceValue(p(), 0, 0, i, 0.001f * std::sin(static_cast<float>(i) / 9.0f));
    KeepTraceValue(p(), kTemperatureSlot, -1, i, 1000.0f + 500.0f * std::cos(i / 13.0f));
  }
  s().ChannelTable[0].name = "X";
  s().ChannelTable[0].units = "g";
  FinishTimeView(p());

  for (tk::Rgb color : {kSlot0, kSlot4}) {
    const std::vector<tk::DrawOp> ops = OpsOf(pic().ops(), color);
    ASSERT_EQ(ops.size(), static_cast<size_t>(kN - 1));
    float top = H(), bottom = 0;
    for (const tk::DrawOp& op : ops) {
      top = std::min({top, op.y1, op.y2});
      bottom = std::max({bottom, op.y1, op.y2});
    }
    // Smallest to largest over 1.1 of the height: a twentieth of margin each side.
    EXPECT_NEAR(top, H() * 0.05f / 1.1f, H() * 0.002f);
    EXPECT_NEAR(bottom, H() * 1.05f / 1.1f, H() * 0.002f);
  }
  EXPECT_EQ(OpsOf(pic().ops(), kTrace).size(), static_cast<size_t>(kN - 1)) << "main trace too";
  const std::string legend = data().lblLegend.caption();
  EXPECT_TRUE(data().lblLegend.visible());
  EXPECT_NE(legend.find("X (red)"), std::string::npos) << legend;
  EXPECT_NE(legend.find("Temp (teal)"), std::string::npos) << legend;
  EXPECT_NE(legend.find(" g"), std::string::npos) << legend;

  main().mnuTimeInputs.Click();
  EXPECT_TRUE(OpsOf(pic().ops(), kSlot0).empty());
  EXPECT_FALSE(data().lblLegend.visible());
}

TEST_F(PlotViewTest, TraceValuesOutsideTheirBuffersAreDropped) {
  main().mnuTimeInputs.Click();
  PrepareTraceInputs(p());
  KeepTraceValue(p(), -1, 0, 0, 1.0f);
  KeepTraceValue(p(), kTraceSlots, 0, 0, 1.0f);
  KeepTraceValue(p(), 0, 0, kN, 1.0f);
  KeepTraceValue(p(), 0, 0, -1, 1.0f);
  EXPECT_EQ(p().plot_view.trace_samples, 0);
  KeepTraceValue(p(), 0, 0, kN - 1, 1.0f);
  EXPECT_EQ(p().plot_view.trace_samples, kN);
}

// --- Typed ranges -------------------------------------------------------------------------------

TEST_F(PlotViewTest, TypedRangesDialogSetsTheValueAxisAndTheSpan) {
  PlotRandomTrace(12);
  app_.on_modal = [](tk::Form& f) {
    auto& d = static_cast<ui::frmAxisRanges&>(f);
    d.txtXFrom.SetTextFromUser("65");
    d.txtXTo.SetTextFromUser("128");
    d.txtYFrom.SetTextFromUser("-40");
    d.txtYTo.SetTextFromUser("40");
    d.cmdOK.Click();
  };
  main().mnuTimeRanges.Click();
  const PlotView& v = p().plot_view;
  EXPECT_TRUE(v.time_y.set);
  EXPECT_EQ(data().lblYscale(8).caption(), "40.00");
  EXPECT_EQ(data().lblYscale(0).caption(), "-40.00");
  EXPECT_NEAR(v.view_first, 65, 1);
  EXPECT_NEAR(v.view_first + v.view_count - 1, 128, 1);
  for (tk::Menu* item : main().mnuDataYScale.items()) {
    if (item->caption()[0] == '1' || item->caption() == "Full") EXPECT_FALSE(item->checked());
  }
  // A value of 0 sits in the middle; the typed range went with a scale command.
  const std::vector<tk::DrawOp> trace = OpsOf(pic().ops(), kTrace);
  ASSERT_FALSE(trace.empty());
  const double v0 = (s().CodeBuf[static_cast<size_t>(std::max(1, v.view_first - 1))] - kOffset) *
                    static_cast<double>(kScale);
  EXPECT_NEAR(trace.front().y1, std::clamp(H() * (40 - v0) / 80, 0.0, double{H()}), 0.05);
  main().mnuScaleHalf.Click();
  EXPECT_FALSE(v.time_y.set);
  EXPECT_TRUE(main().mnuScaleHalf.checked());

  app_.on_modal = [](tk::Form& f) { static_cast<ui::frmAxisRanges&>(f).cmdFit.Click(); };
  main().mnuTimeRanges.Click();
  EXPECT_EQ(v.view_count, 0);
  app_.on_modal = nullptr;
}

// --- Spectrum ---------------------------------------------------------------------------------

TEST_F(PlotViewTest, SpectrumInDbPlotsTwentyLogTenOfTheAmplitude) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  main().mnuFFTdB.Click();
  ASSERT_TRUE(p().plot_view.db);
  tk::Picture& sp = fft().pic1;
  const float w = sp.scale_width(), h = sp.scale_height();
  // The tone: 0.5 of full scale, 0.5 x 2047.5 x 0.1 = 102.375 units peak, 40.20 dB; the top is
  // full scale's 204.75 units (46.2 dB) rounded up to 50 dB, 120 dB below it the bottom.
  const double tone_db = 20 * std::log10(102.375);
  EXPECT_EQ(fft().lblYscale(8).caption(), "50.0");
  EXPECT_EQ(fft().lblYscale(0).caption(), "-70.0");
  const std::vector<tk::DrawOp> trace = OpsOf(sp.ops(), kTrace);
  ASSERT_EQ(trace.size(), static_cast<size_t>(kN / 2 - 1));
  const int32_t tone_bin = kN / 4;
  const tk::DrawOp& into = trace[static_cast<size_t>(tone_bin - 1)];
  EXPECT_NEAR(into.x2, tone_bin * w / (kN / 2), 0.01);
  EXPECT_NEAR(into.y2, h * (50 - tone_db) / 120, 0.01);
  main().mnuFFTdB.Click();
  EXPECT_EQ(fft().lblYscale(8).caption(), "204.75") << "back to the plain plot's labels";
}

TEST_F(PlotViewTest, WindowIsNamedByThePeakAndLogAxisPlacesBinsByDecades) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  EXPECT_EQ(fft().Label5.caption(), "Peak");
  main().mnuFFTWindowHann.Click();
  EXPECT_EQ(fft().Label5.caption(), "Peak, Hann");
  // On its bin the Hann window reads the tone's amplitude: the same text.
  EXPECT_EQ(fft().lblFftMax.caption(), "102.375");
  EXPECT_TRUE(main().mnuFFTWindowHann.checked());
  EXPECT_FALSE(main().mnuFFTWindowNone.checked());
  main().mnuFFTWindowFlatTop.Click();
  EXPECT_EQ(fft().Label5.caption(), "Peak, flat top");

  main().mnuFFTLogFreq.Click();
  tk::Picture& sp = fft().pic1;
  const float w = sp.scale_width();
  const std::vector<tk::DrawOp> trace = OpsOf(sp.ops(), kTrace);
  ASSERT_FALSE(trace.empty());
  // Bin 1 at the left edge, bin FftXBins at the right, bin k at log(k) / log(FftXBins).
  EXPECT_NEAR(trace.front().x1, 0, 0.01);
  const double bins = s().FftXBins;
  EXPECT_NEAR(trace[9].x2, w * std::log10(11.0) / std::log10(bins), 0.01);
  main().mnuFFTWindowNone.Click();
  EXPECT_EQ(fft().Label5.caption(), "Peak");
}

TEST_F(PlotViewTest, SpectrumCursorsStepABinAndReadTheirValues) {
  fft().Show();
  RecordTone(1024);
  RunSpectrum(p());
  main().mnuFFTCursors.Click();
  const PlotView& v = p().plot_view;
  EXPECT_EQ(v.bin_a, kN / 4) << "first on the peak";
  const std::string text = fft().lblCursors.caption();
  EXPECT_NE(text.find("A bin 64: 102.375"), std::string::npos) << text;
  fft().pic1.KeyDown(ui::kKeyRight, 0);
  EXPECT_EQ(v.bin_a, kN / 4 + 1);
  const float w = fft().pic1.scale_width();
  std::vector<float> xs;
  for (const tk::DrawOp& op : OpsOf(fft().pic1.ops(), kCursorA)) {
    if (op.x1 == op.x2) xs.push_back(op.x1);
  }
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_NEAR(xs[0], (kN / 4 + 1) * w / (kN / 2), 0.01);
}

// --- Print, then resize ---------------------------------------------------------------------

TEST_F(PlotViewTest, APrintThenAResizeLeavesOneTraceAndTheKeptImageAtItsOwnScale) {
  PlotRandomTrace(13);
  const size_t segments = OpsOf(pic().ops(), kTrace).size();
  const float w0 = W(), h0 = H();
  app_.on_printer_dialog = [] { return true; };
  main().mnuPrint.Click();
  ASSERT_FALSE(pic().background_parts().empty());

  PlotRandomTrace(14);  // the next run
  data().SetHeight(data().height() + 2000);
  data().SetWidth(data().width() + 3000);
  ASSERT_NE(H(), h0);

  // Drawn now: one grid and one trace of the new run, at the new size.
  const std::vector<tk::DrawOp> trace = OpsOf(pic().ops(), kTrace);
  ASSERT_EQ(trace.size(), segments) << "the new run's trace once, the printed one not again";
  const float step = W() / static_cast<float>(s().PlotRange);
  EXPECT_NEAR(trace.back().x2, (kN + 1) * step, 0.01) << "each segment runs a step ahead";
  int dotted = 0;
  for (const tk::DrawOp& op : pic().ops()) dotted += op.style == tk::DrawStyle::kDot ? 1 : 0;
  EXPECT_EQ(dotted, 16) << "one grid, not two";
  // The kept image stays at the scale it was printed at.
  for (const tk::BackgroundPart& part : pic().background_parts()) {
    EXPECT_EQ(part.scale_width, w0);
    EXPECT_EQ(part.scale_height, h0);
  }
  app_.on_printer_dialog = nullptr;
}

}  // namespace
