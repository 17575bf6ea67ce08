// The noise figures of a long record, timed on one core: the overlapping and non-overlapping
// Allan deviation on every octave and the Welch PSD (default segment) of 57.6 million samples,
// 4 h at 4 kS/s, with the peak memory each adds beside the record; then the same definitions in
// vectorised numpy (bench/noise_numpy.py, run by /usr/bin/python3) on the same samples, and the
// ratio of the times.
//
//   noise_bench [--samples=N] [--rate=HZ] [--no-numpy]
//
// Run it alone on the machine and pinned to one core (taskset -c 2 noise_bench): the figures
// are wall times.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/allan.h"
#include "analysis/psd.h"

namespace {

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Peak resident memory is a high-water mark: read it before and after each step, with the
// record already touched, so the difference is what the step added.
template <typename F>
double Timed(F&& f, long& added_kb) {
  const long before = PeakRssKb();
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  added_kb = PeakRssKb() - before;
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int64_t n = 57600000;
  double rate = 4000.0;
  bool numpy = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--samples=", 10) == 0) n = std::atoll(argv[i] + 10);
    if (std::strncmp(argv[i], "--rate=", 7) == 0) rate = std::atof(argv[i] + 7);
    if (std::strcmp(argv[i], "--no-numpy") == 0) numpy = false;
  }
  // A gyro's rate: a bias, white noise and a slow random walk, as float samples.
  std::vector<float> y(static_cast<size_t>(n));
  std::mt19937_64 rng(1);
  std::normal_distribution<double> g(0.0, 1.0);
  double walk = 0.0;
  for (float& v : y) {
    walk += 1e-4 * g(rng);
    v = static_cast<float>(0.5 + walk + 0.3 * g(rng));
  }
  std::printf("samples %lld at %g Hz (%.1f h), record %.0f MB, peak RSS %ld MB\n",
              static_cast<long long>(n), rate, n / rate / 3600.0, n * 4.0 / 1e6,
              PeakRssKb() / 1024);

  long allan_kb = 0, psd_kb = 0;
  analysis::AllanResult allan;
  std::optional<analysis::PsdResult> psd;
  const double t_allan = Timed(
      [&] { allan = analysis::AllanDeviation(std::span<const float>(y), 1.0 / rate); }, allan_kb);
  const double t_psd =
      Timed([&] { psd = analysis::WelchPsd(std::span<const float>(y), rate); }, psd_kb);
  std::printf("allan  %.3f s  %zu octaves  +%ld kB peak\n", t_allan, allan.points.size(), allan_kb);
  std::printf("psd    %.3f s  segment %lld x %lld  +%ld kB peak\n", t_psd,
              static_cast<long long>(psd ? psd->segment : 0),
              static_cast<long long>(psd ? psd->segments : 0), psd_kb);
  if (!numpy) return 0;

  const std::string path = "/tmp/noise_bench_" + std::to_string(getpid()) + ".f32";
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(y.data()), static_cast<std::streamsize>(n * 4));
  }
  y.clear();
  y.shrink_to_fit();
  const std::string script = std::string(ZE_BENCH_DIR) + "/noise_numpy.py";
  const std::string out = path + ".txt";
  const std::string cmd = "/usr/bin/python3 " + script + " " + path + " " + std::to_string(rate) +
                          " " + std::to_string(psd ? psd->segment : 0) + " > " + out;
  const int rc = std::system(cmd.c_str());
  std::remove(path.c_str());
  if (rc != 0) {
    std::printf("numpy: /usr/bin/python3 failed (%d)\n", rc);
    std::remove(out.c_str());
    return 1;
  }
  double np_allan = 0, np_psd = 0, np_adev1 = 0, np_psd1 = 0;
  long np_allan_kb = 0, np_psd_kb = 0;
  std::FILE* f = std::fopen(out.c_str(), "r");
  if (f == nullptr || std::fscanf(f, "%lf %ld %lf %ld %lf %lf", &np_allan, &np_allan_kb, &np_psd,
                                  &np_psd_kb, &np_adev1, &np_psd1) != 6) {
    std::printf("numpy: no figures\n");
    return 1;
  }
  std::fclose(f);
  std::remove(out.c_str());
  std::printf("numpy allan %.3f s  +%ld kB peak   ratio %.1fx\n", np_allan, np_allan_kb,
              np_allan / t_allan);
  std::printf("numpy psd   %.3f s  +%ld kB peak   ratio %.1fx\n", np_psd, np_psd_kb,
              np_psd / t_psd);
  // The same definitions give the same figures.
  const double adev1 = allan.points.empty() ? 0 : allan.points[0].adev;
  const double psd1 = psd ? psd->psd[1] : 0;
  std::printf("agreement: adev(tau0) %.3g, psd bin 1 %.3g (relative)\n",
              std::fabs(adev1 - np_adev1) / adev1, std::fabs(psd1 - np_psd1) / psd1);
  return 0;
}
