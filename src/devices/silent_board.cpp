#include "devices/silent_board.h"

#include <string>

#include "core/format.h"
#include "core/models.h"
#include "core/program.h"
#include "forms/frm_data.h"
#include "forms/mdi_analyzer.h"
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
  if (s.LinkKind != Link::kParallel && s.LinkKind != Link::kUsb) return;
  const SilentCodes silent = SilentCodesFor(model);
  if (silent.high == 0) return;  // a model no read knows: nothing was asked of a board
  ProgramState::SilenceWatch& w = s.Silence;
  ++w.reads;
  w.all_low = w.all_low && code == silent.low;
  w.all_high = w.all_high && code == silent.high;
}

void BeginSilenceWatch(ProgramState& s, bool new_command) {
  const bool reported = s.Silence.reported && !new_command;
  s.Silence = ProgramState::SilenceWatch{};
  s.Silence.reported = reported;
}

bool RunFoundSilentBoard(const ProgramState& s) {
  const ProgramState::SilenceWatch& w = s.Silence;
  if (w.reads == 0 || !(w.all_low || w.all_high)) return false;
  // A failed adapter has said so already, and its last words are not the board's.
  if (s.LinkKind == Link::kUsb && !s.UsbReady) return false;
  // A powered-down accelerometer answers 0 on purpose.
  return !(s.PowerDownBits > 0 && IsAccelerometer(s.DeviceModel));
}

bool ReportSilentBoard(Program& p) {
  ProgramState& s = p.state;
  const ProgramState::SilenceWatch& w = s.Silence;
  if (!RunFoundSilentBoard(s)) return true;
  p.windows->frmData().lblTemp.SetCaption(kNotMeasured);
  if (s.Silence.reported) return true;
  s.Silence.reported = true;

  const SilentCodes silent = SilentCodesFor(s.DeviceModel);
  const std::string code = General(w.all_low ? silent.low : silent.high);
  const std::string where = p.windows->mdiAnalyzer().txtPort.text();
  std::string text;
  if (s.LinkKind == Link::kParallel) {
    text = "No answer from the " + s.DeviceModel + " board on the parallel port at " + where +
           ": every sample of the run read " + code +
           ", the code of a data line that never changes.\r\n\r\nCheck that the board is "
           "powered, that the cable is plugged in at both ends, and that the board at this "
           "address is the device chosen.";
  } else {
    text = "No answer from the " + s.DeviceModel + " board on the USB adapter " + where +
           ": every sample of the run read " + code +
           ", the code of an SPI data line that never changes.\r\n\r\nCheck that the board is "
           "powered, that it is plugged into the adapter card, and that it is the device chosen.";
  }
  text += " The values of this run are not measurements.";
  p.app.MsgBox(text);
  return !ProgramEnding(p);
}
