/*
 * Puts the two plots into sentences by reading the captions of the plot windows' labels, so the
 * figures must be on the labels before this code runs. Each sentence opens with the plot's name
 * and the subject from its window's caption, then adds what figures there are. The results go to
 * the plot pictures as descriptions and, at the end of a run, to the application to announce.
 * Asking for a window that is not loaded makes it, so IsLoaded is asked first wherever that must
 * not happen.
 */
#include "ui/plot_words.h"

#include <string>
#include <utility>

#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/frm_fft_design.h"
#include "forms/windows.h"
#include "toolkit/app.h"

namespace ui {

namespace {

// Strips spaces only, not tabs. Text that is all spaces comes back empty, which the callers read
// as no value.
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "Freq Data -- Gyro" gives "Gyro".
std::string Subject(const std::string& caption) {
  const size_t dashes = caption.find("-- ");
  return dashes == std::string::npos ? std::string() : Trimmed(caption.substr(dashes + 3));
}

// "Spectrum" with the caption "Freq Data -- Gyro" gives "Spectrum of Gyro."; a caption without a
// subject gives "Spectrum."
std::string Of(const std::string& what, const std::string& caption) {
  const std::string subject = Subject(caption);
  return subject.empty() ? what + "." : what + " of " + subject + ".";
}

}  // namespace

std::string TimePlotWords(Program& p) {
  forms::frmDataDesign& f = forms::WindowsOf(p).frmData();
  std::string words = Of("Time plot", f.caption());
  if (p.state.SampleCount <= 0) return words + " No run yet.";
  words += " Last run " + std::to_string(p.state.SampleCount) + " samples:";
  const std::pair<const tk::Label*, const tk::Label*> rows[] = {{&f.lblShowAverage, &f.lblAverage},
                                                                {&f.Label7, &f.lblMin},
                                                                {&f.Label6, &f.lblMax},
                                                                {&f.label5, &f.lblPkPk},
                                                                {&f.Label3, &f.lblRMS},
                                                                {&f.lblTS, &f.lblTsample},
                                                                {&f.Label2, &f.lblTemp}};
  // The first figure follows the colon after a space; each later one follows a comma, so a skipped
  // row leaves no stray comma.
  const char* separator = " ";
  for (const auto& [head, value] : rows) {
    const std::string v = Trimmed(value->caption());
    if (v.empty() || v.find_first_not_of('-') == std::string::npos) continue;  // "---": none
    words += separator + head->caption() + " " + v;
    separator = ", ";
  }
  return words + ".";
}

std::string SpectrumWords(Program& p) {
  forms::frmFFTDesign& f = forms::WindowsOf(p).frmFFT();
  std::string words = Of("Spectrum", f.caption());
  const std::string peak = Trimmed(f.lblFftMax.caption());
  // An empty peak label stands for no spectrum, so the frequency and sample rate are not looked
  // at.
  if (peak.empty()) return words + " No spectrum yet.";
  words += " Peak " + peak + " at " + Trimmed(f.lblFftMaxFreq.caption()) + " Hz";
  const std::string fs = Trimmed(f.lblFs.caption());
  if (!fs.empty()) words += ", sample rate " + fs + " Hz";
  return words + ".";
}

void DescribePlots(Program& p) {
  if (p.windows->IsLoaded("frmData")) {
    forms::WindowsOf(p).frmData().pic1.SetDescription(TimePlotWords(p));
  }
  if (p.windows->IsLoaded("frmFFT")) {
    forms::WindowsOf(p).frmFFT().pic1.SetDescription(SpectrumWords(p));
  }
}

void AnnounceRunEnd(Program& p, const std::string& command) {
  // Without this check TimePlotWords would make a closed time plot window anew just to read it.
  if (!p.windows->IsLoaded("mdiAnalyzer") || !p.windows->IsLoaded("frmData")) return;
  DescribePlots(p);
  p.app.Announce(command + " finished. " + TimePlotWords(p));
}

}  // namespace ui
