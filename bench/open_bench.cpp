// Opening a long recording again: the reader's throughput on a 10-million-row file against
// pandas.read_csv(f, sep='\t', comment='#') on the same file, then the window's work for the
// first paint (the envelope's pyramid, the block sums, the time plot, the statistics and the
// spectrum of the whole view) and for each zoom or pan step after it.
//
//   open_bench [--rows=N] [--file=PATH] [--one-thread]
//
// The file is written once (PATH, default /tmp/ze_open_bench.tsv) in the recording's layout:
// time_s, rate_dps, ain1_v, temp_c at 1 kHz. The figures go to standard output. The drawing is
// the display list the window's pictures are given (the Qt view paints it at screen rate; see
// toolkit_bench for that cost).

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/series_analysis.h"
#include "bench_support.h"
#include "datafiles/data_file.h"
#include "plots/envelope.h"
#include "plots/series_plot.h"
#include "toolkit/form.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"

namespace {

// A picture to draw into, on the headless toolkit.
class Canvas : public tk::Form {
 public:
  explicit Canvas(tk::App& app) : tk::Form(app, "canvas", tk::FormKind::kMdiChild) {}
  tk::Picture pic1{*this, "pic1"};
  tk::Picture pic2{*this, "pic2"};
};

void WriteRecording(const std::string& path, long rows) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fprintf(f,
               "time_s\trate_dps\tain1_v\ttemp_c\n# zephrin_recording: 1\n# device: QV7730\n"
               "# rate_measured_hz: pending      \n");
  uint32_t seed = 1;
  for (long i = 0; i < rows; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
    const double t = static_cast<double>(i) * 0.001;
    std::fprintf(f, "%.6f\t%.7g\t%.7g\t%.4g\n", t, 20.0 + 3 * std::sin(2 * M_PI * 7 * t) + noise,
                 1.25 + 0.001 * noise, 25.0 + t / 3600);
  }
  std::fprintf(f, "# rows: %ld\n# late_samples: 0\n# rate_measured_hz: 1000\n# ended: stop\n",
               rows);
  std::fclose(f);
}

double PandasSeconds(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys, time, pandas; t = time.perf_counter(); "
      "d = pandas.read_csv(sys.argv[1], sep='\\t', comment='#'); "
      "print(time.perf_counter() - t, len(d))\" " +
      path;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return NAN;
  double seconds = NAN;
  long rows = 0;
  if (std::fscanf(pipe, "%lf %ld", &seconds, &rows) != 2) seconds = NAN;
  pclose(pipe);
  return seconds;
}

struct Times {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
  double Mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / static_cast<double>(ms.size());
  }
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  long rows = 10'000'000;
  std::string path = "/tmp/ze_open_bench.tsv";
  datafiles::ReadOptions read_options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--rows=", 0) == 0) rows = std::atol(a.c_str() + 7);
    if (a.rfind("--file=", 0) == 0) path = a.substr(7);
    if (a == "--one-thread")
      read_options.pieces_from_bytes = UINT64_MAX;  // block reads, one thread
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    std::printf("writing %ld rows to %s\n", rows, path.c_str());
    WriteRecording(path, rows);
    ::stat(path.c_str(), &st);
  }
  const double mb = static_cast<double>(st.st_size) / 1e6;
  std::printf("file: %s, %.1f MB\n", path.c_str(), mb);

  // Each reader twice; the second read of each, the file in the page cache for both.
  datafiles::DataFile file;
  datafiles::ReadError error;
  double read_s = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const auto t0 = bench::Steady::now();
    if (!datafiles::ReadDataFile(path, read_options, file, error)) {
      std::printf("read failed: %s\n", error.Text().c_str());
      return 1;
    }
    read_s = bench::Seconds(bench::Steady::now() - t0);
  }
  PandasSeconds(path);
  const double pandas_s = PandasSeconds(path);
  std::printf("reader: %zu rows x %zu columns + time in %.3f s, %.0f MB/s\n", file.rows(),
              file.columns.size(), read_s, mb / read_s);
  std::printf("pandas.read_csv: %.3f s, %.0f MB/s (reader / pandas time: %.2f)\n", pandas_s,
              mb / pandas_s, read_s / pandas_s);

  tk::HeadlessApp app;
  Canvas canvas(app);
  // The window's plots at 1366 x 768: about 930 x 330 pixels and 930 x 200.
  constexpr int kColumns = 930, kRows = 330, kSpectrumRows = 200;
  canvas.pic1.Move(0, 0, kColumns * 15.0f, kRows * 15.0f);
  canvas.pic2.Move(0, 0, kColumns * 15.0f, kSpectrumRows * 15.0f);

  plots::Envelope envelope;
  SeriesSums sums;
  std::vector<plots::Envelope::MinMax> scratch;
  SeriesSpectrum spectrum;
  std::vector<double> real, imag;
  auto draw = [&](const plots::SeriesView& v) {
    const auto [a, b] = plots::ViewSamples(v, envelope.size());
    const auto range = envelope.Range(a, b);
    const auto [low, high] = plots::PlotRange(range.first, range.second);
    plots::DrawSeries(canvas.pic1, envelope, v, kColumns, kRows, low, high, {}, scratch);
    const SeriesStatistics s = sums.Statistics(envelope.samples(), a, b);
    const int32_t points = SeriesSpectrumPoints(b - a);
    if (points > 0) {
      ComputeSeriesSpectrum(envelope.samples().subspan(a, b - a), points, file.sample_period,
                            spectrum, real, imag);
      plots::DrawAmplitudes(canvas.pic2, spectrum.amplitudes, kColumns, kSpectrumRows, 1.0);
    }
    return s.average;
  };

  const long rss_before = bench::ResidentKb();
  const auto t0 = bench::Steady::now();
  std::vector<float>& values = file.columns[0].values;
  envelope.Reserve(values.size());
  envelope.Append(values);
  values.clear();
  values.shrink_to_fit();
  const auto t1 = bench::Steady::now();
  sums.Build(envelope.samples());
  const auto t2 = bench::Steady::now();
  plots::SeriesView view = plots::FitView(envelope.size());
  const double average = draw(view);
  const auto t3 = bench::Steady::now();
  std::printf(
      "first paint after the read: %.1f ms (pyramid %.1f ms, block sums %.1f ms, plot, "
      "statistics and 32768-point spectrum %.1f ms); average %.6f\n",
      bench::Seconds(t3 - t0) * 1e3, bench::Seconds(t1 - t0) * 1e3, bench::Seconds(t2 - t1) * 1e3,
      bench::Seconds(t3 - t2) * 1e3, average);
  std::printf("open to first paint: %.3f s (the read and the above)\n",
              read_s + bench::Seconds(t3 - t0));
  std::printf(
      "pyramid: %zu floats beside %zu samples (%.3f); resident before %ld kB, after %ld kB\n",
      envelope.PyramidFloats(), envelope.size(),
      static_cast<double>(envelope.PyramidFloats()) / static_cast<double>(envelope.size()),
      rss_before, bench::ResidentKb());

  // Zoom in from the whole file to single samples about a point, pan along, zoom back out.
  Times zoom, pan;
  for (int i = 0; i < 80; ++i) {
    view = plots::ZoomView(view, 0.8, 0.37, envelope.size());
    const auto s = bench::Steady::now();
    draw(view);
    zoom.Add(bench::Seconds(bench::Steady::now() - s) * 1e3);
  }
  for (double count : {1e7, 1e5, 1e3}) {
    view = plots::ZoomView(plots::SeriesView{0, count}, 1.0, 0.0, envelope.size());
    for (int i = 0; i < 40; ++i) {
      view = plots::PanView(view, 0.125, envelope.size());
      const auto s = bench::Steady::now();
      draw(view);
      pan.Add(bench::Seconds(bench::Steady::now() - s) * 1e3);
    }
  }
  for (int i = 0; i < 80; ++i) {
    view = plots::ZoomView(view, 1.25, 0.5, envelope.size());
    const auto s = bench::Steady::now();
    draw(view);
    zoom.Add(bench::Seconds(bench::Steady::now() - s) * 1e3);
  }
  std::printf("zoom step: mean %.2f ms, max %.2f ms over %zu steps\n", zoom.Mean(), zoom.Max(),
              zoom.ms.size());
  std::printf("pan step: mean %.2f ms, max %.2f ms over %zu steps\n", pan.Mean(), pan.Max(),
              pan.ms.size());
  return 0;
}
