#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/state.h"

// Amplitude spectrum of the last run: the raw codes of the selected input less the channel's
// zero-offset code, an in-place radix-2 transform over PlotSamples points, bin magnitudes
// normalised so that 1.0 is a sinusoid of 2048 codes peak (half the 12-bit range), and the
// largest bin with its frequency and its amplitude in engineering units.
//
// The transform is only meaningful for a power-of-two length, which is all the program offers
// (256 to 32768). Any other length is still safe: every index is checked and the transform stops
// where its counters would leave the arrays or never end, leaving the arrays as they are then.

// Longest transform accepted: no run records more samples than the code buffer holds.
inline constexpr int32_t kFftMaxPoints = kBufLast;

// Half the 12-bit code range: a bin magnitude of 1.0 is a sinusoid of this many codes peak.
inline constexpr double kHalfRangeCodes = 2047.5;

// A bin's magnitude (1.0 = half the code range) as a peak amplitude in engineering units, with
// `scale` the channel's units per code: the one conversion the peak readout, the Y labels, the
// mouse readout and the exported data all use, so they agree to the bit.
inline double BinAmplitude(double magnitude, double scale) {
  return magnitude * kHalfRangeCodes * scale;
}

// The normalisation of the transform's bins to peak amplitudes of half the range of a
// `bits`-bit code: G = 2 / (2^bits * N / 2).
double BinGain(int32_t bits, int64_t n);

// Sizes the three arrays to indices 0..n, all zero. Does nothing for an n of 0, below 0 or
// above kFftMaxPoints.
void PrepareFftArrays(int32_t n, std::vector<double>& buffer, std::vector<double>& real,
                      std::vector<double>& imag);

// buffer[i] = codes[i + 1] - the channel's offset, i = 0..n - 1 (sample k of a run is
// codes[k], the layout of CodeBuf). No scale, no window, the mean is kept. Loads only as far as
// the buffer and the codes reach; returns false when it could not load all n entries or there
// is no channel.
bool LoadFftInput(std::span<const int32_t> codes, const ChannelInfo* channel, int32_t n,
                  std::span<double> buffer);

// Transforms n points of `buffer` in place: buffer[0..n/2 - 1] become the bin magnitudes (the
// DC bin halved, normalised by BinGain(bits, n)); buffer[n/2..n - 1] keep the input. `real`
// and `imag` (sized to n + 1 here when they are not) hold the complex bins. Returns false when
// the transform stopped early: n outside 1..kFftMaxPoints, a buffer shorter than n, or a length
// whose bit-reversal counter never ends (1, and every length that is neither 2^m nor 2^m - 1).
// The buffer then still holds its input.
bool ComputeFft(int32_t n, int32_t bits, std::span<double> buffer, std::vector<double>& real,
                std::vector<double>& imag);

// The instruction sets the transform's loops are compiled for; the best one the processor has is
// chosen at start. Every path gives the same bits.
enum class FftPath { kPlain, kAvx2, kAvx512 };

// The path the transform takes now, and its name ("plain", "avx2", "avx512f").
FftPath SpectrumFftPath();
const char* FftPathName(FftPath path);

// Makes the transform take `path` from now on (the tests and the benchmark compare them); false,
// changing nothing, when the processor lacks it.
bool UseFftPath(FftPath path);

// The peak of a spectrum and what it means in hertz and engineering units.
struct SpectrumPeak {
  float peak = 0.0f;        // the largest magnitude among bins 1..n/2 - 2
  int32_t peak_bin = 0;     // its bin (the lowest on equal magnitudes)
  float bin_hz = 0.0f;      // sample rate / n
  float peak_units = 0.0f;  // BinAmplitude of the peak with the channel's scale
  float peak_hz = 0.0f;     // peak_bin x bin_hz
};

// On the magnitudes of a transform of n points: the peak over bins 1..n/2 - 2 (DC and the last
// computed bin are never candidates), searched only as far as `magnitudes` reaches.
// `previous_bin` is kept when no bin qualifies (magnitudes that are not numbers); a spectrum too
// short for a candidate bin has a peak of 0 at bin 0.
SpectrumPeak FindSpectrumPeak(std::span<const double> magnitudes, int32_t n, int32_t previous_bin,
                              const ChannelInfo* channel, float sample_rate_hz);

// The automatic full scale of the spectrum plot for a peak: the peak at half height, at most
// full scale, never 0 or below (the plot divides by it).
float SpectrumAutoYScale(float peak);

// What a spectrum is computed from: the last run's codes (CodeBuf), its sample count, the
// transform length (PlotSamples), the selected channel, the code width (FftBits), the sample
// rate (SampleRateHz) and the peak bin of the spectrum before.
struct SpectrumInput {
  std::span<const int32_t> codes;
  int32_t sample_count = 0;
  int32_t points = 0;
  const ChannelInfo* channel = nullptr;
  int32_t bits = 12;
  float sample_rate_hz = 0.0f;
  int32_t previous_bin = 0;
};

// The computation of a spectrum after a run: LoadFftInput, ComputeFft, FindSpectrumPeak, with
// the magnitudes left in `buffer` and the complex bins in `real` and `imag`. nullopt, touching
// nothing, when the run recorded no sample or there is no channel.
std::optional<SpectrumPeak> ComputeSpectrum(const SpectrumInput& in, std::span<double> buffer,
                                            std::vector<double>& real, std::vector<double>& imag);
