// The Allan passes for the processor this is built for.
#include "analysis/allan_passes_impl.h"

namespace analysis::detail {

void AllanPassesGeneric(const float* y, int64_t n, int octaves, AllanSums& out) {
  Passes(y, n, octaves, out);
}

void AllanPassesGeneric(const double* y, int64_t n, int octaves, AllanSums& out) {
  Passes(y, n, octaves, out);
}

}  // namespace analysis::detail
