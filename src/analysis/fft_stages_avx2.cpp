// RealFft's butterfly stages, built with AVX2 and FMA (see src/CMakeLists.txt); called only where
// the processor has them.
#include "analysis/fft_stages.h"
#include "analysis/fft_stages_impl.h"

namespace analysis::detail {

void FftStagesAvx2(double* re, double* im, size_t h, const double* tw_re, const double* tw_im) {
  Stages(re, im, h, tw_re, tw_im);
}

void SegmentPowerAvx2(const SegmentPlan& p, const float* seg, double* acc) {
  SegmentPower(p, seg, acc);
}

void SegmentPowerAvx2(const SegmentPlan& p, const double* seg, double* acc) {
  SegmentPower(p, seg, acc);
}

void SegmentPairPowerAvx2(const PairPlan& p, const float* a, const float* b) {
  SegmentPairPower(p, a, b);
}

void SegmentPairPowerAvx2(const PairPlan& p, const double* a, const double* b) {
  SegmentPairPower(p, a, b);
}

}  // namespace analysis::detail
