#include "ui/print_file.h"

#include <string>
#include <string_view>

#include "platform/plain_files.h"

namespace ui {

namespace {

// A PDF that was finished: its header first, its end-of-file mark in the last bytes.
bool CompletePdf(std::string_view bytes) {
  if (bytes.substr(0, 5) != "%PDF-") return false;
  constexpr size_t kTail = 32;
  const std::string_view tail = bytes.size() > kTail ? bytes.substr(bytes.size() - kTail) : bytes;
  return tail.find("%%EOF") != std::string_view::npos;
}

}  // namespace

std::string WritePrintedFile(const tk::PrintedFile& file) {
  if (!CompletePdf(file.bytes))
    return "The printed document came out incomplete; nothing was written.";
  const std::string kind = platform::NotARegularFileKind(file.path);
  if (!kind.empty()) return "It is " + kind + ", not a plain file; nothing was written.";
  // The printer dialog has asked before replacing a file that is there.
  if (platform::NameExists(file.path)) return platform::ReplaceRegularFile(file.path, file.bytes);
  return platform::CreateRegularFile(file.path, file.bytes);
}

}  // namespace ui
