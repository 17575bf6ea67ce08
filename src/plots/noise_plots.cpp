/*
 * Draws a spectral density curve or an Allan deviation plot on log-log axes. Both entry points
 * first scale the data by `factor`, fit whole decades around it with Frame, clear the picture
 * through Grid, and then draw on top. They return the LogLogFrame they used, so that later
 * overlays and mouse positions can be mapped the same way. Dotted drawing is switched on for a
 * part and back to solid after it, as the picture keeps the style between calls.
 */
#include "plots/noise_plots.h"

#include <algorithm>
#include <cmath>

#include "toolkit/color.h"

namespace plots {

namespace {

constexpr tk::Rgb kGridColor = tk::RGB(192, 192, 192);
constexpr tk::Rgb kTraceColor = tk::RGB(0, 0, 128);
constexpr tk::Rgb kBandColor = tk::RGB(0, 128, 0);
constexpr tk::Rgb kFloorColor = tk::RGB(192, 0, 0);
constexpr tk::Rgb kGuideColor = tk::RGB(128, 0, 128);
// Circle radius and bar caps as parts of the picture's width.
constexpr float kMarkPart = 0.006f;

void Grid(tk::Picture& pic, const LogLogFrame& f) {
  // Wipes the picture, so the grid has to come before any curve.
  pic.Cls();
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (int d = f.x.lo; d <= f.x.hi; ++d) {
    const float x = f.X(std::pow(10.0, d));
    pic.DrawLine(x, 0, x, f.height, kGridColor);
  }
  for (int d = f.y.lo; d <= f.y.hi; ++d) {
    const float y = f.Y(std::pow(10.0, d));
    pic.DrawLine(0, y, f.width, y, kGridColor);
  }
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
}

LogLogFrame Frame(const tk::Picture& pic, const std::vector<double>& xs,
                  const std::vector<double>& ys) {
  LogLogFrame f;
  f.x = DecadesAround(xs);
  f.y = DecadesAround(ys);
  f.width = pic.scale_width();
  f.height = pic.scale_height();
  return f;
}

bool Positive(double v) { return v > 0 && std::isfinite(v); }

// A guide of `slope` through (tau, sigma), across the plot's decades.
void Guide(tk::Picture& pic, const LogLogFrame& f, double tau, double sigma, double slope) {
  // A power law is a straight line on these axes, so its two ends are enough. With slope -0.5
  // through (1, 10), the line is at 1 when t0 or t1 is 100.
  const double t0 = std::pow(10.0, f.x.lo);
  const double t1 = std::pow(10.0, f.x.hi);
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  pic.DrawLine(f.X(t0), f.Y(sigma * std::pow(t0 / tau, slope)), f.X(t1),
               f.Y(sigma * std::pow(t1 / tau, slope)), kGuideColor);
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
}

}  // namespace

LogAxis DecadesAround(const std::vector<double>& values) {
  double lo = 0;
  double hi = 0;
  bool any = false;
  for (double v : values) {
    // Zero, negative and non-finite values have no logarithm to plot and must not stretch the
    // axis.
    if (!Positive(v)) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  LogAxis a;
  // Nothing to fit, so the axis keeps its default decades.
  if (!any) return a;
  // Rounded outwards to whole decades: values from 0.03 to 20 give -2 to 2.
  a.lo = static_cast<int>(std::floor(std::log10(lo)));
  a.hi = static_cast<int>(std::ceil(std::log10(hi)));
  // Values that are all exactly 10 give 1 to 1. The extra decade keeps X and Y from dividing by
  // zero.
  if (a.hi <= a.lo) a.hi = a.lo + 1;
  return a;
}

float LogLogFrame::X(double v) const {
  // A value without a logarithm goes to the left edge; callers that must not draw it there check
  // it first.
  const double d = Positive(v) ? std::log10(v) : x.lo;
  return static_cast<float>((d - x.lo) / (x.hi - x.lo) * width);
}

float LogLogFrame::Y(double v) const {
  const double d = Positive(v) ? std::log10(v) : y.lo;
  // Picture heights grow downwards, so the top decade is at 0 and the lowest at `height`.
  return static_cast<float>((y.hi - d) / (y.hi - y.lo) * height);
}

LogLogFrame DrawAsdPlot(tk::Picture& pic, const analysis::PsdResult& psd, double factor) {
  std::vector<double> f;
  std::vector<double> a;
  // Entry 0 is left out of both the curve and the axis ranges. The shorter of the two arrays sets
  // the end.
  for (size_t j = 1; j < psd.asd.size() && j < psd.freq_hz.size(); ++j) {
    f.push_back(psd.freq_hz[j]);
    a.push_back(psd.asd[j] * factor);
  }
  const LogLogFrame fr = Frame(pic, f, a);
  Grid(pic, fr);
  for (size_t j = 1; j < a.size(); ++j) {
    // A segment needs two usable ends, so one bad value leaves a gap instead of a drop to the
    // bottom edge.
    if (!Positive(a[j - 1]) || !Positive(a[j])) continue;
    pic.DrawLine(fr.X(f[j - 1]), fr.Y(a[j - 1]), fr.X(f[j]), fr.Y(a[j]), kTraceColor);
  }
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  for (double edge : {psd.band_lo_hz, psd.band_hi_hz}) {
    if (Positive(edge)) pic.DrawLine(fr.X(edge), 0, fr.X(edge), fr.height, kBandColor);
  }
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  if (Positive(psd.floor)) {
    // The floor is in the unit of psd.asd, so it takes the same factor as the curve.
    const float y = fr.Y(psd.floor * factor);
    pic.DrawLine(0, y, fr.width, y, kFloorColor);
  }
  return fr;
}

LogLogFrame DrawAllanPlot(tk::Picture& pic, const analysis::AllanResult& allan,
                          const analysis::AllanReadouts& r, double factor) {
  std::vector<double> tau;
  std::vector<double> sig;
  for (const analysis::AllanPoint& p : allan.points) {
    tau.push_back(p.tau_s);
    // The axis is fitted to the ends of the error bars, not to adev, so that whole bars fit. A
    // lower end of 0 does not count towards the range, and Y draws it at the bottom edge.
    sig.push_back(p.adev_lo * factor);
    sig.push_back(p.adev_hi * factor);
  }
  const LogLogFrame fr = Frame(pic, tau, sig);
  Grid(pic, fr);
  const float mark = kMarkPart * fr.width;
  for (const analysis::AllanPoint& p : allan.points) {
    if (!Positive(p.adev)) continue;
    const float x = fr.X(p.tau_s);
    const float ylo = fr.Y(p.adev_lo * factor);
    const float yhi = fr.Y(p.adev_hi * factor);
    pic.DrawLine(x, ylo, x, yhi, kTraceColor);
    pic.DrawLine(x - mark, ylo, x + mark, ylo, kTraceColor);
    pic.DrawLine(x - mark, yhi, x + mark, yhi, kTraceColor);
    pic.DrawCircle(x, fr.Y(p.adev * factor), mark, kTraceColor);
  }
  // Each guide passes through the point its readout gives and is skipped when that was not
  // reached. The last argument is the slope in decades per decade; 0.0 for bias_min makes a level
  // line.
  if (r.arw.reached) Guide(pic, fr, r.arw.tau_s, r.arw.value * factor, -0.5);
  if (r.rrw.reached) Guide(pic, fr, r.rrw.tau_s, r.rrw.value * factor, 0.5);
  if (r.quantization.reached) {
    Guide(pic, fr, r.quantization.tau_s, r.quantization.value * factor, -1.0);
  }
  if (r.bias_min.reached) Guide(pic, fr, r.bias_min.tau_s, r.bias_min.value * factor, 0.0);
  return fr;
}

}  // namespace plots
