// The Allan passes, built with AVX2 and FMA (see src/CMakeLists.txt); called only where the
// processor has them.
#include "analysis/allan_passes_impl.h"

namespace analysis::detail {

void AllanPassesAvx2(const float* y, int64_t n, int octaves, AllanSums& out) {
  Passes(y, n, octaves, out);
}

void AllanPassesAvx2(const double* y, int64_t n, int octaves, AllanSums& out) {
  Passes(y, n, octaves, out);
}

}  // namespace analysis::detail
