#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/log_format.h"

struct Program;
struct ProgramState;

namespace platform {
class AppendFile;
}

// Data logging: "Log Data" writes a tab-separated text file in the current working directory
// (where the settings file lives; an installed program's own folder is not writable), named
// "<name>_<index>.txt" from the main window's two fields. The header is written once per "Log
// Data"; each log run appends one row per sample, numbered from 1. The text of both is in
// devices/log_format.h, the file in platform/append_file.h.
//
// A log file of that name that exists already is never replaced without a word: "Log Data"
// asks first (Replace, the next free index, Cancel), before anything is read or written. A new
// file is created exclusively, so one made meanwhile by something else is left alone.
//
// The file is held from the header's create to the end of the last run (platform::AppendFile
// locks it): a log on a file another program or window is writing is refused before anything
// is written, with a message naming the file.
//
// A file that cannot be created or written (no write permission, a full disk, a file-size
// limit) ends the log with one message naming the file and the system's reason; rows already
// written stay, each whole: a row that could not be written in full is cut off again.

// Builds LogInputCount and LogInputList from LogInputEnabled (inputs 0 to 3, ascending), as the
// set-up dialog's OK does.
void BuildLogInputList(ProgramState& s);

// The log file for the main window's name and index fields: "<cwd>/<name>_<index>.txt". The
// name field is a name, not a path: false, with `refusal` the message to show, when it is empty
// or either field holds "/", "\", ".." or a NUL. Nothing is touched either way.
bool LogFilePathFor(const std::string& name, const std::string& index, const std::string& cwd,
                    std::string& path, std::string& refusal);

// The buttons of the question "Log Data" asks when its file exists, in the order shown.
enum class LogFileAnswer { kReplace = 0, kNextFree = 1, kCancel = 2 };

// The next file index after `index` whose log file in `cwd` is free: the index advanced as after
// a log (the number the text starts with, plus one), again while anything has that file's name.
// False when the name is refused (LogFilePathFor) or no free index comes within a bound.
bool NextFreeLogIndex(const std::string& name, const std::string& index, const std::string& cwd,
                      std::string& free_index);

// One log run of PlotSamples rows (never more than the run buffers hold), appended to `file`,
// the log LogFilePath names, held open by "Log Data" for all its runs. True when every row was
// written, false when stopped or when the file failed (the message has then been shown and
// StopRequest set, which ends a continuous log).
bool LogRun(Program& p);

// "Log Data" (cmdLogData_Click): the header, then one log run, or runs until Stop while the
// Continuous Loop box is checked; the file index advances once the file was created.
void LogDataClick(Program& p);

// The sample count the "Samples" list's text gives: the number it starts with, rounded to an
// integer. False for a text whose number no run could hold (below 1 or above 65540): the
// program keeps its PlotSamples then.
bool DatalogLengthFromText(const std::string& text, int32_t& samples);
