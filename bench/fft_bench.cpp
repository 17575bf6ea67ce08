// The spectrum of a run against FFTW doing the same work: the codes less the channel offset in, a
// real-to-complex transform, the normalised magnitudes of bins 0..N/2-1 out. Our transform is a
// plain radix-2 with a twiddle recurrence; FFTW (an estimated plan) is the yardstick.
//
// One process times, for each length, our load-and-transform and our whole ComputeSpectrum on
// two states allocated apart (A and B), and FFTW, in blocks that take turns, so a drift of the
// machine's speed touches all of them alike; it prints the median time of a call per block and
// the ratios to FFTW, with the instruction set the transform took.
//
//   fft_bench [--path=plain|avx2|avx512f] [--rounds=R]
//
// --path (or ZE_FFT_PATH) forces the transform's path, to time a narrower one on a processor that
// has a wider one.

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/spectrum.h"

namespace {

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

SpectrumInput InputOf(const ProgramState& s) {
  SpectrumInput in;
  in.codes = s.CodeBuf;
  in.sample_count = s.SampleCount;
  in.points = s.PlotSamples;
  in.channel = &s.ChannelTable[1];
  in.bits = s.FftBits;
  in.sample_rate_hz = s.SampleRateHz;
  return in;
}

// FFTW's estimated real-to-complex plan with the same load and the same magnitude loop.
struct Fftw {
  explicit Fftw(const ProgramState& s) : n(s.PlotSamples), codes(s.CodeBuf.data() + 1) {
    in = fftw_alloc_real(static_cast<size_t>(n));
    out = fftw_alloc_complex(static_cast<size_t>(n) / 2 + 1);
    plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    magnitude.resize(static_cast<size_t>(n) / 2);
    const double g = BinGain(12, n);
    g2 = g * g;
  }
  ~Fftw() {
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
  }
  void Run() {
    for (int32_t i = 0; i < n; ++i) in[i] = static_cast<double>(codes[i] - kOffset);
    fftw_execute(plan);
    magnitude[0] = std::sqrt((out[0][1] * out[0][1] + out[0][0] * out[0][0]) * g2) / 2.0;
    for (int32_t k = 1; k < n / 2; ++k) {
      magnitude[k] = std::sqrt((out[k][1] * out[k][1] + out[k][0] * out[k][0]) * g2);
    }
  }
  int32_t n;
  const int32_t* codes;
  double* in;
  fftw_complex* out;
  fftw_plan plan;
  std::vector<double> magnitude;
  double g2;
};

volatile double g_sink = 0.0;

// Microseconds per call over a block of `calls` calls.
double Block(const std::function<void()>& f, int calls) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / calls;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = std::getenv("ZE_FFT_PATH") != nullptr ? std::getenv("ZE_FFT_PATH") : "";
  int rounds = 31;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--path=", 7) == 0) path = argv[i] + 7;
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
  }
  if (!path.empty()) {
    const FftPath want = path == "avx512f" ? FftPath::kAvx512
                         : path == "avx2"  ? FftPath::kAvx2
                                           : FftPath::kPlain;
    if (!UseFftPath(want)) {
      std::fprintf(stderr, "this processor has no %s path\n", path.c_str());
      return 1;
    }
  }
  std::printf("transform path: %s\n", FftPathName(SpectrumFftPath()));
  std::printf("%6s %10s %10s %10s %10s %10s  %s\n", "N", "fftw us", "fft A us", "fft B us",
              "whole A us", "whole B us", "ratios to fftw: fft A, fft B, spectrum A, spectrum B");
  for (int32_t n : {512, 4096, 32768, 65536}) {
    auto a = MakeRun(n);
    auto b = MakeRun(n);
    Fftw fftw(*a);
    const SpectrumInput in_a = InputOf(*a);
    const SpectrumInput in_b = InputOf(*b);
    auto transform = [](ProgramState& s) {
      LoadFftInput(s.CodeBuf, &s.ChannelTable[1], s.PlotSamples, s.FftBuffer);
      ComputeFft(s.PlotSamples, s.FftBits, s.FftBuffer, s.FftReal, s.FftImag);
      g_sink = s.FftBuffer[1];
    };
    const std::function<void()> runs[5] = {
        [&] {
          fftw.Run();
          g_sink = fftw.magnitude[1];
        },
        [&] { transform(*a); },
        [&] { transform(*b); },
        [&] { g_sink = ComputeSpectrum(in_a, a->FftBuffer, a->FftReal, a->FftImag)->peak; },
        [&] { g_sink = ComputeSpectrum(in_b, b->FftBuffer, b->FftReal, b->FftImag)->peak; },
    };
    // About 2 ms per block.
    const int calls = std::max(1, static_cast<int>(2000.0 / Block(runs[0], 3)));
    std::vector<double> times[5];
    for (auto& f : runs) Block(f, calls);  // warm up
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 5; ++k) times[k].push_back(Block(runs[k], calls));
    }
    double med[5];
    for (int k = 0; k < 5; ++k) med[k] = Median(times[k]);
    std::printf("%6d %10.1f %10.1f %10.1f %10.1f %10.1f  %.2f %.2f %.2f %.2f\n", n, med[0], med[1],
                med[2], med[3], med[4], med[1] / med[0], med[2] / med[0], med[3] / med[0],
                med[4] / med[0]);
    // Where each state's arrays begin within a 4 KiB page: the placement the timings come with.
    auto at = [](const auto& v) {
      return static_cast<unsigned>(reinterpret_cast<uintptr_t>(v.data()) % 4096);
    };
    std::printf("       A at %u %u %u (buffer, real, imag mod 4096), B at %u %u %u\n",
                at(a->FftBuffer), at(a->FftReal), at(a->FftImag), at(b->FftBuffer), at(b->FftReal),
                at(b->FftImag));
  }
  return 0;
}
