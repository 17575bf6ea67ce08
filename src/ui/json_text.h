#pragma once

#include <string>
#include <string_view>

namespace ui {

// `s` as a JSON string, quotes included, valid whatever its bytes: '"', '\' and the control
// characters escaped, well-formed UTF-8 kept as it is, and every byte that is not part of a
// well-formed UTF-8 sequence (a folder name in Latin-1, a cut sequence) written as U+FFFD, the
// replacement character, so that every JSON reader takes the line.
std::string JsonText(std::string_view s);

// `v` as a JSON number: the shortest text that reads back as the same double; null for what
// JSON cannot hold (NaN, infinities).
std::string JsonDouble(double v);

}  // namespace ui
