#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "devices/recording_format.h"

struct Program;

// A recording: one gap-free stream of rows (time since the start, the inputs Datalog Setup
// records, the latest temperature) into a tab-separated file (devices/recording_format.h), for as
// long as it is asked to go. It is a run of its own: it does not go through the run buffers, so
// nothing grows with its length; its rows go straight to the file and to the views listed.
//
// The pace is kept on the run clock (Program::os.clock, monotonic): row k is taken at k / rate
// after the start, whatever a read cost, and a row taken more than one period after its time is
// counted late. At the link's fastest pace rows follow each other with no wait and none is late.
//
// The file is never lost: rows leave the process at least every 100 ms (of real time) in whole
// rows per write(2), and a second thread syncs them to the disk (fdatasync) at least every
// second, so the loop never waits for the disk. A kill leaves whole rows, perhaps one partial
// last line. A write that fails (a full disk) ends the recording with a message naming the file
// and the rows kept; the rows that went out whole stay.

// What a recording is asked to do.
struct RecordingPlan {
  std::string path;       // the file; made with O_EXCL unless `replace`
  bool replace = false;   // an existing plain file of that name is replaced (the caller asked)
  double rate_hz = 0;     // rows per second; 0: the link's fastest pace
  double duration_s = 0;  // ends after this long (rows with a time below it); 0: no limit
  int64_t samples = 0;    // ends after this many rows; 0: no limit
  double temperature_period_s = 1.0;  // the temperature's own, slower pace
  std::string program;                // "Zephrin Evaluation 4.0.0"
  std::string bench;                  // the simulated bench's settings; empty on hardware
  // What ended it when StopRequest was seen ("stop" when unset): the batch's signal.
  std::function<std::string()> stop_reason;
};

// How far a recording has come.
struct RecordingStatus {
  int64_t rows = 0;  // rows taken (all of them reach the file unless it fails)
  int64_t late_samples = 0;
  double elapsed_s = 0;     // run clock since the start
  int64_t file_bytes = 0;   // bytes handed to the file so far
  int64_t free_bytes = -1;  // free on its file system; -1 unknown
  double measured_hz = 0;   // rows per second over the rows taken
};

enum class RecordingEnd {
  kNotStarted,  // refused or the file could not be made: the program has said why
  kStopped,     // Stop (or the batch's signal)
  kDuration,
  kSamples,
  kWriteError,  // the file failed: the program has said so
  kLinkFailed,  // the adapter failed a transfer
  kEnding,      // the main window unloaded in a yield
};

struct RecordingResult {
  RecordingEnd end = RecordingEnd::kNotStarted;
  std::string ended;  // as the footer says it
  RecordingStatus status;
  int64_t rows_kept = 0;  // rows in the file
  std::vector<RecordingColumn> columns;
  // Per column over every row: mean, smallest and largest value (NaN with no row).
  std::vector<double> mean, min, max;
};

// Something a recording feeds besides its file: the window's readouts and strip chart. Told in
// the order listed; nothing here may allocate per row.
class RecordingView {
 public:
  virtual void OnStart(Program& /*p*/, const std::vector<RecordingColumn>& /*columns*/) {}
  virtual void OnRow(Program& /*p*/, double /*time_s*/, std::span<const float> /*values*/) {}
  // About ten times a second, and once at the end.
  virtual void OnStatus(Program& /*p*/, const RecordingStatus& /*status*/) {}

 protected:
  ~RecordingView() = default;
};

// Records until Stop, the duration, the count, a write error or a failed link. Shows its own
// messages. The caller has checked the setup (SetupOK) and holds the run (ActiveRun).
RecordingResult Record(Program& p, const RecordingPlan& plan,
                       std::span<RecordingView* const> views = {});

// The text the link's part of the header gives: "parallel port 0x378", "USB adapter slot 0".
std::string RecordingLinkText(const ProgramState& s);
