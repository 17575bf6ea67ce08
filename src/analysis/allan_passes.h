#pragma once

#include <cstdint>
#include <vector>

// The sums the Allan deviation is made of, from one pass per octave over the samples and one
// more for every non-overlapping octave at once, for allan.cpp. Two builds of the same passes:
// the generic one, and one for AVX2 with FMA that allan.cpp takes where the processor has them.

namespace analysis::detail {

// Level k of the non-overlapping pass: blocks of 2^k samples, the squared differences of their
// means, and what the pass carries from one block to the next.
struct PlainLevel {
  double last_mean = 0.0;
  bool has_last = false;
  double sum_squares = 0.0;
  int64_t diffs = 0;
  double pending = 0.0;  // the first block sum of a pair, for the level above
  bool has_pending = false;
};

struct AllanSums {
  // Octave k (m = 2^k): sum over i of (x[i+2m] - 2 x[i+m] + x[i])^2, x the running sum.
  std::vector<double> overlapping;
  std::vector<PlainLevel> plain;
};

// Octaves 0..octaves-1 of n samples; 2^(octaves-1) * 2 <= n - 1.
void AllanPassesGeneric(const float* y, int64_t n, int octaves, AllanSums& out);
void AllanPassesGeneric(const double* y, int64_t n, int octaves, AllanSums& out);
void AllanPassesAvx2(const float* y, int64_t n, int octaves, AllanSums& out);
void AllanPassesAvx2(const double* y, int64_t n, int octaves, AllanSums& out);

}  // namespace analysis::detail
