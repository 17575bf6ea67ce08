#pragma once

// Whether the processor runs the AVX2 with FMA builds of the noise passes; asked once.

namespace analysis {

inline bool HasAvx2Fma() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
#else
  return false;
#endif
}

}  // namespace analysis
