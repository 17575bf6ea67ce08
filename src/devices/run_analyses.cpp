#include "devices/run_analyses.h"

#include <array>
#include <span>

#include "core/program.h"
#include "core/state.h"
#include "plots/spectrum_plot.h"

namespace {

// The spectrum when FFT is on, of a run that was not stopped (the self-test run cannot be).
bool SpectrumWanted(const ProgramState& s, bool completed) { return completed && s.FftOn; }

constexpr std::array kAnalyses = {
    RunAnalysis{"spectrum", SpectrumWanted, RunSpectrum},
};
static_assert(!kAnalyses.empty(), "a run with FFT on shows its spectrum");

}  // namespace

std::span<const RunAnalysis> RunAnalyses() { return kAnalyses; }

bool ShowRunAnalyses(Program& p, bool completed) {
  for (const RunAnalysis& analysis : kAnalyses) {
    if (!analysis.wanted(p.state, completed)) continue;
    analysis.show(p);
    if (ProgramEnding(p)) return false;
  }
  return true;
}
