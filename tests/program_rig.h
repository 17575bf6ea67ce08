#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/program.h"
#include "platform/services.h"
#include "toolkit/app.h"
#include "ui/main_sequence.h"
#include "ui/program_windows.h"

// Programs as main.cpp builds them, on whatever backends a test hands in (not owned).
namespace test {

// Gives a program its window list; no window is made until one is referred to.
inline void AttachWindows(Program& p) { p.windows = std::make_unique<ui::ProgramWindows>(p); }

// A program with its window list, before start-up.
inline std::unique_ptr<Program> MakeProgram(tk::App& app, platform::Services os) {
  auto p = std::make_unique<Program>(app, std::move(os));
  AttachWindows(*p);
  return p;
}

// A program after the start-up sequence, with the arguments it was started with. The program is
// in `slot` before the sequence runs, so hooks that the sequence calls can already reach it; an
// earlier program in the slot goes first.
inline Program& StartProgram(std::unique_ptr<Program>& slot, tk::App& app, platform::Services os,
                             const std::string& command_line = "", const StartOptions& start = {}) {
  slot.reset();
  slot = MakeProgram(app, std::move(os));
  slot->command_line = command_line;
  Main(*slot, start);
  return *slot;
}

}  // namespace test
