#pragma once

#include <string>

#include "ui/batch.h"
#include "ui/batch_options.h"

struct Program;

namespace ui {

// `--batch --record NAME`: one recording (devices/recording.h) into NAME.tsv in the working
// directory, with the inputs Datalog Setup records, then its report on `io.out` (text, or one
// JSON line with --json). A NAME.tsv that exists is left alone (exit 1, naming the next free
// name) unless --overwrite. A signal ends it as Stop does, with its footer. Returns the exit
// status: 0 done (the duration, the count, or a signal when neither was asked), 1 the file or
// the link failed or the file exists, 128 + the signal's number for a signal that cut short a
// duration or a count.
int BatchRecord(Program& p, const BatchOptions& o, BatchStreams& io);

// The next free name after NAME.tsv in `cwd`: NAME_1.tsv, NAME_2.tsv, ...; "" when none is.
std::string NextFreeRecordingName(const std::string& name, const std::string& cwd);

}  // namespace ui
