// RealFft's butterfly stages, built with AVX2 and FMA (see src/CMakeLists.txt); called only where
// the processor has them.
#include "analysis/fft_stages.h"
#include "analysis/fft_stages_impl.h"

namespace analysis::detail {

bool FftStagesAvx2(double* ar, double* ai, double* br, double* bi, size_t h, const double* tw_re,
                   const double* tw_im) {
  return Stages(ar, ai, br, bi, h, tw_re, tw_im);
}

}  // namespace analysis::detail
