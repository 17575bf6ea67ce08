#include "analysis/spectrum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The twiddle recurrence has always started from this value of pi, not the full-precision one.
constexpr double kFftPi = 3.14159265;
// Half the 12-bit code range: a magnitude of 1.0 is this many codes peak.
constexpr double kHalfRangeCodes = 2047.5;
constexpr float kPeakStart = -9999.0f;
constexpr float kMinYScale = 0.001f;

// v rounded to the nearest integer, ties to even (the default rounding mode of the FPU).
int64_t RoundHalfEvenI64(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

const ChannelInfo* SelectedChannel(const ProgramState& s) {
  if (s.InputSelect < 0 || static_cast<size_t>(s.InputSelect) >= s.ChannelTable.size()) {
    return nullptr;
  }
  return &s.ChannelTable[static_cast<size_t>(s.InputSelect)];
}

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

// The same counter for n = 2^m, m >= 1, where it visits every index once and the swaps pair
// i with j: out[i] = in[j] gives the same array in one pass, reading at random and writing in
// order (the imaginary parts are all zero before the reversal).
void BitReversedCopy(const double* __restrict in, double* __restrict out, int64_t n, int64_t half) {
  int64_t j = -half;
  for (int64_t i = 0; i < n; ++i) {
    int64_t k = half;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
    out[i] = in[j];
  }
}

// Groups per tile of a late stage: the tile's twiddles (two buffers of 2 x 256 doubles on the
// stack) and its data stay in L1.
constexpr int64_t kTwiddleTile = 256;

// U = U * S, the one source of twiddle factors (no sine or cosine tables).
inline void NextTwiddle(double& ur, double& ui, double sr, double si) {
  const double old_ur = ur;
  ur = sr * ur - si * ui;
  ui = sr * ui + si * old_ur;
}

// Butterflies of one block over m consecutive groups: X[I] and X[I + LE2] with twiddle w.
inline void Butterflies(double* __restrict ar, double* __restrict ai, double* __restrict pr,
                        double* __restrict pi, const double* __restrict wr,
                        const double* __restrict wi, int64_t m) {
  for (int64_t t = 0; t < m; ++t) {
    const double br = pr[t];
    const double bi = pi[t];
    const double tr = wr[t] * br - wi[t] * bi;
    const double ti = wi[t] * br + wr[t] * bi;
    const double xr = ar[t];
    const double xi = ai[t];
    pr[t] = xr - tr;
    pi[t] = xi - ti;
    ar[t] = xr + tr;
    ai[t] = xi + ti;
  }
}

// Whether the stage's last butterfly, the largest I < n with I mod LE < LE2, has its partner
// I + LE2 past index last.
bool StageLeavesArrays(int64_t n, int64_t last, int64_t le, int64_t le2) {
  const int64_t block = (n - 1) / le * le;
  const int64_t i_max = (n - 1 - block < le2) ? n - 1 : block + le2 - 1;
  return i_max + le2 > last;
}

// Butterflies of the blocks [b, b + LE) for b from begin to end, LE2 groups each; the usual
// group counts get a loop the compiler can unroll.
template <int64_t kGroups>
void FixedBlocks(double* xr, double* xi, int64_t begin, int64_t end, const double* wr,
                 const double* wi) {
  for (int64_t b = begin; b < end; b += 2 * kGroups) {
    Butterflies(xr + b, xi + b, xr + b + kGroups, xi + b + kGroups, wr, wi, kGroups);
  }
}

void Blocks(double* xr, double* xi, int64_t begin, int64_t end, int64_t le2, const double* wr,
            const double* wi) {
  switch (le2) {
    case 1:
      return FixedBlocks<1>(xr, xi, begin, end, wr, wi);
    case 2:
      return FixedBlocks<2>(xr, xi, begin, end, wr, wi);
    case 4:
      return FixedBlocks<4>(xr, xi, begin, end, wr, wi);
    default:
      for (int64_t b = begin; b < end; b += 2 * le2) {
        Butterflies(xr + b, xi + b, xr + b + le2, xi + b + le2, wr, wi, le2);
      }
  }
}

// The twiddle factors of stage l: U = U * S from U = 1, LE2 of them.
void StageTwiddles(int64_t l, double* wr, double* wi) {
  const int64_t le2 = int64_t{1} << (l - 1);
  const double angle = kFftPi / static_cast<double>(le2);
  const double sr = std::cos(angle);
  const double si = -std::sin(angle);
  double ur = 1.0;
  double ui = 0.0;
  for (int64_t t = 0; t < le2; ++t) {
    wr[t] = ur;
    wi[t] = ui;
    NextTwiddle(ur, ui, sr, si);
  }
}

// The first stages of a power-of-two transform, LE up to 2^kBlockStages: they pair points
// within blocks of that size, so each block goes through all of them while it sits in L1
// (16 KB of the two arrays). Twiddles per stage come from the recurrence once.
constexpr int64_t kBlockStages = 10;

int64_t BlockedStages(double* xr, double* xi, int64_t n, int64_t stages) {
  const int64_t blocked = std::min(stages, kBlockStages);
  // Stage l's twiddles at [LE2 - 1, 2 LE2 - 1).
  double wr[int64_t{1} << kBlockStages];
  double wi[int64_t{1} << kBlockStages];
  for (int64_t l = 1; l <= blocked; ++l) {
    const int64_t le2 = int64_t{1} << (l - 1);
    StageTwiddles(l, wr + le2 - 1, wi + le2 - 1);
  }
  const int64_t block = int64_t{1} << blocked;
  for (int64_t b0 = 0; b0 < n; b0 += block) {
    for (int64_t l = 1; l <= blocked; ++l) {
      const int64_t le2 = int64_t{1} << (l - 1);
      Blocks(xr, xi, b0, b0 + block, le2, wr + le2 - 1, wi + le2 - 1);
    }
  }
  return blocked;
}

// The first block's butterflies of a tile (m of them, twiddles w) while the recurrence makes the
// next tile's twiddles (next of them into nw, U advanced): the serial twiddle chain runs in the
// shadow of the butterflies instead of after them.
void ButterfliesWithNextTwiddles(double* xr, double* xi, int64_t b, int64_t le2, const double* wr,
                                 const double* wi, int64_t m, double* __restrict nwr,
                                 double* __restrict nwi, int64_t next, double& ur, double& ui,
                                 double sr, double si) {
  const int64_t both = std::min(m, next);
  double u_r = ur;
  double u_i = ui;
  for (int64_t t = 0; t < both; ++t) {
    Butterflies(xr + b + t, xi + b + t, xr + b + le2 + t, xi + b + le2 + t, wr + t, wi + t, 1);
    nwr[t] = u_r;
    nwi[t] = u_i;
    NextTwiddle(u_r, u_i, sr, si);
  }
  for (int64_t t = both; t < next; ++t) {
    nwr[t] = u_r;
    nwi[t] = u_i;
    NextTwiddle(u_r, u_i, sr, si);
  }
  ur = u_r;
  ui = u_i;
  Butterflies(xr + b + both, xi + b + both, xr + b + le2 + both, xi + b + le2 + both, wr + both,
              wi + both, m - both);
}

// One stage tiled for the cache: per tile of groups, every block's butterflies of that tile,
// contiguous in memory, with the twiddles of the tile from the recurrence.
void Stage(double* xr, double* xi, int64_t n, int64_t le, int64_t le2, double sr, double si) {
  double wr[2][kTwiddleTile];
  double wi[2][kTwiddleTile];
  double ur = 1.0;
  double ui = 0.0;
  int64_t cur = 0;
  const int64_t first = std::min(kTwiddleTile, le2);
  for (int64_t t = 0; t < first; ++t) {
    wr[cur][t] = ur;
    wi[cur][t] = ui;
    NextTwiddle(ur, ui, sr, si);
  }
  for (int64_t j0 = 0; j0 < le2; j0 += kTwiddleTile, cur ^= 1) {
    const int64_t count = std::min(kTwiddleTile, le2 - j0);
    const int64_t next = std::min(kTwiddleTile, le2 - j0 - count);
    // b: the first of the tile's groups in each block; the last block may end early.
    ButterfliesWithNextTwiddles(xr, xi, j0, le2, wr[cur], wi[cur], std::min(count, n - j0),
                                wr[cur ^ 1], wi[cur ^ 1], next, ur, ui, sr, si);
    for (int64_t b = j0 + le; b < n; b += le) {
      Butterflies(xr + b, xi + b, xr + b + le2, xi + b + le2, wr[cur], wi[cur],
                  std::min(count, n - b));
    }
  }
}

}  // namespace

void PrepareFftArrays(ProgramState& s) {
  const int32_t n = s.PlotSamples;
  if (n <= 0 || n > kFftMaxPoints) return;
  const size_t size = static_cast<size_t>(n) + 1;
  s.FftBuffer.assign(size, 0.0);
  s.FftReal.assign(size, 0.0);
  s.FftImag.assign(size, 0.0);
}

bool LoadFftInput(ProgramState& s) {
  const ChannelInfo* channel = SelectedChannel(s);
  if (channel == nullptr || s.PlotSamples <= 0) return false;
  const size_t n = static_cast<size_t>(s.PlotSamples);
  // Sample k of the run sits at CodeBuf[k], k from 1.
  const size_t codes = s.CodeBuf.empty() ? 0 : s.CodeBuf.size() - 1;
  const size_t count = std::min({n, s.FftBuffer.size(), codes});
  const int64_t offset = channel->offset;
  const int32_t* code = s.CodeBuf.data() + 1;
  double* out = s.FftBuffer.data();
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<double>(code[i] - offset);
  return count == n;
}

bool ComputeFft(ProgramState& s) {
  const int32_t n32 = s.PlotSamples;
  if (n32 <= 0 || n32 > kFftMaxPoints) return false;
  const int64_t n = n32;
  // Working copies with indices 0..N; index N takes part only for lengths that are not a power
  // of two, and is zero there as a freshly sized array would be.
  const size_t size = static_cast<size_t>(n) + 1;
  if (s.FftReal.size() != size) s.FftReal.assign(size, 0.0);
  if (s.FftImag.size() != size) s.FftImag.assign(size, 0.0);
  double* xr = s.FftReal.data();
  double* xi = s.FftImag.data();
  xr[n] = 0.0;
  xi[n] = 0.0;

  const size_t count = static_cast<size_t>(n);
  const size_t loaded = std::min(count, s.FftBuffer.size());
  if (loaded < count) {  // input shorter than the transform: copied as far as it goes
    std::copy_n(s.FftBuffer.data(), loaded, xr);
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
    BitReversedCopy(s.FftBuffer.data(), xr, n, half);
  } else {
    std::copy_n(s.FftBuffer.data(), count, xr);
    if (!BitReverseInPlace(xr, xi, n, half, last)) return false;
  }

  // Butterflies, stage by stage. Within a stage every butterfly touches its own pair, so their
  // order does not change a bit of the result; only the twiddle sequence U_J must come from the
  // recurrence in J order. The arrays have index N, so every length whose bit reversal ends
  // (2^m and 2^m - 1) keeps its partners inside them; should a stage ever reach past them, the
  // transform stops before it.
  const int64_t first = power_of_two ? BlockedStages(xr, xi, n, stages) + 1 : 1;
  for (int64_t l = first; l <= stages; ++l) {
    const int64_t le = int64_t{1} << l;
    const int64_t le2 = le / 2;
    const double angle = kFftPi / static_cast<double>(le2);
    const double sr = std::cos(angle);
    const double si = -std::sin(angle);
    if (StageLeavesArrays(n, last, le, le2)) return false;
    Stage(xr, xi, n, le, le2, sr, si);
  }

  // Peak amplitude per bin, normalised to half the code range: G = 2 / (2^bits * N / 2).
  const double g = 2.0 / (std::pow(2.0, s.FftBits) * static_cast<double>(n) / 2.0);
  const double g2 = g * g;
  double* out = s.FftBuffer.data();
  out[0] = std::sqrt((xi[0] * xi[0] + xr[0] * xr[0]) * g2) / 2.0;  // the DC bin is halved
  for (int64_t k = 1; k < half; ++k) out[k] = std::sqrt((xi[k] * xi[k] + xr[k] * xr[k]) * g2);
  return true;
}

void FindSpectrumPeak(ProgramState& s) {
  const int32_t n = s.PlotSamples;
  // Bins 1 to N/2 - 2: neither DC nor the last computed bin is a candidate.
  const int64_t top = std::min<int64_t>(RoundHalfEvenI64(static_cast<double>(n) / 2.0 - 2.0),
                                        static_cast<int64_t>(s.FftBuffer.size()) - 1);
  float peak = kPeakStart;
  int32_t peak_bin = s.FftPeakBin;
  for (int64_t k = 1; k <= top; ++k) {
    const float v = static_cast<float>(s.FftBuffer[static_cast<size_t>(k)]);
    if (v > peak) {  // strictly greater: the lowest of equal bins stays
      peak = v;
      peak_bin = static_cast<int32_t>(k);
    }
  }
  if (top < 1) {  // too short for a candidate bin: no peak rather than the start value
    peak = 0.0f;
    peak_bin = 0;
  }
  s.FftPeak = peak;
  s.FftPeakBin = peak_bin;

  // Automatic Y full scale: the peak at half height, at most full scale. Never 0 or below: the
  // plot divides by it (a transform that stopped early leaves codes, which may be negative).
  float y_scale = 2.0f * s.FftPeak;
  if (y_scale > 1.0f) y_scale = 1.0f;
  if (!(y_scale > 0.0f)) y_scale = kMinYScale;
  s.FftYScale = y_scale;

  const ChannelInfo* channel = SelectedChannel(s);
  const double scale = channel != nullptr ? channel->scale : 0.0;
  s.FftBinHz = n != 0 ? static_cast<float>(static_cast<double>(s.SampleRateHz) / n) : 0.0f;
  s.FftPeakUnits = static_cast<float>(scale * (static_cast<double>(s.FftPeak) * kHalfRangeCodes));
  s.FftPeakHz = static_cast<float>(static_cast<double>(s.FftPeakBin) * s.FftBinHz);
}

bool ComputeSpectrum(ProgramState& s) {
  if (s.SampleCount == 0) return false;
  if (SelectedChannel(s) == nullptr) return false;
  LoadFftInput(s);
  ComputeFft(s);
  FindSpectrumPeak(s);
  return true;
}
