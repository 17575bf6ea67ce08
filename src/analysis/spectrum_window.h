#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/spectrum.h"
#include "core/plot_view.h"

// The spectrum's options beyond the plain transform: a window over the input, magnitudes in dB,
// and the mean of the last K spectra. SpectrumWindow::kNone computes exactly ComputeSpectrum.

// The window's weight of point i of n (periodic form, 1.0 everywhere for kNone); not normalised.
double SpectrumWindowWeight(SpectrumWindow w, int32_t i, int32_t n);
// The mean of the weights: the windowed spectrum is divided by it so that a sinusoid keeps its
// amplitude (the Hann window's is 0.5, the flat top's its first coefficient).
double SpectrumWindowGain(SpectrumWindow w);
// "none", "Hann" or "flat top", as the peak readout names it.
std::string SpectrumWindowName(SpectrumWindow w);
// The window named on the command line: "none", "hann" or "flattop"; nullopt for another text.
std::optional<SpectrumWindow> SpectrumWindowFromText(const std::string& text);

// buffer[i] *= weight(i) / gain for i = 0..n - 1, as far as the buffer reaches.
void ApplySpectrumWindow(SpectrumWindow w, std::span<double> buffer, int32_t n);

// An amplitude in engineering units as dB relative to 1 unit; -200 dB for 0 or less.
double AmplitudeDb(double amplitude);
inline constexpr double kDbFloor = -200.0;

// ComputeSpectrum with the input, less its mean, windowed before the transform (the DC bin then
// holds what the window leaves of the mean: about 0). kNone is ComputeSpectrum, mean and all.
std::optional<SpectrumPeak> ComputeWindowedSpectrum(const SpectrumInput& in, SpectrumWindow w,
                                                    std::span<double> buffer,
                                                    std::vector<double>& real,
                                                    std::vector<double>& imag);

// Keeps the magnitudes (bins 0..n/2 - 1 of `buffer`) of the last `k` spectra of n points in
// `history` and writes their mean back into `buffer`. A change of n, or of k, starts the history
// over. `next` and `points` are the history's own bookkeeping, kept by the caller.
void AverageSpectra(std::span<double> buffer, int32_t n, int32_t k,
                    std::vector<std::vector<double>>& history, int32_t& next, int32_t& points);
