#pragma once

#include <string>

#include "toolkit/app.h"

namespace ui {

// Writes a print job the printer dialog sent to a file as the exports write theirs: the whole
// document checked first (a PDF from its header to its end mark), then written to a temporary
// beside the file, flushed and renamed over it, so a full disk leaves the old file (or none).
// A name that is a symbolic link, a FIFO, a device or a directory is refused without opening it.
// "" when written, else the reason, as a sentence.
std::string WritePrintedFile(const tk::PrintedFile& file);

}  // namespace ui
