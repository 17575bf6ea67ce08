#pragma once

#include <string>

#include "ui/export_formats.h"

struct Program;

namespace ui {

// The data a plot window shows, as tab-separated text under a header naming the device, the
// input, the unit, the sample period and the date:
//  - the time plot: "Index", "Code", "Value" for each plotted sample (index k from 1, the raw
//    code, the converted value);
//  - the spectrum: "Index", "Frequency (Hz)", "Amplitude" for each bin 0 .. N/2 - 1.
ExportFile PlotDataText(const ExportSource& source);

// The two texts, for tests.
std::string TimePlotDataText(const Program& p, const std::string& date);
std::string SpectrumDataText(const Program& p, const std::string& date);

}  // namespace ui
