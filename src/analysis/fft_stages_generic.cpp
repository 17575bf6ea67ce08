// RealFft's butterfly stages for the processor this is built for.
#include "analysis/fft_stages.h"
#include "analysis/fft_stages_impl.h"

namespace analysis::detail {

// Forwards each call to this file's own copy of the shared passes, kept in an unnamed namespace so
// it cannot merge with the AVX2 copy at link time.
void FftStagesGeneric(double* re, double* im, size_t h, const double* tw_re, const double* tw_im) {
  Stages(re, im, h, tw_re, tw_im);
}

void SegmentPowerGeneric(const SegmentPlan& p, const float* seg, double* acc) {
  SegmentPower(p, seg, acc);
}

void SegmentPowerGeneric(const SegmentPlan& p, const double* seg, double* acc) {
  SegmentPower(p, seg, acc);
}

void SegmentPairPowerGeneric(const PairPlan& p, const float* a, const float* b) {
  SegmentPairPower(p, a, b);
}

// Overwrites the plan's yr, yi, br and bi and adds into power, so concurrent calls need separate
// buffers.
void SegmentPairPowerGeneric(const PairPlan& p, const double* a, const double* b) {
  SegmentPairPower(p, a, b);
}

}  // namespace analysis::detail
