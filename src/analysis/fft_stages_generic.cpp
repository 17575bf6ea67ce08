// RealFft's butterfly stages for the processor this is built for.
#include "analysis/fft_stages.h"
#include "analysis/fft_stages_impl.h"

namespace analysis::detail {

void FftStagesGeneric(double* re, double* im, size_t h, const double* tw_re, const double* tw_im) {
  Stages(re, im, h, tw_re, tw_im);
}

void SegmentPowerGeneric(const SegmentPlan& p, const float* seg, double* acc) {
  SegmentPower(p, seg, acc);
}

void SegmentPowerGeneric(const SegmentPlan& p, const double* seg, double* acc) {
  SegmentPower(p, seg, acc);
}

}  // namespace analysis::detail
