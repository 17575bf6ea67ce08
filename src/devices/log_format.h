#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramState;

// The data log's text: the header written once per "Log Data" and the rows each log run
// appends, one per sample, numbered from 1:
//
//   <model> TAB "Date" TAB <short date>
//   "Temperature" TAB <degrees C> "  dgrC"
//   "Num Samples" TAB <rows per run>
//   "Loop Delay" TAB <read delay> " mS"
//   [flag lines: accelerometers "Powerdown on", "Self Test On"; gyros "Neg Self Test On",
//    "Pos Self Test On"; each only while its control is on]
//   TAB <name> ... [TAB "Temp"]
//   "Sample" TAB <units> TAB ... ["DgrC"]
//   <n> TAB <value> ... [TAB <degrees C>]
//
// Every line ends in CR LF. Numbers are written in the shortest general form (General in
// core/format.h): no grouping, "." as the decimal separator whatever the locale, at most 7
// significant digits for the 32-bit values, exponent form ("1E-05") only for very small or very
// large magnitudes. The files are read by tools, so the separator never follows the locale.
//
// The inputs each row holds, in column order: the plotted input when one input is logged (the
// run reads InputSelect then), else LogInputList[1..LogInputCount]. The header's names and
// units lines name exactly these.
std::vector<int16_t> LoggedInputs(const ProgramState& s);

// The header, lines 1 to units, with `temperature` on line 2 and `date` on line 1.
std::string LogHeader(const ProgramState& s, const std::string& date, float temperature);

// A row: the sample number, then a TAB and each value in column order, then the line end. Built
// into `row`, whose capacity is kept from row to row.
void BeginLogRow(std::string& row, int32_t number);
void AppendLogValue(std::string& row, float value);
void EndLogRow(std::string& row);
