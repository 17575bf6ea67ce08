#pragma once

#include <string>

struct Program;

namespace ui {

// The plots in words, for screen readers: what each shows and the last run's figures, read from
// its statistics panel as a sighted user reads them.
std::string TimePlotWords(Program& p);
std::string SpectrumWords(Program& p);

// Gives each loaded plot picture its words as its description.
void DescribePlots(Program& p);

// After a command's run (`command`: "Plot Data", "Log Data"): the plots described
// again and the end of the run said aloud with the time plot's figures. Nothing once the main
// window has gone.
void AnnounceRunEnd(Program& p, const std::string& command);

}  // namespace ui
