/*
 * Averages the power spectra of windowed, half-overlapped segments into a one-sided noise density,
 * and supplies the real FFT this runs on. Both WelchPsd overloads share one template, which checks
 * the segment length, builds the window, feeds a RealFft two segments at a time and scales the
 * summed power. The RealFft constructor makes the twiddle and bit-reversal tables, while those for
 * pairs wait for the first pair. Pair power gathers inside the object in the transform's own order
 * until TakePairPower sorts it into bins, so that call must follow the last pair. The work buffers
 * are members, so calls on one object must not overlap.
 */
#include "analysis/psd.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/cpu_features.h"
#include "analysis/fft_stages.h"

namespace analysis {

namespace {

constexpr double kPi = std::numbers::pi;

// Clearing the lowest set bit leaves nothing of a power of two: 16 & 15 is 0, 24 & 23 is 16. Zero
// would pass that test too, hence n > 0.
bool PowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

template <typename T>
std::optional<PsdResult> Welch(std::span<const T> x, double fs, const PsdOptions& o) {
  const auto n = static_cast<int64_t>(x.size());
  // Written as !(fs > 0) so that a NaN rate is refused as well.
  if (!(fs > 0) || !std::isfinite(fs)) return std::nullopt;
  const int64_t len = o.segment == 0 ? DefaultPsdSegment(n, fs) : o.segment;
  // DefaultPsdSegment gives 0 for a record that is too short, and 0 is no valid segment, so that
  // case ends here too.
  if (!ValidPsdSegment(len) || n < len) return std::nullopt;
  const int64_t step = len / 2;
  const int64_t half = len / 2;

  PsdResult r;
  r.segment = len;
  // Whole segments only: 4096 samples in segments of 1024, step 512, give 3072 / 512 + 1 = 7.
  // Samples past the last whole segment are left out.
  r.segments = (n - len) / step + 1;
  r.sample_rate_hz = fs;
  r.bin_hz = fs / static_cast<double>(len);

  // Periodic Hann: its sums give the density scale and the noise bandwidth.
  std::vector<double> w(static_cast<size_t>(len));
  double s1 = 0.0;
  double s2 = 0.0;
  for (int64_t i = 0; i < len; ++i) {
    const double v = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / len);
    w[static_cast<size_t>(i)] = v;
    s1 += v;
    s2 += v * v;
  }
  // Over a full period s1 is len / 2 and s2 is 3 len / 8, so this comes to 1.5 x fs / len.
  r.enbw_hz = fs * s2 / (s1 * s1);

  RealFft fft(len);
  std::vector<double> acc(static_cast<size_t>(half + 1), 0.0);
  const auto segment = [&](int64_t k) {
    return x.subspan(static_cast<size_t>(k * step), static_cast<size_t>(len));
  };
  // Two segments per complex transform; an odd one out alone.
  int64_t k = 0;
  // With 7 segments the pairs are 0-1, 2-3 and 4-5, and k stops at 6 for the single call below.
  // With one segment no pair is made and TakePairPower adds nothing.
  for (; k + 1 < r.segments; k += 2) fft.AddSegmentPairPower(segment(k), segment(k + 1), w);
  fft.TakePairPower(acc);
  if (k < r.segments) fft.AddSegmentPower(segment(k), w, acc);

  // Dividing by the segment count makes the sum an average; fs x s2 takes out the window's power
  // and turns it into a density per Hz.
  const double scale = 1.0 / (fs * s2 * static_cast<double>(r.segments));
  r.freq_hz.resize(static_cast<size_t>(half + 1));
  r.psd.resize(static_cast<size_t>(half + 1));
  r.asd.resize(static_cast<size_t>(half + 1));
  for (int64_t j = 0; j <= half; ++j) {
    const auto u = static_cast<size_t>(j);
    // One-sided: every bin but DC and Nyquist carries its negative-frequency twin.
    const double p = acc[u] * scale * (j == 0 || j == half ? 1.0 : 2.0);
    r.freq_hz[u] = static_cast<double>(j) * r.bin_hz;
    r.psd[u] = p;
    r.asd[u] = std::sqrt(p);
  }

  r.band_lo_hz = o.band_lo_hz;
  r.band_hi_hz = o.band_hi_hz;
  double band = 0.0;
  // Starts at bin 1, so DC stays out of the band even when band_lo_hz is 0.
  for (int64_t j = 1; j <= half; ++j) {
    const double f = r.freq_hz[static_cast<size_t>(j)];
    if (f < o.band_lo_hz || f > o.band_hi_hz) continue;
    band += r.psd[static_cast<size_t>(j)];
    ++r.band_bins;
  }
  // The mean is taken over power and the root last: densities 3 and 4 give sqrt(12.5) = 3.54, not
  // 3.5.
  if (r.band_bins > 0) r.band_mean = std::sqrt(band / static_cast<double>(r.band_bins));

  // A copy, because the selection below reorders its input and r.asd must stay in bin order.
  std::vector<double> inner(r.asd.begin() + 1, r.asd.end() - 1);
  if (!inner.empty()) {
    const size_t mid = inner.size() / 2;
    // Only the middle value needs its sorted place, so a selection does instead of a full sort: of
    // 7 values, index 3 has three on either side.
    std::nth_element(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(mid), inner.end());
    double m = inner[mid];
    if (inner.size() % 2 == 0) {
      m = 0.5 *
          (m + *std::max_element(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(mid)));
    }
    r.floor = m;
  }
  return r;
}

}  // namespace

bool ValidPsdSegment(int64_t segment) {
  return PowerOfTwo(segment) && segment >= kPsdShortestSegment && segment <= kPsdLongestSegment;
}

int64_t DefaultPsdSegment(int64_t n, double sample_rate_hz) {
  if (n < kPsdShortestSegment) return 0;
  int64_t len = kPsdShortestSegment;
  // At 1000 Hz this is about 10000, so len grows to 16384. If the record holds 10000 samples, the
  // second loop halves it to 2048, since eight half-overlapped segments span nine half-lengths:
  // 2048 x 9 / 2 = 9216 fits. An unusable rate gives 0 and so the shortest segment.
  const double want = sample_rate_hz > 0 && std::isfinite(sample_rate_hz)
                          ? sample_rate_hz / kPsdDefaultResolutionHz
                          : 0.0;
  while (static_cast<double>(len) < want && len < kPsdLongestSegment) len *= 2;
  // A record too short for that is cut to a segment it holds kPsdLeastSegments times over.
  while (len > kPsdShortestSegment && len * (kPsdLeastSegments + 1) / 2 > n) len /= 2;
  return len;
}

std::optional<PsdResult> WelchPsd(std::span<const float> values, double sample_rate_hz,
                                  const PsdOptions& options) {
  return Welch(values, sample_rate_hz, options);
}

std::optional<PsdResult> WelchPsd(std::span<const double> values, double sample_rate_hz,
                                  const PsdOptions& options) {
  return Welch(values, sample_rate_hz, options);
}

RealFft::RealFft(int64_t n, bool generic) : n_(n), h_(n / 2), avx2_(!generic && HasAvx2Fma()) {
  const auto h = static_cast<size_t>(h_);
  tw_re_.assign(h, 1.0);
  tw_im_.assign(h, 0.0);
  // For h = 8 the stages of half-length 1, 2 and 4 fill entries 1, 2-3 and 4-7; entry 0 keeps its
  // 1. Each angle is computed directly, so no rounding error builds up along the table.
  for (size_t len = 1; len < h; len *= 2) {
    for (size_t k = 0; k < len; ++k) {
      const double a = -kPi * static_cast<double>(k) / static_cast<double>(len);
      tw_re_[len + k] = std::cos(a);
      tw_im_[len + k] = std::sin(a);
    }
  }
  // h / 2 + 1 entries are enough because Forward joins bins j and h - j with one twiddle.
  post_re_.resize(h / 2 + 1);
  post_im_.resize(h / 2 + 1);
  for (size_t j = 0; j <= h / 2; ++j) {
    const double a = -2.0 * kPi * static_cast<double>(j) / static_cast<double>(n_);
    post_re_[j] = std::cos(a);
    post_im_[j] = std::sin(a);
  }
  zr_.resize(h);
  zi_.resize(h);
  // The stages leave bin k at the bit reversal of k.
  rev_.assign(h, 0);
  int bits = 0;
  while ((size_t{1} << bits) < h) ++bits;
  for (size_t k = 0; k < h; ++k) {
    uint32_t r = 0;
    // Bit b moves to bits - 1 - b: for h = 8, 3 (011) becomes 6 (110).
    for (int b = 0; b < bits; ++b) r |= static_cast<uint32_t>((k >> b) & 1U) << (bits - 1 - b);
    rev_[k] = r;
  }
}

void RealFft::Forward(std::span<double> x, std::span<double> re, std::span<double> im) {
  const auto h = static_cast<size_t>(h_);
  // A short span leaves re and im untouched, with no sign to the caller.
  if (h < 2 || x.size() < 2 * h || re.size() < h + 1 || im.size() < h + 1) return;
  double* ar = zr_.data();
  double* ai = zi_.data();
  // Even samples as the real parts, odd as the imaginary.
  for (size_t i = 0; i < h; ++i) {
    ar[i] = x[2 * i];
    ai[i] = x[2 * i + 1];
  }
  if (avx2_) {
    detail::FftStagesAvx2(ar, ai, h, tw_re_.data(), tw_im_.data());
  } else {
    detail::FftStagesGeneric(ar, ai, h, tw_re_.data(), tw_im_.data());
  }
  // Split the half-length transform into the even and odd samples' spectra and join them.
  const uint32_t* rev = rev_.data();
  // At bin 0 both half spectra are real, the even one in ar[0] and the odd one in ai[0]. Their
  // twiddle is 1 at DC and -1 at Nyquist, hence sum and difference. Index 0 is its own bit
  // reversal, so no lookup is needed.
  re[0] = ar[0] + ai[0];
  im[0] = 0.0;
  re[h] = ar[0] - ai[0];
  im[h] = 0.0;
  // Each turn writes two bins. At j = h / 2 they are the same bin, and both writes agree up to
  // rounding.
  for (size_t j = 1; j <= h / 2; ++j) {
    const size_t k = h - j;
    const size_t pj = rev[j];
    const size_t pk = rev[k];
    // The even spectrum is (Z[j] + conj Z[h-j]) / 2 = (er, ei).
    const double er = 0.5 * (ar[pj] + ar[pk]);
    const double ei = 0.5 * (ai[pj] - ai[pk]);
    const double dr = 0.5 * (ar[pj] - ar[pk]);
    const double di = 0.5 * (ai[pj] + ai[pk]);
    // The odd spectrum is (Z[j] - conj Z[h-j]) / 2i = (di, -dr).
    const double orr = di;
    const double oi = -dr;
    const double wr = post_re_[j];
    const double wi = post_im_[j];
    const double tr = wr * orr - wi * oi;
    const double ti = wr * oi + wi * orr;
    re[j] = er + tr;
    im[j] = ei + ti;
    // Bin h - j: E and O there are the conjugates of E and -conj(O) here, the twiddle -conj(W).
    re[k] = er - tr;
    im[k] = -ei + ti;
  }
}

template <typename T>
void RealFft::AddPower(std::span<const T> seg, std::span<const double> window,
                       std::span<double> acc) {
  const auto h = static_cast<size_t>(h_);
  if (h < 2 || seg.size() < 2 * h || window.size() < 2 * h || acc.size() < h + 1) return;
  // The plan only borrows pointers to this object's tables and to the zr_ and zi_ that Forward
  // also uses.
  detail::SegmentPlan p;
  p.h = h;
  p.tw_re = tw_re_.data();
  p.tw_im = tw_im_.data();
  p.post_re = post_re_.data();
  p.post_im = post_im_.data();
  p.rev = rev_.data();
  p.window = window.data();
  p.zr = zr_.data();
  p.zi = zi_.data();
  if (avx2_) {
    detail::SegmentPowerAvx2(p, seg.data(), acc.data());
  } else {
    detail::SegmentPowerGeneric(p, seg.data(), acc.data());
  }
}

void RealFft::AddSegmentPower(std::span<const float> seg, std::span<const double> window,
                              std::span<double> acc) {
  AddPower(seg, window, acc);
}

void RealFft::AddSegmentPower(std::span<const double> seg, std::span<const double> window,
                              std::span<double> acc) {
  AddPower(seg, window, acc);
}

namespace {

// The same reversal as in the constructor, for a length of its own: 4 gives 0, 2, 1, 3. It is its
// own inverse, so one table maps row to bin and bin to row.
std::vector<uint32_t> BitReversal(size_t len) {
  std::vector<uint32_t> rev(len, 0);
  int bits = 0;
  while ((size_t{1} << bits) < len) ++bits;
  for (size_t k = 0; k < len; ++k) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b) r |= static_cast<uint32_t>((k >> b) & 1U) << (bits - 1 - b);
    rev[k] = r;
  }
  return rev;
}

}  // namespace

void RealFft::PreparePairs() {
  const auto n = static_cast<size_t>(n_);
  if (rows_ != 0 || n < 16) return;
  // rows <= cols, both powers of two: 256 x 256 for a 65536-point segment.
  size_t rows = 1;
  while (rows * rows * 4 <= n) rows *= 2;
  // An odd power of two gives twice as many columns as rows: 2048 points make 32 x 64.
  const size_t cols = n / rows;
  // Four rows and a cache line more: groups at power-of-two distances would share the cache's
  // sets.
  const size_t stride = 4 * cols + 8;
  const std::vector<uint32_t> rev_rows = BitReversal(rows);
  const std::vector<uint32_t> rev_cols = BitReversal(cols);
  // Row r holds the bin k1 = rev_rows[r] after the first step.
  const auto root = [n](size_t m, double& re, double& im) {
    const double a = -2.0 * kPi * static_cast<double>(m % n) / static_cast<double>(n);
    re = std::cos(a);
    im = std::sin(a);
  };
  // The factor for column c0 + v splits into one for c0 and one for v. Storing them apart takes n
  // / 4 + 4 x rows entries, 17408 instead of 65536 for a 65536-point segment.
  col_tw_re_.resize(n / 4);
  col_tw_im_.resize(n / 4);
  for (size_t c0 = 0; c0 < cols; c0 += 4) {
    for (size_t r = 0; r < rows; ++r) {
      root(c0 * rev_rows[r], col_tw_re_[c0 / 4 * rows + r], col_tw_im_[c0 / 4 * rows + r]);
    }
  }
  step_tw_re_.resize(rows * 4);
  step_tw_im_.resize(rows * 4);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t v = 0; v < 4; ++v)
      root(v * rev_rows[r], step_tw_re_[4 * r + v], step_tw_im_[4 * r + v]);
  }
  yr_.assign(rows / 4 * stride, 0.0);
  yi_.assign(rows / 4 * stride, 0.0);
  br_.assign(rows * 4, 0.0);
  bi_.assign(rows * 4, 0.0);
  // All n bins are kept: two real segments packed as one complex signal have no mirrored spectrum.
  pair_power_.assign(n, 0.0);
  pair_pos_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t row = rev_rows[k % rows];
    // Rows lie interleaved in fours, without the stride's padding. For n = 16, bin 6 has k % 4 =
    // 2, so row 1, and k / 4 = 1, so column 2: place 4 x 2 + 1 = 9.
    pair_pos_[k] = static_cast<uint32_t>((row / 4) * 4 * cols + 4 * rev_cols[k / rows] + row % 4);
  }
  // Set last, since a nonzero rows_ marks the tables as made; if an allocation throws earlier, the
  // next call starts over.
  rows_ = rows;
  cols_ = cols;
  stride_ = stride;
}

template <typename T>
void RealFft::AddPairPower(std::span<const T> a, std::span<const T> b,
                           std::span<const double> window) {
  const auto n = static_cast<size_t>(n_);
  if (n < 16 || a.size() < n || b.size() < n || window.size() < n) return;
  // Must come before the plan is filled, because the first call allocates the buffers it points
  // to.
  PreparePairs();
  detail::PairPlan p;
  p.rows = rows_;
  p.cols = cols_;
  p.stride = stride_;
  // A stage's place in these tables depends on its half-length alone, so those made for h serve
  // the shorter rows and columns too.
  p.tw_re = tw_re_.data();
  p.tw_im = tw_im_.data();
  p.col_tw_re = col_tw_re_.data();
  p.col_tw_im = col_tw_im_.data();
  p.step_tw_re = step_tw_re_.data();
  p.step_tw_im = step_tw_im_.data();
  p.window = window.data();
  p.yr = yr_.data();
  p.yi = yi_.data();
  p.br = br_.data();
  p.bi = bi_.data();
  p.power = pair_power_.data();
  if (avx2_) {
    detail::SegmentPairPowerAvx2(p, a.data(), b.data());
  } else {
    detail::SegmentPairPowerGeneric(p, a.data(), b.data());
  }
}

void RealFft::AddSegmentPairPower(std::span<const float> a, std::span<const float> b,
                                  std::span<const double> window) {
  AddPairPower(a, b, window);
}

void RealFft::AddSegmentPairPower(std::span<const double> a, std::span<const double> b,
                                  std::span<const double> window) {
  AddPairPower(a, b, window);
}

void RealFft::TakePairPower(std::span<double> acc) {
  const auto n = static_cast<size_t>(n_);
  if (rows_ == 0 || acc.size() < n / 2 + 1) return;
  // With z = a + i b: |A[k]|^2 + |B[k]|^2 = (|Z[k]|^2 + |Z[n-k]|^2) / 2.
  for (size_t k = 0; k <= n / 2; ++k) {
    // The mask turns n - 0 into 0, so DC pairs with itself and the half sum gives its power once;
    // the same holds at n / 2.
    acc[k] += 0.5 * (pair_power_[pair_pos_[k]] + pair_power_[pair_pos_[(n - k) & (n - 1)]]);
  }
  // Without this the next batch would count these segments again.
  std::fill(pair_power_.begin(), pair_power_.end(), 0.0);
}

}  // namespace analysis
