#include "analysis/allan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/allan_passes.h"

namespace analysis {

namespace {

// The 68 % interval: one standard deviation of a normal on either side.
constexpr double kLowerP = 0.15865525393145707;
constexpr double kUpperP = 0.8413447460685429;

double Edf(int64_t n, int64_t m) {
  const double nn = static_cast<double>(n);
  const double mm = static_cast<double>(m);
  const double edf = (3.0 * (nn - 1.0) / (2.0 * mm) - 2.0 * (nn - 2.0) / nn) * 4.0 * mm * mm /
                     (4.0 * mm * mm + 5.0);
  return std::max(1.0, edf);
}

bool UseAvx2(AllanKernel kernel) {
  if (kernel == AllanKernel::kGeneric) return false;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
#else
  return false;
#endif
}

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
    pt.edf = Edf(n, m);
    pt.adev_lo = pt.adev * std::sqrt(pt.edf / ChiSquaredQuantile(kUpperP, pt.edf));
    pt.adev_hi = pt.adev * std::sqrt(pt.edf / ChiSquaredQuantile(kLowerP, pt.edf));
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
  double v = 0.0, lo = 0.0, hi = 0.0;
};

// sigma, lo and hi at tau on the log-log line between the octaves around it; below the first
// octave on the line of `slope` through it.
Reading CurveAt(const std::vector<AllanPoint>& pts, double tau, double slope) {
  Reading r;
  if (pts.empty() || tau > pts.back().tau_s) return r;
  r.ok = true;
  if (tau <= pts.front().tau_s) {
    const double f = std::pow(tau / pts.front().tau_s, slope);
    r.v = pts.front().adev * f;
    r.lo = pts.front().adev_lo * f;
    r.hi = pts.front().adev_hi * f;
    return r;
  }
  size_t i = 0;
  while (i + 1 < pts.size() && pts[i + 1].tau_s < tau) ++i;
  const AllanPoint& a = pts[i];
  const AllanPoint& b = pts[i + 1];
  const double w = std::log(tau / a.tau_s) / std::log(b.tau_s / a.tau_s);
  auto lerp = [w](double u, double v) {
    if (u <= 0 || v <= 0) return u + w * (v - u);
    return std::exp(std::log(u) + w * (std::log(v) - std::log(u)));
  };
  r.v = lerp(a.adev, b.adev);
  r.lo = lerp(a.adev_lo, b.adev_lo);
  r.hi = lerp(a.adev_hi, b.adev_hi);
  return r;
}

AllanReadout SlopeReadout(const std::vector<AllanPoint>& pts, double tau, double slope) {
  AllanReadout o;
  const Reading r = CurveAt(pts, tau, slope);
  o.tau_s = tau;
  if (!r.ok) return o;
  o.reached = true;
  o.value = r.v;
  o.lo = r.lo;
  o.hi = r.hi;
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
  out.arw = SlopeReadout(pts, 1.0, -0.5);
  out.rrw = SlopeReadout(pts, 3.0, 0.5);
  out.quantization = SlopeReadout(pts, std::sqrt(3.0), -1.0);
  // Q is read as sigma(sqrt 3) = sqrt(3) Q / tau there, so Q = sigma; the same for N and K.

  const double record_s = static_cast<double>(allan.samples) * allan.tau0_s;
  size_t last = 0;
  bool any = false;
  size_t best = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (pts[i].tau_s > record_s / 10.0) break;
    if (!any || pts[i].adev < pts[best].adev) best = i;
    last = i;
    any = true;
  }
  if (any && best < last) {
    const AllanPoint& b = pts[best];
    out.bias_min = {true, b.adev, b.adev_lo, b.adev_hi, b.tau_s};
    out.bias_instability = {true, b.adev / kFlickerFloorFactor, b.adev_lo / kFlickerFloorFactor,
                            b.adev_hi / kFlickerFloorFactor, b.tau_s};
  } else if (any) {
    out.bias_min.tau_s = pts[best].tau_s;
    out.bias_instability.tau_s = pts[best].tau_s;
  }
  return out;
}

}  // namespace analysis
