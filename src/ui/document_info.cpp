/*
 * Builds the descriptive texts that go with a saved or printed plot: its document details, a local
 * time stamp and a file name part.
 */
#include "ui/document_info.h"

#include <cstddef>
#include <ctime>
#include <string>

#include "core/channels.h"
#include "core/program.h"
#include "ui/version.h"

namespace ui {

tk::DocumentInfo PlotDocumentInfo(const Program& p, const std::string& title,
                                  const std::string& date) {
  const ChannelInfo* channel = SelectedChannel(p.state);
  tk::DocumentInfo info;
  info.title = title;
  info.device = p.state.DeviceModel;
  // Without a selected channel the unit stays empty.
  info.unit = channel != nullptr ? channel->units : std::string();
  info.date = date;
  info.creator = std::string(tk::kAppTitle) + " " + VersionText();
  return info;
}

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // strftime returns the length without the terminating NUL; this format's 19 characters fit well
  // within the 64.
  return std::string(text, n);
}

std::string FileNamePart(const std::string& text, const std::string& fallback) {
  std::string part;
  for (const char c : text) part += (c == '/' || c == '\0') ? '_' : c;
  // Dots are stripped after the replacement; "..." has no other character, so all of it goes and
  // `fallback` is returned.
  const size_t first = part.find_first_not_of('.');
  part.erase(0, first == std::string::npos ? part.size() : first);
  return part.empty() ? fallback : part;
}

}  // namespace ui
