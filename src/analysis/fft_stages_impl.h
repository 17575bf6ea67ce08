#pragma once

// The butterfly stages of RealFft's half-length complex transform, for fft_stages_generic.cpp and
// fft_stages_avx2.cpp, which each compile their own copy for their instruction set. Include
// nowhere else.

#include <cstddef>

namespace analysis::detail {

namespace {

// Stockham's autosort radix-2 transform: each stage reads one buffer in order and writes the
// other, so there is no bit-reversal pass and every stage streams through memory. Stage with
// half-length l and stride m (l m = h / 2): a = x[k + m j], b = x[k + m (j + l)],
// y[k + 2 m j] = a + b, y[k + 2 m j + m] = (a - b) exp(-i pi j / l), the twiddle at tw[l + j].
// Returns true when the result is in (br, bi), false when in (ar, ai).
bool Stages(double* ar, double* ai, double* br, double* bi, size_t h, const double* tw_re,
            const double* tw_im) {
  double* xr = ar;
  double* xi = ai;
  double* yr = br;
  double* yi = bi;
  size_t m = 1;
  for (size_t l = h / 2; l >= 1; l /= 2, m *= 2) {
    const double* __restrict__ wr = tw_re + l;
    const double* __restrict__ wi = tw_im + l;
    if (m == 1) {
      const double* __restrict__ x0r = xr;
      const double* __restrict__ x0i = xi;
      const double* __restrict__ x1r = xr + l;
      const double* __restrict__ x1i = xi + l;
      double* __restrict__ outr = yr;
      double* __restrict__ outi = yi;
      for (size_t j = 0; j < l; ++j) {
        const double dr = x0r[j] - x1r[j];
        const double di = x0i[j] - x1i[j];
        outr[2 * j] = x0r[j] + x1r[j];
        outi[2 * j] = x0i[j] + x1i[j];
        outr[2 * j + 1] = dr * wr[j] - di * wi[j];
        outi[2 * j + 1] = dr * wi[j] + di * wr[j];
      }
    } else {
      for (size_t j = 0; j < l; ++j) {
        const double cr = wr[j];
        const double ci = wi[j];
        const double* __restrict__ x0r = xr + m * j;
        const double* __restrict__ x0i = xi + m * j;
        const double* __restrict__ x1r = xr + m * (j + l);
        const double* __restrict__ x1i = xi + m * (j + l);
        double* __restrict__ y0r = yr + 2 * m * j;
        double* __restrict__ y0i = yi + 2 * m * j;
        double* __restrict__ y1r = y0r + m;
        double* __restrict__ y1i = y0i + m;
        for (size_t k = 0; k < m; ++k) {
          const double dr = x0r[k] - x1r[k];
          const double di = x0i[k] - x1i[k];
          y0r[k] = x0r[k] + x1r[k];
          y0i[k] = x0i[k] + x1i[k];
          y1r[k] = dr * cr - di * ci;
          y1i[k] = dr * ci + di * cr;
        }
      }
    }
    double* t = xr;
    xr = yr;
    yr = t;
    t = xi;
    xi = yi;
    yi = t;
  }
  return xr == br;
}

}  // namespace

}  // namespace analysis::detail
