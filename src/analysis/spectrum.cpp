#include "analysis/spectrum.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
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
    const double b_r = (br);                 \
    const double b_i = (bi);                 \
    const double t_r = (wr)*b_r - (wi)*b_i;  \
    const double t_i = (wi)*b_r + (wr)*b_i;  \
    const double a_r = (ar);                 \
    const double a_i = (ai);                 \
    (br) = a_r - t_r;                        \
    (bi) = a_i - t_i;                        \
    (ar) = a_r + t_r;                        \
    (ai) = a_i + t_i;                        \
  } while (0)

// Butterflies of one block over m consecutive groups: X[I] and X[I + LE2] with twiddle w.
ZE_ALWAYS_INLINE void Butterflies(double* __restrict ar, double* __restrict ai,
                                  double* __restrict pr, double* __restrict pi,
                                  const double* __restrict wr, const double* __restrict wi,
                                  int64_t m) {
  for (int64_t t = 0; t < m; ++t) ZE_BUTTERFLY(ar[t], ai[t], pr[t], pi[t], wr[t], wi[t]);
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
  for (int64_t t = 0; t < m; ++t) {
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

// Stage l alone (LE2 = le2) over the blocks of 2 le2 points in [begin, end).
ZE_ALWAYS_INLINE void OneStage(double* xr, double* xi, int64_t begin, int64_t end, int64_t le2,
                               Twiddles w) {
  for (int64_t b = begin; b < end; b += 2 * le2) {
    Butterflies(xr + b, xi + b, xr + b + le2, xi + b + le2, w.re, w.im, le2);
  }
}

// The first stages of a power-of-two transform, LE up to 2^kBlockStages: they pair points
// within blocks of that size, so each block goes through all of them while it sits in L1
// (16 KB of the two arrays).
constexpr int64_t kBlockStages = 10;

// Stages from..to (inclusive) over [begin, end), two at a time where two remain.
ZE_ALWAYS_INLINE void StagePasses(double* xr, double* xi, int64_t begin, int64_t end, int64_t from,
                                  int64_t to) {
  int64_t l = from;
  if (l == 1 && to >= 2) {
    FirstTwoStages(xr, xi, begin, end, StageTwiddles(1), StageTwiddles(2));
    l = 3;
  }
  for (; l + 1 <= to; l += 2) {
    TwoStages(xr, xi, begin, end, int64_t{1} << (l - 1), StageTwiddles(l), StageTwiddles(l + 1));
  }
  if (l == to) OneStage(xr, xi, begin, end, int64_t{1} << (l - 1), StageTwiddles(l));
}

// Every stage of a transform of n = 2^stages points, stages >= 1, after the bit reversal.
ZE_ALWAYS_INLINE void PowerOfTwoStagesBody(double* xr, double* xi, int64_t n, int64_t stages) {
  const int64_t blocked = std::min(stages, kBlockStages);
  const int64_t block = int64_t{1} << blocked;
  for (int64_t b0 = 0; b0 < n; b0 += block) StagePasses(xr, xi, b0, b0 + block, 1, blocked);
  if (blocked < stages) StagePasses(xr, xi, 0, n, blocked + 1, stages);
}

// The same loops compiled for four lanes of doubles where the processor has them. No fused
// multiply-add: each product is rounded before its sum, as in the plain loops.
__attribute__((target("avx2"))) void PowerOfTwoStagesAvx2(double* xr, double* xi, int64_t n,
                                                          int64_t stages) {
  PowerOfTwoStagesBody(xr, xi, n, stages);
}

__attribute__((target("avx512f"))) void PowerOfTwoStagesAvx512(double* xr, double* xi, int64_t n,
                                                               int64_t stages) {
  PowerOfTwoStagesBody(xr, xi, n, stages);
}

void PowerOfTwoStagesPlain(double* xr, double* xi, int64_t n, int64_t stages) {
  PowerOfTwoStagesBody(xr, xi, n, stages);
}

void PowerOfTwoStages(double* xr, double* xi, int64_t n, int64_t stages) {
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx512) {
    PowerOfTwoStagesAvx512(xr, xi, n, stages);
  } else if (avx2) {
    PowerOfTwoStagesAvx2(xr, xi, n, stages);
  } else {
    PowerOfTwoStagesPlain(xr, xi, n, stages);
  }
}

// One stage of any length n, the last block possibly cut short at n.
void Stage(double* xr, double* xi, int64_t n, int64_t le, int64_t le2, Twiddles w) {
  for (int64_t b = 0; b < n; b += le) {
    Butterflies(xr + b, xi + b, xr + b + le2, xi + b + le2, w.re, w.im, std::min(le2, n - b));
  }
}

}  // namespace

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
  std::fill_n(xi, count, 0.0);
  if (power_of_two) {
    BitReversedCopy(buffer.data(), xr, n, stages);
  } else {
    std::copy_n(buffer.data(), count, xr);
    if (!BitReverseInPlace(xr, xi, n, half, last)) return false;
  }

  // Butterflies. Within a stage every butterfly touches its own pair, and a butterfly of the next
  // stage needs only the two points it pairs, so running them in another order (a block at a
  // time, two stages per pass) does not change a bit of the result; the twiddles are the
  // recurrence's own sequence U_J, made once per stage. The arrays have index N, so every length
  // whose bit reversal ends (2^m and 2^m - 1) keeps its partners inside them; should a stage ever
  // reach past them, the transform stops before it.
  if (power_of_two) {
    PowerOfTwoStages(xr, xi, n, stages);
  } else {
    for (int64_t l = 1; l <= stages; ++l) {
      if (l > kMaxStages) return false;
      const int64_t le = int64_t{1} << l;
      const int64_t le2 = le / 2;
      if (StageLeavesArrays(n, last, le, le2)) return false;
      Stage(xr, xi, n, le, le2, StageTwiddles(l));
    }
  }

  // Peak amplitude per bin, normalised to half the code range: G = 2 / (2^bits * N / 2).
  const double g = BinGain(bits, n);
  const double g2 = g * g;
  double* out = buffer.data();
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
