#include "analysis/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The twiddle recurrence has always started from this value of pi, not the full-precision one.
constexpr double kFftPi = 3.14159265;
// Half the 12-bit code range: a magnitude of 1.0 is this many codes peak.
constexpr double kHalfRangeCodes = 2047.5;
constexpr float kPeakStart = -9999.0f;
constexpr float kMinYScale = 0.001f;

// v rounded to the nearest integer, ties to even (the default rounding mode of the FPU).
int64_t RoundHalfEvenI64(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

const ChannelInfo* SelectedChannel(const ProgramState& s) {
  if (s.InputSelect < 0 || static_cast<size_t>(s.InputSelect) >= s.ChannelTable.size()) {
    return nullptr;
  }
  return &s.ChannelTable[static_cast<size_t>(s.InputSelect)];
}

}  // namespace

void PrepareFftArrays(ProgramState& s) {
  const int32_t n = s.PlotSamples;
  if (n <= 0 || n > kFftMaxPoints) return;
  const size_t size = static_cast<size_t>(n) + 1;
  s.FftBuffer.assign(size, 0.0);
  s.FftReal.assign(size, 0.0);
  s.FftImag.assign(size, 0.0);
}

bool LoadFftInput(ProgramState& s) {
  const ChannelInfo* channel = SelectedChannel(s);
  if (channel == nullptr || s.PlotSamples <= 0) return false;
  const size_t n = static_cast<size_t>(s.PlotSamples);
  // Sample k of the run sits at CodeBuf[k], k from 1.
  const size_t codes = s.CodeBuf.empty() ? 0 : s.CodeBuf.size() - 1;
  const size_t count = std::min({n, s.FftBuffer.size(), codes});
  const int64_t offset = channel->offset;
  const int32_t* code = s.CodeBuf.data() + 1;
  double* out = s.FftBuffer.data();
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<double>(code[i] - offset);
  return count == n;
}

bool ComputeFft(ProgramState& s) {
  const int32_t n32 = s.PlotSamples;
  if (n32 <= 0 || n32 > kFftMaxPoints) return false;
  const int64_t n = n32;
  // Working copies with indices 0..N; index N takes part only for lengths that are not a power
  // of two, and is zero there as a freshly sized array would be.
  const size_t size = static_cast<size_t>(n) + 1;
  if (s.FftReal.size() != size) s.FftReal.assign(size, 0.0);
  if (s.FftImag.size() != size) s.FftImag.assign(size, 0.0);
  double* xr = s.FftReal.data();
  double* xi = s.FftImag.data();
  xr[n] = 0.0;
  xi[n] = 0.0;

  const size_t loaded = std::min(static_cast<size_t>(n), s.FftBuffer.size());
  std::copy_n(s.FftBuffer.data(), loaded, xr);
  std::fill_n(xr + loaded, static_cast<size_t>(n) - loaded, 0.0);
  std::fill_n(xi, static_cast<size_t>(n), 0.0);
  if (loaded < static_cast<size_t>(n)) return false;  // input shorter than the transform

  const int64_t half = RoundHalfEvenI64(static_cast<double>(n) / 2.0);
  const int64_t stages = RoundHalfEvenI64(std::log(static_cast<double>(n)) / std::log(2.0));
  const int64_t last = static_cast<int64_t>(size) - 1;  // highest index of the working arrays

  // Bit reversal with a running reversed counter j: each step adds one at the top bit and
  // carries downwards. For a length that is not a power of two the carry can run out (k reaches
  // 0 while k <= j) and the loop would never end; the transform stops there instead.
  int64_t j = -half;
  for (int64_t i = 0; i < n; ++i) {
    int64_t k = half;
    while (k <= j) {
      if (k == 0) return false;
      j -= k;
      k /= 2;
    }
    j += k;
    if (i < j) {
      if (j > last) return false;
      std::swap(xr[i], xr[j]);
      std::swap(xi[i], xi[j]);
    }
  }

  // Butterflies. The twiddle U of each group comes from the recurrence U = U * S alone. The
  // butterflies of a stage are independent, so only the order of the groups matters for U.
  for (int64_t l = 1; l <= stages; ++l) {
    const int64_t le = int64_t{1} << l;
    const int64_t le2 = le / 2;
    const double angle = kFftPi / static_cast<double>(le2);
    const double sr = std::cos(angle);
    const double si = -std::sin(angle);
    double ur = 1.0;
    double ui = 0.0;
    // Butterflies whose partner IP = I + LE2 lies within the arrays; past that the transform
    // stops (only for lengths that are not a power of two).
    const int64_t end = std::min(n, last + 1 - le2);
    for (int64_t jj = 0; jj < le2; ++jj) {
      int64_t i = jj;
      for (; i < end; i += le) {
        const int64_t ip = i + le2;
        const double pr = xr[ip];
        const double pi = xi[ip];
        const double tr = ur * pr - ui * pi;
        const double ti = ui * pr + ur * pi;
        const double ar = xr[i];
        const double ai = xi[i];
        xr[ip] = ar - tr;
        xi[ip] = ai - ti;
        xr[i] = ar + tr;
        xi[i] = ai + ti;
      }
      if (i < n) return false;
      const double old_ur = ur;
      ur = sr * ur - si * ui;
      ui = sr * ui + si * old_ur;
    }
  }

  // Peak amplitude per bin, normalised to half the code range: G = 2 / (2^bits * N / 2).
  const double g = 2.0 / (std::pow(2.0, s.FftBits) * static_cast<double>(n) / 2.0);
  const double g2 = g * g;
  double* out = s.FftBuffer.data();
  out[0] = std::sqrt((xi[0] * xi[0] + xr[0] * xr[0]) * g2) / 2.0;  // the DC bin is halved
  for (int64_t k = 1; k < half; ++k) out[k] = std::sqrt((xi[k] * xi[k] + xr[k] * xr[k]) * g2);
  return true;
}

void FindSpectrumPeak(ProgramState& s) {
  const int32_t n = s.PlotSamples;
  // Bins 1 to N/2 - 2: neither DC nor the last computed bin is a candidate.
  const int64_t top = std::min<int64_t>(RoundHalfEvenI64(static_cast<double>(n) / 2.0 - 2.0),
                                        static_cast<int64_t>(s.FftBuffer.size()) - 1);
  float peak = kPeakStart;
  int32_t peak_bin = s.FftPeakBin;
  for (int64_t k = 1; k <= top; ++k) {
    const float v = static_cast<float>(s.FftBuffer[static_cast<size_t>(k)]);
    if (v > peak) {  // strictly greater: the lowest of equal bins stays
      peak = v;
      peak_bin = static_cast<int32_t>(k);
    }
  }
  if (top < 1) {  // too short for a candidate bin: no peak rather than the start value
    peak = 0.0f;
    peak_bin = 0;
  }
  s.FftPeak = peak;
  s.FftPeakBin = peak_bin;

  // Automatic Y full scale: the peak at half height, at most full scale. Never 0 or below: the
  // plot divides by it (a transform that stopped early leaves codes, which may be negative).
  float y_scale = 2.0f * s.FftPeak;
  if (y_scale > 1.0f) y_scale = 1.0f;
  if (!(y_scale > 0.0f)) y_scale = kMinYScale;
  s.FftYScale = y_scale;

  const ChannelInfo* channel = SelectedChannel(s);
  const double scale = channel != nullptr ? channel->scale : 0.0;
  s.FftBinHz = n != 0 ? static_cast<float>(static_cast<double>(s.SampleRateHz) / n) : 0.0f;
  s.FftPeakUnits = static_cast<float>(scale * (static_cast<double>(s.FftPeak) * kHalfRangeCodes));
  s.FftPeakHz = static_cast<float>(static_cast<double>(s.FftPeakBin) * s.FftBinHz);
}

bool ComputeSpectrum(ProgramState& s) {
  if (s.SampleCount == 0) return false;
  if (SelectedChannel(s) == nullptr) return false;
  LoadFftInput(s);
  ComputeFft(s);
  FindSpectrumPeak(s);
  return true;
}
