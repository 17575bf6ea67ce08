#include "analysis/allan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace analysis {

namespace {

// Independent running sums a pass keeps, so the additions do not wait on one another.
constexpr int kLanes = 8;
// Squares are summed per block and the blocks then added: the long sum stays accurate.
constexpr int64_t kBlock = 4096;
// Samples per chunk of the non-overlapping pass: its blocks up to this size are summed pairwise
// in a small buffer, longer ones carried from chunk to chunk.
constexpr int kChunkLevels = 12;
constexpr int64_t kChunk = int64_t{1} << kChunkLevels;
// The 68 % interval: one standard deviation of a normal on either side.
constexpr double kLowerP = 0.15865525393145707;
constexpr double kUpperP = 0.8413447460685429;

// sum_{j<m} (y[s+m+j] - y[s+j]): x[s+2m] - 2 x[s+m] + x[s] over tau0, from the samples.
template <typename T>
double SecondDifference(const T* y, int64_t s, int64_t m) {
  std::array<double, 4> acc{};
  const T* a = y + s;
  const T* b = y + s + m;
  int64_t j = 0;
  for (; j + 4 <= m; j += 4) {
    for (int k = 0; k < 4; ++k) {
      acc[k] += static_cast<double>(b[j + k]) - static_cast<double>(a[j + k]);
    }
  }
  for (; j < m; ++j) acc[0] += static_cast<double>(b[j]) - static_cast<double>(a[j]);
  return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

// sum_{i=0}^{terms-1} z_i^2, z_i = x[i+2m] - 2 x[i+m] + x[i] (over tau0). z moves by
// e_i = y[i+2m] - 2 y[i+m] + y[i] from one i to the next, so each lane starts from its own z and
// walks its stretch; the e are exact in double, so the walk drifts by rounding only.
template <typename T>
double SumSquaredDifferences(const T* y, int64_t n, int64_t m) {
  const int64_t terms = n - 2 * m + 1;
  const int lanes = terms >= kLanes * 64 ? kLanes : 1;
  // Every step a lane takes stays inside the record: lanes * q <= terms - 1.
  const int64_t q = (terms - 1) / lanes;
  std::array<double, kLanes> z{};
  std::array<double, kLanes> total{};
  std::array<const T*, kLanes> p{};
  for (int j = 0; j < lanes; ++j) {
    z[j] = SecondDifference(y, j * q, m);
    p[j] = y + j * q;
  }
  const int64_t m2 = 2 * m;
  for (int64_t t0 = 0; t0 < q; t0 += kBlock) {
    const int64_t t1 = std::min(q, t0 + kBlock);
    std::array<double, kLanes> block{};
    if (lanes == kLanes) {
      for (int64_t t = t0; t < t1; ++t) {
        for (int j = 0; j < kLanes; ++j) {
          const T* r = p[j] + t;
          const double zj = z[j];
          block[j] += zj * zj;
          z[j] = zj + ((static_cast<double>(r[m2]) + static_cast<double>(r[0])) -
                       2.0 * static_cast<double>(r[m]));
        }
      }
    } else {
      for (int64_t t = t0; t < t1; ++t) {
        const T* r = p[0] + t;
        block[0] += z[0] * z[0];
        z[0] += (static_cast<double>(r[m2]) + static_cast<double>(r[0])) -
                2.0 * static_cast<double>(r[m]);
      }
    }
    for (int j = 0; j < lanes; ++j) total[j] += block[j];
  }
  // The rest, from where the last lane stopped (its z is that of index lanes * q).
  double zt = z[lanes - 1];
  double rest = 0.0;
  for (int64_t i = lanes * q; i < terms; ++i) {
    rest += zt * zt;
    if (i + 1 < terms) {
      const T* r = y + i;
      zt += (static_cast<double>(r[m2]) + static_cast<double>(r[0])) -
            2.0 * static_cast<double>(r[m]);
    }
  }
  double sum = rest;
  for (int j = 0; j < lanes; ++j) sum += total[j];
  return sum;
}

// The non-overlapping sums of every octave in one pass: level k holds blocks of 2^k samples,
// their squared differences of means and the last mean.
struct PlainLevel {
  double last_mean = 0.0;
  bool has_last = false;
  double sum_squares = 0.0;
  int64_t diffs = 0;
  double pending = 0.0;  // the first block sum of a pair, for the level above
  bool has_pending = false;
};

void TakeMean(PlainLevel& l, double mean) {
  if (l.has_last) {
    const double d = mean - l.last_mean;
    l.sum_squares += d * d;
    ++l.diffs;
  }
  l.last_mean = mean;
  l.has_last = true;
}

template <typename T>
void PlainPass(const T* y, int64_t n, std::vector<PlainLevel>& levels) {
  const int top = static_cast<int>(levels.size());
  std::vector<double> a(static_cast<size_t>(kChunk));
  std::vector<double> b(static_cast<size_t>(kChunk / 2));
  for (int64_t c0 = 0; c0 < n; c0 += kChunk) {
    const int64_t len = std::min(kChunk, n - c0);
    int64_t count = len;
    for (int64_t i = 0; i < len; ++i) a[static_cast<size_t>(i)] = static_cast<double>(y[c0 + i]);
    // Within the chunk: level k's block sums from level k-1's, pairwise.
    for (int k = 0; k < std::min(top, kChunkLevels + 1) && count > 0; ++k) {
      PlainLevel& l = levels[static_cast<size_t>(k)];
      const double inv = 1.0 / static_cast<double>(int64_t{1} << k);
      for (int64_t i = 0; i < count; ++i) TakeMean(l, a[static_cast<size_t>(i)] * inv);
      if (k == kChunkLevels) break;
      const int64_t next = count / 2;
      for (int64_t i = 0; i < next; ++i) {
        b[static_cast<size_t>(i)] =
            a[static_cast<size_t>(2 * i)] + a[static_cast<size_t>(2 * i + 1)];
      }
      std::copy(b.begin(), b.begin() + next, a.begin());
      count = next;
    }
    // Blocks longer than a chunk: a whole chunk's sum climbs the levels above it in pairs.
    if (len < kChunk || top <= kChunkLevels + 1) continue;
    double carry = a[0];
    for (int k = kChunkLevels; k + 1 < top; ++k) {
      PlainLevel& l = levels[static_cast<size_t>(k)];
      if (!l.has_pending) {
        l.pending = carry;
        l.has_pending = true;
        break;
      }
      carry += l.pending;
      l.has_pending = false;
      TakeMean(levels[static_cast<size_t>(k + 1)],
               carry / static_cast<double>(int64_t{1} << (k + 1)));
    }
  }
}

double Edf(int64_t n, int64_t m) {
  const double nn = static_cast<double>(n);
  const double mm = static_cast<double>(m);
  const double edf = (3.0 * (nn - 1.0) / (2.0 * mm) - 2.0 * (nn - 2.0) / nn) * 4.0 * mm * mm /
                     (4.0 * mm * mm + 5.0);
  return std::max(1.0, edf);
}

template <typename T>
AllanResult Allan(std::span<const T> values, double tau0) {
  AllanResult r;
  r.tau0_s = tau0;
  const auto n = static_cast<int64_t>(values.size());
  r.samples = n;
  if (!(tau0 > 0) || !std::isfinite(tau0) || n < 3) return r;
  int octaves = 0;
  while (2 * (int64_t{1} << octaves) <= n - 1) ++octaves;
  std::vector<PlainLevel> levels(static_cast<size_t>(octaves));
  PlainPass(values.data(), n, levels);
  for (int k = 0; k < octaves; ++k) {
    const int64_t m = int64_t{1} << k;
    AllanPoint pt;
    pt.m = m;
    pt.tau_s = static_cast<double>(m) * tau0;
    pt.terms = n - 2 * m + 1;
    const double sum = SumSquaredDifferences(values.data(), n, m);
    const double md = static_cast<double>(m);
    pt.adev = std::sqrt(sum / (2.0 * md * md * static_cast<double>(pt.terms)));
    pt.edf = Edf(n, m);
    pt.adev_lo = pt.adev * std::sqrt(pt.edf / ChiSquaredQuantile(kUpperP, pt.edf));
    pt.adev_hi = pt.adev * std::sqrt(pt.edf / ChiSquaredQuantile(kLowerP, pt.edf));
    const PlainLevel& l = levels[static_cast<size_t>(k)];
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

AllanResult AllanDeviation(std::span<const float> values, double tau0_s) {
  return Allan(values, tau0_s);
}

AllanResult AllanDeviation(std::span<const double> values, double tau0_s) {
  return Allan(values, tau0_s);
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
