// The real zephrin-eval binary on the simulated bench, offscreen: it comes up on a saved parallel
// link, ends on SIGTERM as through its close box, and writes the settings file it read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The parent's environment with the offscreen platform and without the leak check: Qt's D-Bus
// library leaves an allocation behind at exit that is not the program's.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Polls (a short nap between looks) until `done` or the deadline; false on the deadline.
template <class F>
bool PollUntil(steady_clock::duration limit, F done) {
  const auto deadline = steady_clock::now() + limit;
  while (!done()) {
    if (steady_clock::now() > deadline) return false;
    const timespec nap{0, 20 * 1000 * 1000};
    nanosleep(&nap, nullptr);
  }
  return true;
}

class SmokeTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ze_smoke_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  // Starts the program in the test's folder, its output going to files there.
  void Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), ZE_EVAL_BINARY);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout.txt").c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr.txt").c_str(), flags, 0644);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0) << std::strerror(rc);
  }

  // True once the child has ended; its wait status in `status_`.
  bool Ended() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = 0;
    return true;
  }
  std::string Stderr() { return ReadFile(dir_ / "stderr.txt"); }

  fs::path dir_;
  pid_t pid_ = 0;
  int status_ = 0;
};

// SIGHUP (the terminal closed) and SIGQUIT end the program as SIGTERM does.
class SignalSmokeTest : public SmokeTest, public testing::WithParamInterface<int> {};

TEST_P(SignalSmokeTest, StartsOnTheSimulatedBenchAndSavesTheSettingsOnTheSignal) {
  const int signo = GetParam();
  const std::string settings =
      "Device = QV7730\r\nInterface =  1 \r\nPlot Samples =  2048 \r\nPort Address =  888 \r\n";
  std::ofstream(dir_ / "ZephrinEval.cfg", std::ios::binary) << settings;
  const fs::path ready = dir_ / "ready.txt";
  // A real start calibrates its busy-wait for a few seconds first.
  Spawn({"--simulate", "--trace", "trace.txt", "--ready-file", ready.string()});
  ASSERT_TRUE(PollUntil(std::chrono::seconds(90), [&] { return fs::exists(ready) || Ended(); }))
      << "not up in time; stderr:\n"
      << Stderr();
  ASSERT_GT(pid_, 0) << "ended before it was up, status " << status_ << "; stderr:\n" << Stderr();
  // Up on the saved parallel link with no message box in the way, and marked as simulated.
  EXPECT_EQ(ReadFile(ready),
            "QV 2410 / 2450 / 7720 / 7730 / 7790  Evaluation Rev_4 [simulated bench]\n");
  std::ofstream(dir_ / "ZephrinEval.cfg", std::ios::binary | std::ios::trunc) << "stale";

  ASSERT_EQ(kill(pid_, signo), 0);
  ASSERT_TRUE(PollUntil(std::chrono::seconds(30), [&] { return Ended(); }))
      << "still running after " << strsignal(signo);
  ASSERT_TRUE(WIFEXITED(status_)) << "status " << status_ << "; stderr:\n" << Stderr();
  EXPECT_EQ(WEXITSTATUS(status_), 0) << Stderr();
  EXPECT_EQ(ReadFile(dir_ / "ZephrinEval.cfg"), settings);
  EXPECT_TRUE(fs::exists(dir_ / "trace.txt")) << "the trace file is opened at start";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalSmokeTest, testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A --trace name that is a FIFO nobody reads and a --ready-file name that is a link: the start
// neither hangs on the FIFO nor writes through the link, and standard error says why.
TEST_F(SmokeTest, FifoTraceAndLinkedReadyFileAreRefusedAtStart) {
  // A saved link, so no message box stands in the way of the start.
  std::ofstream(dir_ / "ZephrinEval.cfg", std::ios::binary)
      << "Device = QV7730\r\nInterface =  1 \r\nPlot Samples =  2048 \r\nPort Address =  888 \r\n";
  ASSERT_EQ(mkfifo((dir_ / "trace.fifo").c_str(), 0644), 0);
  std::ofstream(dir_ / "precious.txt") << "keep me\n";
  fs::create_symlink(dir_ / "precious.txt", dir_ / "ready.txt");
  Spawn({"--simulate", "--trace", "trace.fifo", "--ready-file", (dir_ / "ready.txt").string()});
  const std::string refused = "cannot write the ready file";
  ASSERT_TRUE(PollUntil(std::chrono::seconds(90),
                        [&] { return Stderr().find(refused) != std::string::npos || Ended(); }))
      << "not up in time; stderr:\n"
      << Stderr();
  ASSERT_GT(pid_, 0) << "ended, status " << status_ << "; stderr:\n" << Stderr();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  ASSERT_TRUE(PollUntil(std::chrono::seconds(30), [&] { return Ended(); }));
  EXPECT_NE(Stderr().find("cannot open the trace file trace.fifo: It is a named pipe (FIFO), not "
                          "a plain file. Running untraced."),
            std::string::npos)
      << Stderr();
  EXPECT_NE(Stderr().find("ready.txt: It is a symbolic link, not a plain file."), std::string::npos)
      << Stderr();
  EXPECT_EQ(ReadFile(dir_ / "precious.txt"), "keep me\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "ready.txt"));
}

TEST_F(SmokeTest, BadBenchSettingsEndAtOnceWithTheBenchKeys) {
  Spawn({"--simulate=rate_hz=fast"});
  ASSERT_TRUE(PollUntil(std::chrono::seconds(30), [&] { return Ended(); }));
  ASSERT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 2);
  const std::string err = Stderr();
  EXPECT_NE(err.find("rate_hz=fast"), std::string::npos) << err;
  EXPECT_NE(err.find("bus_timing="), std::string::npos) << "the keys follow: " << err;
  EXPECT_FALSE(fs::exists(dir_ / "ZephrinEval.cfg")) << "no window, no settings";
}

}  // namespace
