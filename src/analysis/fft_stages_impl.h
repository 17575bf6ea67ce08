#pragma once

// The butterfly stages of RealFft's half-length complex transform, for fft_stages_generic.cpp and
// fft_stages_avx2.cpp, which each compile their own copy for their instruction set. Include
// nowhere else.

#include <cstddef>
#include <cstdint>

#include "analysis/fft_stages.h"

namespace analysis::detail {

namespace {

// Points per block finished in the level-1 cache: its data and its twiddles are 16 kB each.
constexpr size_t kL1Block = 1024;

// Butterflies a = x[j], b = x[j + half]: x[j] = a + b, x[j + half] = (a - b) w[j]. The halves
// are passed apart, restrict-qualified, so the compiler vectorises without an overlap check.
inline void Butterflies(double* __restrict__ ar, double* __restrict__ ai, double* __restrict__ br,
                        double* __restrict__ bi, const double* __restrict__ wr,
                        const double* __restrict__ wi, size_t half) {
  for (size_t j = 0; j < half; ++j) {
    const double dr = ar[j] - br[j];
    const double di = ai[j] - bi[j];
    ar[j] += br[j];
    ai[j] += bi[j];
    br[j] = dr * wr[j] - di * wi[j];
    bi[j] = dr * wi[j] + di * wr[j];
  }
}

// One decimation-in-frequency stage in place over the blocks of length s in [0, n), the
// twiddles exp(-2 pi i j / s) at tw[s/2 + j]. Each block's halves are then independent
// transforms of length s/2.
inline void DifStage(double* xr, double* xi, size_t n, size_t s, const double* tw_re,
                     const double* tw_im) {
  const size_t half = s / 2;
  for (size_t b = 0; b < n; b += s) {
    Butterflies(xr + b, xi + b, xr + b + half, xi + b + half, tw_re + half, tw_im + half, half);
  }
}

// Two stages in one pass, the same arithmetic as DifStage at s and then at s/2 (q = s/4): the
// quarters x0..x3 of a block, the first stage's twiddles u (for x0, x2) and v (for x1, x3), the
// second's t. Half the trips through memory of two radix-2 stages.
inline void Butterflies4(double* __restrict__ x0r, double* __restrict__ x0i,
                         double* __restrict__ x1r, double* __restrict__ x1i,
                         double* __restrict__ x2r, double* __restrict__ x2i,
                         double* __restrict__ x3r, double* __restrict__ x3i,
                         const double* __restrict__ ur, const double* __restrict__ ui,
                         const double* __restrict__ vr, const double* __restrict__ vi,
                         const double* __restrict__ tr, const double* __restrict__ ti, size_t q) {
  for (size_t j = 0; j < q; ++j) {
    const double b0r = x0r[j] + x2r[j];
    const double b0i = x0i[j] + x2i[j];
    const double d2r = x0r[j] - x2r[j];
    const double d2i = x0i[j] - x2i[j];
    const double b1r = x1r[j] + x3r[j];
    const double b1i = x1i[j] + x3i[j];
    const double d3r = x1r[j] - x3r[j];
    const double d3i = x1i[j] - x3i[j];
    const double b2r = d2r * ur[j] - d2i * ui[j];
    const double b2i = d2r * ui[j] + d2i * ur[j];
    const double b3r = d3r * vr[j] - d3i * vi[j];
    const double b3i = d3r * vi[j] + d3i * vr[j];
    const double e1r = b0r - b1r;
    const double e1i = b0i - b1i;
    const double e3r = b2r - b3r;
    const double e3i = b2i - b3i;
    x0r[j] = b0r + b1r;
    x0i[j] = b0i + b1i;
    x1r[j] = e1r * tr[j] - e1i * ti[j];
    x1i[j] = e1r * ti[j] + e1i * tr[j];
    x2r[j] = b2r + b3r;
    x2i[j] = b2i + b3i;
    x3r[j] = e3r * tr[j] - e3i * ti[j];
    x3i[j] = e3r * ti[j] + e3i * tr[j];
  }
}

// DifStage at s and at s/2 over [0, n) in one pass.
inline void DifStagePair(double* xr, double* xi, size_t n, size_t s, const double* tw_re,
                         const double* tw_im) {
  const size_t q = s / 4;
  for (size_t b = 0; b < n; b += s) {
    double* r = xr + b;
    double* i = xi + b;
    Butterflies4(r, i, r + q, i + q, r + 2 * q, i + 2 * q, r + 3 * q, i + 3 * q, tw_re + 2 * q,
                 tw_im + 2 * q, tw_re + 3 * q, tw_im + 3 * q, tw_re + q, tw_im + q, q);
  }
}

// The last two stages (lengths 4 and 2) together: their twiddles are 1 and -i, taken exactly.
inline void DifLastTwo(double* __restrict__ xr, double* __restrict__ xi, size_t n) {
  for (size_t b = 0; b < n; b += 4) {
    const double y0r = xr[b] + xr[b + 2];
    const double y0i = xi[b] + xi[b + 2];
    const double y2r = xr[b] - xr[b + 2];
    const double y2i = xi[b] - xi[b + 2];
    const double y1r = xr[b + 1] + xr[b + 3];
    const double y1i = xi[b + 1] + xi[b + 3];
    const double y3r = xi[b + 1] - xi[b + 3];  // (a1 - a3)(-i)
    const double y3i = xr[b + 3] - xr[b + 1];
    xr[b] = y0r + y1r;
    xi[b] = y0i + y1i;
    xr[b + 1] = y0r - y1r;
    xi[b + 1] = y0i - y1i;
    xr[b + 2] = y2r + y3r;
    xi[b + 2] = y2i + y3i;
    xr[b + 3] = y2r - y3r;
    xi[b + 3] = y2i - y3i;
  }
}

// The transform of h points (a power of two >= 2) in place; bin k ends at the bit reversal of k.
// The stages longer than a level-1 block run over the whole array; the rest finish one block at
// a time while it stays in the cache.
void Stages(double* xr, double* xi, size_t h, const double* tw_re, const double* tw_im) {
  if (h < 2) return;
  if (h == 2) {
    const double r = xr[0] - xr[1];
    const double i = xi[0] - xi[1];
    xr[0] += xr[1];
    xi[0] += xi[1];
    xr[1] = r;
    xi[1] = i;
    return;
  }
  size_t s = h;
  // Over the whole array one stage at a time: four quarters at power-of-two distances, eight
  // streams with the twiddles, met each other in the cache's sets and ran slower.
  for (; s > kL1Block; s /= 2) DifStage(xr, xi, h, s, tw_re, tw_im);
  for (size_t b = 0; b < h; b += s) {
    size_t t = s;
    while (t > 4) {
      if (t >= 16) {
        DifStagePair(xr + b, xi + b, s, t, tw_re, tw_im);
        t /= 4;
      } else {
        DifStage(xr + b, xi + b, s, t, tw_re, tw_im);
        t /= 2;
      }
    }
    DifLastTwo(xr + b, xi + b, s);
  }
}

// One Welch segment of n = 2h samples: less its mean, windowed, packed even/odd as the real and
// imaginary parts of an h-point transform, split into the real spectrum's bins 0..h, each
// bin's squared magnitude added to acc.
template <typename T>
void SegmentPower(const SegmentPlan& p, const T* __restrict__ seg, double* __restrict__ acc) {
  const size_t h = p.h;
  const size_t n = 2 * h;
  // Four running sums (n is a multiple of four) so the loop vectorises in a fixed order.
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (size_t i = 0; i < n; i += 4) {
    s0 += static_cast<double>(seg[i]);
    s1 += static_cast<double>(seg[i + 1]);
    s2 += static_cast<double>(seg[i + 2]);
    s3 += static_cast<double>(seg[i + 3]);
  }
  const double mean = ((s0 + s1) + (s2 + s3)) / static_cast<double>(n);
  double* __restrict__ zr = p.zr;
  double* __restrict__ zi = p.zi;
  const double* __restrict__ w = p.window;
  for (size_t i = 0; i < h; ++i) {
    zr[i] = (static_cast<double>(seg[2 * i]) - mean) * w[2 * i];
    zi[i] = (static_cast<double>(seg[2 * i + 1]) - mean) * w[2 * i + 1];
  }
  Stages(zr, zi, h, p.tw_re, p.tw_im);
  const uint32_t* __restrict__ rev = p.rev;
  const double* __restrict__ pr = p.post_re;
  const double* __restrict__ pi = p.post_im;
  const double dc = zr[0] + zi[0];
  const double ny = zr[0] - zi[0];
  acc[0] += dc * dc;
  acc[h] += ny * ny;
  for (size_t j = 1; j <= h / 2; ++j) {
    const size_t k = h - j;
    const size_t pj = rev[j];
    const size_t pk = rev[k];
    const double er = 0.5 * (zr[pj] + zr[pk]);
    const double ei = 0.5 * (zi[pj] - zi[pk]);
    // The odd samples' spectrum (Z[j] - conj Z[h-j]) / 2i = (di, -dr).
    const double orr = 0.5 * (zi[pj] + zi[pk]);
    const double oi = -0.5 * (zr[pj] - zr[pk]);
    const double tr = pr[j] * orr - pi[j] * oi;
    const double ti = pr[j] * oi + pi[j] * orr;
    const double ar = er + tr;
    const double ai = ei + ti;
    const double br = er - tr;
    const double bi = ti - ei;
    acc[j] += ar * ar + ai * ai;
    // At j = h/2 the two are one bin; it is added once.
    if (k != j) acc[k] += br * br + bi * bi;
  }
}

// Four doubles, one per column of a block: the columns' transforms run side by side in one
// vector (two SSE2 registers in the generic build). Loaded and stored unaligned.
#pragma GCC diagnostic ignored "-Wpsabi"  // the vector helpers are inline, never across an ABI
typedef double Vec4 __attribute__((vector_size(32), aligned(8)));

inline Vec4 Load4(const double* p) { return *reinterpret_cast<const Vec4*>(p); }
inline void Store4(double* p, Vec4 v) { *reinterpret_cast<Vec4*>(p) = v; }

// Two stages over four columns in one pass, as Butterflies4 does for one: the quarters x0..x3 at
// distance q (in rows), the first stage's twiddles u (x0, x2) and v (x1, x3), the second's t.
inline void ColumnButterflies4(double* xr, double* xi, size_t q, const double* ur, const double* ui,
                               const double* vr, const double* vi, const double* tr,
                               const double* ti) {
  const size_t d = 4 * q;
  for (size_t j = 0; j < q; ++j) {
    const size_t a = 4 * j;
    const Vec4 x0r = Load4(xr + a), x0i = Load4(xi + a);
    const Vec4 x1r = Load4(xr + a + d), x1i = Load4(xi + a + d);
    const Vec4 x2r = Load4(xr + a + 2 * d), x2i = Load4(xi + a + 2 * d);
    const Vec4 x3r = Load4(xr + a + 3 * d), x3i = Load4(xi + a + 3 * d);
    const Vec4 wur = {ur[j], ur[j], ur[j], ur[j]}, wui = {ui[j], ui[j], ui[j], ui[j]};
    const Vec4 wvr = {vr[j], vr[j], vr[j], vr[j]}, wvi = {vi[j], vi[j], vi[j], vi[j]};
    const Vec4 wtr = {tr[j], tr[j], tr[j], tr[j]}, wti = {ti[j], ti[j], ti[j], ti[j]};
    const Vec4 b0r = x0r + x2r, b0i = x0i + x2i;
    const Vec4 d2r = x0r - x2r, d2i = x0i - x2i;
    const Vec4 b1r = x1r + x3r, b1i = x1i + x3i;
    const Vec4 d3r = x1r - x3r, d3i = x1i - x3i;
    const Vec4 b2r = d2r * wur - d2i * wui, b2i = d2r * wui + d2i * wur;
    const Vec4 b3r = d3r * wvr - d3i * wvi, b3i = d3r * wvi + d3i * wvr;
    const Vec4 e1r = b0r - b1r, e1i = b0i - b1i;
    const Vec4 e3r = b2r - b3r, e3i = b2i - b3i;
    Store4(xr + a, b0r + b1r);
    Store4(xi + a, b0i + b1i);
    Store4(xr + a + d, e1r * wtr - e1i * wti);
    Store4(xi + a + d, e1r * wti + e1i * wtr);
    Store4(xr + a + 2 * d, b2r + b3r);
    Store4(xi + a + 2 * d, b2i + b3i);
    Store4(xr + a + 3 * d, e3r * wtr - e3i * wti);
    Store4(xi + a + 3 * d, e3r * wti + e3i * wtr);
  }
}

// The last pass over four columns of len points (s = 4 or 2), whose twiddles are 1 and -i,
// taken exactly. kPower: each output's squared magnitude is added to pw at its place instead of
// stored.
template <bool kPower>
inline void ColumnLast(double* xr, double* xi, size_t len, size_t s, double* pw) {
  const auto put = [&](size_t at, Vec4 r, Vec4 i) {
    if constexpr (kPower) {
      Store4(pw + at, Load4(pw + at) + r * r + i * i);
    } else {
      Store4(xr + at, r);
      Store4(xi + at, i);
    }
  };
  if (s == 2) {
    for (size_t a = 0; a < 4 * len; a += 8) {
      const Vec4 x0r = Load4(xr + a), x0i = Load4(xi + a);
      const Vec4 x1r = Load4(xr + a + 4), x1i = Load4(xi + a + 4);
      put(a, x0r + x1r, x0i + x1i);
      put(a + 4, x0r - x1r, x0i - x1i);
    }
    return;
  }
  for (size_t a = 0; a < 4 * len; a += 16) {
    const Vec4 x0r = Load4(xr + a), x0i = Load4(xi + a);
    const Vec4 x1r = Load4(xr + a + 4), x1i = Load4(xi + a + 4);
    const Vec4 x2r = Load4(xr + a + 8), x2i = Load4(xi + a + 8);
    const Vec4 x3r = Load4(xr + a + 12), x3i = Load4(xi + a + 12);
    const Vec4 b0r = x0r + x2r, b0i = x0i + x2i;
    const Vec4 b2r = x0r - x2r, b2i = x0i - x2i;
    const Vec4 b1r = x1r + x3r, b1i = x1i + x3i;
    const Vec4 b3r = x1i - x3i, b3i = x3r - x1r;  // (x1 - x3)(-i)
    put(a, b0r + b1r, b0i + b1i);
    put(a + 4, b0r - b1r, b0i - b1i);
    put(a + 8, b2r + b3r, b2i + b3i);
    put(a + 12, b2r - b3r, b2i - b3i);
  }
}

// The len-point transform of four columns held as len x 4 (decimation in frequency, in place,
// bin k at the bit reversal of k), two stages per pass, the last pass exact. With pw, the
// squared magnitudes are added there (len x 4) and the data is left half done.
inline void ColumnStages(double* xr, double* xi, size_t len, const double* tw_re,
                         const double* tw_im, double* pw = nullptr) {
  size_t s = len;
  for (; s > 4; s /= 4) {
    const size_t q = s / 4;
    for (size_t b = 0; b < len; b += s) {
      ColumnButterflies4(xr + 4 * b, xi + 4 * b, q, tw_re + 2 * q, tw_im + 2 * q, tw_re + 3 * q,
                         tw_im + 3 * q, tw_re + q, tw_im + q);
    }
  }
  if (pw != nullptr) {
    ColumnLast<true>(xr, xi, len, s, pw);
  } else {
    ColumnLast<false>(xr, xi, len, s, nullptr);
  }
}

template <typename T>
double SegmentMean(const T* __restrict__ seg, size_t n) {
  // Four running sums (n is a multiple of four) so the loop vectorises in a fixed order.
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (size_t i = 0; i < n; i += 4) {
    s0 += static_cast<double>(seg[i]);
    s1 += static_cast<double>(seg[i + 1]);
    s2 += static_cast<double>(seg[i + 2]);
    s3 += static_cast<double>(seg[i + 3]);
  }
  return ((s0 + s1) + (s2 + s3)) / static_cast<double>(n);
}

// The 4 x 4 block of rows x0..x3 as its columns.
inline void Transpose4(Vec4& x0, Vec4& x1, Vec4& x2, Vec4& x3) {
  const Vec4 t0 = __builtin_shufflevector(x0, x1, 0, 4, 2, 6);
  const Vec4 t1 = __builtin_shufflevector(x0, x1, 1, 5, 3, 7);
  const Vec4 t2 = __builtin_shufflevector(x2, x3, 0, 4, 2, 6);
  const Vec4 t3 = __builtin_shufflevector(x2, x3, 1, 5, 3, 7);
  x0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  x1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  x2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  x3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

template <typename T>
void SegmentPairPower(const PairPlan& p, const T* __restrict__ a, const T* __restrict__ b) {
  const size_t rows = p.rows;
  const size_t cols = p.cols;
  const size_t stride = p.stride;
  const double ma = SegmentMean(a, rows * cols);
  const double mb = SegmentMean(b, rows * cols);
  double* __restrict__ yr = p.yr;
  double* __restrict__ yi = p.yi;
  const double* __restrict__ w = p.window;
  double* __restrict__ br = p.br;
  double* __restrict__ bi = p.bi;
  const double* __restrict__ cr = p.col_tw_re;
  const double* __restrict__ ci = p.col_tw_im;
  for (size_t c0 = 0; c0 < cols; c0 += 4) {
    // The block's four columns straight from the segments, less their means, windowed.
    for (size_t r = 0; r < rows; ++r) {
      const size_t m = r * cols + c0;
      const Vec4 xa = {static_cast<double>(a[m]), static_cast<double>(a[m + 1]),
                       static_cast<double>(a[m + 2]), static_cast<double>(a[m + 3])};
      const Vec4 xb = {static_cast<double>(b[m]), static_cast<double>(b[m + 1]),
                       static_cast<double>(b[m + 2]), static_cast<double>(b[m + 3])};
      const Vec4 wv = Load4(w + m);
      Store4(br + 4 * r, (xa - ma) * wv);
      Store4(bi + 4 * r, (xb - mb) * wv);
    }
    ColumnStages(br, bi, rows, p.tw_re, p.tw_im);
    // Twiddled and turned, four rows at a time, so that each group of four rows lies as
    // cols x 4 for the second step.
    const double* __restrict__ tr = cr + c0 / 4 * rows;
    const double* __restrict__ ti = ci + c0 / 4 * rows;
    for (size_t r = 0; r < rows; r += 4) {
      Vec4 xr[4], xi[4];
      for (size_t i = 0; i < 4; ++i) {
        const size_t u = 4 * (r + i);
        // exp(-2 pi i (c0 + v) k1 / n) as the block's first column's times the step's.
        const Vec4 sr = Load4(p.step_tw_re + u), si = Load4(p.step_tw_im + u);
        const Vec4 fr = {tr[r + i], tr[r + i], tr[r + i], tr[r + i]};
        const Vec4 fi = {ti[r + i], ti[r + i], ti[r + i], ti[r + i]};
        const Vec4 wr = fr * sr - fi * si, wi = fr * si + fi * sr;
        const Vec4 zr = Load4(br + u), zi = Load4(bi + u);
        xr[i] = zr * wr - zi * wi;
        xi[i] = zr * wi + zi * wr;
      }
      Transpose4(xr[0], xr[1], xr[2], xr[3]);
      Transpose4(xi[0], xi[1], xi[2], xi[3]);
      double* __restrict__ qr = yr + (r / 4) * stride + 4 * c0;
      double* __restrict__ qi = yi + (r / 4) * stride + 4 * c0;
      for (size_t v = 0; v < 4; ++v) {
        Store4(qr + 4 * v, xr[v]);
        Store4(qi + 4 * v, xi[v]);
      }
    }
  }
  double* __restrict__ pw = p.power;
  for (size_t r = 0; r < rows; r += 4) {
    double* __restrict__ xr = yr + (r / 4) * stride;
    double* __restrict__ xi = yi + (r / 4) * stride;
    ColumnStages(xr, xi, cols, p.tw_re, p.tw_im, pw + r * cols);
  }
}

}  // namespace

}  // namespace analysis::detail
