// Recordings of the real zephrin-eval binary in batch mode: killed at random moments, ended by a
// signal, refused over an existing file, and two modelled hours read by numpy and pandas.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Nap(int ms) {
  const timespec nap{ms / 1000, (ms % 1000) * 1000L * 1000L};
  nanosleep(&nap, nullptr);
}

// One run of the binary in a fresh folder, without a display, standard output and error into
// files there.
class Child {
 public:
  Child() {
    std::string pattern = (fs::temp_directory_path() / "ze_record_proc_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Start(std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v = *e;
      bool drop = false;
      for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS="}) {
        drop = drop || v.rfind(name, 0) == 0;
      }
      if (!drop) env.push_back(v);
    }
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    args.insert(args.begin(), ZE_EVAL_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&files, 1, (dir / "out.txt").c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (dir / "err.txt").c_str(), flags, 0644);
    const int rc = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(rc, 0) << std::strerror(rc);
  }

  bool Ended() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = 0;
    return true;
  }
  // Looks every 10 ms until `done` holds or `limit` has passed.
  template <class F>
  static bool Await(std::chrono::seconds limit, F done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Nap(10);
    }
    return true;
  }
  int ExitStatus(std::chrono::seconds limit = std::chrono::seconds(300)) {
    if (!Await(limit, [this] { return Ended(); })) return -1;
    if (WIFSIGNALED(status_)) return 1000 + WTERMSIG(status_);
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  void Signal(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);
  }
  std::string Out() { return Slurp(dir / "out.txt"); }
  std::string Err() { return Slurp(dir / "err.txt"); }

  fs::path dir;

 private:
  pid_t pid_ = 0;
  int status_ = 0;
};

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, sep)) parts.push_back(part);
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

// What a reader finds in a recording that may have been cut anywhere.
struct Cut {
  size_t columns = 0;
  std::vector<std::string> header, footer;
  std::vector<double> times;     // each whole row's time
  std::vector<std::string> bad;  // complete lines that are neither a "#" line nor a whole row
  std::string partial;           // the last line when it has no LF
};

Cut Read(const std::string& text) {
  Cut c;
  std::vector<std::string> lines = Split(text, '\n');
  if (lines.empty()) return c;
  c.partial = lines.back();
  lines.pop_back();
  if (lines.empty()) return c;
  c.columns = Split(lines[0], '\t').size();
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind("# ", 0) == 0) {
      (c.times.empty() ? c.header : c.footer).push_back(lines[i].substr(2));
      continue;
    }
    const std::vector<std::string> fields = Split(lines[i], '\t');
    bool whole = fields.size() == c.columns && c.footer.empty();
    double time = 0;
    for (size_t f = 0; f < fields.size() && whole; ++f) {
      double v = 0;
      const auto [end, ec] =
          std::from_chars(fields[f].data(), fields[f].data() + fields[f].size(), v);
      whole = ec == std::errc() && end == fields[f].data() + fields[f].size();
      if (f == 0) time = v;
    }
    if (whole) {
      c.times.push_back(time);
    } else {
      c.bad.push_back(lines[i]);
    }
  }
  return c;
}

std::string Value(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
  }
  return "";
}

// "2027-01-02T12:00:00.123Z" as seconds since the epoch.
double UtcSeconds(const std::string& iso) {
  std::tm tm{};
  if (strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%S", &tm) == nullptr) return 0;
  const double ms = iso.size() > 20 ? std::stod(iso.substr(20, 3)) : 0;
  return static_cast<double>(timegm(&tm)) + ms / 1000.0;
}

double Now() {
  return std::chrono::duration<double>(system_clock::now().time_since_epoch()).count();
}

const std::vector<std::string> kRecordAt1kHz = {
    "--batch", "--simulate", "--device", "QV7730",       "--interface", "parallel", "--record",
    "k",       "--rate",     "1000",     "--log-inputs", "0,2,temp",    "--quiet"};

// 100 SIGKILLs at random moments of real-clock recordings at 1 kHz: each file holds whole rows
// only (one last line without LF allowed), and its last row is at most a second older than the
// kill. The row's age is taken from the header's start time (written before the run clock
// starts, so the age found is never below the true one) plus the row's time.
TEST(RecordingProcessTest, KillsLeaveWholeRowsAtMostASecondOld) {
  constexpr int kKills = 100;
  constexpr int kAtOnce = 4;
  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> after_ms(0, 700);
  int killed = 0;
  while (killed < kKills) {
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < kAtOnce && killed + i < kKills; ++i) {
      children.push_back(std::make_unique<Child>());
      children.back()->Start(kRecordAt1kHz);
    }
    // A kill once rows are being written, a random moment after the first.
    std::vector<double> kill_at(children.size(), 0);
    std::vector<double> killed_at(children.size(), 0);
    size_t done = 0;
    ASSERT_TRUE(Child::Await(std::chrono::seconds(120), [&] {
      for (size_t i = 0; i < children.size(); ++i) {
        if (killed_at[i] > 0) continue;
        if (kill_at[i] == 0) {
          if (!Read(Slurp(children[i]->dir / "k.tsv")).times.empty()) {
            kill_at[i] = Now() + after_ms(random) / 1000.0;
          }
        } else if (Now() >= kill_at[i]) {
          killed_at[i] = Now();
          children[i]->Signal(SIGKILL);
          ++done;
        }
      }
      return done == children.size();
    })) << "a recording did not start";
    for (size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE("kill " + std::to_string(killed + static_cast<int>(i)));
      EXPECT_EQ(children[i]->ExitStatus(), 1000 + SIGKILL) << children[i]->Err();
      const Cut c = Read(Slurp(children[i]->dir / "k.tsv"));
      EXPECT_EQ(c.columns, 4u);
      EXPECT_TRUE(c.bad.empty()) << c.bad.front();
      EXPECT_TRUE(c.footer.empty());
      EXPECT_EQ(c.partial.find('#'), std::string::npos);
      ASSERT_FALSE(c.times.empty());
      EXPECT_TRUE(std::is_sorted(c.times.begin(), c.times.end()));
      const double start = UtcSeconds(Value(c.header, "start_utc"));
      ASSERT_GT(start, 0) << Value(c.header, "start_utc");
      const double age = killed_at[i] - (start + c.times.back());
      EXPECT_LE(age, 1.0) << c.times.size() << " rows";
    }
    killed += static_cast<int>(children.size());
  }
}

struct SignalCase {
  int signal_number;
  const char* name;
  std::vector<std::string> more;  // options beside the rate
  int status;
};

class RecordingSignalTest : public testing::TestWithParam<SignalCase> {};

// A signal ends the recording as Stop does: the footer says which, the rows it counts are in the
// file, the measured rate replaces "pending". Status 0 when it was the only end asked for.
TEST_P(RecordingSignalTest, EndsItWithItsFooter) {
  const SignalCase& sc = GetParam();
  Child c;
  std::vector<std::string> args = kRecordAt1kHz;
  args.insert(args.end(), sc.more.begin(), sc.more.end());
  c.Start(args);
  ASSERT_TRUE(Child::Await(std::chrono::seconds(120),
                           [&] { return Read(Slurp(c.dir / "k.tsv")).times.size() > 200; }));
  c.Signal(sc.signal_number);
  EXPECT_EQ(c.ExitStatus(), sc.status) << c.Err();
  const Cut cut = Read(Slurp(c.dir / "k.tsv"));
  EXPECT_TRUE(cut.bad.empty());
  EXPECT_EQ(cut.partial, "");
  EXPECT_EQ(Value(cut.footer, "ended"), std::string("signal ") + sc.name);
  EXPECT_EQ(Value(cut.footer, "rows"), std::to_string(cut.times.size()));
  EXPECT_EQ(Value(cut.header, "rate_measured_hz").find("pending"), std::string::npos);
  EXPECT_NE(c.Out().find("Ended       signal " + std::string(sc.name)), std::string::npos)
      << c.Out();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RecordingSignalTest,
    testing::Values(SignalCase{SIGINT, "SIGINT", {}, 0}, SignalCase{SIGTERM, "SIGTERM", {}, 0},
                    SignalCase{SIGTERM, "SIGTERM", {"--duration", "1h"}, 128 + SIGTERM}),
    [](const auto& info) {
      return std::string(info.param.name) + (info.param.more.empty() ? "" : "CutsADuration");
    });

struct ExistingCase {
  const char* label;
  std::vector<const char*> files;  // made before, each holding "yesterday\n"
  bool link;                       // k.tsv a symbolic link to "target"
  bool overwrite;
  int status;
  const char* said;  // on standard error
};

class RecordingExistingTest : public testing::TestWithParam<ExistingCase> {};

// A recording never replaces a file unasked: exit 1 naming the next free name; --overwrite
// replaces a plain file but never writes through a symbolic link.
TEST_P(RecordingExistingTest, FollowsTheOverwriteRule) {
  const ExistingCase& ec = GetParam();
  Child c;
  for (const char* name : ec.files) std::ofstream(c.dir / name) << "yesterday\n";
  if (ec.link) fs::create_symlink("target", c.dir / "k.tsv");
  std::vector<std::string> args = {"--batch",     "--simulate=bus_timing=off",
                                   "--device",    "QV7730",
                                   "--interface", "parallel",
                                   "--record",    "k",
                                   "--samples",   "50"};
  if (ec.overwrite) args.push_back("--overwrite");
  c.Start(args);
  EXPECT_EQ(c.ExitStatus(), ec.status) << c.Err();
  EXPECT_NE(c.Err().find(ec.said), std::string::npos) << c.Err();
  for (const char* name : ec.files) {
    if (ec.status == 0 && std::string(name) == "k.tsv") continue;
    EXPECT_EQ(Slurp(c.dir / name), "yesterday\n") << name;
  }
  if (ec.status == 0) {
    const Cut cut = Read(Slurp(c.dir / "k.tsv"));
    EXPECT_EQ(cut.times.size(), 50u);
    EXPECT_EQ(Value(cut.footer, "ended"), "samples");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingExistingTest,
    testing::Values(
        ExistingCase{"Exists",
                     {"k.tsv"},
                     false,
                     false,
                     1,
                     "k.tsv exists; the next free name is k_1.tsv; --overwrite replaces it"},
        ExistingCase{
            "NextTaken", {"k.tsv", "k_1.tsv"}, false, false, 1, "the next free name is k_2.tsv"},
        ExistingCase{"Overwrite", {"k.tsv", "k_1.tsv"}, false, true, 0, ""},
        ExistingCase{"New", {"k_1.tsv"}, false, false, 0, ""},
        ExistingCase{"LinkEvenWithOverwrite", {"target"}, true, true, 1, "symbolic link"}),
    [](const auto& info) { return std::string(info.param.label); });

// Two hours of modelled time (--simulate=clock=virtual) at 10 Hz: 72000 rows at k / 10 s, read
// as they are by numpy.genfromtxt and pandas.read_csv, whose means are the program's.
TEST(RecordingProcessTest, TwoModelledHoursReadByNumpyAndPandas) {
  const std::string python = ZE_PYTHON3;
  Child c;
  c.Start({"--batch", "--simulate=clock=virtual", "--device", "QV7730", "--interface", "parallel",
           "--record", "two", "--duration", "2h", "--rate", "10", "--log-inputs", "0,2,temp",
           "--json"});
  ASSERT_EQ(c.ExitStatus(), 0) << c.Err();
  const std::string out = c.Out();
  EXPECT_NE(out.find("\"rows\":72000,\"rows_kept\":72000,\"late_samples\":0,"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\"rate_measured_hz\":10,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"ended\":\"duration\""), std::string::npos) << out;
  if (python.empty()) GTEST_SKIP() << "/usr/bin/python3 (with numpy and pandas) is not installed";

  std::ofstream(c.dir / "out.json") << out;
  std::ofstream(c.dir / "check.py") << R"(
import json, sys
import numpy, pandas
report = json.load(open("out.json"))
a = numpy.genfromtxt("two.tsv", delimiter="\t", names=True)
d = pandas.read_csv("two.tsv", sep="\t", comment="#")
assert a.dtype.names == ("time_s", "rate_dps", "ain1_v", "temp_c"), a.dtype.names
assert list(d.columns) == ["time_s", "rate_dps", "ain1_v", "temp_c"], list(d.columns)
assert len(a) == 72000 and len(d) == 72000, (len(a), len(d))
k = numpy.arange(72000)
assert numpy.max(numpy.abs(a["time_s"] - k / 10.0)) < 1e-6
assert numpy.max(numpy.abs(d["time_s"].to_numpy() - k / 10.0)) < 1e-6
for name, column in report["columns"].items():
    for mean in (a[name].mean(), d[name].mean()):
        # Each value is written as its float's shortest text: within half a float step.
        assert abs(mean - column["average"]) <= 1e-7 * max(1.0, abs(column["average"])), \
            (name, mean, column["average"])
print("read", len(a), "rows")
)";
  const std::string command =
      "cd '" + c.dir.string() + "' && '" + python + "' check.py > py.txt 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << Slurp(c.dir / "py.txt");
  EXPECT_EQ(Slurp(c.dir / "py.txt"), "read 72000 rows\n");
}

// A JSON member's number from the one-line report; NaN when it is missing or null.
double Member(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  const char* start = json.c_str() + at + key.size() + 3;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  return end == start ? NAN : v;
}

// The bench as the oracle: two modelled hours of a still gyro told a white rate noise of
// 0.01 deg/s/sqrt(Hz), recorded at 200 Hz and read back from the file, give that density in
// the 1-10 Hz band within 5 %, and a random walk N within its 68 % bound of D / sqrt(2) =
// 0.00707 deg/sqrt(s) (0.424 deg/sqrt(h)). The QV7720's 14-bit step (0.0122 deg/s) adds
// 0.06 % of quantisation noise at this rate; a 12-bit gyro's 0.098 deg/s would add 4 %.
TEST(RecordingProcessTest, TwoModelledHoursOfWhiteNoiseGiveTheToldDensity) {
  Child record;
  record.Start({"--batch", "--simulate=clock=virtual,noise=0,rate_amp=0,white_density=0.01",
                "--device", "QV7720", "--interface", "parallel", "--record", "still", "--duration",
                "2h", "--rate", "200", "--quiet"});
  ASSERT_EQ(record.ExitStatus(std::chrono::seconds(500)), 0) << record.Err();
  const std::string file = (record.dir / "still.tsv").string();

  Child density;
  density.Start({"--batch", "--from", file, "--input", "rate_dps", "--noise-density", "--json"});
  ASSERT_EQ(density.ExitStatus(), 0) << density.Err();
  EXPECT_NEAR(Member(density.Out(), "asd_band_mean"), 0.01, 0.0005) << density.Out();

  Child allan;
  allan.Start({"--batch", "--from", file, "--input", "rate_dps", "--allan", "--json"});
  ASSERT_EQ(allan.ExitStatus(), 0) << allan.Err();
  const std::string out = allan.Out();
  const double told = 0.01 / std::sqrt(2.0) * 60.0;  // deg/sqrt(h)
  EXPECT_NEAR(told, 0.424, 0.0005);
  EXPECT_LE(Member(out, "arw_lo"), told) << out;
  EXPECT_GE(Member(out, "arw_hi"), told) << out;
  EXPECT_NEAR(Member(out, "arw"), told, 0.01 * told) << out;
}

}  // namespace
