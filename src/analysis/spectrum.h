#pragma once

#include <cstdint>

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

// Sizes FftBuffer, FftReal and FftImag to indices 0..PlotSamples, all zero. Does nothing for a
// PlotSamples of 0, below 0 or above kFftMaxPoints.
void PrepareFftArrays(ProgramState& s);

// FftBuffer[i] = CodeBuf[i + 1] - offset of the selected input, i = 0..PlotSamples - 1. No scale,
// no window, the mean is kept. Loads only as far as FftBuffer and CodeBuf reach; returns false
// when it could not load all PlotSamples entries or InputSelect names no channel.
bool LoadFftInput(ProgramState& s);

// Transforms FftBuffer in place: FftBuffer[0..N/2 - 1] become the bin magnitudes (the DC bin
// halved); FftBuffer[N/2..N - 1] keep the input. FftReal and FftImag hold the complex bins.
// Returns false when the transform stopped early: PlotSamples outside 1..kFftMaxPoints, FftBuffer
// shorter than PlotSamples, or a length whose bit-reversal counter never ends (1, and every
// length that is neither 2^m nor 2^m - 1). FftBuffer then still holds its input.
bool ComputeFft(ProgramState& s);

// On the magnitudes in FftBuffer: the peak over bins 1..N/2 - 2 (the lowest bin on equal
// magnitudes; DC and the last computed bin are never candidates), the automatic Y full scale
// FftYScale, FftBinHz, FftPeakUnits and FftPeakHz.
void FindSpectrumPeak(ProgramState& s);

// The computation of a spectrum after a run: LoadFftInput, ComputeFft, FindSpectrumPeak.
// Returns false, changing nothing, when the last run recorded no sample (SampleCount 0) or
// InputSelect names no channel.
bool ComputeSpectrum(ProgramState& s);
