#pragma once

#include <string>

#include "ui/export_formats.h"

struct Program;

namespace ui {

// The data a plot window shows, in the recordings' layout (tab-separated, LF, C-locale numbers,
// read as it is by numpy.genfromtxt(f, delimiter='\t', names=True) and
// pandas.read_csv(f, sep='\t', comment='#')): line 1 the column names, each ending in its unit;
// then "# key: value" header lines ("# zephrin_export: 1", the device, the columns' titles, the
// plot, the input, the sample period, the date, the program); then the rows; then "# rows: N".
//  - the time plot: time_s (from 0, one sample period a row) and the value of each plotted
//    sample;
//  - the spectrum: freq_hz and the amplitude of each bin 0 .. N/2 - 1 (with "# bin_width_hz").
ExportFile PlotDataText(const ExportSource& source);

// The two texts, for tests.
std::string TimePlotDataText(const Program& p, const std::string& date);
std::string SpectrumDataText(const Program& p, const std::string& date);

}  // namespace ui
