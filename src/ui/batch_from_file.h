#pragma once

#include <set>
#include <string>

#include "ui/batch.h"
#include "ui/batch_options.h"

namespace ui {

// --batch --from FILE: the figures of a file opened again (datafiles/data_file.h) instead of a
// run. Takes --plot (the statistics) or --spectrum (the statistics and the spectrum of the
// first 256 to 32768 samples), --input NAME|N (the file's column, by name or from 0; else the
// file's first), --sample-period S (the period, whatever the file says), --json and --quiet.
// False with `error` when `given` holds an option that measures the board.
bool CheckBatchFromFile(const BatchOptions& options,
                        const std::set<std::string, std::less<>>& given, std::string& error);

// Reads the file and reports on io.out; warnings and errors on io.err. 0 done, 1 the file could
// not be read (the message names the line), 2 the column asked for is not in the file.
int RunBatchFromFile(const BatchOptions& options, BatchStreams& io);

}  // namespace ui
