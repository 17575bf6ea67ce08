#include "ui/export_formats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/export_picture.h"
#include "ui/export_plot_data.h"

namespace ui {

namespace {

// Each format's writer lives in its own file (export_*.cpp). The first picture row is the one a
// name without a known suffix becomes.
constexpr std::array<PlotExport, 3> kBuiltIn{{
    // name, suffix, from, time plot, spectrum, write, noise windows
    {"SVG image", ".svg", ExportFrom::kPicture, true, true, SvgPicture, true},
    {"PNG image", ".png", ExportFrom::kPicture, true, true, PngPicture, true},
    {"Plotted data", ".txt", ExportFrom::kData, true, true, PlotDataText, true},
}};

// A dot, then lower-case letters and digits: the save compares a name's suffix lower-cased.
constexpr bool GoodSuffix(std::string_view suffix) {
  if (suffix.size() < 2 || suffix[0] != '.') return false;
  for (const char c : suffix.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

constexpr bool EveryRowWritesItsOwnFile() {
  for (std::size_t i = 0; i < kBuiltIn.size(); ++i) {
    const PlotExport& row = kBuiltIn[i];
    if (row.write == nullptr || row.suffix == nullptr || !GoodSuffix(row.suffix)) return false;
    if (!row.time_plot && !row.spectrum) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(kBuiltIn[j].suffix) == row.suffix) return false;
    }
  }
  return true;
}
static_assert(EveryRowWritesItsOwnFile(),
              "every row has a writer, a plot and a suffix of its own, a dot and lower-case");
static_assert(kBuiltIn[0].from == ExportFrom::kPicture, "the first row is the default picture");

// The registered rows; each registration owns its row.
std::vector<const PlotExport*>& Registered() {
  static std::vector<const PlotExport*> rows;
  return rows;
}

bool SuffixTaken(std::string_view suffix) {
  for (const PlotExport* row : PlotExports()) {
    if (suffix == row->suffix) return true;
  }
  return false;
}

}  // namespace

std::vector<const PlotExport*> PlotExports() {
  std::vector<const PlotExport*> rows;
  rows.reserve(kBuiltIn.size() + Registered().size());
  for (const PlotExport& row : kBuiltIn) rows.push_back(&row);
  rows.insert(rows.end(), Registered().begin(), Registered().end());
  return rows;
}

bool MadeFor(const PlotExport& row, PlotKind plot) {
  switch (plot) {
    case PlotKind::kTime:
      return row.time_plot;
    case PlotKind::kSpectrum:
      return row.spectrum;
    case PlotKind::kDensity:
    case PlotKind::kAllan:
      return row.noise;
  }
  return false;
}

PlotExportRegistration::PlotExportRegistration(const PlotExport& row) : row_(row) {
  if (row_.write == nullptr || row_.suffix == nullptr || !GoodSuffix(row_.suffix)) return;
  if (row_.name == nullptr || SuffixTaken(row_.suffix)) return;
  Registered().push_back(&row_);
  active_ = true;
}

PlotExportRegistration::~PlotExportRegistration() {
  std::vector<const PlotExport*>& rows = Registered();
  rows.erase(std::remove(rows.begin(), rows.end(), &row_), rows.end());
}

}  // namespace ui
