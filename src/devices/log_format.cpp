/*
 * Turns the logging state into the tab-separated text of a data log; callers do the file writing.
 * LoggedInputs sets the header's column order, while LogRun walks LogInputList by the same count
 * rule, so the two must change together. A row grows in one caller-owned string: BeginLogRow,
 * AppendLogValue per column, then EndLogRow.
 */
#include "devices/log_format.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/format.h"
#include "core/models.h"
#include "core/state.h"
#include "devices/runs.h"

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kTab = '\t';
// LogInputList is used from index 1; its last index bounds the count.
constexpr int16_t kMaxListed = 4;

int16_t ListedCount(const ProgramState& s) {
  // Keeps the index inside LogInputList; a zero or negative count lists nothing.
  return std::clamp<int16_t>(s.LogInputCount, 0, kMaxListed);
}

int16_t Listed(const ProgramState& s, int k) { return s.LogInputList[static_cast<size_t>(k)]; }

}  // namespace

std::vector<int16_t> LoggedInputs(const ProgramState& s) {
  if (s.LogInputCount == 1) return {s.InputSelect};
  std::vector<int16_t> inputs;
  for (int k = 1; k <= ListedCount(s); ++k) inputs.push_back(Listed(s, k));
  return inputs;
}

std::string LogHeader(const ProgramState& s, const std::string& date, float temperature) {
  std::string h;
  h += s.DeviceModel + kTab + "Date" + kTab + date + kCrLf;
  // A one-character string, because a literal plus a char would be pointer arithmetic.
  h += "Temperature" + std::string(1, kTab) + General(temperature) + "  dgrC" + kCrLf;
  h += "Num Samples" + std::string(1, kTab) + General(RunLength(s)) + kCrLf;
  h += "Loop Delay" + std::string(1, kTab) + General(s.ReadDelayMs) + " mS" + kCrLf;
  if (IsAccelerometer(s.DeviceModel)) {
    if (s.PowerDownBits > 0) h += std::string("Powerdown on") + kCrLf;
    if (s.SelfTestPosBits > 0) h += std::string("Self Test On") + kCrLf;
  } else {
    if (s.SelfTestNegBits > 0) h += std::string("Neg Self Test On") + kCrLf;
    if (s.SelfTestPosBits > 0) h += std::string("Pos Self Test On") + kCrLf;
  }
  const std::vector<int16_t> inputs = LoggedInputs(s);
  std::string names;
  std::string units = "Sample" + std::string(1, kTab);
  for (const int16_t input : inputs) {
    const ChannelInfo* c = ChannelOf(s, input);
    // An unknown channel leaves its cell empty but keeps the tab, so later columns stay aligned.
    // Names lead with a tab and units trail with one: two inputs give TAB a TAB b above Sample TAB
    // u TAB v TAB.
    names += kTab + (c != nullptr ? c->name : std::string());
    units += (c != nullptr ? c->units : std::string()) + kTab;
  }
  if (s.LogTemperature) {
    names += std::string(1, kTab) + "Temp";
    // Needs no tab of its own, since the last unit already ended with one.
    units += "DgrC";
  }
  h += names + kCrLf;
  h += units + kCrLf;
  return h;
}

// Assigning drops the previous row's text.
void BeginLogRow(std::string& row, int32_t number) { row.assign(General(number)); }

void AppendLogValue(std::string& row, float value) {
  row += kTab;
  row += General(value);
}

void EndLogRow(std::string& row) { row += kCrLf; }
