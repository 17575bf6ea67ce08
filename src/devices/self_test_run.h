#pragma once

#include <array>
#include <string>
#include <vector>

struct Program;
struct ProgramState;

// The self-test run ("Run Test"): one sweep of PlotSamples samples in four equal phases, the
// chip's controls switched between them, then a report of each phase's mean.
//
// Phases, switched when the sample index reaches PlotRange / 4, / 2 and 3 / 4 exactly (a range
// not divisible by 4 never switches at a boundary that is not whole):
//   the gyros:  rest on input 0 | positive self-test | negative self-test | rest again
//   others:     rest on input 0 | positive self-test | power-down         | input 1
// The QV7720 follows the second plan (its board has neither power-down nor input 1, so the last
// two phases read the rate as it is) and reports in the gyro layout. Stop does not shorten the
// run and no read delay is waited. InputSelect and the self-test and power-down bits are back
// as they were at the end; the Part Setup boxes are never touched. A failed transfer on the USB
// adapter ends the test without a report and leaves the program with no link, as Plot Data does.
void SelfTestRun(Program& p);

// Averages the middle half (shifted by one sample) of each phase of ValueBuf into
// TestAverage[1..4] and shows the report in a message box.
void Calc_Test_Stats(Program& p);

// One line of the self-test report: what it measures, in the input's units and in codes.
struct SelfTestFigure {
  const char* label;  // as the report shows it, its blanks kept ("Self Test =")
  float value;        // in the input's units
  float codes;        // in codes (LSB)
};

// What the self-test found, as values: the phase means and the figures its report shows.
struct SelfTestResult {
  std::array<float, 5> averages{};  // TestAverage: phase k's mean at k, 1..4
  const char* units = "";           // the heading of the units column ("    G", " dgr/s")
  const char* value_pattern = "";   // how a value shows: "0.000" g, "0.00" degrees/s
  const char* codes_pattern = "0.0";
  std::vector<SelfTestFigure> figures;  // empty for a model that names none of the five
  bool last_line_break = true;          // the gyro report's last line has none
};

// The figures for the selected model from TestAverage and channel rows 0 and 1, each code-unit
// value a 32-bit float.
SelfTestResult SelfTestFigures(const ProgramState& s);

// The report text: a heading, then a figure a line, columns separated by tabs, lines by CR LF.
// Empty when there are no figures.
std::string SelfTestReport(const SelfTestResult& r);
std::string SelfTestReport(const ProgramState& s);  // of SelfTestFigures(s)
