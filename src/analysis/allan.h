#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Allan deviation of a rate record (a gyro's degrees/s, an accelerometer's g, a voltage) sampled
// every tau0 seconds, on octave averaging times tau = m tau0, m = 1, 2, 4, ... while 2m <= n - 1:
//   overlapping:      AVAR(m) = sum_{i=0}^{n-2m} (x[i+2m] - 2 x[i+m] + x[i])^2 / (2 m^2 tau0^2
//   (n-2m+1))
//                     with x the running sum of the samples times tau0 (the angle or velocity);
//   non-overlapping:  AVAR(m) = sum_k (ybar[k+1] - ybar[k])^2 / (2 (M - 1)), ybar the means of
//                     the M = floor(n / m) whole blocks of m samples.
// The 68 % confidence bounds of the overlapping figure are the chi-squared interval with the
// equivalent degrees of freedom for white frequency noise (Howe, Allan and Barnes), with N = n + 1
// phase points:
//   edf = (3 (N - 1) / (2 m) - 2 (N - 2) / N) x 4 m^2 / (4 m^2 + 5), at least 1.
// Memory beyond the result is a few hundred numbers: each octave is one pass over the samples
// where they lie, the non-overlapping blocks all in one more.

namespace analysis {

struct AllanPoint {
  double tau_s = 0.0;
  int64_t m = 0;         // samples averaged
  double adev = 0.0;     // overlapping
  double adev_lo = 0.0;  // its 68 % bounds
  double adev_hi = 0.0;
  double edf = 0.0;         // the degrees of freedom the bounds take
  int64_t terms = 0;        // overlapping differences summed: n - 2m + 1
  double adev_plain = 0.0;  // non-overlapping
  int64_t plain_terms = 0;  // its differences: floor(n / m) - 1
};

struct AllanResult {
  double tau0_s = 0.0;
  int64_t samples = 0;
  std::vector<AllanPoint> points;
};

// Which build of the passes runs: the fastest the processor has (AVX2 with FMA where it has
// them), or the generic one (for tests of both).
enum class AllanKernel { kBest, kGeneric };

// Empty points when tau0 is not positive and finite or there are fewer than 3 samples.
AllanResult AllanDeviation(std::span<const float> values, double tau0_s,
                           AllanKernel kernel = AllanKernel::kBest);
AllanResult AllanDeviation(std::span<const double> values, double tau0_s,
                           AllanKernel kernel = AllanKernel::kBest);

// The chi-squared quantile: the x with P(chi2_nu <= x) = p, for nu > 0 and 0 < p < 1.
double ChiSquaredQuantile(double p, double nu);

// One figure read off the curve: `reached` false ("not reached") when the record is too short
// for it. lo and hi are its 68 % bounds: the chi-squared interval with the degrees of freedom of
// the noise its slope stands for (white frequency for N, random-walk frequency for K, white
// phase for Q, flicker frequency for B; the SP 1065 table of Howe, Allan and Barnes).
struct AllanReadout {
  bool reached = false;
  double value = 0.0;
  double lo = 0.0;
  double hi = 0.0;
  double tau_s = 0.0;  // where it was read
};

// The datasheet figures, in the record's unit u (a rate) and seconds:
//   random walk N (u sqrt(s)):   the -1/2 slope line through the curve at tau = 1 s,
//                                N = sigma(1 s); for white noise of one-sided density D,
//                                N = D / sqrt(2);
//   bias instability (u):        the raw minimum of the curve over the octaves whose white-noise
//                                edf is at least 50 (the last octaves of a record scatter more
//                                than a floor is flat), and B = minimum / 0.664, the flicker
//                                floor's factor sqrt(2 ln 2 / pi); not reached when that minimum
//                                is the last such octave and the curve falls into it at a slope
//                                steeper than -1/4;
//   rate random walk K (u/sqrt(s)): the +1/2 slope line sigma = K sqrt(tau / 3), fitted by
//                                least squares in log sigma (weighted by each octave's
//                                random-walk edf) through the longest run of at least two
//                                octaves where the curve rises at a slope within 0.2 of +1/2
//                                (taken over each octave's two neighbours, both with a
//                                white-noise edf of at least 4), read at tau = 3 s; not reached
//                                where no such run is in the record (white noise or a floor
//                                to its end), whether or not the curve reaches 3 s; its bounds
//                                take the edf of the run's middle octave;
//   quantisation Q (u s):        the -1 slope line at tau = sqrt(3) s, Q = sigma(sqrt(3) s).
// For N and Q, sigma(tau) between two octaves is read on the straight log-log line joining
// them; a tau below the first octave is read on the slope line through the first point (as
// when tau0 is 1 s). Past the last octave the figure is not reached.
struct AllanReadouts {
  AllanReadout arw;
  AllanReadout bias_min;
  AllanReadout bias_instability;
  AllanReadout rrw;
  AllanReadout quantization;
};

inline constexpr double kFlickerFloorFactor = 0.664;

AllanReadouts ReadAllan(const AllanResult& allan);

}  // namespace analysis
