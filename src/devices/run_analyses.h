#pragma once

#include <cstddef>
#include <span>

struct Program;
struct ProgramState;

// What a run computes and shows once its samples are in, one row per analysis: whether the
// analysis is wanted after this run, and the procedure that computes it from the run's buffers
// and shows it in its window. A new analysis (noise density, Allan deviation) is its arithmetic
// in analysis/, its view in plots/ and one row here; the runs only walk the table.
struct RunAnalysis {
  const char* name;
  // `completed`: the run took all its samples (a stopped run has none of the analyses that
  // need a whole buffer).
  bool (*wanted)(const ProgramState& s, bool completed);
  void (*show)(Program& p);
};

std::span<const RunAnalysis> RunAnalyses();

// Every wanted analysis of the table, in its order. False when the program is ending (a view
// yielded and the main window unloaded meanwhile).
bool ShowRunAnalyses(Program& p, bool completed);
