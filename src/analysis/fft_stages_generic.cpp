// RealFft's butterfly stages for the processor this is built for.
#include "analysis/fft_stages.h"
#include "analysis/fft_stages_impl.h"

namespace analysis::detail {

bool FftStagesGeneric(double* ar, double* ai, double* br, double* bi, size_t h, const double* tw_re,
                      const double* tw_im) {
  return Stages(ar, ai, br, bi, h, tw_re, tw_im);
}

}  // namespace analysis::detail
