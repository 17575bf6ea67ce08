#pragma once

#include <string>
#include <vector>

struct Program;

namespace tk {
class Form;
}

namespace ui {

// The plots a window can be saved from: the time plot, the spectrum, and the noise windows' noise
// density and Allan deviation.
enum class PlotKind { kTime, kSpectrum, kDensity, kAllan };

// What an export is made from: one plot window as it is shown, and the program whose state
// holds what it plots. Nothing here is owned.
struct ExportSource {
  const Program& p;
  tk::Form& window;         // the plot window, for its picture
  PlotKind plot;            // which plot the window shows
  const std::string& date;  // local time of the save ("2027-01-02 09:30:00"), for file headers
};

// A file's bytes, or why they cannot be made: then the save says "Cannot save <path>: <failure>"
// and writes nothing more.
struct ExportFile {
  std::string bytes;
  std::string failure;  // empty when `bytes` are the file
};

// Where a format takes what it writes from.
enum class ExportFrom {
  kPicture,  // the window's picture (its display list): one picture format a save, by the name
  kData,     // the plotted data: every data format made for the plot, beside the picture
};

// One export format, a row of the table. A save writes the picture whose suffix the chosen name
// ends with (the first picture row when none does, its suffix added), then, in table order,
// each data row made for that plot, under the picture's name with the row's suffix instead.
struct PlotExport {
  const char* name;    // what the file holds; for a picture, the save dialog's filter name
  const char* suffix;  // the file name's end, lower-case, with its dot (".svg")
  ExportFrom from;
  bool time_plot;  // made for the time plot window
  bool spectrum;   // made for the spectrum window
  ExportFile (*write)(const ExportSource& source);
  bool noise = false;  // made for the noise density and Allan deviation windows
};

// Every format: the built-in rows (export_formats.cpp), then the registered ones in the order
// they were registered.
std::vector<const PlotExport*> PlotExports();

// Whether `row` is made for `plot`.
bool MadeFor(const PlotExport& row, PlotKind plot);

// Adds a format to the table for as long as the registration lives (not copied nor moved, so
// the row it holds stays where the table points). A row is refused, and `active()` is false,
// when it has no writer or its suffix is not a dot and lower-case letters and digits or is
// already in the table: two formats would write one file.
class PlotExportRegistration {
 public:
  explicit PlotExportRegistration(const PlotExport& row);
  ~PlotExportRegistration();
  PlotExportRegistration(const PlotExportRegistration&) = delete;
  PlotExportRegistration& operator=(const PlotExportRegistration&) = delete;

  bool active() const { return active_; }

 private:
  PlotExport row_;
  bool active_ = false;
};

}  // namespace ui
