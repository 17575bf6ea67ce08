/*
 * Turns the plot windows' places and the view options in p.plot_view into "key = value" lines and
 * back. SavePlotLayout writes what LayoutText builds from the live forms and options;
 * RestorePlotLayout reads the file and hands its text to ApplyLayout. ApplyLayout sets options as
 * it meets them but holds the two window lines back until the text is used up, so the spectrum is
 * opened with its options already in force. The small readers check form and limits before a
 * number reaches the program, so a key written by LayoutText must keep a form that its reader
 * accepts.
 */
#include "ui/plot_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/psd.h"
#include "analysis/spectrum_window.h"
#include "core/format.h"
#include "core/plot_view.h"
#include "core/program.h"
#include "forms/windows.h"
#include "platform/plain_files.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_view_commands.h"

namespace ui {

namespace {

// A layout is a few hundred bytes; anything far larger is not one.
constexpr size_t kLayoutLimit = 64 * 1024;

// The words that ReadPlacement looks for. It has no test for "normal", since a Placement starts
// out in that state.
const char* StateWord(tk::WindowState s) {
  switch (s) {
    case tk::WindowState::kMinimized:
      return "minimized";
    case tk::WindowState::kMaximized:
      return "maximized";
    case tk::WindowState::kNormal:
      break;
  }
  return "normal";
}

// With f null the line ends after the word, as in "frmFFT = closed". A form that is loaded but
// hidden is written as closed and still keeps its geometry, for example "frmData = closed 0 0 6000
// 4000 normal".
std::string WindowLine(const char* name, bool open, const tk::Form* f) {
  std::string line = std::string(name) + " = " + (open ? "open" : "closed");
  if (f != nullptr) {
    line += " " + General(RoundHalfEven(f->left())) + " " + General(RoundHalfEven(f->top())) + " " +
            General(RoundHalfEven(f->width())) + " " + General(RoundHalfEven(f->height())) + " " +
            StateWord(f->window_state());
  }
  return line + "\n";
}

// What one window line says. While placed is false the geometry and the state are not used: Place
// then leaves the form as it is.
struct Placement {
  bool open = false;
  bool placed = false;
  float left = 0, top = 0, width = 0, height = 0;
  tk::WindowState state = tk::WindowState::kNormal;
};

// "open L T W H state" (the geometry may be missing): a position inside the main window's client
// area and a size of at least a tenth of a twip's worth of sense; else not placed.
Placement ReadPlacement(const std::string& value, float client_w, float client_h) {
  Placement p;
  std::istringstream in(value);
  std::string word, state;
  in >> word;
  p.open = word == "open";
  double l = 0, t = 0, w = 0, h = 0;
  // The reading stops at the first thing that is not a number, so "open" alone, or "open 10 20",
  // gives an open window without a place and with its state unread.
  if (in >> l >> t >> w >> h) {
    const bool finite =
        std::isfinite(l) && std::isfinite(t) && std::isfinite(w) && std::isfinite(h);
    // A client area without a size sets no useful limit, so a very large one stands in and the
    // saved place is not refused for it.
    const float limit_w = client_w > 0 ? client_w : 1e6f;
    const float limit_h = client_h > 0 ? client_h : 1e6f;
    // Only the top left corner has to lie inside the client area. With a client width of 8000, a
    // left of 7000 and a width of 9000 is accepted with the width cut to 8000; a left of 8000 is
    // refused.
    if (finite && w >= 1 && h >= 1 && l >= 0 && t >= 0 && l < limit_w && t < limit_h) {
      p.placed = true;
      p.left = static_cast<float>(l);
      p.top = static_cast<float>(t);
      p.width = std::min(static_cast<float>(w), limit_w);
      p.height = std::min(static_cast<float>(h), limit_h);
    }
    in >> state;
  }
  if (state == "maximized") p.state = tk::WindowState::kMaximized;
  if (state == "minimized") p.state = tk::WindowState::kMinimized;
  return p;
}

// Whatever is not exactly "1" reads as off, an empty value or "true" included.
bool Flag(const std::string& v) { return v == "1"; }

// Ranges and levels beyond this are not a plot's (a damaged or hand-made line).
constexpr double kLargestValue = 1e12;
// The last index CodeBuf holds, and the last spectrum bin of the longest run.
constexpr int32_t kLastSample = 65540;
constexpr int32_t kLastBin = 32767;

// Shortest text that reads back to the same double.
std::string Number(double v) {
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so 32 bytes suffice and the result's error code needs no test.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Shortest text that reads back to the same float.
std::string Number(float v) { return Exact(v); }

// Exactly two finite numbers no larger than kLargestValue, separated by a space; else none.
std::optional<std::pair<double, double>> TwoNumbers(const std::string& value) {
  double a = 0, b = 0;
  const char* at = value.data();
  const char* end = value.data() + value.size();
  auto [after_a, ec_a] = std::from_chars(at, end, a);
  // The end is tested before *after_a is read, as the text may stop after the first number.
  // from_chars skips no white space, so two spaces between the numbers make the second one fail.
  if (ec_a != std::errc() || after_a == end || *after_a != ' ') return std::nullopt;
  auto [after_b, ec_b] = std::from_chars(after_a + 1, end, b);
  if (ec_b != std::errc() || after_b != end) return std::nullopt;
  // NaN has to be caught here: its comparisons on the next line are false and would let it pass.
  if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
  if (std::fabs(a) > kLargestValue || std::fabs(b) > kLargestValue) return std::nullopt;
  return std::make_pair(a, b);
}

// "low high" with low below high: a typed range; "none" or anything else: no range.
AxisRange ReadRange(const std::string& value) {
  const auto pair = TwoNumbers(value);
  // Written as a negated "less than", so equal ends are refused too: "5 5" gives no range.
  if (!pair || !(pair->first < pair->second)) return AxisRange{};
  return AxisRange{true, pair->first, pair->second};
}

// A range that is unset or does not rise is written as "none", which ReadRange turns back into no
// range.
std::string RangeText(const AxisRange& r) {
  return r.set && r.high > r.low ? Number(r.low) + " " + Number(r.high) : std::string("none");
}

// Two whole numbers within lo..hi.
std::optional<std::pair<int32_t, int32_t>> TwoIndices(const std::string& value, int32_t lo,
                                                      int32_t hi) {
  const auto pair = TwoNumbers(value);
  if (!pair) return std::nullopt;
  const auto [a, b] = *pair;
  // The limits are tested while the values are still doubles, so the casts below cannot overflow.
  // With lo at 1, both "1.5 7" and "0 7" are refused.
  if (a != std::floor(a) || b != std::floor(b) || a < lo || a > hi || b < lo || b > hi) {
    return std::nullopt;
  }
  return std::make_pair(static_cast<int32_t>(a), static_cast<int32_t>(b));
}

// Two levels a float holds.
std::optional<std::pair<float, float>> TwoLevels(const std::string& value) {
  const auto pair = TwoNumbers(value);
  if (!pair) return std::nullopt;
  return std::make_pair(static_cast<float>(pair->first), static_cast<float>(pair->second));
}

// A segment length the density can take: a power of two from the shortest to the longest.
bool SegmentLength(int64_t n) {
  // A power of two has a single bit set, which n - 1 clears: 4096 & 4095 is 0, while 5000 & 4999
  // is 4992.
  return n >= analysis::kPsdShortestSegment && n <= analysis::kPsdLongestSegment &&
         (n & (n - 1)) == 0;
}

// Without a usable place the state word is dropped as well. A normal state is not set, so the form
// stays in the state it already has.
void Place(tk::Form& f, const Placement& at) {
  if (!at.placed) return;
  f.Move(at.left, at.top, at.width, at.height);
  if (at.state != tk::WindowState::kNormal) f.SetWindowState(at.state);
}

}  // namespace

// IsLoaded is asked before each form is touched; an unloaded form goes to WindowLine as null and
// is written as closed.
std::string LayoutText(Program& p) {
  const PlotView& v = p.plot_view;
  std::string t;
  const bool data = p.windows->IsLoaded("frmData");
  const bool fft = p.windows->IsLoaded("frmFFT");
  t += WindowLine("frmData", data && forms::WindowsOf(p).frmData().visible(),
                  data ? &forms::WindowsOf(p).frmData() : nullptr);
  t += WindowLine("frmFFT", fft && forms::WindowsOf(p).frmFFT().visible(),
                  fft ? &forms::WindowsOf(p).frmFFT() : nullptr);
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  t += "time.cursors = " + flag(v.time_cursors) + "\n";
  // The first flag stands for the whole array, because ApplyLayout and ToggleTraceInputs fill it
  // with one value.
  t += "time.inputs = " + flag(v.traces[0]) + "\n";
  t += "spectrum.cursors = " + flag(v.spectrum_cursors) + "\n";
  const char* window = v.window == SpectrumWindow::kHann      ? "hann"
                       : v.window == SpectrumWindow::kFlatTop ? "flattop"
                                                              : "none";
  t += std::string("spectrum.window = ") + window + "\n";
  t += "spectrum.db = " + flag(v.db) + "\n";
  t += "spectrum.average = " + General(v.average) + "\n";
  t += "spectrum.log_frequency = " + flag(v.log_frequency) + "\n";
  t += "time.range = " + RangeText(v.time_y) + "\n";
  t += "spectrum.x_range = " + RangeText(v.spectrum_x) + "\n";
  t += "spectrum.y_range = " + RangeText(v.spectrum_y) + "\n";
  // Cursor places once they have them on a trace (the levels as floats hold them).
  if (v.time_placed && v.time_a >= 1 && v.time_b >= 1) {
    t += "time.cursor_samples = " + General(v.time_a) + " " + General(v.time_b) + "\n";
    t += "time.cursor_levels = " + Number(v.level_a) + " " + Number(v.level_b) + "\n";
  }
  // Equal bins mean cursors without a place: ToggleSpectrumCursors sets both to 0. ApplyLayout
  // refuses an equal pair for the same reason.
  if (v.bin_a != v.bin_b) {
    t += "spectrum.cursor_bins = " + General(v.bin_a) + " " + General(v.bin_b) + "\n";
    t += "spectrum.cursor_levels = " + Number(v.amplitude_a) + " " + Number(v.amplitude_b) + "\n";
  }
  t += "density.cursors = " + flag(v.noise_cursors[kNoiseDensityWindow]) + "\n";
  t += "density.band = " + Number(v.density_band_lo_hz) + " " + Number(v.density_band_hi_hz) + "\n";
  t += "density.segment = " + std::to_string(v.density_segment) + "\n";
  t += "allan.cursors = " + flag(v.noise_cursors[kAllanWindow]) + "\n";
  return t;
}

// Options without a line, or with a number out of range, keep their value, but a flag or an axis
// range with unreadable text is switched off. When a key comes twice the later line wins.
void ApplyLayout(Program& p, std::string_view text) {
  PlotView& v = p.plot_view;
  mdiAnalyzer& main = Handlers(forms::WindowsOf(p).mdiAnalyzer());
  std::optional<std::string> data_line, fft_line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The last line may lack its line break; the next start then lies past the end of the text and
    // the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The spaces are part of the separator: "time.cursors=1" is passed over.
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 3);
    if (key == "frmData") {
      data_line = value;
    } else if (key == "frmFFT") {
      fft_line = value;
    } else if (key == "time.cursors") {
      v.time_cursors = Flag(value);
    } else if (key == "time.inputs") {
      v.traces.fill(Flag(value));
    } else if (key == "spectrum.cursors") {
      v.spectrum_cursors = Flag(value);
    } else if (key == "spectrum.window") {
      v.window = SpectrumWindowFromText(value).value_or(v.window);
    } else if (key == "spectrum.db") {
      v.db = Flag(value);
    } else if (key == "spectrum.average") {
      if (const std::optional<double> k = WholeNumber(value); k && *k >= 1 && *k <= 1000) {
        v.average = static_cast<int32_t>(*k);
      }
    } else if (key == "spectrum.log_frequency") {
      v.log_frequency = Flag(value);
    } else if (key == "time.range") {
      v.time_y = ReadRange(value);
    } else if (key == "spectrum.x_range") {
      v.spectrum_x = ReadRange(value);
    } else if (key == "spectrum.y_range") {
      v.spectrum_y = ReadRange(value);
    } else if (key == "time.cursor_samples") {
      if (const auto ab = TwoIndices(value, 1, kLastSample)) {
        v.time_a = ab->first;
        v.time_b = ab->second;
        v.time_placed = true;
        // Tells the check after the loop that the levels have samples to go with. The check waits
        // until then because the level line may come before or after this one.
        v.time_restored = true;
      }
    } else if (key == "time.cursor_levels") {
      if (const auto ab = TwoLevels(value)) {
        v.level_a = ab->first;
        v.level_b = ab->second;
      }
    } else if (key == "spectrum.cursor_bins") {
      if (const auto ab = TwoIndices(value, 0, kLastBin); ab && ab->first != ab->second) {
        v.bin_a = ab->first;
        v.bin_b = ab->second;
        v.spectrum_restored = true;
      }
    } else if (key == "density.cursors") {
      v.noise_cursors[kNoiseDensityWindow] = Flag(value);
    } else if (key == "allan.cursors") {
      v.noise_cursors[kAllanWindow] = Flag(value);
    } else if (key == "density.band") {
      // The Nyquist frequency is the next input's: only a band no input could have is refused.
      if (const auto band = TwoNumbers(value);
          band && band->first >= 0 && band->first < band->second) {
        v.density_band_lo_hz = band->first;
        v.density_band_hi_hz = band->second;
      }
    } else if (key == "density.segment") {
      // Zero is taken beside the powers of two. The size is tested before the cast, so a huge
      // number never reaches int64_t.
      if (const std::optional<double> n = WholeNumber(value);
          n && *n == std::floor(*n) &&
          (*n == 0 || (std::fabs(*n) <= static_cast<double>(analysis::kPsdLongestSegment) &&
                       SegmentLength(static_cast<int64_t>(*n))))) {
        v.density_segment = static_cast<int64_t>(*n);
      }
    } else if (key == "spectrum.cursor_levels") {
      if (const auto ab = TwoLevels(value)) {
        v.amplitude_a = ab->first;
        v.amplitude_b = ab->second;
      }
    }
  }
  // Levels without their samples are no places: the drawing places both afresh.
  if (!v.time_restored) {
    v.level_a = v.level_b = 0.0f;
  }
  if (!v.spectrum_restored) {
    v.amplitude_a = v.amplitude_b = 0.0f;
  }
  const float cw = main.client_width(), ch = main.client_height();
  // This has to come before the spectrum is placed, as frmFFT is placed only once it is loaded.
  // With FftOn already set the click is left out.
  if (fft_line && ReadPlacement(*fft_line, cw, ch).open && !p.state.FftOn) main.mnuFFTon_Click();
  // Only the geometry and state of this line are used; its "open" or "closed" changes nothing
  // here.
  if (data_line) Place(forms::WindowsOf(p).frmData(), ReadPlacement(*data_line, cw, ch));
  if (fft_line && p.windows->IsLoaded("frmFFT")) {
    const Placement fft = ReadPlacement(*fft_line, cw, ch);
    // A spectrum saved as closed does not get its old place back, even when its form is loaded.
    if (fft.open) Place(forms::WindowsOf(p).frmFFT(), fft);
  }
  // A typed value range or the cursors show on the empty plot from the start.
  if (v.time_y.set || v.time_cursors) RedrawTimePlot(p);
  UpdatePlotViewChecks(p);
}

// When the read fails for whatever cause, the options stay as they are, and the reason is dropped
// without a message.
void RestorePlotLayout(Program& p) {
  std::string content, reason;
  bool missing = false;
  if (!platform::ReadRegularFile(kLayoutFile, kLayoutLimit, content, reason, missing)) return;
  ApplyLayout(p, content);
}

// Call this while the plot windows are still loaded: LayoutText writes an unloaded one as closed
// and without its place.
std::string SavePlotLayout(Program& p) {
  platform::RemoveStaleTemporaries(kLayoutFile);
  return platform::ReplaceRegularFile(kLayoutFile, LayoutText(p));
}

}  // namespace ui
