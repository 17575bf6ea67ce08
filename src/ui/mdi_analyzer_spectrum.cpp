// Spectrum: FFT On's spectrum, the FFT X and Y scale menus and the plot lengths.

#include <cstdint>

#include "core/program.h"
#include "forms/windows.h"
#include "plots/spectrum_plot.h"
#include "plots/time_plot.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"

namespace ui {

namespace {

// Bins across the plot: PlotSamples / 2 is the whole range up to half the sample rate.
void SetSpectrumXRange(Program& p, float divisor) {
  // Made (hidden) first when it does not exist: its load step resets the range this sets.
  forms::WindowsOf(p).frmFFT();
  p.plot_view.spectrum_x.set = false;  // a range chosen replaces a typed one
  p.state.FftXBins = static_cast<float>(p.state.PlotSamples) / divisor;
  PlotSpectrum(p);
}

void SetSpectrumYScale(Program& p, float full_scale) {
  forms::WindowsOf(p).frmFFT();  // as above: its load step resets the scale
  p.plot_view.spectrum_y.set = false;
  p.state.FftYScale = full_scale;
  PlotSpectrum(p);
}

bool IsPlotLength(int32_t samples) {
  for (int32_t n = 256; n <= 32768; n *= 2) {
    if (samples == n) return true;
  }
  return false;
}

}  // namespace

void mdiAnalyzer::RunSpectrumOfLastRun() { RunSpectrum(p_); }

void mdiAnalyzer::SpectrumWheel(int16_t steps, bool y_scale) {
  if (steps == 0) return;
  const ProgramState& s = p_.state;
  // The menus' values, from the widest range to the narrowest, each with its command.
  struct Step {
    float value;
    void (mdiAnalyzer::*command)();
  };
  const float n = static_cast<float>(s.PlotSamples);
  const Step x_steps[] = {{n / 2, &mdiAnalyzer::mnuFFTXfull_Click},
                          {n / 4, &mdiAnalyzer::mnuFFTXhalf_Click},
                          {n / 8, &mdiAnalyzer::mnuFFTXquarter_Click},
                          {n / 16, &mdiAnalyzer::mnuFFTXeighth_Click},
                          {n / 32, &mdiAnalyzer::mnuFFTX16th_Click}};
  const Step y_steps[] = {
      {1.0f, &mdiAnalyzer::mnuFFTYfull_Click},      {0.5f, &mdiAnalyzer::mnuFFTYhalf_Click},
      {0.25f, &mdiAnalyzer::mnuFFTYQuarter_Click},  {0.125f, &mdiAnalyzer::mnuFFTYeighth_Click},
      {1.0f / 16, &mdiAnalyzer::mnuFFTY16th_Click}, {1.0f / 32, &mdiAnalyzer::mnuFFTY32nd_Click},
      {0.01f, &mdiAnalyzer::mnuFFTY100th_Click},    {0.004f, &mdiAnalyzer::mnuFFTY250th_Click}};
  const Step* list = y_scale ? y_steps : x_steps;
  const int count = y_scale ? 8 : 5;
  const float now = y_scale ? s.FftYScale : s.FftXBins;
  // From wherever the scale is (the automatic Y scale lies between the menu's values): the
  // |steps|-th value past it, narrower for a positive turn, the last one at the end.
  int to = -1;
  if (steps > 0) {
    int passed = 0;
    for (int i = 0; i < count && passed < steps; ++i) {
      if (list[i].value < now) {
        to = i;
        ++passed;
      }
    }
  } else {
    int passed = 0;
    for (int i = count - 1; i >= 0 && passed < -steps; --i) {
      if (list[i].value > now) {
        to = i;
        ++passed;
      }
    }
  }
  if (to < 0) return;
  (this->*list[to].command)();
}

void mdiAnalyzer::mnuFFTXfull_Click() { SetSpectrumXRange(p_, 2); }
void mdiAnalyzer::mnuFFTXhalf_Click() { SetSpectrumXRange(p_, 4); }
void mdiAnalyzer::mnuFFTXquarter_Click() { SetSpectrumXRange(p_, 8); }
void mdiAnalyzer::mnuFFTXeighth_Click() { SetSpectrumXRange(p_, 16); }
void mdiAnalyzer::mnuFFTX16th_Click() { SetSpectrumXRange(p_, 32); }

void mdiAnalyzer::mnuFFTYfull_Click() { SetSpectrumYScale(p_, 1.0f); }
void mdiAnalyzer::mnuFFTYhalf_Click() { SetSpectrumYScale(p_, 0.5f); }
void mdiAnalyzer::mnuFFTYQuarter_Click() { SetSpectrumYScale(p_, 0.25f); }
void mdiAnalyzer::mnuFFTYeighth_Click() { SetSpectrumYScale(p_, 0.125f); }
void mdiAnalyzer::mnuFFTY16th_Click() { SetSpectrumYScale(p_, 1.0f / 16); }
void mdiAnalyzer::mnuFFTY32nd_Click() { SetSpectrumYScale(p_, 1.0f / 32); }
void mdiAnalyzer::mnuFFTY100th_Click() { SetSpectrumYScale(p_, 0.01f); }
void mdiAnalyzer::mnuFFTY250th_Click() { SetSpectrumYScale(p_, 0.004f); }

// The last peak at half height, without the full-scale cap of a new spectrum's own scale. A
// zero peak (no spectrum yet, or a flat one) gives the smallest scale instead of a division by
// zero; so does a negative one, which only a transform that stopped early can leave.
void mdiAnalyzer::mnuFFTYauto_Click() {
  const float full_scale = 2.0f * p_.state.FftPeak;
  SetSpectrumYScale(p_, full_scale > 0.0f ? full_scale : 0.001f);
}

// The sample-count choice: 256 to 32768 in powers of two; there is no command for any other
// length, so other values change nothing.
void mdiAnalyzer::PlotLength(int32_t samples) {
  if (!IsPlotLength(samples)) return;
  ProgramState& s = p_.state;
  s.PlotSamples = samples;
  SetupTimeXAxis(p_);
  s.FftXBins = static_cast<float>(s.PlotSamples) / 2.0f;
  if (s.FftOn) DrawSpectrumGrid(p_);
}

}  // namespace ui
