/*
 * Reports the figures of one column of a data file, as a JSON object or as text lines. The option
 * check stands apart from the run and touches no file, so it can refuse a command line before
 * anything is read. The run reads the file, settles on a column and computes the statistics, then
 * the noise report or spectrum the action asks for; the output branches only format those results.
 * Results go to io.out, warnings and errors to io.err, and the return value is the exit status.
 */
#include "ui/batch_from_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/series_analysis.h"
#include "core/format.h"
#include "datafiles/data_file.h"
#include "ui/batch_noise.h"
#include "ui/json_text.h"

namespace ui {

namespace {

constexpr int kDone = 0;
constexpr int kFileFailed = 1;
constexpr int kBadOptions = 2;

// What a file's figures go with; the rest measures a board.
constexpr std::string_view kWithFrom[] = {
    "--from",  "--sample-period", "--input", "--plot",        "--spectrum", "--json",
    "--quiet", "--noise-density", "--allan", "--psd-segment", "--band"};

}  // namespace

// Works as an allow list: names are compared whole, dashes included, and `error` is written only
// when the result is false.
bool CheckBatchFromFile(const BatchOptions& o, const std::set<std::string, std::less<>>& given,
                        std::string& error) {
  if (!o.from) {
    if (o.sample_period_s) {
      error = "--sample-period needs --from";
      return false;
    }
    return true;
  }
  // The set is sorted by name, so of several refused options the error names the one that sorts
  // first, whatever their order on the command line.
  for (const std::string& name : given) {
    bool allowed = false;
    for (std::string_view ok : kWithFrom) allowed = allowed || name == ok;
    if (!allowed) {
      error = name +
              " does not go with --from (a file takes --plot, --spectrum, --noise-density or "
              "--allan, --input, --sample-period, --psd-segment, --band, --json, --quiet)";
      return false;
    }
  }
  return true;
}

// `o.from` must hold a path: it is dereferenced without a test.
int RunBatchFromFile(const BatchOptions& o, BatchStreams& io) {
  datafiles::ReadOptions read;
  if (o.sample_period_s) read.sample_period_s = *o.sample_period_s;
  datafiles::DataFile f;
  datafiles::ReadError error;
  const std::string& path = *o.from;
  if (!datafiles::ReadDataFile(path, read, f, error)) {
    io.err << "zephrin-eval: " << (error.line == 0 ? "" : path + ": ") << error.Text() << "\n";
    return kFileFailed;
  }
  if (!o.quiet) {
    for (const std::string& w : f.warnings) io.err << "zephrin-eval: " << path << ": " << w << "\n";
  }
  // A file can read without error and still have no column; indexing f.columns below needs at
  // least one.
  if (f.columns.empty()) {
    io.err << "zephrin-eval: " << path << ": the file holds no column of values\n";
    return kFileFailed;
  }
  size_t column = f.preferred_column;
  if (o.input_column) {
    const int found = f.FindColumn(*o.input_column);
    if (found < 0) {
      std::string names;
      // Lists index and name, as either can be given to --input: columns x and y read "0 x, 1 y".
      for (size_t i = 0; i < f.columns.size(); ++i) {
        names += (i == 0 ? "" : ", ") + std::to_string(i) + " " + f.columns[i].name;
      }
      io.err << "zephrin-eval: --input: a column of the file (" << names << "), not '"
             << *o.input_column << "'\n";
      return kBadOptions;
    }
    column = static_cast<size_t>(found);
  }
  const datafiles::DataColumn& c = f.columns[column];
  const SeriesStatistics st = ComputeSeriesStatistics(c.values);
  const bool spectrum = o.action == BatchOptions::Action::kSpectrum;
  const bool noise =
      o.action == BatchOptions::Action::kNoiseDensity || o.action == BatchOptions::Action::kAllan;
  NoiseReport noise_report;
  if (noise) {
    NoiseReportOptions n;
    n.kind = o.action == BatchOptions::Action::kAllan ? NoiseReportKind::kAllan
                                                      : NoiseReportKind::kDensity;
    n.segment = o.psd_segment;
    n.band_lo_hz = o.band_lo_hz;
    n.band_hi_hz = o.band_hi_hz;
    // NoiseChannelOfUnit returns a pointer to this object or null, so it must live until
    // MakeNoiseReport is done.
    ChannelInfo channel;
    noise_report = MakeNoiseReport(std::span<const float>(c.values), f.sample_period,
                                   NoiseChannelOfUnit(c.unit, channel), n);
  }
  const bool frequency_axis = f.axis == datafiles::Axis::kFrequency;
  SeriesSpectrum sp;
  bool has_spectrum = false;
  // A file with a frequency axis holds a spectrum already, so none is computed and has_spectrum
  // stays false, which sets the exit status at the end.
  if (spectrum && !frequency_axis) {
    std::vector<double> real, imag;
    has_spectrum = ComputeSeriesSpectrum(c.values, SeriesSpectrumPoints(c.values.size()),
                                         f.sample_period, sp, real, imag);
  }

  if (o.json) {
    std::string j = "{\"file\":" + JsonText(path) + ",\"kind\":" + JsonText(KindName(f.kind));
    j += ",\"column\":" + JsonText(c.name) + ",\"unit\":" + JsonText(c.unit);
    j += ",\"rows\":" + std::to_string(f.rows());
    j += ",\"samples\":" + std::to_string(st.count);
    j += std::string(frequency_axis ? ",\"bin_hz\":" : ",\"sample_period_s\":") +
         JsonDouble(f.sample_period);
    j += ",\"period_from\":" + JsonText(f.period_from);
    j += ",\"blocks\":" + std::to_string(f.block_starts.size());
    j += ",\"average\":" + (st.computed ? JsonDouble(st.average) : "null");
    j += ",\"min\":" + (st.computed ? JsonDouble(st.minimum) : "null");
    j += ",\"max\":" + (st.computed ? JsonDouble(st.maximum) : "null");
    j += ",\"peak_to_peak\":" + (st.computed ? JsonDouble(st.maximum - st.minimum) : "null");
    j += ",\"ac_rms\":" + (st.computed ? JsonDouble(st.ac_rms) : "null");
    if (spectrum) {
      j += ",\"spectrum_points\":" + std::to_string(has_spectrum ? sp.points : 0);
      j += ",\"peak\":" + (has_spectrum ? JsonDouble(sp.peak.peak_units) : "null");
      j += ",\"peak_hz\":" + (has_spectrum ? JsonDouble(sp.peak.peak_hz) : "null");
    }
    // This text brings its own leading comma and has no braces, so it fits only inside the open
    // object.
    if (noise) j += noise_report.json;
    io.out << j << "}\n";
  } else {
    auto line = [&io](std::string_view name, const std::string& value) {
      std::string n(name);
      // Pads the label to 12 characters, or to one space past a longer one: "Min" gets 9 spaces, a
      // label of 14 gets 1.
      n.resize(std::max<size_t>(n.size() + 1, 12), ' ');
      io.out << n << value << "\n";
    };
    io.out << path << " (" << KindName(f.kind) << "), column " << c.name;
    if (!c.unit.empty()) io.out << " (" << c.unit << ")";
    io.out << ", " << f.rows() << " rows";
    if (f.block_starts.size() > 1) io.out << " in " << f.block_starts.size() << " blocks";
    io.out << "\n";
    if (frequency_axis) {
      line("Bin (Hz)", General(f.sample_period));
    } else {
      line("Ts (mS)", General(f.sample_period * 1000.0) + " (" + f.period_from + ")");
    }
    const auto figure = [&](double v) { return st.computed ? General(v) : std::string("-"); };
    line("Average", figure(st.average));
    line("Min", figure(st.minimum));
    line("Max", figure(st.maximum));
    line("Pk Pk", figure(st.maximum - st.minimum));
    line("AC RMS", figure(st.ac_rms));
    if (spectrum && has_spectrum) {
      line("Points", std::to_string(sp.points));
      line("Peak", Format(sp.peak.peak_units, "0.000") + (c.unit.empty() ? "" : " " + c.unit));
      line("Peak (Hz)", Format(sp.peak.peak_hz, "0.00"));
    }
    if (noise) {
      for (const auto& [label, value] : noise_report.lines) line(label, value);
    }
  }
  // Flushed first, so the figures come out ahead of the error below when both streams end in the
  // same place.
  io.out.flush();
  // The statistics have been reported by now; the status still says that the spectrum asked for is
  // missing.
  if (spectrum && !has_spectrum) {
    io.err << "zephrin-eval: " << path << ": "
           << (frequency_axis
                   ? "the file holds a spectrum, not samples"
                   : "no spectrum: fewer than " + std::to_string(kSeriesSpectrumLeast) + " samples")
           << "\n";
    return kFileFailed;
  }
  return kDone;
}

}  // namespace ui
