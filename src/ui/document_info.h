#pragma once

#include <string>

#include "toolkit/app.h"

struct Program;

namespace ui {

// What a plot window's picture or printed page says of itself: `title` (the window's caption),
// the model, the unit of the plotted input, `date` (local time), the program with its version.
tk::DocumentInfo PlotDocumentInfo(const Program& p, const std::string& title,
                                  const std::string& date);

// Local time as "2027-01-02 09:30:00".
std::string LocalDateTime();

// `text` as one part of a file name in the working folder: a slash or a NUL becomes '_' and
// leading dots go ("../x" gives "_x"), so the name stays in the folder; `fallback` for nothing
// left.
std::string FileNamePart(const std::string& text, const std::string& fallback);

}  // namespace ui
