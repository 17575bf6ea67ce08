#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Noise density of a record: the one-sided power spectral density by Welch's method (periodic
// Hann window, segments overlapping by half, each less its own mean), its square root the
// amplitude spectral density in unit/sqrt(Hz), the mean density over a band and the white-noise
// floor. A sinusoid shows as a peak whose area over its bins is its mean square; white noise of
// one-sided density D shows flat at D (variance D^2 x fs / 2 at the sample rate fs).
//
// Memory beyond the result is a few buffers of one segment: the record is read where it lies.

namespace analysis {

// Segments shorter than this resolve nothing a noise figure needs.
inline constexpr int64_t kPsdShortestSegment = 16;
// The longest segment offered (2^24 samples): its buffers stay well under a gigabyte.
inline constexpr int64_t kPsdLongestSegment = int64_t{1} << 24;
// The resolution the default segment aims at.
inline constexpr double kPsdDefaultResolutionHz = 0.1;

struct PsdOptions {
  int64_t segment = 0;      // samples per segment, a power of two; 0: DefaultPsdSegment
  double band_lo_hz = 1.0;  // the band whose mean density is read out
  double band_hi_hz = 10.0;
};

struct PsdResult {
  int64_t segment = 0;   // samples per segment
  int64_t segments = 0;  // segments averaged
  double sample_rate_hz = 0.0;
  double bin_hz = 0.0;   // sample rate / segment
  double enbw_hz = 0.0;  // equivalent noise bandwidth of one bin: 1.5 bins for the Hann window
  std::vector<double> freq_hz;  // bins 0..segment/2
  std::vector<double> psd;      // unit^2/Hz, one-sided
  std::vector<double> asd;      // unit/sqrt(Hz)
  // The density whose power over the band equals the band's: sqrt of the mean PSD over the bins
  // from band_lo_hz to band_hi_hz (both included). Not a figure (band_bins 0) when the band
  // holds no bin above DC.
  double band_mean = 0.0;
  double band_lo_hz = 0.0;
  double band_hi_hz = 0.0;
  int64_t band_bins = 0;
  // The white-noise floor: the median of the ASD over every bin but DC and the Nyquist bin; a
  // median, so tones and a 1/f rise at low frequency do not lift it.
  double floor = 0.0;
};

// Segments the default length averages at least, where the record is too short for the
// resolution: one segment alone scatters as much as the density it shows.
inline constexpr int64_t kPsdLeastSegments = 8;

// The smallest power of two that resolves kPsdDefaultResolutionHz at `sample_rate_hz`, cut to
// the longest power of two of which the record (n) holds kPsdLeastSegments half-overlapped
// segments, and kept within the limits above. 0 when the record is shorter than
// kPsdShortestSegment.
int64_t DefaultPsdSegment(int64_t n, double sample_rate_hz);

// Whether `segment` is a power of two within the limits above.
bool ValidPsdSegment(int64_t segment);

// Welch's estimate of `values` sampled at `sample_rate_hz`. nullopt when the rate is not
// positive and finite, the segment asked is not valid, or the record is shorter than one
// segment.
std::optional<PsdResult> WelchPsd(std::span<const float> values, double sample_rate_hz,
                                  const PsdOptions& options = {});
std::optional<PsdResult> WelchPsd(std::span<const double> values, double sample_rate_hz,
                                  const PsdOptions& options = {});

// A real forward transform of a power-of-two length n >= 4 with exact twiddle tables: bins
// 0..n/2 of sum_k x[k] exp(-2 pi i j k / n). Exposed for its own test.
class RealFft {
 public:
  // `generic`: the generic build of the stages even where AVX2 runs (for tests of both).
  explicit RealFft(int64_t n, bool generic = false);
  int64_t size() const { return n_; }
  // x: n samples (overwritten); re, im: n/2 + 1 bins.
  void Forward(std::span<double> x, std::span<double> re, std::span<double> im);
  // One Welch segment (n samples): adds |X[j]|^2 of (seg - mean(seg)) * window to acc[j],
  // j = 0..n/2. Nothing when a span is short.
  void AddSegmentPower(std::span<const float> seg, std::span<const double> window,
                       std::span<double> acc);
  void AddSegmentPower(std::span<const double> seg, std::span<const double> window,
                       std::span<double> acc);
  // Two Welch segments (n >= 16 samples each) in one complex transform: their powers, as
  // AddSegmentPower would add them, are held here until TakePairPower adds them to acc
  // (n/2 + 1 bins) and starts afresh. Nothing when a span is short or n < 16.
  void AddSegmentPairPower(std::span<const float> a, std::span<const float> b,
                           std::span<const double> window);
  void AddSegmentPairPower(std::span<const double> a, std::span<const double> b,
                           std::span<const double> window);
  void TakePairPower(std::span<double> acc);

 private:
  int64_t n_;
  int64_t h_;                  // n / 2, the complex transform's length
  bool avx2_;                  // the AVX2 build of the stages
  std::vector<double> tw_re_;  // per stage of half-length L: twiddles at [L, 2L)
  std::vector<double> tw_im_;
  std::vector<double> post_re_;  // exp(-2 pi i j / n), j = 0..h/2
  std::vector<double> post_im_;
  std::vector<double> zr_, zi_;  // the transform's data, in place
  std::vector<uint32_t> rev_;    // where the stages leave each bin: k's bit reversal

  // The pair transform's tables and work space (fft_stages.h PairPlan), made when first used.
  size_t rows_ = 0, cols_ = 0, stride_ = 0;
  std::vector<double> col_tw_re_, col_tw_im_, step_tw_re_, step_tw_im_;
  std::vector<double> yr_, yi_, br_, bi_;
  std::vector<double> pair_power_;
  std::vector<uint32_t> pair_pos_;  // where bin k's power lies in pair_power_, k = 0..n-1

  void PreparePairs();
  template <typename T>
  void AddPairPower(std::span<const T> a, std::span<const T> b, std::span<const double> window);
  template <typename T>
  void AddPower(std::span<const T> seg, std::span<const double> window, std::span<double> acc);
};

}  // namespace analysis
