#include "analysis/allan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/allan_passes.h"
#include "analysis/cpu_features.h"

namespace analysis {

namespace {

// The 68 % interval: one standard deviation of a normal on either side.
constexpr double kLowerP = 0.15865525393145707;
constexpr double kUpperP = 0.8413447460685429;
// The bias instability's minimum is sought over octaves with at least this many degrees of
// freedom (white-noise figure; its 68 % bounds within about 10 %): the last few octaves of a
// record scatter more than a floor is flat.
constexpr double kBiasLeastEdf = 50.0;
// A log-log slope into the last such octave steeper than this is a curve still falling.
constexpr double kStillFalling = -0.25;
// K is read only off octaves where the curve rises at +1/2 within this: at +0.3 a white part
// still holds a fifth of the variance. The slope at an octave is taken over its two neighbours,
// each of them estimated with at least kRrwLeastEdf (white-noise figure), and at least
// kRrwLeastOctaves such octaves in a row make a slope: the last octaves alone scatter by more.
constexpr double kRrwSlopeTolerance = 0.2;
constexpr double kRrwLeastEdf = 4.0;
constexpr size_t kRrwLeastOctaves = 2;

enum class NoiseKind { kWhitePhase, kWhiteFrequency, kFlickerFrequency, kRandomWalkFrequency };

// The chi-squared 68 % interval of a deviation estimated with `edf` degrees of freedom.
void Bounds(double adev, double edf, double& lo, double& hi) {
  lo = adev * std::sqrt(edf / ChiSquaredQuantile(kUpperP, edf));
  hi = adev * std::sqrt(edf / ChiSquaredQuantile(kLowerP, edf));
}

// The equivalent degrees of freedom of the overlapping estimate at averaging factor m from n
// samples (N = n + 1 phase points), for the noise a slope stands for (Howe, Allan and Barnes, as
// tabled in NIST SP 1065), at least 1.
double EdfFor(NoiseKind kind, double n, double m) {
  const double np = n + 1.0;
  double edf = 1.0;
  switch (kind) {
    case NoiseKind::kWhitePhase:
      edf = (np + 1.0) * (np - 2.0 * m) / (2.0 * (np - m));
      break;
    case NoiseKind::kWhiteFrequency:
      edf = (3.0 * (np - 1.0) / (2.0 * m) - 2.0 * (np - 2.0) / np) * 4.0 * m * m /
            (4.0 * m * m + 5.0);
      break;
    case NoiseKind::kFlickerFrequency:
      edf = m < 2.0 ? 2.0 * (np - 2.0) / (2.3 * np - 4.9)
                    : 5.0 * np * np / (4.0 * m * (np + 3.0 * m));
      break;
    case NoiseKind::kRandomWalkFrequency:
      edf = (np - 2.0) / m * ((np - 1.0) * (np - 1.0) - 3.0 * m * (np - 1.0) + 4.0 * m * m) /
            ((np - 3.0) * (np - 3.0));
      break;
  }
  return std::isfinite(edf) ? std::max(1.0, edf) : 1.0;
}

bool UseAvx2(AllanKernel kernel) { return kernel != AllanKernel::kGeneric && HasAvx2Fma(); }

template <typename T>
AllanResult Allan(std::span<const T> values, double tau0, AllanKernel kernel) {
  AllanResult r;
  r.tau0_s = tau0;
  const auto n = static_cast<int64_t>(values.size());
  r.samples = n;
  if (!(tau0 > 0) || !std::isfinite(tau0) || n < 3) return r;
  int octaves = 0;
  while (2 * (int64_t{1} << octaves) <= n - 1) ++octaves;
  detail::AllanSums sums;
  if (UseAvx2(kernel)) {
    detail::AllanPassesAvx2(values.data(), n, octaves, sums);
  } else {
    detail::AllanPassesGeneric(values.data(), n, octaves, sums);
  }
  for (int k = 0; k < octaves; ++k) {
    const int64_t m = int64_t{1} << k;
    AllanPoint pt;
    pt.m = m;
    pt.tau_s = static_cast<double>(m) * tau0;
    pt.terms = n - 2 * m + 1;
    const double sum = sums.overlapping[static_cast<size_t>(k)];
    const double md = static_cast<double>(m);
    pt.adev = std::sqrt(sum / (2.0 * md * md * static_cast<double>(pt.terms)));
    pt.edf = EdfFor(NoiseKind::kWhiteFrequency, static_cast<double>(n), static_cast<double>(m));
    Bounds(pt.adev, pt.edf, pt.adev_lo, pt.adev_hi);
    const detail::PlainLevel& l = sums.plain[static_cast<size_t>(k)];
    pt.plain_terms = l.diffs;
    pt.adev_plain =
        l.diffs > 0 ? std::sqrt(l.sum_squares / (2.0 * static_cast<double>(l.diffs))) : 0.0;
    r.points.push_back(pt);
  }
  return r;
}

// Regularised lower incomplete gamma P(a, x).
double GammaP(double a, double x) {
  if (x <= 0) return 0.0;
  const double lead = std::exp(-x + a * std::log(x) - std::lgamma(a));
  if (x < a + 1.0) {
    double term = 1.0 / a;
    double sum = term;
    for (int i = 1; i < 100000; ++i) {
      term *= x / (a + i);
      sum += term;
      if (term < sum * 1e-16) break;
    }
    return std::min(1.0, sum * lead);
  }
  // Lentz's continued fraction for Q(a, x).
  const double tiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-16) break;
  }
  return std::max(0.0, 1.0 - lead * h);
}

struct Reading {
  bool ok = false;
  double v = 0.0;
};

// sigma at tau on the log-log line between the octaves around it; below the first octave on
// the line of `slope` through it.
Reading CurveAt(const std::vector<AllanPoint>& pts, double tau, double slope) {
  Reading r;
  if (pts.empty() || tau > pts.back().tau_s) return r;
  r.ok = true;
  if (tau <= pts.front().tau_s) {
    r.v = pts.front().adev * std::pow(tau / pts.front().tau_s, slope);
    return r;
  }
  size_t i = 0;
  while (i + 1 < pts.size() && pts[i + 1].tau_s < tau) ++i;
  const AllanPoint& a = pts[i];
  const AllanPoint& b = pts[i + 1];
  const double w = std::log(tau / a.tau_s) / std::log(b.tau_s / a.tau_s);
  r.v = a.adev > 0 && b.adev > 0
            ? std::exp(std::log(a.adev) + w * (std::log(b.adev) - std::log(a.adev)))
            : a.adev + w * (b.adev - a.adev);
  return r;
}

// A slope figure: sigma at tau on the curve, its bounds from the edf of the noise the slope
// stands for at that averaging time.
AllanReadout SlopeReadout(const AllanResult& allan, double tau, double slope, NoiseKind kind) {
  AllanReadout o;
  const Reading r = CurveAt(allan.points, tau, slope);
  o.tau_s = tau;
  if (!r.ok) return o;
  o.reached = true;
  o.value = r.v;
  const double m = std::max(1.0, tau / allan.tau0_s);
  Bounds(r.v, EdfFor(kind, static_cast<double>(allan.samples), m), o.lo, o.hi);
  return o;
}

// K: the +1/2 line sigma = K sqrt(tau / 3) fitted (least squares in log sigma, each octave
// weighted by its random-walk degrees of freedom) through the longest run of octaves where the
// curve rises at that slope, read at 3 s. Its bounds take the edf of the run's middle octave:
// the octaves overlap, so their edf do not add, and the first of them still carry some white
// noise, whose scatter the random-walk edf leaves out.
AllanReadout RateRandomWalkReadout(const AllanResult& allan) {
  AllanReadout o;
  o.tau_s = 3.0;
  const std::vector<AllanPoint>& pts = allan.points;
  const size_t count = pts.size();
  std::vector<bool> rising(count, false);
  for (size_t j = 1; j + 1 < count; ++j) {
    const AllanPoint& a = pts[j - 1];
    const AllanPoint& b = pts[j + 1];
    if (!(a.adev > 0) || !(b.adev > 0) || b.edf < kRrwLeastEdf) continue;
    const double slope = std::log(b.adev / a.adev) / std::log(b.tau_s / a.tau_s);
    rising[j] = std::fabs(slope - 0.5) <= kRrwSlopeTolerance;
  }
  // The longest run; of two as long, the later, where a random walk shows more.
  size_t first = 0;
  size_t end = 0;
  for (size_t i = 0; i < count;) {
    if (!rising[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < count && rising[j]) ++j;
    if (j - i >= end - first) {
      first = i;
      end = j;
    }
    i = j;
  }
  if (end - first < kRrwLeastOctaves) return o;
  const auto n = static_cast<double>(allan.samples);
  double sum_w = 0.0;
  double sum = 0.0;
  for (size_t i = first; i < end; ++i) {
    const double w = EdfFor(NoiseKind::kRandomWalkFrequency, n, static_cast<double>(pts[i].m));
    sum_w += w;
    sum += w * std::log(pts[i].adev * std::sqrt(3.0 / pts[i].tau_s));
  }
  o.reached = true;
  o.value = std::exp(sum / sum_w);
  const size_t middle = first + (end - first) / 2;
  Bounds(o.value, EdfFor(NoiseKind::kRandomWalkFrequency, n, static_cast<double>(pts[middle].m)),
         o.lo, o.hi);
  return o;
}

}  // namespace

double ChiSquaredQuantile(double p, double nu) {
  if (!(nu > 0) || !(p > 0) || !(p < 1)) return std::numeric_limits<double>::quiet_NaN();
  // Standard normal quantile by bisection on erfc, for the Wilson-Hilferty start.
  double lo_z = -10, hi_z = 10;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo_z + hi_z);
    if (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p) {
      lo_z = mid;
    } else {
      hi_z = mid;
    }
  }
  const double z = 0.5 * (lo_z + hi_z);
  const double k = 2.0 / (9.0 * nu);
  const double wh = nu * std::pow(std::max(0.0, 1.0 - k + z * std::sqrt(k)), 3.0);
  // Large nu: Wilson-Hilferty is good to a few parts in a million there.
  if (nu > 1000) return wh;
  double lo = 0.0;
  double hi = std::max(1.0, 2.0 * std::max(wh, nu));
  while (GammaP(0.5 * nu, 0.5 * hi) < p) hi *= 2.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (GammaP(0.5 * nu, 0.5 * mid) < p) {
      lo = mid;
    } else {
      hi = mid;
    }
    if (hi - lo <= 1e-15 * hi) break;
  }
  return 0.5 * (lo + hi);
}

AllanResult AllanDeviation(std::span<const float> values, double tau0_s, AllanKernel kernel) {
  return Allan(values, tau0_s, kernel);
}

AllanResult AllanDeviation(std::span<const double> values, double tau0_s, AllanKernel kernel) {
  return Allan(values, tau0_s, kernel);
}

AllanReadouts ReadAllan(const AllanResult& allan) {
  AllanReadouts out;
  const std::vector<AllanPoint>& pts = allan.points;
  // Each is sigma where its slope line is read: N / sqrt(tau) at 1 s, sqrt(3) Q / tau at
  // sqrt(3) s; K sqrt(tau / 3) at 3 s where the curve rises at +1/2.
  out.arw = SlopeReadout(allan, 1.0, -0.5, NoiseKind::kWhiteFrequency);
  out.rrw = RateRandomWalkReadout(allan);
  out.quantization = SlopeReadout(allan, std::sqrt(3.0), -1.0, NoiseKind::kWhitePhase);

  // The minimum over the octaves estimated well enough to tell a floor from scatter.
  size_t last = 0;
  bool any = false;
  size_t best = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (pts[i].edf < kBiasLeastEdf) break;
    if (!any || pts[i].adev < pts[best].adev) best = i;
    last = i;
    any = true;
  }
  if (!any) return out;
  const AllanPoint& b = pts[best];
  out.bias_min.tau_s = b.tau_s;
  out.bias_instability.tau_s = b.tau_s;
  // At the last of them, a curve still falling at a -1/2 slope or so has not reached its floor.
  if (best == last) {
    if (best == 0) return out;
    const AllanPoint& a = pts[best - 1];
    const double slope = std::log(b.adev / a.adev) / std::log(b.tau_s / a.tau_s);
    if (!(slope > kStillFalling)) return out;
  }
  double lo = 0.0;
  double hi = 0.0;
  Bounds(b.adev,
         EdfFor(NoiseKind::kFlickerFrequency, static_cast<double>(allan.samples),
                static_cast<double>(b.m)),
         lo, hi);
  out.bias_min = {true, b.adev, lo, hi, b.tau_s};
  out.bias_instability = {true, b.adev / kFlickerFloorFactor, lo / kFlickerFloorFactor,
                          hi / kFlickerFloorFactor, b.tau_s};
  return out;
}

}  // namespace analysis
