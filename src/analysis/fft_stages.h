#pragma once

#include <cstddef>
#include <cstdint>

// RealFft's complex transform of h points in two builds: generic, and for AVX2 with FMA (taken
// where the processor has them). In place on (re, im): the input in order, bin k left at the bit
// reversal of k; tw: the twiddles exp(-i pi j / L) of each half-length L at [L, 2L).

namespace analysis::detail {

void FftStagesGeneric(double* re, double* im, size_t h, const double* tw_re, const double* tw_im);
void FftStagesAvx2(double* re, double* im, size_t h, const double* tw_re, const double* tw_im);

// What one Welch segment's pass reads (n = 2h samples): the twiddles above, the split's
// exp(-2 pi i j / n) for j = 0..h/2, the stages' bit reversal of each bin, the window of n
// points, and (zr, zi) of h points as its work space.
struct SegmentPlan {
  size_t h = 0;
  const double* tw_re = nullptr;
  const double* tw_im = nullptr;
  const double* post_re = nullptr;
  const double* post_im = nullptr;
  const uint32_t* rev = nullptr;
  const double* window = nullptr;
  double* zr = nullptr;
  double* zi = nullptr;
};

// Adds the squared magnitudes of bins 0..h of the segment's windowed, mean-removed transform
// to acc (h + 1 bins).
void SegmentPowerGeneric(const SegmentPlan& p, const float* seg, double* acc);
void SegmentPowerGeneric(const SegmentPlan& p, const double* seg, double* acc);
void SegmentPowerAvx2(const SegmentPlan& p, const float* seg, double* acc);
void SegmentPowerAvx2(const SegmentPlan& p, const double* seg, double* acc);

}  // namespace analysis::detail
