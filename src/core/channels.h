#pragma once

#include <cstddef>
#include <cstdint>

#include "core/state.h"

// The channel table's conversion of a raw code to engineering units, in one place: a run stores
// it, the statistics re-apply it to the raw codes, the plots and exports show it. Every caller
// converts with the same arithmetic, so all of them agree to the bit.

// The row an input code names; nullptr for a code beyond the table (a settings file or a
// menu's index can name any number).
inline const ChannelInfo* ChannelOf(const ProgramState& s, int32_t input) {
  if (input < 0 || static_cast<size_t>(input) >= s.ChannelTable.size()) return nullptr;
  return &s.ChannelTable[static_cast<size_t>(input)];
}

// The selected input's row (InputSelect); nullptr when it names none.
inline const ChannelInfo* SelectedChannel(const ProgramState& s) {
  return ChannelOf(s, s.InputSelect);
}

// (code - offset) x scale: the difference in 64 bits (no overflow for any code), the product in
// double, stored as a 32-bit float.
inline float CodeToUnits(int32_t code, const ChannelInfo& c) {
  return static_cast<float>(static_cast<double>(static_cast<int64_t>(code) - c.offset) * c.scale);
}

// The value of `code` on the row of `input`; 0 for an input that names no row.
inline float CodeToUnits(const ProgramState& s, int32_t input, int32_t code) {
  const ChannelInfo* c = ChannelOf(s, input);
  return c != nullptr ? CodeToUnits(code, *c) : 0.0f;
}
