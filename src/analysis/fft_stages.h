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

// Two Welch segments of n = rows x cols samples (both powers of two, at least 4) as one complex
// transform, the first segment's windowed, mean-removed samples as the real parts and the
// second's as the imaginary. Run in two steps so each sub-transform sits in the level-1 cache,
// four at a time side by side in one vector: sample m = cols r + c is (row r, column c); each
// column's rows-point transform, times exp(-2 pi i c k1 / n) for its column c = c0 + v (c0 a
// multiple of 4) and the bin k1 in each row, is stored turned, each group of four rows as
// cols x 4 at yr/yi + group * stride; then each row's cols-point transform there, whose squared
// magnitudes are added to power[group * 4 cols + 4 position + row % 4]. Bin k1 + rows k2 ends
// in row rev_rows(k1) at position rev_cols(k2).
struct PairPlan {
  size_t rows = 0;
  size_t cols = 0;
  size_t stride = 0;
  const double* tw_re = nullptr;  // as SegmentPlan's, of at least cols points
  const double* tw_im = nullptr;
  const double* col_tw_re = nullptr;  // (cols / 4) x rows: exp(-2 pi i c0 k1 / n)
  const double* col_tw_im = nullptr;
  const double* step_tw_re = nullptr;  // rows x 4: exp(-2 pi i v k1 / n)
  const double* step_tw_im = nullptr;
  const double* window = nullptr;  // n points
  double* yr = nullptr;            // rows / 4 x stride
  double* yi = nullptr;
  double* br = nullptr;  // rows x 4: one block of columns
  double* bi = nullptr;
  double* power = nullptr;  // rows x cols
};

void SegmentPairPowerGeneric(const PairPlan& p, const float* a, const float* b);
void SegmentPairPowerGeneric(const PairPlan& p, const double* a, const double* b);
void SegmentPairPowerAvx2(const PairPlan& p, const float* a, const float* b);
void SegmentPairPowerAvx2(const PairPlan& p, const double* a, const double* b);

}  // namespace analysis::detail
