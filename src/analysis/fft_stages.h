#pragma once

#include <cstddef>

// RealFft's complex transform of h points in two builds: generic, and for AVX2 with FMA (taken
// where the processor has them). (ar, ai) holds the input in order and (br, bi) is as long;
// tw: the twiddles exp(-i pi j / L) of each half-length L at [L, 2L). True when the result is
// in (br, bi), false when in (ar, ai).

namespace analysis::detail {

bool FftStagesGeneric(double* ar, double* ai, double* br, double* bi, size_t h, const double* tw_re,
                      const double* tw_im);
bool FftStagesAvx2(double* ar, double* ai, double* br, double* bi, size_t h, const double* tw_re,
                   const double* tw_im);

}  // namespace analysis::detail
