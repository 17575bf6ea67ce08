#include "analysis/spectrum.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "core/channels.h"

namespace {

// The twiddle recurrence has always started from this value of pi, not the full-precision one.
constexpr double kFftPi = 3.14159265;
constexpr float kPeakStart = -9999.0f;
constexpr float kMinYScale = 0.001f;

// v rounded to the nearest integer, ties to even (the default rounding mode of the FPU).
int64_t RoundHalfEvenI64(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Bit reversal with a running reversed counter j: each step adds one at the top bit (Half) and
// carries downwards. For N = 1 and for every other length that is neither 2^m nor 2^m - 1 the
// carry runs out (k reaches 0 while k <= j) and the loop would never end; the reversal stops
// there and returns false.
bool BitReverseInPlace(double* xr, double* xi, int64_t n, int64_t half, int64_t last) {
  int64_t j = -half;
  for (int64_t i = 0; i < n; ++i) {
    int64_t k = half;
    while (k <= j) {
      if (k == 0) return false;
      j -= k;
      k /= 2;
    }
    j += k;
    if (i < j) {
      if (j > last) return false;
      std::swap(xr[i], xr[j]);
      std::swap(xi[i], xi[j]);
    }
  }
  return true;
}

// The bits of each byte in reverse order.
constexpr std::array<uint8_t, 256> kReversedBytes = [] {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1) << (7 - bit);
    t[static_cast<size_t>(v)] = static_cast<uint8_t>(r);
  }
  return t;
}();

// The low `bits` bits of v in reverse order.
inline uint32_t Reversed(uint32_t v, int bits) {
  const uint32_t r = static_cast<uint32_t>(kReversedBytes[v & 0xff]) << 24 |
                     static_cast<uint32_t>(kReversedBytes[(v >> 8) & 0xff]) << 16 |
                     static_cast<uint32_t>(kReversedBytes[(v >> 16) & 0xff]) << 8 |
                     static_cast<uint32_t>(kReversedBytes[v >> 24]);
  return bits == 0 ? 0 : r >> (32 - bits);
}

// For n = 2^m, m >= 1, the running counter of BitReverseInPlace visits every index once and its
// swaps pair i with j = the m-bit reverse of i, so out[i] = in[reverse(i)] is the same array in
// one pass (the imaginary parts are all zero before the reversal). Done in tiles of 8 x 8: the
// outputs whose top and bottom three bits vary around one middle part read eight whole cache
// lines of the input and write eight, instead of one double per line.
void BitReversedCopy(const double* __restrict in, double* __restrict out, int64_t n,
                     int64_t stages) {
  const int m = static_cast<int>(stages);
  if (m < 6) {
    for (int64_t i = 0; i < n; ++i) out[i] = in[Reversed(static_cast<uint32_t>(i), m)];
    return;
  }
  const int mid = m - 6;
  const int64_t top = int64_t{1} << (m - 3);
  for (int64_t b = 0; b < (int64_t{1} << mid); ++b) {
    const int64_t rb = Reversed(static_cast<uint32_t>(b), mid);
    for (int64_t a = 0; a < 8; ++a) {
      const int64_t ra = Reversed(static_cast<uint32_t>(a), 3);
      double* o = out + a * top + b * 8;
      const double* from = in + rb * 8 + ra;
      for (int64_t c = 0; c < 8; ++c)
        o[c] = from[(kReversedBytes[static_cast<size_t>(c)] >> 5) * top];
    }
  }
}

// The butterfly loops are inlined into each of the entry points below, which are compiled for
// different instruction sets.
#define ZE_ALWAYS_INLINE [[gnu::always_inline]] inline

// Longest transform: round(log2 N) for N up to kFftMaxPoints.
constexpr int64_t kMaxStages = 17;

// U = U * S, the one source of twiddle factors (no sine or cosine tables).
inline void NextTwiddle(double& ur, double& ui, double sr, double si) {
  const double old_ur = ur;
  ur = sr * ur - si * ui;
  ui = sr * ui + si * old_ur;
}

// The twiddle factors of stage l: U_J for J = 0..LE2 - 1, U_0 = 1 and U_J+1 = U_J * S with
// S = cos(pi / LE2) - i sin(pi / LE2). They depend on the stage alone, not on the length, so each
// stage's sequence is made once, on first use, and kept for the life of the process: the same
// numbers the recurrence gives inside the butterfly loop, without its serial chain per run.
struct Twiddles {
  const double* re;
  const double* im;
};

Twiddles StageTwiddles(int64_t l) {
  static std::array<std::once_flag, kMaxStages + 1> once;
  static std::array<std::vector<double>, kMaxStages + 1> re;
  static std::array<std::vector<double>, kMaxStages + 1> im;
  const auto at = static_cast<size_t>(l);
  std::call_once(once[at], [&] {
    const int64_t le2 = int64_t{1} << (l - 1);
    const double angle = kFftPi / static_cast<double>(le2);
    const double sr = std::cos(angle);
    const double si = -std::sin(angle);
    re[at].resize(static_cast<size_t>(le2));
    im[at].resize(static_cast<size_t>(le2));
    double ur = 1.0;
    double ui = 0.0;
    for (int64_t t = 0; t < le2; ++t) {
      re[at][static_cast<size_t>(t)] = ur;
      im[at][static_cast<size_t>(t)] = ui;
      NextTwiddle(ur, ui, sr, si);
    }
  });
  return {re[at].data(), im[at].data()};
}

// One butterfly of the radix-2 step, X[a] and X[b] = X[a + LE2] with twiddle w, in the order of
// its description: T = w X[b]; X[b] = X[a] - T; X[a] = X[a] + T. Every faster loop below is this
// function applied to other pairs in another order; within a stage the pairs are disjoint, so
// the order does not change a bit.
#define ZE_BUTTERFLY(ar, ai, br, bi, wr, wi) \
  do {                                       \
    const auto b_r = (br);                   \
    const auto b_i = (bi);                   \
    const auto t_r = (wr)*b_r - (wi)*b_i;    \
    const auto t_i = (wi)*b_r + (wr)*b_i;    \
    const auto a_r = (ar);                   \
    const auto a_i = (ai);                   \
    (br) = a_r - t_r;                        \
    (bi) = a_i - t_i;                        \
    (ar) = a_r + t_r;                        \
    (ai) = a_i + t_i;                        \
  } while (0)

// Four doubles side by side: each operator on them is the same IEEE operation on each lane (the
// compiler maps them to one vector instruction, or two or four narrower ones). Loops written in
// them leave the compiler no aliasing question to answer at run time.
typedef double Lanes __attribute__((vector_size(32)));
constexpr int64_t kLanes = 4;

// Loads and stores through a reference: a vector passed by value would change the calling
// convention of the plain build.
ZE_ALWAYS_INLINE void Load(Lanes& v, const double* p) { std::memcpy(&v, p, sizeof v); }
ZE_ALWAYS_INLINE void Store(double* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }

// Butterflies of one block over m consecutive groups: X[I] and X[I + LE2] with twiddle w.
ZE_ALWAYS_INLINE void Butterflies(double* __restrict ar, double* __restrict ai,
                                  double* __restrict pr, double* __restrict pi,
                                  const double* __restrict wr, const double* __restrict wi,
                                  int64_t m) {
  int64_t t = 0;
  for (; t + kLanes <= m; t += kLanes) {
    Lanes xar, xai, xbr, xbi, vr, vi;
    Load(xar, ar + t);
    Load(xai, ai + t);
    Load(xbr, pr + t);
    Load(xbi, pi + t);
    Load(vr, wr + t);
    Load(vi, wi + t);
    ZE_BUTTERFLY(xar, xai, xbr, xbi, vr, vi);
    Store(ar + t, xar);
    Store(ai + t, xai);
    Store(pr + t, xbr);
    Store(pi + t, xbi);
  }
  for (; t < m; ++t) ZE_BUTTERFLY(ar[t], ai[t], pr[t], pi[t], wr[t], wi[t]);
}

// Two stages in one pass, l (LE2 = le2, twiddles w1) and l + 1 (LE2 = 2 le2, twiddles w2), over
// m consecutive groups j of a block of 4 le2 points: quartet a, b = a + le2, c = a + 2 le2,
// d = c + le2. Stage l pairs (a, b) and (c, d) with w1[j]; then stage l + 1 pairs (a, c) with
// w2[j] and (b, d) with w2[j + le2]. Each point goes through the same two butterflies as in two
// passes, with half the trips through memory.
ZE_ALWAYS_INLINE void TwoStageButterflies(
    double* __restrict x0r, double* __restrict x0i, double* __restrict x1r, double* __restrict x1i,
    double* __restrict x2r, double* __restrict x2i, double* __restrict x3r, double* __restrict x3i,
    const double* __restrict w1r, const double* __restrict w1i, const double* __restrict w2r,
    const double* __restrict w2i, const double* __restrict w3r, const double* __restrict w3i,
    int64_t m) {
  int64_t t = 0;
  for (; t + kLanes <= m; t += kLanes) {
    Lanes ar, ai, br, bi, cr, ci, dr, di, v1r, v1i, v2r, v2i, v3r, v3i;
    Load(ar, x0r + t);
    Load(ai, x0i + t);
    Load(br, x1r + t);
    Load(bi, x1i + t);
    Load(cr, x2r + t);
    Load(ci, x2i + t);
    Load(dr, x3r + t);
    Load(di, x3i + t);
    Load(v1r, w1r + t);
    Load(v1i, w1i + t);
    Load(v2r, w2r + t);
    Load(v2i, w2i + t);
    Load(v3r, w3r + t);
    Load(v3i, w3i + t);
    ZE_BUTTERFLY(ar, ai, br, bi, v1r, v1i);
    ZE_BUTTERFLY(cr, ci, dr, di, v1r, v1i);
    ZE_BUTTERFLY(ar, ai, cr, ci, v2r, v2i);
    ZE_BUTTERFLY(br, bi, dr, di, v3r, v3i);
    Store(x0r + t, ar);
    Store(x0i + t, ai);
    Store(x1r + t, br);
    Store(x1i + t, bi);
    Store(x2r + t, cr);
    Store(x2i + t, ci);
    Store(x3r + t, dr);
    Store(x3i + t, di);
  }
  for (; t < m; ++t) {
    double ar = x0r[t], ai = x0i[t], br = x1r[t], bi = x1i[t];
    double cr = x2r[t], ci = x2i[t], dr = x3r[t], di = x3i[t];
    ZE_BUTTERFLY(ar, ai, br, bi, w1r[t], w1i[t]);
    ZE_BUTTERFLY(cr, ci, dr, di, w1r[t], w1i[t]);
    ZE_BUTTERFLY(ar, ai, cr, ci, w2r[t], w2i[t]);
    ZE_BUTTERFLY(br, bi, dr, di, w3r[t], w3i[t]);
    x0r[t] = ar;
    x0i[t] = ai;
    x1r[t] = br;
    x1i[t] = bi;
    x2r[t] = cr;
    x2i[t] = ci;
    x3r[t] = dr;
    x3i[t] = di;
  }
}

// Whether the stage's last butterfly, the largest I < n with I mod LE < LE2, has its partner
// I + LE2 past index last.
bool StageLeavesArrays(int64_t n, int64_t last, int64_t le, int64_t le2) {
  const int64_t block = (n - 1) / le * le;
  const int64_t i_max = (n - 1 - block < le2) ? n - 1 : block + le2 - 1;
  return i_max + le2 > last;
}

// The first two stages over a block: four consecutive points per quartet (LE2 = 1, then 2).
ZE_ALWAYS_INLINE void FirstTwoStages(double* xr, double* xi, int64_t begin, int64_t end,
                                     Twiddles w1, Twiddles w2) {
  for (int64_t a = begin; a < end; a += 4) {
    double* r = xr + a;
    double* i = xi + a;
    ZE_BUTTERFLY(r[0], i[0], r[1], i[1], w1.re[0], w1.im[0]);
    ZE_BUTTERFLY(r[2], i[2], r[3], i[3], w1.re[0], w1.im[0]);
    ZE_BUTTERFLY(r[0], i[0], r[2], i[2], w2.re[0], w2.im[0]);
    ZE_BUTTERFLY(r[1], i[1], r[3], i[3], w2.re[1], w2.im[1]);
  }
}

// Stages l and l + 1 (LE2 = le2 and 2 le2) over the blocks of 4 le2 points in [begin, end).
ZE_ALWAYS_INLINE void TwoStages(double* xr, double* xi, int64_t begin, int64_t end, int64_t le2,
                                Twiddles w1, Twiddles w2) {
  for (int64_t b = begin; b < end; b += 4 * le2) {
    double* r = xr + b;
    double* i = xi + b;
    TwoStageButterflies(r, i, r + le2, i + le2, r + 2 * le2, i + 2 * le2, r + 3 * le2, i + 3 * le2,
                        w1.re, w1.im, w2.re, w2.im, w2.re + le2, w2.im + le2, le2);
  }
}

// Three stages in one pass, l (LE2 = le2, twiddles w1), l + 1 (2 le2, w2) and l + 2 (4 le2, w3),
// over m consecutive groups j of a block of 8 le2 points: point k of group j is x[j + k xs].
// Stage l pairs (0, 1), (2, 3), (4, 5), (6, 7) with w1[j]; stage l + 1 pairs (0, 2), (4, 6) with
// w2[j] and (1, 3), (5, 7) with w2[j + w2s]; stage l + 2 pairs (k, k + 4) with w3[j + k w3s].
// Each point goes through the same three butterflies as in three passes, and stays in registers
// between them.
ZE_ALWAYS_INLINE void ThreeStageButterflies(double* __restrict xr, double* __restrict xi,
                                            int64_t xs, const double* __restrict w1r,
                                            const double* __restrict w1i,
                                            const double* __restrict w2r,
                                            const double* __restrict w2i, int64_t w2s,
                                            const double* __restrict w3r,
                                            const double* __restrict w3i, int64_t w3s, int64_t m) {
  for (int64_t t = 0; t < m; t += kLanes) {
    Lanes pr[8], pi[8], vr, vi;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      Load(pr[k], xr + k * xs + t);
      Load(pi[k], xi + k * xs + t);
    }
    Load(vr, w1r + t);
    Load(vi, w1i + t);
#pragma GCC unroll 8
    for (int k = 0; k < 8; k += 2) ZE_BUTTERFLY(pr[k], pi[k], pr[k + 1], pi[k + 1], vr, vi);
#pragma GCC unroll 8
    for (int k = 0; k < 2; ++k) {
      Load(vr, w2r + k * w2s + t);
      Load(vi, w2i + k * w2s + t);
      ZE_BUTTERFLY(pr[k], pi[k], pr[k + 2], pi[k + 2], vr, vi);
      ZE_BUTTERFLY(pr[k + 4], pi[k + 4], pr[k + 6], pi[k + 6], vr, vi);
    }
#pragma GCC unroll 8
    for (int k = 0; k < 4; ++k) {
      Load(vr, w3r + k * w3s + t);
      Load(vi, w3i + k * w3s + t);
      ZE_BUTTERFLY(pr[k], pi[k], pr[k + 4], pi[k + 4], vr, vi);
    }
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      Store(xr + k * xs + t, pr[k]);
      Store(xi + k * xs + t, pi[k]);
    }
  }
}

// Stages l to l + 2 (LE2 = le2, 2 le2, 4 le2) over the blocks of 8 le2 points in [begin, end);
// le2 a multiple of kLanes.
ZE_ALWAYS_INLINE void ThreeStages(double* xr, double* xi, int64_t begin, int64_t end, int64_t le2,
                                  Twiddles w1, Twiddles w2, Twiddles w3) {
  for (int64_t b = begin; b < end; b += 8 * le2) {
    ThreeStageButterflies(xr + b, xi + b, le2, w1.re, w1.im, w2.re, w2.im, le2, w3.re, w3.im, le2,
                          le2);
  }
}

// Stage l alone (LE2 = le2) over the blocks of 2 le2 points in [begin, end).
ZE_ALWAYS_INLINE void OneStage(double* xr, double* xi, int64_t begin, int64_t end, int64_t le2,
                               Twiddles w) {
  for (int64_t b = begin; b < end; b += 2 * le2) {
    Butterflies(xr + b, xi + b, xr + b + le2, xi + b + le2, w.re, w.im, le2);
  }
}

// The first stages of a power-of-two transform, LE up to 2^kBlockStages: they pair points
// within blocks of that size, so each block goes through all of them while it sits in L1.
// The AVX2 path takes blocks of 512 points: stages 4 to 9 are then two passes of three (faster
// at 4096 points there; the plain loops were slower at 65536 with them).
constexpr int64_t kBlockStages = 10;
constexpr int64_t kAvx2BlockStages = 9;
constexpr int64_t BlockOf(int64_t block_stages) { return int64_t{1} << block_stages; }

// The later stages (LE2 = kBlock and above) pair points kBlock apart or more: a column of
// kColumns neighbours at each multiple of kBlock goes through all of them together (32 columns:
// four cache lines a row, enough for the hardware to stream them; wider tiles leave L1).
constexpr int64_t kColumns = 32;

// Four rows of four doubles turned into four columns: out[c][r] = in[r][c].
[[gnu::always_inline, gnu::target("avx2")]] inline void Transpose4(__m256d& a, __m256d& b,
                                                                   __m256d& c, __m256d& d) {
  const __m256d t0 = _mm256_unpacklo_pd(a, b);
  const __m256d t1 = _mm256_unpackhi_pd(a, b);
  const __m256d t2 = _mm256_unpacklo_pd(c, d);
  const __m256d t3 = _mm256_unpackhi_pd(c, d);
  a = _mm256_permute2f128_pd(t0, t2, 0x20);
  b = _mm256_permute2f128_pd(t1, t3, 0x20);
  c = _mm256_permute2f128_pd(t0, t2, 0x31);
  d = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The twiddles of stages 1 to 3, one in every lane.
struct FirstTwiddles {
  __m256d w1r, w1i, w2r[2], w2i[2], w3r[4], w3i[4];
};

__attribute__((target("avx2"))) FirstTwiddles MakeFirstTwiddles() {
  const Twiddles w1 = StageTwiddles(1);
  const Twiddles w2 = StageTwiddles(2);
  const Twiddles w3 = StageTwiddles(3);
  FirstTwiddles w;
  w.w1r = _mm256_set1_pd(w1.re[0]);
  w.w1i = _mm256_set1_pd(w1.im[0]);
  for (int t = 0; t < 2; ++t) {
    w.w2r[t] = _mm256_set1_pd(w2.re[t]);
    w.w2i[t] = _mm256_set1_pd(w2.im[t]);
  }
  for (int t = 0; t < 4; ++t) {
    w.w3r[t] = _mm256_set1_pd(w3.re[t]);
    w.w3i[t] = _mm256_set1_pd(w3.im[t]);
  }
  return w;
}

// Stages 1 to 3 of four groups of eight points, one group per lane: p[s] holds point s of each.
// The butterflies are those of the scalar loops, lane by lane.
[[gnu::always_inline, gnu::target("avx2")]] inline void EightPointStages(__m256d* pr, __m256d* pi,
                                                                         const FirstTwiddles& w) {
  for (int s = 0; s < 8; s += 2) ZE_BUTTERFLY(pr[s], pi[s], pr[s + 1], pi[s + 1], w.w1r, w.w1i);
  for (int s = 0; s < 8; s += 4) {
    ZE_BUTTERFLY(pr[s], pi[s], pr[s + 2], pi[s + 2], w.w2r[0], w.w2i[0]);
    ZE_BUTTERFLY(pr[s + 1], pi[s + 1], pr[s + 3], pi[s + 3], w.w2r[1], w.w2i[1]);
  }
  for (int s = 0; s < 4; ++s) {
    ZE_BUTTERFLY(pr[s], pi[s], pr[s + 4], pi[s + 4], w.w3r[s], w.w3i[s]);
  }
}

// The bit reversal of n = 2^m points, m >= 6, and stages 1 to 3 on them, from the real input
// (every imaginary part zero, given as zero operands). The reversal maps the eight points of an
// output group, out[8u + c], to inputs a stride apart, and the same point of eight neighbouring
// groups to eight neighbouring inputs: so eight whole cache lines of the input are read into
// lanes, go through the three stages there, and are turned from lanes into rows as they are
// stored.
__attribute__((target("avx2"))) void BitReversedFirstStages(const double* __restrict in,
                                                            double* __restrict xr,
                                                            double* __restrict xi, int64_t stages) {
  const FirstTwiddles w = MakeFirstTwiddles();
  const int m = static_cast<int>(stages);
  const int mid = m - 6;
  const int64_t top = int64_t{1} << (m - 3);
  const __m256d zero = _mm256_setzero_pd();
  // In the order of the input's lines, which the hardware then streams; the stores land in
  // whole lines wherever they go.
  for (int64_t rb = 0; rb < (int64_t{1} << mid); ++rb) {
    const int64_t b = Reversed(static_cast<uint32_t>(rb), mid);
    const double* from = in + rb * 8;
    for (int h = 0; h < 2; ++h) {
      __m256d pr[8];
      __m256d pi[8];
      for (int c = 0; c < 8; ++c) {
        pr[c] = _mm256_loadu_pd(from + (kReversedBytes[static_cast<size_t>(c)] >> 5) * top + 4 * h);
        pi[c] = zero;
      }
      EightPointStages(pr, pi, w);
      Transpose4(pr[0], pr[1], pr[2], pr[3]);
      Transpose4(pr[4], pr[5], pr[6], pr[7]);
      Transpose4(pi[0], pi[1], pi[2], pi[3]);
      Transpose4(pi[4], pi[5], pi[6], pi[7]);
      for (int q = 0; q < 4; ++q) {
        const int64_t group = kReversedBytes[static_cast<size_t>(4 * h + q)] >> 5;
        double* r = xr + group * top + b * 8;
        double* i = xi + group * top + b * 8;
        _mm256_storeu_pd(r, pr[q]);
        _mm256_storeu_pd(r + 4, pr[4 + q]);
        _mm256_storeu_pd(i, pi[q]);
        _mm256_storeu_pd(i + 4, pi[4 + q]);
      }
    }
  }
}

// Stages from..to (inclusive) over [begin, end), two at a time where two remain; with kThree,
// three at a time from stage 3 on (LE2 >= 4, whole vectors of lanes) while three remain.
template <bool kThree>
ZE_ALWAYS_INLINE void StagePasses(double* xr, double* xi, int64_t begin, int64_t end, int64_t from,
                                  int64_t to) {
  int64_t l = from;
  if (l == 1 && to >= 2) {
    FirstTwoStages(xr, xi, begin, end, StageTwiddles(1), StageTwiddles(2));
    l = 3;
  }
  if constexpr (kThree) {
    for (; l >= 3 && l + 2 <= to; l += 3) {
      ThreeStages(xr, xi, begin, end, int64_t{1} << (l - 1), StageTwiddles(l), StageTwiddles(l + 1),
                  StageTwiddles(l + 2));
    }
  }
  for (; l + 1 <= to; l += 2) {
    TwoStages(xr, xi, begin, end, int64_t{1} << (l - 1), StageTwiddles(l), StageTwiddles(l + 1));
  }
  if (l == to) OneStage(xr, xi, begin, end, int64_t{1} << (l - 1), StageTwiddles(l));
}

// The working copies of one block, or of one group of columns, while they go through their
// stages. Arrays a power of two apart in memory (the real and imaginary parts at the same
// offset, the rows of a column a block apart) fall on the same L1 sets and their loads
// wait on unrelated stores with the same address bits below 4 KiB; here each sits at its own
// offset, 64 bytes past the one before, on the stack, aligned to the cache line.
template <int64_t kB>
struct alignas(64) BlockTile {
  double re[BlockOf(kB)];
  double gap[8];
  double im[BlockOf(kB)];
};

template <int64_t kB>
struct alignas(64) ColumnTile {
  static constexpr int64_t kMaxRows = (kFftMaxPoints / BlockOf(kB)) + 1;
  struct alignas(64) Row {
    double v[kColumns];
  };
  Row re[kMaxRows];
  double gap[8];
  Row im[kMaxRows];
};

// The magnitudes of bins [begin, end) of a column or block, with the DC bin halved.
ZE_ALWAYS_INLINE void Magnitudes(const double* xr, const double* xi, double* out, int64_t count,
                                 double g2, bool has_dc) {
  for (int64_t t = 0; t < count; ++t) out[t] = std::sqrt((xi[t] * xi[t] + xr[t] * xr[t]) * g2);
  if (has_dc) out[0] = std::sqrt((xi[0] * xi[0] + xr[0] * xr[0]) * g2) / 2.0;
}

// Stages 1..min(stages, kB) of each block of 2^kB points of the bit-reversed input in xr (the
// imaginary parts all zero), written to yr and yi (which may be xr and xi). When no stage is
// left, the magnitudes of the bins below `half` go to `out` as well.
// With `first_done`, stages 1 to 3 have run already and xi holds their imaginary parts.
template <bool kThree, int64_t kB>
ZE_ALWAYS_INLINE void BlockPass(const double* xr, const double* xi, double* yr, double* yi,
                                int64_t n, int64_t stages, int64_t half, double g2, double* out,
                                bool first_done) {
  BlockTile<kB> tile;
  const int64_t to = std::min(stages, kB);
  const int64_t len = int64_t{1} << to;
  const bool last = stages == to;
  for (int64_t b0 = 0; b0 < n; b0 += len) {
    std::copy_n(xr + b0, len, tile.re);
    if (first_done) {
      std::copy_n(xi + b0, len, tile.im);
      StagePasses<kThree>(tile.re, tile.im, 0, len, 4, to);
    } else {
      std::fill_n(tile.im, len, 0.0);
      StagePasses<kThree>(tile.re, tile.im, 0, len, 1, to);
    }
    std::copy_n(tile.re, len, yr + b0);
    std::copy_n(tile.im, len, yi + b0);
    if (last && b0 < half) {
      Magnitudes(tile.re, tile.im, out + b0, std::min(len, half - b0), g2, b0 == 0);
    }
  }
}

// The twiddles of a stage l > kB in the order the column pass reads them: for each group of
// kColumns columns from c0, for each row q below LE2 / B (B = 2^kB), U_(c0 + B q + c) for
// c = 0..kColumns - 1, then their imaginary parts. The same numbers as StageTwiddles, made once
// per stage; a group's twiddles of a stage are then one run of memory, which the hardware
// streams, rather than a line or four every B doubles.
template <int64_t kB>
const double* ColumnTwiddles(int64_t l) {
  static std::array<std::once_flag, kMaxStages + 1> once;
  static std::array<std::vector<double>, kMaxStages + 1> table;
  const auto at = static_cast<size_t>(l);
  std::call_once(once[at], [&] {
    const Twiddles w = StageTwiddles(l);
    const int64_t rows = (int64_t{1} << (l - 1)) / BlockOf(kB);
    std::vector<double>& t = table[at];
    t.resize(static_cast<size_t>(2 * rows * BlockOf(kB)));
    double* to = t.data();
    for (int64_t c0 = 0; c0 < BlockOf(kB); c0 += kColumns) {
      for (int64_t q = 0; q < rows; ++q) {
        std::copy_n(w.re + c0 + BlockOf(kB) * q, kColumns, to);
        std::copy_n(w.im + c0 + BlockOf(kB) * q, kColumns, to + kColumns);
        to += 2 * kColumns;
      }
    }
  });
  return table[at].data();
}

// The twiddles of row q of column group g for a stage of `rows` rows per group, in ColumnTwiddles.
inline const double* GroupTwiddles(const double* table, int64_t rows, int64_t g, int64_t q) {
  return table + 2 * kColumns * (g * rows + q);
}

// Stage l over a column tile: LE2 = h rows; the twiddle of row q of a group is U_(c + 2^kB q)
// for column c (w from ColumnTwiddles, g the group).
template <int64_t kB>
ZE_ALWAYS_INLINE void ColumnStage(ColumnTile<kB>& tile, int64_t rows, int64_t h, const double* w,
                                  int64_t g) {
  for (int64_t r0 = 0; r0 < rows; r0 += 2 * h) {
    for (int64_t q = 0; q < h; ++q) {
      double* ar = tile.re[r0 + q].v;
      double* ai = tile.im[r0 + q].v;
      double* br = tile.re[r0 + q + h].v;
      double* bi = tile.im[r0 + q + h].v;
      const double* u = GroupTwiddles(w, h, g, q);
      Butterflies(ar, ai, br, bi, u, u + kColumns, kColumns);
    }
  }
}

// Stages l (LE2 = h rows) and l + 1 (2h rows) over a column tile in one pass, as
// TwoStageButterflies does for neighbouring points.
template <int64_t kB>
ZE_ALWAYS_INLINE void ColumnTwoStages(ColumnTile<kB>& tile, int64_t rows, int64_t h,
                                      const double* w1, const double* w2, int64_t g) {
  for (int64_t r0 = 0; r0 < rows; r0 += 4 * h) {
    for (int64_t q = 0; q < h; ++q) {
      const int64_t a = r0 + q;
      const double* u1 = GroupTwiddles(w1, h, g, q);
      const double* u2 = GroupTwiddles(w2, 2 * h, g, q);
      const double* u3 = GroupTwiddles(w2, 2 * h, g, q + h);
      TwoStageButterflies(tile.re[a].v, tile.im[a].v, tile.re[a + h].v, tile.im[a + h].v,
                          tile.re[a + 2 * h].v, tile.im[a + 2 * h].v, tile.re[a + 3 * h].v,
                          tile.im[a + 3 * h].v, u1, u1 + kColumns, u2, u2 + kColumns, u3,
                          u3 + kColumns, kColumns);
    }
  }
}

// Stages l to l + 2 (LE2 = h, 2h and 4h rows) over a column tile in one pass, as
// ThreeStageButterflies does for neighbouring points; the twiddle rows of a stage lie
// 2 kColumns doubles apart in ColumnTwiddles.
template <int64_t kB>
ZE_ALWAYS_INLINE void ColumnThreeStages(ColumnTile<kB>& tile, int64_t rows, int64_t h,
                                        const double* w1, const double* w2, const double* w3,
                                        int64_t g) {
  static_assert(sizeof(typename ColumnTile<kB>::Row) == kColumns * sizeof(double),
                "rows must be contiguous");
  const int64_t xs = h * kColumns;
  const int64_t ws = 2 * kColumns * h;
  for (int64_t r0 = 0; r0 < rows; r0 += 8 * h) {
    for (int64_t q = 0; q < h; ++q) {
      const double* u1 = GroupTwiddles(w1, h, g, q);
      const double* u2 = GroupTwiddles(w2, 2 * h, g, q);
      const double* u3 = GroupTwiddles(w3, 4 * h, g, q);
      ThreeStageButterflies(tile.re[r0 + q].v, tile.im[r0 + q].v, xs, u1, u1 + kColumns, u2,
                            u2 + kColumns, ws, u3, u3 + kColumns, ws, kColumns);
    }
  }
}

// Stages kB + 1..stages, one group of kColumns columns at a time, from xr and xi to yr
// and yi, then the magnitudes of the bins below `half`.
template <bool kThree, int64_t kB>
ZE_ALWAYS_INLINE void ColumnPass(const double* xr, const double* xi, double* yr, double* yi,
                                 int64_t n, int64_t stages, int64_t half, double g2, double* out) {
  ColumnTile<kB> tile;
  const int64_t rows = n / BlockOf(kB);
  for (int64_t c0 = 0; c0 < BlockOf(kB); c0 += kColumns) {
    for (int64_t r = 0; r < rows; ++r) {
      std::copy_n(xr + c0 + BlockOf(kB) * r, kColumns, tile.re[r].v);
      std::copy_n(xi + c0 + BlockOf(kB) * r, kColumns, tile.im[r].v);
    }
    const int64_t g = c0 / kColumns;
    int64_t l = kB + 1;
    if constexpr (kThree) {
      for (; l + 2 <= stages; l += 3) {
        ColumnThreeStages(tile, rows, int64_t{1} << (l - 1 - kB), ColumnTwiddles<kB>(l),
                          ColumnTwiddles<kB>(l + 1), ColumnTwiddles<kB>(l + 2), g);
      }
    }
    for (; l + 1 <= stages; l += 2) {
      ColumnTwoStages(tile, rows, int64_t{1} << (l - 1 - kB), ColumnTwiddles<kB>(l),
                      ColumnTwiddles<kB>(l + 1), g);
    }
    if (l == stages) {
      ColumnStage(tile, rows, int64_t{1} << (l - 1 - kB), ColumnTwiddles<kB>(l), g);
    }
    for (int64_t r = 0; r < rows; ++r) {
      std::copy_n(tile.re[r].v, kColumns, yr + c0 + BlockOf(kB) * r);
      std::copy_n(tile.im[r].v, kColumns, yi + c0 + BlockOf(kB) * r);
      const int64_t at = c0 + BlockOf(kB) * r;
      if (at < half) {
        Magnitudes(tile.re[r].v, tile.im[r].v, out + at, kColumns, g2, at == 0);
      }
    }
  }
}

// The working arrays between the passes, made once per thread: the longest power of two the
// buffers hold, real parts on a cache line, imaginary parts 2 KiB and a line further on modulo
// 4 KiB. The state's vectors lie wherever the allocator put them (the same code ran about 7 %
// slower on a state whose real and imaginary parts were 16 bytes apart modulo 4 KiB); only the
// input is read from them and only the last pass writes them.
constexpr int64_t kScratchPoints = int64_t{1} << 16;
constexpr int64_t kScratchImag = kScratchPoints + 264;
static_assert(kScratchPoints <= kFftMaxPoints && 2 * kScratchPoints > kFftMaxPoints);

double* ScratchReal() {
  struct Free {
    void operator()(double* p) const { ::operator delete[](p, std::align_val_t{64}); }
  };
  thread_local const std::unique_ptr<double[], Free> scratch(static_cast<double*>(
      ::operator new[](sizeof(double) * (kScratchImag + kScratchPoints), std::align_val_t{64})));
  return scratch.get();
}

// Every stage of a transform of n = 2^stages points, 1 <= stages <= kMaxStages, of the input in
// `in`, and the magnitudes of bins 0..half - 1 into out (which may be `in`: the input is read
// first), in blocks of 2^kB points and then columns. With kLanes, stages 1 to 3 run in vector
// lanes within the bit reversal, and later stages three at a time.
template <bool kLanes, int64_t kB>
ZE_ALWAYS_INLINE void PowerOfTwoBody(const double* in, double* xr, double* xi, int64_t n,
                                     int64_t stages, int64_t half, double g2, double* out) {
  const bool lanes = kLanes && stages >= 6;
  // The passes before the last work in the scratch arrays, the last one writes xr and xi.
  double* const sr = ScratchReal();
  double* const si = sr + kScratchImag;
  if (lanes) {
    BitReversedFirstStages(in, sr, si, stages);
  } else {
    BitReversedCopy(in, sr, n, stages);
  }
  const bool columns = stages > kB;
  BlockPass<kLanes, kB>(sr, si, columns ? sr : xr, columns ? si : xi, n, stages, half, g2, out,
                        lanes);
  if (columns) ColumnPass<kLanes, kB>(sr, si, xr, xi, n, stages, half, g2, out);
}

// The same loops compiled for four or eight lanes of doubles where the processor has them. No
// fused multiply-add (the file is built with contraction off): each product is rounded before
// its sum, as in the plain loops.
__attribute__((target("avx2"))) void PowerOfTwoAvx2(const double* in, double* xr, double* xi,
                                                    int64_t n, int64_t stages, int64_t half,
                                                    double g2, double* out) {
  PowerOfTwoBody<true, kAvx2BlockStages>(in, xr, xi, n, stages, half, g2, out);
}

__attribute__((target("avx512f"))) void PowerOfTwoAvx512(const double* in, double* xr, double* xi,
                                                         int64_t n, int64_t stages, int64_t half,
                                                         double g2, double* out) {
  PowerOfTwoBody<true, kBlockStages>(in, xr, xi, n, stages, half, g2, out);
}

void PowerOfTwoPlain(const double* in, double* xr, double* xi, int64_t n, int64_t stages,
                     int64_t half, double g2, double* out) {
  PowerOfTwoBody<false, kBlockStages>(in, xr, xi, n, stages, half, g2, out);
}

FftPath BestPath() {
  if (__builtin_cpu_supports("avx512f")) return FftPath::kAvx512;
  if (__builtin_cpu_supports("avx2")) return FftPath::kAvx2;
  return FftPath::kPlain;
}

std::atomic<FftPath>& ChosenPath() {
  static std::atomic<FftPath> path{BestPath()};
  return path;
}

void PowerOfTwo(const double* in, double* xr, double* xi, int64_t n, int64_t stages, int64_t half,
                double g2, double* out) {
  switch (ChosenPath().load(std::memory_order_relaxed)) {
    case FftPath::kAvx512:
      PowerOfTwoAvx512(in, xr, xi, n, stages, half, g2, out);
      break;
    case FftPath::kAvx2:
      PowerOfTwoAvx2(in, xr, xi, n, stages, half, g2, out);
      break;
    case FftPath::kPlain:
      PowerOfTwoPlain(in, xr, xi, n, stages, half, g2, out);
      break;
  }
}

// One stage of any length n, the last block possibly cut short at n.
void Stage(double* xr, double* xi, int64_t n, int64_t le, int64_t le2, Twiddles w) {
  for (int64_t b = 0; b < n; b += le) {
    Butterflies(xr + b, xi + b, xr + b + le2, xi + b + le2, w.re, w.im, std::min(le2, n - b));
  }
}

}  // namespace

FftPath SpectrumFftPath() { return ChosenPath().load(std::memory_order_relaxed); }

const char* FftPathName(FftPath path) {
  switch (path) {
    case FftPath::kAvx512:
      return "avx512f";
    case FftPath::kAvx2:
      return "avx2";
    case FftPath::kPlain:
      return "plain";
  }
  return "plain";
}

bool UseFftPath(FftPath path) {
  const bool supported = path == FftPath::kPlain ||
                         (path == FftPath::kAvx2 && __builtin_cpu_supports("avx2")) ||
                         (path == FftPath::kAvx512 && __builtin_cpu_supports("avx512f"));
  if (supported) ChosenPath().store(path, std::memory_order_relaxed);
  return supported;
}

double BinGain(int32_t bits, int64_t n) {
  return 2.0 / (std::pow(2.0, bits) * static_cast<double>(n) / 2.0);
}

void PrepareFftArrays(int32_t n, std::vector<double>& buffer, std::vector<double>& real,
                      std::vector<double>& imag) {
  if (n <= 0 || n > kFftMaxPoints) return;
  const size_t size = static_cast<size_t>(n) + 1;
  buffer.assign(size, 0.0);
  real.assign(size, 0.0);
  imag.assign(size, 0.0);
}

bool LoadFftInput(std::span<const int32_t> codes, const ChannelInfo* channel, int32_t points,
                  std::span<double> buffer) {
  if (channel == nullptr || points <= 0) return false;
  const size_t n = static_cast<size_t>(points);
  // Sample k of the run sits at codes[k], k from 1.
  const size_t held = codes.empty() ? 0 : codes.size() - 1;
  const size_t count = std::min({n, buffer.size(), held});
  // Both 32-bit integers are exact in double, and so is their difference: the same value as the
  // difference taken in 64-bit integers, in a loop that converts whole vectors at once.
  const double offset = static_cast<double>(channel->offset);
  const int32_t* code = codes.data() + 1;
  double* out = buffer.data();
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<double>(code[i]) - offset;
  return count == n;
}

bool ComputeFft(int32_t n32, int32_t bits, std::span<double> buffer, std::vector<double>& real,
                std::vector<double>& imag) {
  if (n32 <= 0 || n32 > kFftMaxPoints) return false;
  const int64_t n = n32;
  // Working copies with indices 0..N; index N takes part only for lengths that are not a power
  // of two, and is zero there as a freshly sized array would be.
  const size_t size = static_cast<size_t>(n) + 1;
  if (real.size() != size) real.assign(size, 0.0);
  if (imag.size() != size) imag.assign(size, 0.0);
  double* xr = real.data();
  double* xi = imag.data();
  xr[n] = 0.0;
  xi[n] = 0.0;

  const size_t count = static_cast<size_t>(n);
  const size_t loaded = std::min(count, buffer.size());
  if (loaded < count) {  // input shorter than the transform: copied as far as it goes
    std::copy_n(buffer.data(), loaded, xr);
    std::fill_n(xr + loaded, count - loaded, 0.0);
    std::fill_n(xi, count, 0.0);
    return false;
  }
  const int64_t half = RoundHalfEvenI64(static_cast<double>(n) / 2.0);
  const int64_t stages = RoundHalfEvenI64(std::log(static_cast<double>(n)) / std::log(2.0));
  const int64_t last = static_cast<int64_t>(size) - 1;  // highest index of the working arrays

  // The offered lengths, 2^m with m >= 1, take the fast paths; every other length runs the
  // literal loops with their checks (for N = 1 the counter's step Half is 0 from the start).
  const bool power_of_two = n >= 2 && std::has_single_bit(count);
  // Peak amplitude per bin, normalised to half the code range: G = 2 / (2^bits * N / 2).
  const double g = BinGain(bits, n);
  const double g2 = g * g;
  double* out = buffer.data();
  if (power_of_two) {
    // The stages write every imaginary part, and the magnitudes are taken as each block or
    // column of bins is done (the same expression as below, bin by bin).
    PowerOfTwo(buffer.data(), xr, xi, n, stages, half, g2, out);
    return true;
  }
  std::fill_n(xi, count, 0.0);
  std::copy_n(buffer.data(), count, xr);
  if (!BitReverseInPlace(xr, xi, n, half, last)) return false;

  // Butterflies. Within a stage every butterfly touches its own pair, and a butterfly of the next
  // stage needs only the two points it pairs, so running them in another order (a block at a
  // time, two stages per pass) does not change a bit of the result; the twiddles are the
  // recurrence's own sequence U_J, made once per stage. The arrays have index N, so every length
  // whose bit reversal ends (2^m and 2^m - 1) keeps its partners inside them; should a stage ever
  // reach past them, the transform stops before it.
  for (int64_t l = 1; l <= stages; ++l) {
    if (l > kMaxStages) return false;
    const int64_t le = int64_t{1} << l;
    const int64_t le2 = le / 2;
    if (StageLeavesArrays(n, last, le, le2)) return false;
    Stage(xr, xi, n, le, le2, StageTwiddles(l));
  }

  out[0] = std::sqrt((xi[0] * xi[0] + xr[0] * xr[0]) * g2) / 2.0;  // the DC bin is halved
  for (int64_t k = 1; k < half; ++k) out[k] = std::sqrt((xi[k] * xi[k] + xr[k] * xr[k]) * g2);
  return true;
}

SpectrumPeak FindSpectrumPeak(std::span<const double> magnitudes, int32_t n, int32_t previous_bin,
                              const ChannelInfo* channel, float sample_rate_hz) {
  // Bins 1 to N/2 - 2: neither DC nor the last computed bin is a candidate.
  const int64_t top = std::min<int64_t>(RoundHalfEvenI64(static_cast<double>(n) / 2.0 - 2.0),
                                        static_cast<int64_t>(magnitudes.size()) - 1);
  // The scan "if v > peak: peak = v, bin = k" from the start value ends with the largest v (a
  // value that is not a number never wins) at its first bin: found as that largest value over
  // eight interleaved running maxima, which do not wait on each other, then its first bin.
  const double* buf = magnitudes.data();
  std::array<float, 8> lane_peak;
  lane_peak.fill(kPeakStart);
  int64_t k = 1;
  for (; k + 8 <= top + 1; k += 8) {
    for (size_t t = 0; t < 8; ++t) {
      const float v = static_cast<float>(buf[k + static_cast<int64_t>(t)]);
      lane_peak[t] = v > lane_peak[t] ? v : lane_peak[t];
    }
  }
  float peak = kPeakStart;
  for (float v : lane_peak) peak = v > peak ? v : peak;
  for (; k <= top; ++k) {
    const float v = static_cast<float>(buf[k]);
    peak = v > peak ? v : peak;
  }
  int32_t peak_bin = previous_bin;
  if (peak > kPeakStart) {  // strictly greater: the lowest of equal bins stays
    for (int64_t j = 1; j <= top; ++j) {
      if (static_cast<float>(buf[j]) == peak) {
        peak_bin = static_cast<int32_t>(j);
        break;
      }
    }
  }
  if (top < 1) {  // too short for a candidate bin: no peak rather than the start value
    peak = 0.0f;
    peak_bin = 0;
  }

  SpectrumPeak r;
  r.peak = peak;
  r.peak_bin = peak_bin;
  const double scale = channel != nullptr ? channel->scale : 0.0;
  r.bin_hz = n != 0 ? static_cast<float>(static_cast<double>(sample_rate_hz) / n) : 0.0f;
  r.peak_units = static_cast<float>(BinAmplitude(static_cast<double>(r.peak), scale));
  r.peak_hz = static_cast<float>(static_cast<double>(r.peak_bin) * r.bin_hz);
  return r;
}

float SpectrumAutoYScale(float peak) {
  // A transform that stopped early leaves codes, which may be negative.
  float y_scale = 2.0f * peak;
  if (y_scale > 1.0f) y_scale = 1.0f;
  if (!(y_scale > 0.0f)) y_scale = kMinYScale;
  return y_scale;
}

std::optional<SpectrumPeak> ComputeSpectrum(const SpectrumInput& in, std::span<double> buffer,
                                            std::vector<double>& real, std::vector<double>& imag) {
  if (in.sample_count == 0) return std::nullopt;
  if (in.channel == nullptr) return std::nullopt;
  LoadFftInput(in.codes, in.channel, in.points, buffer);
  ComputeFft(in.points, in.bits, buffer, real, imag);
  return FindSpectrumPeak(buffer, in.points, in.previous_bin, in.channel, in.sample_rate_hz);
}
