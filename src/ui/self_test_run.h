#pragma once

#include <string>

struct Program;
struct ProgramState;

// The self-test run ("Run Test"): one sweep of PlotSamples samples in four equal phases, the
// chip's controls switched between them, then a report of each phase's mean.
//
// Phases, switched when the sample index reaches PlotRange / 4, / 2 and 3 / 4 exactly (a range
// not divisible by 4 never switches at a boundary that is not whole):
//   QV7730, QV7790: rest on input 0 | positive self-test | negative self-test | rest again
//   others:         rest on input 0 | positive self-test | power-down         | input 1
// The QV7720 follows the second plan (its board has neither power-down nor input 1, so the last
// two phases read the rate as it is) and reports in the gyro layout. Stop does not shorten the
// run and no read delay is waited. InputSelect and the self-test and power-down bits are back
// as they were at the end; the Part Setup boxes are never touched. A failed transfer on the USB
// adapter ends the test without a report and leaves the program with no link, as Plot Data does.
void SelfTestRun(Program& p);

// Averages the middle half (shifted by one sample) of each phase of ValueBuf into
// TestAverage[1..4] and shows the report in a message box.
void Calc_Test_Stats(Program& p);

// The report text for the selected model from TestAverage and channel rows 0 and 1: columns
// separated by tabs, lines by CR LF (the gyro report's last line has none). Empty for a model
// that names none of the five.
std::string SelfTestReport(const ProgramState& s);
