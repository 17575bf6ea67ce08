#include "devices/sample_reads.h"

#include <cstdint>

#include "core/models.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/silent_board.h"

// The routines themselves live with their link, in devices/links/: each link's row lists the
// read of every kind of model.

int32_t PowerDownBit(const ProgramState& s) { return s.PowerDownBits == 4 ? 1 : 0; }

float GyroTemperature(int32_t code) {
  return static_cast<float>(((code & 0xFFF) - 2048) / 6.88 + 25.0);
}

float QV7720Temperature(int32_t adc_code) {
  return static_cast<float>(adc_code * 0.033908420138 - 273.15 + 25.0);
}

namespace {

int32_t ReadSampleCode(Program& p, const Model* m, int16_t input) {
  ProgramState& s = p.state;
  s.AddrBit0 = (input & 1) != 0 ? 4 : 0;
  s.AddrBit1 = (input & 2) != 0 ? 4 : 0;
  const LinkType* link = LinkTypeOf(s);
  if (m == nullptr || link == nullptr) return 0;
  return ReadOnLink(*link, m->kind, p);
}

}  // namespace

int32_t ReadSample(Program& p, int16_t input) {
  // One look-up of the model a sample, for the read and the watch.
  const Model* m = FindModel(p.state.DeviceModel);
  const int32_t code = ReadSampleCode(p, m, input);
  WatchSample(p.state, m, code);
  return code;
}
