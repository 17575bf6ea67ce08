#include "devices/silent_board.h"

#include <span>
#include <string>

#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "devices/link_types.h"
#include "forms/frm_data_design.h"
#include "forms/frm_fft_design.h"
#include "forms/mdi_analyzer_design.h"
#include "forms/windows.h"
#include "toolkit/app.h"

namespace {

// The temperature readout of a run whose board did not answer: there was nothing to convert.
constexpr char kNotMeasured[] = "no data";

}  // namespace

SilentCodes SilentCodesFor(const Model* model) {
  // Gyro and accelerometer frames keep 12 bits; the QV7720's ADC gives 14 (parallel port) and
  // its adapter reply carries them shifted up one bit, which the read takes off again.
  if (model == nullptr) return {0, 0};
  return {0, model->full_code};
}

SilentCodes SilentCodesFor(std::string_view model) { return SilentCodesFor(FindModel(model)); }

void WatchSample(ProgramState& s, const Model* model, int32_t code) {
  if (LinkTypeOf(s) == nullptr) return;
  const SilentCodes silent = SilentCodesFor(model);
  if (silent.high == 0) return;  // a model no read knows: nothing was asked of a board
  ProgramState::SilenceWatch& w = s.Silence;
  ++w.reads;
  w.all_low = w.all_low && code == silent.low;
  w.all_high = w.all_high && code == silent.high;
}

void WatchOtherWords(ProgramState& s, std::span<const int32_t> words, int32_t all_ones) {
  bool silent = true;
  for (const int32_t word : words) silent = silent && (word == 0 || word == all_ones);
  ProgramState::SilenceWatch& w = s.Silence;
  ++w.other_reads;
  w.other_all_silent = w.other_all_silent && silent;
  w.last_other_silent = silent;
}

void BeginSilenceWatch(ProgramState& s, bool new_command) {
  const ProgramState::SilenceWatch before = s.Silence;
  s.Silence = ProgramState::SilenceWatch{};
  s.Silence.reported = before.reported && !new_command;
  // A run's temperature is read just before its watch starts: that reading counts for the run.
  if (before.other_reads > 0) {
    s.Silence.other_reads = 1;
    s.Silence.other_all_silent = before.last_other_silent;
    s.Silence.last_other_silent = before.last_other_silent;
  }
}

bool RunFoundSilentBoard(const ProgramState& s) {
  const ProgramState::SilenceWatch& w = s.Silence;
  if (w.reads == 0 || !(w.all_low || w.all_high)) return false;
  // A temperature or another input answered: the constant samples are a constant input.
  if (w.other_reads > 0 && !w.other_all_silent) return false;
  // A failed adapter has said so already, and its last words are not the board's; a link given
  // up during the run has no board left to name.
  const LinkType* link = LinkTypeOf(s);
  if (link == nullptr || !link->ready(s)) return false;
  // A powered-down accelerometer answers 0 on purpose.
  return !(s.PowerDownBits > 0 && IsAccelerometer(s.DeviceModel));
}

bool ReportSilentBoard(Program& p) {
  ProgramState& s = p.state;
  const ProgramState::SilenceWatch& w = s.Silence;
  if (!RunFoundSilentBoard(s)) return true;
  forms::WindowsOf(p).frmData().lblTemp.SetCaption(kNotMeasured);
  // The spectrum panel was filled before this check: it says the same as the time plot's.
  if (p.windows->IsLoaded("frmFFT")) forms::WindowsOf(p).frmFFT().lblTemp.SetCaption(kNotMeasured);
  if (s.Silence.reported) return true;
  s.Silence.reported = true;

  const SilentCodes silent = SilentCodesFor(s.DeviceModel);
  const std::string code = General(w.all_low ? silent.low : silent.high);
  const std::string where = forms::WindowsOf(p).mdiAnalyzer().txtPort.text();
  // RunFoundSilentBoard found the link in use.
  std::string text = LinkTypeOf(s)->silent_notice(s.DeviceModel, where, code);
  text += " The values of this run are not measurements.";
  p.app.MsgBox(text);
  return !ProgramEnding(p);
}
