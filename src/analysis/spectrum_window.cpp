/*
 * Weights sampled input with a cosine-sum window ahead of the transform, then averages the
 * resulting magnitudes or converts amplitudes to dB. The windowed path works in the caller's one
 * buffer: codes are loaded, their mean subtracted, the weights applied, the transform run in place
 * and the peak searched, so each step relies on the one before. Averaging is a separate step on a
 * finished spectrum, and its history stays with the caller between calls.
 */
#include "analysis/spectrum_window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The five-term flat top: a sinusoid anywhere between two bins reads within 0.01 dB.
constexpr double kFlatTop[5] = {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};

}  // namespace

// Dividing by n, not n - 1, makes the weights one exact period: for Hann with n = 8, point 0
// weighs 0, point 2 weighs 0.5 and point 4 weighs 1.
double SpectrumWindowWeight(SpectrumWindow w, int32_t i, int32_t n) {
  if (n <= 0) return 1.0;
  const double t = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
  switch (w) {
    case SpectrumWindow::kHann:
      return 0.5 - 0.5 * std::cos(t);
    case SpectrumWindow::kFlatTop:
      return kFlatTop[0] - kFlatTop[1] * std::cos(t) + kFlatTop[2] * std::cos(2 * t) -
             kFlatTop[3] * std::cos(3 * t) + kFlatTop[4] * std::cos(4 * t);
    case SpectrumWindow::kNone:
      break;
  }
  return 1.0;
}

// Over a whole period the cosine terms sum to zero, leaving the constant term as the mean.
double SpectrumWindowGain(SpectrumWindow w) {
  switch (w) {
    case SpectrumWindow::kHann:
      return 0.5;
    case SpectrumWindow::kFlatTop:
      return kFlatTop[0];
    case SpectrumWindow::kNone:
      break;
  }
  return 1.0;
}

std::string SpectrumWindowName(SpectrumWindow w) {
  switch (w) {
    case SpectrumWindow::kHann:
      return "Hann";
    case SpectrumWindow::kFlatTop:
      return "flat top";
    case SpectrumWindow::kNone:
      break;
  }
  return "none";
}

// The match is exact and case-sensitive, so the display names "Hann" and "flat top" are not
// accepted.
std::optional<SpectrumWindow> SpectrumWindowFromText(const std::string& text) {
  if (text == "none") return SpectrumWindow::kNone;
  if (text == "hann") return SpectrumWindow::kHann;
  if (text == "flattop") return SpectrumWindow::kFlatTop;
  return std::nullopt;
}

void ApplySpectrumWindow(SpectrumWindow w, std::span<double> buffer, int32_t n) {
  if (w == SpectrumWindow::kNone || n <= 0) return;
  const double gain = SpectrumWindowGain(w);
  const size_t count = std::min(buffer.size(), static_cast<size_t>(n));
  for (size_t i = 0; i < count; ++i) {
    buffer[i] *= SpectrumWindowWeight(w, static_cast<int32_t>(i), n) / gain;
  }
}

double AmplitudeDb(double amplitude) {
  // Written as a negated test so that NaN also gives the floor.
  if (!(amplitude > 0.0)) return kDbFloor;
  const double db = 20.0 * std::log10(amplitude);
  return db < kDbFloor ? kDbFloor : db;
}

std::optional<SpectrumPeak> ComputeWindowedSpectrum(const SpectrumInput& in, SpectrumWindow w,
                                                    std::span<double> buffer,
                                                    std::vector<double>& real,
                                                    std::vector<double>& imag) {
  if (w == SpectrumWindow::kNone) return ComputeSpectrum(in, buffer, real, imag);
  if (in.sample_count == 0 || in.channel == nullptr) return std::nullopt;
  LoadFftInput(in.codes, in.channel, in.points, buffer);
  // A window spreads the mean over the bins next to DC, where it would outgrow any signal (and
  // be taken for the peak): the windowed spectrum is of the signal about its mean.
  const size_t count = std::min(buffer.size(), static_cast<size_t>(std::max(in.points, 0)));
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += buffer[i];
  const double mean = count > 0 ? sum / static_cast<double>(count) : 0.0;
  // Must precede the window: once weighted, the offset is no longer a constant that one
  // subtraction removes.
  for (size_t i = 0; i < count; ++i) buffer[i] -= mean;
  ApplySpectrumWindow(w, buffer, in.points);
  ComputeFft(in.points, in.bits, buffer, real, imag);
  return FindSpectrumPeak(buffer, in.points, in.previous_bin, in.channel, in.sample_rate_hz);
}

void AverageSpectra(std::span<double> buffer, int32_t n, int32_t k,
                    std::vector<std::vector<double>>& history, int32_t& next, int32_t& points) {
  if (k < 1) k = 1;
  if (n < 2) return;
  const size_t bins = std::min(buffer.size(), static_cast<size_t>(n / 2));
  if (points != n || history.size() > static_cast<size_t>(k)) {
    history.clear();
    next = 0;
    points = n;
  }
  if (k == 1) return;  // the mean of one spectrum is itself: nothing kept
  // Copied before the buffer is overwritten below, so the history holds single spectra, not
  // earlier means.
  std::vector<double> mags(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bins));
  if (history.size() < static_cast<size_t>(k)) {
    history.push_back(std::move(mags));
  } else {
    // The slot index comes from the caller, so it is checked before use. With k = 3, spectra 1 to
    // 3 are appended while next stays 0; the fourth replaces slot 0 and next becomes 1.
    if (next < 0 || static_cast<size_t>(next) >= history.size()) next = 0;
    history[static_cast<size_t>(next)] = std::move(mags);
    next = (next + 1) % k;
  }
  for (size_t b = 0; b < bins; ++b) {
    double sum = 0.0;
    for (const std::vector<double>& h : history) sum += b < h.size() ? h[b] : 0.0;
    // Divides by the spectra held, not k, so a partly filled history still gives a true mean.
    buffer[b] = sum / static_cast<double>(history.size());
  }
}
