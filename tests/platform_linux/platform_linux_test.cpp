/*
 * Checks how shell commands are run and waited for, and how the kernel's parallel ports are found.
 * The process tests start real children and compare what RunAndWait returns. The port tests hand
 * over a temporary tree in place of /proc, so they need no parport driver; they read it with
 * ListParallelPorts and through PpdevPortAccess, which must agree on bases and order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/posix_processes.h"
#include "platform/linux/ppdev_port.h"

namespace {

namespace fs = std::filesystem;

struct RunCase {
  const char* command;
  int32_t code;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.command; }

class PosixRunAndWait : public testing::TestWithParam<RunCase> {};

TEST_P(PosixRunAndWait, WaitsAndGivesTheExitCode) {
  platform::PosixProcesses processes;
  EXPECT_EQ(processes.RunAndWait(GetParam().command), GetParam().code);
}

// $$ is the shell's own process id, so that shell dies of signal 9 and the result must be 128 + 9
// = 137. 127 is the shell's code for a command it can't find.
INSTANTIATE_TEST_SUITE_P(Commands, PosixRunAndWait,
                         testing::Values(RunCase{"true", 0}, RunCase{"exit 3", 3},
                                         RunCase{"test \"a b\" = 'a b'",
                                                 0},  // the shell splits and unquotes
                                         RunCase{"kill -9 $$", 128 + 9},
                                         RunCase{"/nonexistent/instdrv2 giveio remove", 127}));

// A shell that can't be started gives -1, which keeps it apart from the 127 of a shell that ran
// but found no command.
TEST(PosixRunAndWait, ChildThatCannotStartGivesMinusOne) {
  platform::PosixProcesses processes("/nonexistent/sh");
  EXPECT_EQ(processes.RunAndWait("true"), -1);
}

TEST(PosixRunAndWait, ChildHasEndedWhenItReturns) {
  char pattern[] = "/tmp/ze-run-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path marker = fs::path(pattern) / "done";
  platform::PosixProcesses processes;
  // The sleep delays the marker, so a RunAndWait that returned early would find no file below.
  EXPECT_EQ(processes.RunAndWait("sleep 0.2; echo done > '" + marker.string() + "'"), 0);
  EXPECT_TRUE(fs::exists(marker));
  fs::remove_all(pattern);
}

struct ProcRoot {
  ProcRoot() {
    char pattern[] = "/tmp/ze-proc-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "";
    // "default" has no port number and no base-addr, so every listing of this tree also has to
    // skip it.
    fs::create_directories(path / "sys/dev/parport/default");
  }
  ~ProcRoot() { fs::remove_all(path); }
  void Add(const std::string& name, const char* base_addr) {
    fs::create_directories(path / "sys/dev/parport" / name);
    if (base_addr) std::ofstream(path / "sys/dev/parport" / name / "base-addr") << base_addr;
  }
  fs::path path;
};

// Sorting is by number: parport2 comes before parport10, which text order would reverse. Only the
// first number counts, so "888\t1912" gives 888 = 0x378.
TEST(ListParallelPorts, ReadsTheFirstNumberOfEachPortInNumberOrder) {
  ProcRoot proc;
  proc.Add("parport10", "632\t1656\n");
  proc.Add("parport2", "  956\n");
  proc.Add("parport0", "888\t1912\n");
  proc.Add("parport3", "junk\n");      // no number: left out
  proc.Add("parport4", "70000\t0\n");  // beyond 16 bits: left out
  proc.Add("parport5", nullptr);       // no base-addr file
  proc.Add("parportX", "888\n");       // not a port entry
  const std::vector<platform::ParallelPortEntry> ports = platform::ListParallelPorts(proc.path);
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].name, "parport0");
  EXPECT_EQ(ports[0].base, 0x378);
  EXPECT_EQ(ports[1].name, "parport2");
  EXPECT_EQ(ports[1].base, 0x3BC);
  EXPECT_EQ(ports[2].name, "parport10");
  EXPECT_EQ(ports[2].base, 0x278);
}

// What the port dialog offers: the ports the parport layer lists, in number order.
TEST(ListParallelPorts, PortAccessListsTheSameBases) {
  ProcRoot proc;
  proc.Add("parport1", "632\n");
  proc.Add("parport0", "956\t1980\n");
  platform::PpdevPortAccess access({proc.path.string(), "/dev", std::nullopt, 0});
  EXPECT_EQ(access.Ports(), (std::vector<uint16_t>{0x3BC, 0x278}));
}

TEST(ListParallelPorts, NoParportLayerMeansNoPorts) {
  EXPECT_TRUE(platform::ListParallelPorts("/nonexistent").empty());
  platform::PpdevPortAccess access({"/nonexistent", "/dev", std::nullopt, 0});
  platform::PortAccessStatus status;
  EXPECT_EQ(access.Acquire(0x378, status), nullptr);
  EXPECT_EQ(status.failure, platform::PortAccessFailure::kNoPort);
  EXPECT_TRUE(status.ports.empty());
  EXPECT_TRUE(access.Ports().empty());
  EXPECT_FALSE(status.simulated);
}

}  // namespace
