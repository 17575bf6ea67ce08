#include "plots/time_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/channels.h"
#include "core/format.h"
#include "core/models.h"
#include "core/plot_view.h"
#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "plots/cursors.h"
#include "plots/time_plot.h"
#include "toolkit/color.h"
#include "toolkit/picture.h"

namespace {

constexpr tk::Rgb kTraceColor = tk::RGB(0, 0, 128);
constexpr tk::Rgb kCursorA = tk::RGB(220, 0, 0);
constexpr tk::Rgb kCursorB = tk::RGB(0, 150, 0);
// The extra inputs' colours, slot by slot, and their names in the legend.
constexpr tk::Rgb kSlotColors[kTraceSlots] = {tk::RGB(200, 0, 0), tk::RGB(0, 140, 0),
                                              tk::RGB(170, 0, 170), tk::RGB(210, 120, 0),
                                              tk::RGB(0, 150, 150)};
const char* const kSlotColorNames[kTraceSlots] = {"red", "green", "purple", "orange", "teal"};
// The QV7720 board's fixed span of the rate and analogue inputs, as the plain plot draws it.
constexpr float kQv7720Span = 202;

bool Qv7720FixedSpan(Program& p) {
  const int16_t input = p.state.InputSelect;
  return (input == 0 || input == 2 || input == 3) &&
         IsQv7720(forms::WindowsOf(p).mdiAnalyzer().txtDevice.text());
}

// The trace's last point: PlotCount, which the spectrum plot also counts its bins in (so it can
// run past the trace), bounded by the points a trace holds, the samples taken and the codes
// kept.
int32_t TraceLastOf(const Program& p) {
  const ProgramState& s = p.state;
  const int32_t last = static_cast<int32_t>(s.CodeBuf.size()) - 1;
  // No more than the samples taken: before any run, a spectrum window's first plot alone
  // counts its bins.
  const int32_t taken = std::max(s.SampleIndex, s.SampleCount);
  return std::max(0, std::min({s.PlotCount, s.PlotRange, taken, last}));
}

// Slot k is drawn: chosen, logged by the last run, and not the plotted input itself (which is
// the main trace already).
bool SlotShown(const PlotView& v, int k, int16_t plotted) {
  const auto slot = static_cast<size_t>(k);
  if (!v.traces[slot] || !v.trace_kept[slot]) return false;
  if (v.trace_values[slot].size() < static_cast<size_t>(v.trace_samples)) return false;
  return k == kTemperatureSlot || v.trace_input[slot] != plotted;
}

bool HasExtraTraces(const PlotView& v, int16_t plotted) {
  if (v.trace_samples <= 0) return false;
  for (int k = 0; k < kTraceSlots; ++k) {
    if (SlotShown(v, k, plotted)) return true;
  }
  return false;
}

// The plain plot's height of a code (PlaceTracePoint's arithmetic), or the typed range's.
float CodeY(Program& p, int32_t code, bool fixed_span, float h) {
  const ProgramState& s = p.state;
  const PlotView& v = p.plot_view;
  if (v.time_y.set && v.time_y.high > v.time_y.low) {
    const double value = CodeToUnits(s, s.InputSelect, code);
    return static_cast<float>(h * (v.time_y.high - value) / (v.time_y.high - v.time_y.low));
  }
  float yc;
  if (fixed_span) {
    yc = CodeToUnits(s, s.InputSelect, code) * (h / kQv7720Span);
  } else {
    yc = static_cast<float>(static_cast<double>(static_cast<int64_t>(code) - s.PlotMidscale) *
                            s.YPixPerCode);
  }
  return h / 2 - yc;
}

float Clip(float y, float h) { return std::clamp(y, 0.0f, h); }

// Columns of the plot a series is drawn in when it has more samples than that: one a pixel at
// 96 DPI (15 twips a pixel).
int32_t Columns(const tk::Picture& pic) {
  return std::max(1, static_cast<int32_t>(pic.width() / 15.0f));
}

// Samples from..to of a series at x = SampleX(n), y = y_of(n): a segment between neighbours
// while they are fewer than twice the plot's columns; beyond that one line a column, across its
// width from its lowest to its highest point (taking in where the column before ended), in the
// direction the samples went. A pen of one pixel then covers every height the samples reached in
// that column, a flat stretch stays a visible line, and a redraw stays within a frame on any run
// length.
template <class YOf>
void DrawSeries(tk::Picture& pic, const TimeSpan& span, float w, int32_t from, int32_t to, YOf y_of,
                tk::Rgb color) {
  if (to <= from) return;
  const int32_t columns = Columns(pic);
  if (to - from + 1 <= 2 * columns) {
    float y0 = y_of(from);
    for (int32_t n = from; n + 1 <= to; ++n) {
      const float y1 = y_of(n + 1);
      pic.DrawLine(SampleX(span, w, n), y0, SampleX(span, w, n + 1), y1, color);
      y0 = y1;
    }
    return;
  }
  const float column_w = w / static_cast<float>(columns);
  int32_t column = -1;
  float x = 0, lo = 0, hi = 0, first = 0, last = 0;
  auto draw = [&] {
    const bool rising = last >= first;  // y downwards: towards the bottom
    pic.DrawLine(x, rising ? lo : hi, x + column_w, rising ? hi : lo, color);
  };
  for (int32_t n = from; n <= to; ++n) {
    // The last sample stands on the right edge: it belongs to the last column, not past it.
    const int32_t c = std::clamp(static_cast<int32_t>(std::floor(SampleX(span, w, n) / column_w)),
                                 0, columns - 1);
    const float y = y_of(n);
    if (c != column) {
      if (column >= 0) draw();
      column = c;
      x = static_cast<float>(c) * column_w;
      // The step in from the column before is part of this column's line.
      first = n > from ? last : y;
      lo = std::min(first, y);
      hi = std::max(first, y);
    }
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    last = y;
  }
  draw();
}

std::string SlotName(const ProgramState& s, int slot, int16_t input, std::string& units) {
  if (slot == kTemperatureSlot) {
    units = "deg C";
    return "Temp";
  }
  if (input >= 0 && input < kChannelCount) {
    const ChannelInfo& c = s.ChannelTable[static_cast<size_t>(input)];
    units = c.units;
    return c.name.empty() ? "input " + std::to_string(input) : c.name;
  }
  units.clear();
  return "input " + std::to_string(input);
}

}  // namespace

int32_t TraceLast(const Program& p) { return TraceLastOf(p); }

bool TimeViewActive(const Program& p) {
  const PlotView& v = p.plot_view;
  // The cursors too: a drag redraws at once, without the plain replot's yields per point.
  return v.time_cursors || v.view_count > 0 || (v.time_y.set && v.time_y.high > v.time_y.low) ||
         HasExtraTraces(v, p.state.InputSelect);
}

TimeSpan ViewSpan(const PlotView& v, int32_t total) {
  TimeSpan span;
  if (total < 1) total = 1;
  if (v.view_count <= 0) {
    span.count = total;
    return span;
  }
  span.count = std::clamp(v.view_count, 1, total);
  span.first = std::clamp(v.view_first, 1, total - span.count + 1);
  return span;
}

void ZoomTimeTo(PlotView& v, int32_t total, double from, double to) {
  if (total < 1) return;
  if (to < from) std::swap(from, to);
  int32_t first = static_cast<int32_t>(std::floor(from));
  int32_t count = static_cast<int32_t>(std::ceil(to)) - first + 1;
  count = std::max(count, std::min(kMinViewSamples, total));
  if (count >= total) {
    FitTime(v);
    return;
  }
  first = std::clamp(first, 1, total - count + 1);
  v.view_first = first;
  v.view_count = count;
}

void ZoomTime(PlotView& v, int32_t total, double centre, double factor) {
  if (total < 1 || !(factor > 0)) return;
  const TimeSpan span = ViewSpan(v, total);
  const double count = span.count * factor;
  // The sample under the pointer stays where it is on the plot.
  const double at = (centre - span.first) / span.count;
  const double first = centre - at * count;
  ZoomTimeTo(v, total, first, first + count - 1);
}

void PanTime(PlotView& v, int32_t total, int32_t samples) {
  if (v.view_count <= 0 || total < 1) return;
  const TimeSpan span = ViewSpan(v, total);
  v.view_count = span.count;
  v.view_first = std::clamp(span.first + samples, 1, total - span.count + 1);
}

void FitTime(PlotView& v) {
  v.view_first = 1;
  v.view_count = 0;
}

float SampleX(const TimeSpan& span, float width, double n) {
  if (span.count <= 0) return 0;
  return static_cast<float>((n - span.first + 1) * width / span.count);
}

double XSample(const TimeSpan& span, float width, float x) {
  if (!(width > 0)) return span.first;
  return static_cast<double>(x) * span.count / width + span.first - 1;
}

float TraceValue(const Program& p, int32_t n) {
  const ProgramState& s = p.state;
  if (n < 1 || n > TraceLastOf(p)) return 0.0f;
  return CodeToUnits(s, s.InputSelect, s.CodeBuf[static_cast<size_t>(n)]);
}

float ValueY(Program& p, float value) {
  const ProgramState& s = p.state;
  const PlotView& v = p.plot_view;
  const float h = forms::WindowsOf(p).frmData().pic1.scale_height();
  if (v.time_y.set && v.time_y.high > v.time_y.low) {
    return static_cast<float>(h * (v.time_y.high - value) / (v.time_y.high - v.time_y.low));
  }
  if (Qv7720FixedSpan(p)) return h / 2 - value * (h / kQv7720Span);
  const ChannelInfo* c = SelectedChannel(s);
  if (c == nullptr || c->scale == 0.0f) return h / 2;
  const double code = value / c->scale + c->offset;
  return static_cast<float>(h / 2 - (code - s.PlotMidscale) * s.YPixPerCode);
}

double YValue(Program& p, float y) {
  const ProgramState& s = p.state;
  const PlotView& v = p.plot_view;
  const float h = forms::WindowsOf(p).frmData().pic1.scale_height();
  if (!(h > 0)) return 0.0;
  if (v.time_y.set && v.time_y.high > v.time_y.low) {
    return v.time_y.high - y / h * (v.time_y.high - v.time_y.low);
  }
  if (Qv7720FixedSpan(p)) return (h / 2 - y) / (h / kQv7720Span);
  const ChannelInfo* c = SelectedChannel(s);
  if (c == nullptr || !(s.YPixPerCode > 0)) return 0.0;
  const double code = (h / 2 - y) / s.YPixPerCode + s.PlotMidscale;
  return (code - c->offset) * c->scale;
}

void LabelWholeRun(Program& p) {
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  const int32_t range = p.state.PlotRange;
  const int32_t marks[5] = {0, range / 4, range / 2, 3 * range / 4, range};
  for (int i = 0; i <= 4; ++i) f.lblPlotX(i).SetCaption(General(marks[i]));
}

void DrawTimeView(Program& p) {
  ProgramState& s = p.state;
  PlotView& v = p.plot_view;
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  DrawTimeGrid(p);
  tk::Picture& pic = f.pic1;
  const float w = pic.scale_width();
  const float h = pic.scale_height();
  const int32_t last = TraceLastOf(p);
  // The plain plot spans PlotRange samples; a zoom spans its own.
  TimeSpan span = ViewSpan(v, std::max(last, 1));
  if (v.view_count <= 0) span = TimeSpan{1, std::max(s.PlotRange, 1)};

  if (v.view_count > 0) {
    for (int i = 0; i <= 4; ++i) {
      const int32_t n = span.first - 1 + static_cast<int32_t>(int64_t{span.count} * i / 4);
      f.lblPlotX(i).SetCaption(General(n));
    }
  } else {
    LabelWholeRun(p);
  }
  if (v.time_y.set && v.time_y.high > v.time_y.low) {
    const bool three = s.YLabelDecimals == 3;
    for (int i = 0; i <= 8; ++i) {
      const double y = v.time_y.low + (v.time_y.high - v.time_y.low) * i / 8.0;
      f.lblYscale(i).SetCaption(Format(y, three ? "0.000" : "0.00"));
    }
  }

  const bool fixed = Qv7720FixedSpan(p);
  const int32_t from = std::max(1, span.first - 1);
  const int32_t to = std::min(last, span.first + span.count - 1);
  DrawSeries(
      pic, span, w, from, to,
      [&](int32_t n) { return Clip(CodeY(p, s.CodeBuf[static_cast<size_t>(n)], fixed, h), h); },
      kTraceColor);

  // Each extra input on its own scale: its smallest to largest value in the view, a twentieth
  // of a margin above and below.
  std::string legend;
  if (HasExtraTraces(v, p.state.InputSelect)) legend = s.ChannelTitle + " (blue)";
  for (int k = 0; k < kTraceSlots && HasExtraTraces(v, p.state.InputSelect); ++k) {
    const auto slot = static_cast<size_t>(k);
    const std::vector<float>& values = v.trace_values[slot];
    if (!SlotShown(v, k, s.InputSelect)) continue;
    const int32_t top = std::min(to, v.trace_samples);
    if (from > top) continue;
    float lo = values[static_cast<size_t>(from - 1)];
    float hi = lo;
    for (int32_t n = from; n <= top; ++n) {
      lo = std::min(lo, values[static_cast<size_t>(n - 1)]);
      hi = std::max(hi, values[static_cast<size_t>(n - 1)]);
    }
    double span_v = hi - lo;
    if (!(span_v > 0)) span_v = std::max(1e-3, std::abs(static_cast<double>(hi)) * 0.1);
    const double low = (lo + hi) / 2.0 - span_v * 0.55;
    const double high = (lo + hi) / 2.0 + span_v * 0.55;
    auto y_of = [&](float value) {
      return Clip(static_cast<float>(h * (high - value) / (high - low)), h);
    };
    DrawSeries(
        pic, span, w, from, top,
        [&](int32_t n) { return y_of(values[static_cast<size_t>(n - 1)]); }, kSlotColors[slot]);
    std::string units;
    const std::string name = SlotName(s, k, v.trace_input[slot], units);
    legend += "\n" + name + " (" + kSlotColorNames[slot] + "): " + Format(low, "0.000") + " .. " +
              Format(high, "0.000") + " " + units;
  }
  f.lblLegend.SetCaption(legend);
  f.lblLegend.SetLeft(pic.left() + pic.width() - f.lblLegend.width() - 60);
  f.lblLegend.SetVisible(!legend.empty());
  DrawTimeCursors(p);
}

void DrawTimeCursors(Program& p) {
  ProgramState& s = p.state;
  PlotView& v = p.plot_view;
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  if (!v.time_cursors) {
    f.lblCursors.SetVisible(false);
    return;
  }
  tk::Picture& pic = f.pic1;
  const float w = pic.scale_width();
  const float h = pic.scale_height();
  const int32_t last = TraceLastOf(p);
  TimeSpan span = ViewSpan(v, std::max(last, 1));
  if (v.view_count <= 0) span = TimeSpan{1, std::max(s.PlotRange, 1)};
  if (last < 2) {
    f.lblCursors.SetCaption("Cursors: no trace yet");
    f.lblCursors.SetVisible(true);
    return;
  }
  // New cursors stand at a quarter and three quarters of the view and at the trace's smallest
  // and largest values, placed once there is a trace (not on the first points of a run).
  if (!v.time_placed) {
    v.time_a = v.time_b = 0;
    v.level_a = v.level_b = 0.0f;
    v.time_placed = true;
  }
  if (v.time_restored) {
    // Places from the layout file stay where they were, within this run's samples and levels.
    v.time_restored = false;
    v.time_a = std::clamp(v.time_a, 1, last);
    v.time_b = std::clamp(v.time_b, 1, last);
    if (v.level_a != 0.0f || v.level_b != 0.0f) {
      const double bottom = YValue(p, h), top = YValue(p, 0);
      const double low = std::min(bottom, top), high = std::max(bottom, top);
      v.level_a = static_cast<float>(std::clamp(static_cast<double>(v.level_a), low, high));
      v.level_b = static_cast<float>(std::clamp(static_cast<double>(v.level_b), low, high));
    }
  }
  if (v.time_a < 1 || v.time_a > last || v.time_b < 1 || v.time_b > last) {
    const int32_t shown = std::min(last, span.first + span.count - 1) - span.first + 1;
    v.time_a = std::clamp(span.first + shown / 4, 1, last);
    v.time_b = std::clamp(span.first + 3 * shown / 4, 1, last);
  }
  std::vector<float> values(static_cast<size_t>(last));
  for (int32_t n = 1; n <= last; ++n) values[static_cast<size_t>(n - 1)] = TraceValue(p, n);
  if (v.level_a == 0.0f && v.level_b == 0.0f) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    v.level_a = *lo;
    v.level_b = *hi;
  }
  pic.MarkOverlay();  // a drag redraws the same traces under other cursors
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  const float xa = SampleX(span, w, v.time_a);
  const float xb = SampleX(span, w, v.time_b);
  pic.DrawLine(xa, 0, xa, h, kCursorA);
  pic.DrawLine(xb, 0, xb, h, kCursorB);
  const float ya = Clip(ValueY(p, v.level_a), h);
  const float yb = Clip(ValueY(p, v.level_b), h);
  pic.DrawLine(0, ya, w, ya, kCursorA);
  pic.DrawLine(0, yb, w, yb, kCursorB);
  pic.SetDrawStyle(tk::DrawStyle::kSolid);

  const CursorReadout r =
      ReadCursors(values, 1, v.time_a, v.time_b, s.SamplePeriodS, v.level_a, v.level_b);
  const ChannelInfo* c = SelectedChannel(s);
  f.lblCursors.SetCaption(TimeCursorText(r, c != nullptr ? c->units : ""));
  f.lblCursors.SetVisible(true);
}

void PrepareTraceInputs(Program& p) {
  PlotView& v = p.plot_view;
  v.trace_samples = 0;
  v.trace_kept.fill(false);
  const auto n = static_cast<size_t>(std::max(p.state.PlotSamples, 0));
  for (int k = 0; k < kTraceSlots; ++k) {
    const auto slot = static_cast<size_t>(k);
    if (v.traces[slot]) {
      v.trace_values[slot].assign(n, 0.0f);
    } else {
      v.trace_values[slot].clear();
    }
  }
}

void KeepTraceValue(Program& p, int slot, int16_t input, int32_t i, float value) {
  PlotView& v = p.plot_view;
  if (slot < 0 || slot >= kTraceSlots || i < 0) return;
  const auto k = static_cast<size_t>(slot);
  if (!v.traces[k] || static_cast<size_t>(i) >= v.trace_values[k].size()) return;
  v.trace_values[k][static_cast<size_t>(i)] = value;
  v.trace_input[k] = input;
  v.trace_kept[k] = true;
  if (i + 1 > v.trace_samples) v.trace_samples = i + 1;
}

void FinishTimeView(Program& p) {
  if (TimeViewActive(p)) {
    DrawTimeView(p);
  } else if (p.plot_view.time_cursors) {
    DrawTimeCursors(p);
  }
}
