#include "ui/plot_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/program.h"
#include "forms/frm_data_design.h"
#include "forms/frm_fft_design.h"
#include "forms/frm_noise_design.h"
#include "forms/windows.h"
#include "platform/plain_files.h"
#include "toolkit/app.h"
#include "toolkit/form.h"
#include "ui/document_info.h"
#include "ui/export_formats.h"

namespace ui {

namespace {

using Formats = std::vector<const PlotExport*>;

// The plot windows a save is made from.
struct PlotWindow {
  PlotKind plot;
  const char* form;       // the window's name
  const char* title;      // the save dialog's title
  const char* name_part;  // what the proposed name and each name of Save All add
};

constexpr std::array<PlotWindow, 4> kPlotWindows{{
    {PlotKind::kTime, "frmData", "Save Time Plot", "-time"},
    {PlotKind::kSpectrum, "frmFFT", "Save Spectrum", "-spectrum"},
    {PlotKind::kDensity, "frmDensity", "Save Noise Density", "-density"},
    {PlotKind::kAllan, "frmAllan", "Save Allan Deviation", "-allan"},
}};

const PlotWindow& WindowOf(PlotKind plot) {
  for (const PlotWindow& w : kPlotWindows) {
    if (w.plot == plot) return w;
  }
  return kPlotWindows[0];
}

tk::Form& FormOf(Program& p, PlotKind plot) {
  switch (plot) {
    case PlotKind::kSpectrum:
      return forms::WindowsOf(p).frmFFT();
    case PlotKind::kDensity:
      return forms::WindowsOf(p).frmDensity();
    case PlotKind::kAllan:
      return forms::WindowsOf(p).frmAllan();
    case PlotKind::kTime:
      break;
  }
  return forms::WindowsOf(p).frmData();
}

// Local time as strftime `pattern` gives it.
std::string LocalTime(const char* pattern) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the result does not fit the 64 bytes, which makes the returned string
  // empty.
  const size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, n);
}

// The picture formats, in table order; the built-in table starts with one.
Formats Pictures(const Formats& formats) {
  Formats pictures;
  for (const PlotExport* f : formats) {
    if (f->from == ExportFrom::kPicture) pictures.push_back(f);
  }
  return pictures;
}

std::vector<std::string> Filters(const Formats& pictures) {
  std::vector<std::string> filters;
  for (const PlotExport* f : pictures) {
    filters.push_back(std::string(f->name) + " (*" + f->suffix + ")");
  }
  return filters;
}

// A name ending in a picture format's suffix keeps that format; any other name becomes the first
// picture format, its suffix added.
std::string WithPictureSuffix(std::string path, const Formats& pictures,
                              const PlotExport*& picture) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const PlotExport* f : pictures) {
    if (ext == f->suffix) {
      picture = f;
      return path;
    }
  }
  picture = pictures.front();
  return path + picture->suffix;
}

// The error_code overload does not throw on failure; "." then stands in for the folder.
std::string WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string(".") : cwd.string();
}

std::string Proposed(const Program& p, const std::string& name_part, const PlotExport& picture) {
  // A model name from the settings file proposes no name outside the working folder.
  const std::string device = FileNamePart(p.state.DeviceModel, "plot");
  return (std::filesystem::path(WorkingDirectory()) /
          (device + "-" + LocalTime("%Y-%m-%d") + name_part + picture.suffix))
      .string();
}

struct Output {
  tk::Form* window;
  PlotKind plot;
  std::string picture_path;
};

struct File {
  const PlotExport* format;
  std::string path;
};

// The picture, then each data format made for the plot, under the picture's name with the
// format's suffix instead.
std::vector<File> FilesOf(const Output& o, const PlotExport& picture, const Formats& formats) {
  std::vector<File> files = {{&picture, o.picture_path}};
  for (const PlotExport* f : formats) {
    if (f->from != ExportFrom::kData || !MadeFor(*f, o.plot)) continue;
    files.push_back(
        {f, std::filesystem::path(o.picture_path).replace_extension(f->suffix).string()});
  }
  return files;
}

// Where the files of a save go, for the name chosen (a picture format's suffix at its end).
using OutputsFor = std::function<std::vector<Output>(const std::filesystem::path& chosen)>;

// How many "-2", "-3", ... names the next free one is looked for in.
constexpr int kMostNamesTried = 10000;

// The chosen name with "-<k>" before its suffix.
std::filesystem::path Numbered(const std::filesystem::path& chosen, int k) {
  return chosen.parent_path() /
         (chosen.stem().string() + "-" + std::to_string(k) + chosen.extension().string());
}

std::vector<std::string> PathsOf(const std::vector<Output>& outputs, const PlotExport& picture,
                                 const Formats& formats) {
  std::vector<std::string> paths;
  for (const Output& o : outputs) {
    for (const File& file : FilesOf(o, picture, formats)) paths.push_back(file.path);
  }
  return paths;
}

// The chosen name with the lowest "-2", "-3", ... under which none of the save's files exists;
// empty when none comes within the bound.
std::vector<Output> NextFree(const OutputsFor& outputs_for, const std::filesystem::path& chosen,
                             const PlotExport& picture, const Formats& formats) {
  for (int k = 2; k < kMostNamesTried; ++k) {
    std::vector<Output> outputs = outputs_for(Numbered(chosen, k));
    const std::vector<std::string> paths = PathsOf(outputs, picture, formats);
    if (std::none_of(paths.begin(), paths.end(), platform::NameExists)) return outputs;
  }
  return {};
}

std::string Lines(const std::vector<std::string>& paths, bool file_names) {
  std::string text;
  for (const std::string& path : paths) {
    text += "\r\n" + (file_names ? std::filesystem::path(path).filename().string() : path);
  }
  return text;
}

// Whether every window of the save is the one loaded now.
bool StillLoaded(Program& p, const std::vector<Output>& outputs) {
  for (const Output& o : outputs) {
    const PlotWindow& w = WindowOf(o.plot);
    if (!p.windows->IsLoaded(w.form) || &FormOf(p, w.plot) != o.window) return false;
  }
  return true;
}

// Writes each window's files; one message for the first file that cannot be made or written.
// Before anything is written: a name that is not a plain file is refused, and when any of the
// files exists the user chooses to replace them, to save under the next free name, or to save
// nothing. A file not replaced is created exclusively, so one made meanwhile is left alone.
void Save(Program& p, const std::string& title, const OutputsFor& outputs_for,
          const std::filesystem::path& chosen, const PlotExport& picture, const Formats& formats) {
  tk::App& app = p.app;
  std::vector<Output> outputs = outputs_for(chosen);
  std::vector<std::string> existing;
  for (const std::string& path : PathsOf(outputs, picture, formats)) {
    const std::string kind = platform::NotARegularFileKind(path);
    if (!kind.empty()) {
      app.MsgBox("Cannot save " + path + ": it is " + kind +
                 ", not a plain file. Nothing was saved.");
      return;
    }
    if (platform::NameExists(path)) existing.push_back(path);
  }
  bool replace = false;
  if (!existing.empty()) {
    std::vector<Output> free = NextFree(outputs_for, chosen, picture, formats);
    tk::Question q;
    q.title = title;
    q.text = "These files exist already:" + Lines(existing, false) + "\r\n\r\n";
    q.text += free.empty() ? "Replace them? No free name follows this one."
                           : "Replace them, or save under the next free name:" +
                                 Lines(PathsOf(free, picture, formats), true);
    q.buttons = {"Replace", "Use the next free name", "Cancel"};
    q.default_button = static_cast<int>(SaveAnswer::kNextFree);
    const auto answer = static_cast<SaveAnswer>(app.Ask(q));
    // The question lets window events run: a plot window closed meanwhile is saved by no one.
    if (ProgramEnding(p) || answer == SaveAnswer::kCancel || !StillLoaded(p, outputs)) return;
    if (answer == SaveAnswer::kReplace) {
      replace = true;
    } else if (free.empty()) {
      app.MsgBox("No free name follows " + chosen.string() + ". Nothing was saved.");
      return;
    } else {
      outputs = std::move(free);
    }
  }
  const std::string date = LocalTime("%Y-%m-%d %H:%M:%S");
  for (const Output& o : outputs) {
    const ExportSource source{p, *o.window, o.plot, date};
    const std::vector<File> files = FilesOf(o, picture, formats);
    std::vector<std::string> bytes;
    for (const File& file : files) {
      ExportFile made = file.format->write(source);
      if (!made.failure.empty()) {
        app.MsgBox("Cannot save " + file.path + ": " + made.failure);
        return;
      }
      bytes.push_back(std::move(made.bytes));
    }
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string reason = replace ? platform::ReplaceRegularFile(files[i].path, bytes[i])
                                         : platform::CreateRegularFile(files[i].path, bytes[i]);
      if (!reason.empty()) {
        app.MsgBox("Cannot save " + files[i].path + ": " + reason);
        return;
      }
    }
  }
}

}  // namespace

void SavePlotWindow(Program& p, bool spectrum) {
  SavePlotWindow(p, spectrum ? PlotKind::kSpectrum : PlotKind::kTime);
}

void SavePlotWindow(Program& p, PlotKind plot) {
  const PlotWindow& w = WindowOf(plot);
  if (!p.windows->IsLoaded(w.form)) return;
  tk::Form& window = FormOf(p, w.plot);
  const Formats formats = PlotExports();
  const Formats pictures = Pictures(formats);
  const std::string chosen =
      p.app.ShowSaveDialog(w.title, Proposed(p, w.name_part, *pictures.front()), Filters(pictures));
  if (chosen.empty()) return;
  const PlotExport* picture = nullptr;
  const std::string path = WithPictureSuffix(chosen, pictures, picture);
  const OutputsFor outputs_for = [&](const std::filesystem::path& name) {
    return std::vector<Output>{{&window, w.plot, name.string()}};
  };
  Save(p, w.title, outputs_for, path, *picture, formats);
}

void SaveAllPlotWindows(Program& p) {
  std::vector<const PlotWindow*> shown;
  for (const PlotWindow& w : kPlotWindows) {
    if (p.windows->IsLoaded(w.form) && FormOf(p, w.plot).visible()) shown.push_back(&w);
  }
  if (shown.empty()) return;
  const Formats formats = PlotExports();
  const Formats pictures = Pictures(formats);
  const std::string chosen =
      p.app.ShowSaveDialog("Save All Plots", Proposed(p, "", *pictures.front()), Filters(pictures));
  if (chosen.empty()) return;
  const PlotExport* picture = nullptr;
  const std::filesystem::path path = WithPictureSuffix(chosen, pictures, picture);
  const OutputsFor outputs_for = [&](const std::filesystem::path& name) {
    const std::filesystem::path stem = name.parent_path() / name.stem();
    std::vector<Output> outputs;
    for (const PlotWindow* w : shown) {
      outputs.push_back(
          {&FormOf(p, w->plot), w->plot, stem.string() + w->name_part + name.extension().string()});
    }
    return outputs;
  };
  Save(p, "Save All Plots", outputs_for, path, *picture, formats);
}

}  // namespace ui
