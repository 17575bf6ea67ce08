// The settings reader on any bytes: it must not fail, and whatever it took must survive being
// written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/startup.h"
#include "core/state.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The records hold two 65541-entry buffers each; build them once and reset the start values
  // per input.
  static ProgramState s;
  static ProgramState back;
  SetStartValues(s);
  s.ReadDelayMs = 12.5f;
  s.ChannelTitle = "untouched";
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  ParseSettings(s, content);

  // A line end or a comma ends a record, so the model text never holds one.
  Check(s.DeviceModel.find_first_of("\r\n,") == std::string::npos);
  // Fields the reader does not own are untouched.
  Check(s.ReadDelayMs == 12.5f && s.ChannelTitle == "untouched" && s.FftBits == 12);

  const std::string text = SettingsText(s);
  SetStartValues(back);
  back.LinkKind = static_cast<Link>(99);
  back.PlotSamples = 99;
  back.PortAddress = 99;
  ParseSettings(back, text);
  Check(back.DeviceModel == s.DeviceModel);
  Check(back.LinkKind == s.LinkKind);
  Check(back.PlotSamples == s.PlotSamples);
  Check(back.PortAddress == s.PortAddress);
  Check(SettingsText(back) == text);
  return 0;
}
