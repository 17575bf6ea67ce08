// The spectrum of a 32768-point run against FFTW doing the same work: the codes less the
// channel offset in, a real-to-complex transform, the normalised magnitudes of bins 0..N/2-1
// out. Our transform is a plain radix-2 with a twiddle recurrence; FFTW is the yardstick.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "analysis/spectrum.h"

namespace {

constexpr int32_t kPoints = 32768;
constexpr int32_t kOffset = 2048;

std::unique_ptr<ProgramState> MakeRun(int32_t n) {
  auto s = std::make_unique<ProgramState>();
  s->FftBits = 12;
  s->PlotSamples = n;
  s->SampleCount = n;
  s->SampleRateHz = 1000.0f;
  s->InputSelect = 1;
  s->ChannelTable[1].scale = 1.0f / 820.0f;
  s->ChannelTable[1].offset = kOffset;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int32_t> code(0, 4095);
  for (int32_t i = 1; i <= n; ++i) s->CodeBuf[static_cast<size_t>(i)] = code(rng);
  PrepareFftArrays(s->PlotSamples, s->FftBuffer, s->FftReal, s->FftImag);
  return s;
}

// Load, transform and magnitudes: the part FFTW can stand in for.
void BM_LoadAndComputeFft(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto s = MakeRun(n);
  for (auto _ : state) {
    LoadFftInput(s->CodeBuf, &s->ChannelTable[1], n, s->FftBuffer);
    benchmark::DoNotOptimize(ComputeFft(n, s->FftBits, s->FftBuffer, s->FftReal, s->FftImag));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadAndComputeFft)->Arg(kPoints)->Unit(benchmark::kMicrosecond);

// The whole computation after a run, peak search and scales included.
void BM_ComputeSpectrum(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto s = MakeRun(n);
  SpectrumInput in;
  in.codes = s->CodeBuf;
  in.sample_count = n;
  in.points = n;
  in.channel = &s->ChannelTable[1];
  in.bits = s->FftBits;
  in.sample_rate_hz = s->SampleRateHz;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeSpectrum(in, s->FftBuffer, s->FftReal, s->FftImag));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComputeSpectrum)->Arg(kPoints)->Unit(benchmark::kMicrosecond);

// FFTW's estimated real-to-complex plan with the same load and the same magnitude loop.
void BM_FftwRealToComplex(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto s = MakeRun(n);
  double* in = fftw_alloc_real(static_cast<size_t>(n));
  fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n) / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  std::vector<double> magnitude(static_cast<size_t>(n) / 2);
  const double g = BinGain(12, n);
  const double g2 = g * g;
  const int32_t* code = s->CodeBuf.data() + 1;
  for (auto _ : state) {
    for (int32_t i = 0; i < n; ++i) in[i] = static_cast<double>(code[i] - kOffset);
    fftw_execute(plan);
    magnitude[0] = std::sqrt((out[0][1] * out[0][1] + out[0][0] * out[0][0]) * g2) / 2.0;
    for (int32_t k = 1; k < n / 2; ++k) {
      magnitude[k] = std::sqrt((out[k][1] * out[k][1] + out[k][0] * out[k][0]) * g2);
    }
    benchmark::DoNotOptimize(magnitude.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftw_destroy_plan(plan);
  fftw_free(out);
  fftw_free(in);
}
BENCHMARK(BM_FftwRealToComplex)->Arg(kPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
