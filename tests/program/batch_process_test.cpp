// The real zephrin-eval binary in batch mode: no display needed, options refused with status 2
// before anything starts, and SIGINT ending a continuous log with whole rows and one header.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "sim/bus_model.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One run of the binary in a fresh folder, standard output and error into files there.
class Child {
 public:
  Child() {
    std::string pattern = (fs::temp_directory_path() / "ze_batch_proc_XXXXXX").string();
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

  // No display of any kind, and a platform plugin that would fail if a window were opened.
  void Start(std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v = *e;
      bool drop = false;
      for (const char* name :
           {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "ASAN_OPTIONS="}) {
        drop = drop || v.rfind(name, 0) == 0;
      }
      if (!drop) env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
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

  // Looks every 20 ms until `done` holds or `limit` has passed.
  template <class F>
  bool Await(std::chrono::seconds limit, F done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      const timespec nap{0, 20 * 1000 * 1000};
      nanosleep(&nap, nullptr);
    }
    return true;
  }

  bool Ended() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = 0;
    return true;
  }

  // The exit status, once it has ended within `limit`; -1 otherwise.
  int ExitStatus(std::chrono::seconds limit = std::chrono::seconds(120)) {
    if (!Await(limit, [this] { return Ended(); })) return -1;
    if (WIFSIGNALED(status_)) ADD_FAILURE() << "ended by signal " << WTERMSIG(status_);
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  void Signal(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);  // never 0: that would be this process's group
  }
  std::string Out() { return Slurp(dir / "out.txt"); }
  std::string Err() { return Slurp(dir / "err.txt"); }

  fs::path dir;

 private:
  pid_t pid_ = 0;
  int status_ = 0;
};

TEST(BatchProcessTest, MeasuresWithoutADisplay) {
  Child c;
  c.Start({"--batch", "--simulate=bus_timing=off", "--device", "QV7730", "--interface", "usb",
           "--samples", "256", "--plot", "--json"});
  EXPECT_EQ(c.ExitStatus(), 0) << c.Err();
  const std::string out = c.Out();
  EXPECT_EQ(out.rfind("{\"device\":\"QV7730\",\"interface\":\"usb:0\",", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_EQ(c.Err().find("samples/s"), std::string::npos) << "no progress into a file";
  EXPECT_FALSE(fs::exists(c.dir / "ZephrinEval.cfg"));
}

// --settings: the binary reads and saves the file named, in another folder; the working folder
// gets no ZephrinEval.cfg.
TEST(BatchProcessTest, SettingsOptionChoosesTheFile) {
  Child c;
  fs::create_directory(c.dir / "rig");
  const fs::path chosen = c.dir / "rig" / "bench.cfg";
  std::ofstream(chosen, std::ios::binary) << "Device = QV7730\r\nPlot Samples =  256 \r\n";
  c.Start({"--batch", "--simulate=clock=virtual", "--settings", chosen.string(), "--interface",
           "parallel", "--plot", "--json", "--save-settings"});
  EXPECT_EQ(c.ExitStatus(), 0) << c.Err();
  EXPECT_EQ(c.Out().rfind("{\"device\":\"QV7730\",", 0), 0u) << "the model from the file named";
  EXPECT_NE(c.Out().find("\"samples\":256,"), std::string::npos) << c.Out();
  EXPECT_EQ(Slurp(chosen),
            "Device = QV7730\r\nInterface =  1 \r\nPlot Samples =  256 \r\n"
            "Port Address =  888 \r\n");
  EXPECT_FALSE(fs::exists(c.dir / "ZephrinEval.cfg"));
}

// --simulate=clock=virtual: the binary runs on the bench's modelled time, so 41 s of capture
// report a period of the 10 ms read delay plus the modelled gyro read, to the float's last step.
TEST(BatchProcessTest, VirtualClockGivesTheModelledPeriod) {
  Child c;
  c.Start({"--batch", "--simulate=clock=virtual", "--device", "QV7730", "--interface", "parallel",
           "--samples", "4096", "--read-delay", "10", "--plot", "--json"});
  EXPECT_EQ(c.ExitStatus(), 0) << c.Err();
  const std::string out = c.Out();
  const std::string key = "\"sample_period_s\":";
  const size_t at = out.find(key);
  ASSERT_NE(at, std::string::npos) << out;
  const float period = std::stof(out.substr(at + key.size()));
  const float expected = static_cast<float>(10e-3 + simtest::kGyroFrameS);
  EXPECT_NEAR(period, expected,
              std::nextafter(expected, std::numeric_limits<float>::infinity()) - expected)
      << out;
}

// The trace's times on the virtual clock are modelled time: the same every run, the first port
// access a microsecond after the coarse calibration's 0.992 s (5 passes of 80000 units at 400 to
// 6400 loop passes a unit, a nanosecond each).
TEST(BatchProcessTest, VirtualClockTimesTheTrace) {
  std::string traces[2];
  for (std::string& trace : traces) {
    Child c;
    c.Start({"--batch", "--simulate=clock=virtual", "--trace", "t.txt", "--trace-times", "--device",
             "QV7730", "--interface", "parallel", "--samples", "256", "--plot"});
    EXPECT_EQ(c.ExitStatus(), 0) << c.Err();
    trace = Slurp(c.dir / "t.txt");
  }
  EXPECT_EQ(traces[0].rfind("992001 out 0378 ", 0), 0u) << traces[0].substr(0, 200);
  EXPECT_GT(traces[0].size(), 100000u);
  EXPECT_TRUE(traces[0] == traces[1]) << "two runs traced at different times";
}

TEST(BatchProcessTest, BadOptionsEndAtOnceWithStatus2) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--batch", "--simulate", "--plot", "--samples", "0"},
        std::vector<std::string>{"--batch", "--simulate"},
        std::vector<std::string>{"--simulate", "--device", "QV7730", "--plot"}}) {
    Child c;
    c.Start(args);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(c.ExitStatus(), 2) << args.back();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20))
        << "refused before the calibration";
    EXPECT_NE(c.Err().find("zephrin-eval: "), std::string::npos) << c.Err();
    EXPECT_EQ(c.Out(), "");
  }
}

TEST(BatchProcessTest, HelpDescribesTheBatchMode) {
  Child c;
  c.Start({"--help"});
  EXPECT_EQ(c.ExitStatus(), 0);
  const std::string out = c.Out();
  for (const char* option :
       {"--batch", "--device MODEL", "--interface usb[:SLOT]", "--log NAME", "--log-inputs",
        "--overwrite", "--continuous", "--json", "--save-settings"}) {
    EXPECT_NE(out.find(option), std::string::npos) << option;
  }
}

// Yesterday's log where the batch would write: refused with status 1, naming the file and the
// next free name, the file untouched; --overwrite replaces it.
// -h is the short form of --help: usage and status 0, without a display to open.
TEST(BatchProcessTest, ShortHelpNeedsNoDisplay) {
  Child c;
  c.Start({"-h"});
  EXPECT_EQ(c.ExitStatus(), 0) << c.Err();
  EXPECT_EQ(c.Out().rfind("Usage: zephrin-eval ", 0), 0u) << c.Out();
  EXPECT_NE(c.Out().find("--batch"), std::string::npos);
}

// A window start where the platform plugin cannot connect ends with status 1 and says why,
// instead of aborting inside the toolkit.
TEST(BatchProcessTest, WindowStartWithoutADisplayEndsWithStatus1) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--simulate"}, std::vector<std::string>{"QV7730"}}) {
    Child c;
    c.Start(args);
    EXPECT_EQ(c.ExitStatus(), 1) << c.Err();
    const std::string err = c.Err();
    EXPECT_NE(err.find("zephrin-eval: cannot open the display"), std::string::npos) << err;
    EXPECT_NE(err.find("use --batch to measure without one"), std::string::npos) << err;
    EXPECT_EQ(c.Out(), "");
    EXPECT_FALSE(fs::exists(c.dir / "ZephrinEval.cfg")) << "nothing started";
  }
}

TEST(BatchProcessTest, ExistingLogIsRefusedUnlessOverwrite) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    Child c;
    std::ofstream(c.dir / "run_1.txt", std::ios::binary) << "yesterday\r\n";
    std::vector<std::string> args = {"--batch",     "--simulate=bus_timing=off",
                                     "--device",    "QV2410",
                                     "--interface", "parallel",
                                     "--samples",   "256",
                                     "--log",       "run"};
    if (overwrite) args.push_back("--overwrite");
    c.Start(args);
    EXPECT_EQ(c.ExitStatus(), overwrite ? 0 : 1) << c.Err();
    const std::string log = Slurp(c.dir / "run_1.txt");
    if (overwrite) {
      EXPECT_EQ(log.rfind("QV2410\tDate\t", 0), 0u) << log;
    } else {
      EXPECT_EQ(log, "yesterday\r\n");
      EXPECT_NE(c.Err().find("zephrin-eval: run_1.txt exists; the next free name is run_2.txt; "
                             "--overwrite replaces it\n"),
                std::string::npos)
          << c.Err();
      EXPECT_EQ(c.Out(), "");
      EXPECT_FALSE(fs::exists(c.dir / "run_2.txt"));
    }
  }
}

// A log another program is writing (this test holds its lock): --overwrite is refused with
// status 1 and a message naming the file, and the file is neither emptied nor written.
TEST(BatchProcessTest, LogAnotherProgramIsWritingIsRefused) {
  Child c;
  const fs::path log = c.dir / "run_1.txt";
  std::ofstream(log, std::ios::binary) << "1\t0.25\r\n";
  const int held = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(held, 0) << std::strerror(errno);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  c.Start({"--batch", "--simulate=bus_timing=off", "--device", "QV2410", "--interface", "parallel",
           "--samples", "256", "--log", "run", "--overwrite"});
  EXPECT_EQ(c.ExitStatus(), 1) << c.Err();
  close(held);
  EXPECT_EQ(Slurp(log), "1\t0.25\r\n");
  const std::string err = c.Err();
  EXPECT_NE(err.find("Cannot create the data log file"), std::string::npos) << err;
  EXPECT_NE(err.find("/run_1.txt\n"), std::string::npos) << err;
  EXPECT_NE(err.find("It is being written by another program"), std::string::npos) << err;
  EXPECT_EQ(c.Out(), "");
  EXPECT_FALSE(fs::exists(c.dir / "run_2.txt"));
}

// Ctrl+C during a continuous log: the row being taken is finished and written, the file keeps
// one header and whole rows, and the status is 0 (that is how a continuous log ends).
TEST(BatchProcessTest, SigintEndsAContinuousLogWithWholeRows) {
  Child c;
  c.Start({"--batch", "--simulate", "--device", "QV7730", "--interface", "parallel", "--samples",
           "256", "--log", "soak", "--log-inputs", "0,2,temp", "--continuous", "--quiet"});
  const fs::path log = c.dir / "soak_1.txt";
  ASSERT_TRUE(c.Await(std::chrono::seconds(120), [&] {
    std::error_code ec;
    const uintmax_t size = fs::file_size(log, ec);
    return c.Ended() || (!ec && size > 20000);
  })) << c.Err();
  c.Signal(SIGINT);
  EXPECT_EQ(c.ExitStatus(), 0) << c.Err();

  const std::string text = Slurp(log);
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << "ends with a whole line";
  size_t at = 0;
  int headers = 0;
  int rows = 0;
  int expected = 1;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.rfind("QV7730\tDate\t", 0) == 0) ++headers;
    if (line.empty() || !isdigit(static_cast<unsigned char>(line[0]))) continue;
    // Sample, Gyro, Ain1, temperature: four fields, each a number.
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 4u) << line;
    for (const std::string& f : fields) ASSERT_FALSE(f.empty()) << line;
    const int n = std::stoi(fields[0]);
    if (n == 1) expected = 1;
    EXPECT_EQ(n, expected) << "rows numbered from 1 in each run";
    ++expected;
    ++rows;
  }
  EXPECT_EQ(headers, 1);
  EXPECT_GT(rows, 256) << "more than one run";
  // One JSON-less text block a run: the runs' reports on standard output.
  EXPECT_NE(c.Out().find("QV7730 on parallel:378"), std::string::npos) << c.Out();
}

}  // namespace
