/*
 * Drives a port wrapper that appends one text line for each access to a trace file and forwards
 * the access to an inner port when it has one. The tests that check lines read the file back by
 * its path while the wrapper still exists, so they depend on every line reaching the file at once.
 * The last test goes through an access object whose Acquire hands out the wrapper in place of the
 * claimed port, then runs a whole frame over it.
 */
#include "platform/tracing_port_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "links/frames.h"
#include "links/link_fixture.h"
#include "links/port_access_fakes.h"

namespace {

namespace fs = std::filesystem;

struct TraceFile {
  TraceFile() {
    std::string pattern = (fs::temp_directory_path() / "ze-trace-XXXXXX").string();
    // mkstemp creates an empty file and overwrites the X's in pattern with the name it chose, so
    // the string is the path only after this call.
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    path = pattern;
  }
  ~TraceFile() { fs::remove(path); }
  std::string Text() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string path;
};

TEST(TracingPortIo, WritesEachAccessAsItHappensAndPassesItOn) {
  TraceFile file;
  std::vector<test::Event> log;
  test::RecordingPort inner(log);
  inner.status = {0x7F};
  platform::TracingPortIo trace(file.path, &inner);
  ASSERT_TRUE(trace.is_open());
  trace.Out(0x378, 0x3C);
  // On disk before anything else happens: a crash now would leave the line.
  EXPECT_EQ(file.Text(), "out 0378 3c\n");
  EXPECT_EQ(trace.Inp(0x379), 0x7F);
  trace.Out(0xD010, 0x00);
  EXPECT_EQ(trace.Inp(0xFFFF), 0xFF);
  EXPECT_EQ(file.Text(), "out 0378 3c\nin 0379 7f\nout d010 00\nin ffff ff\n");
  // The inner port logs reads as well as writes, so index 2 is the second Out.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].value, 0x3C);
  EXPECT_EQ(log[2].port, 0xD010);
}

TEST(TracingPortIo, AppendsToAnExistingTrace) {
  TraceFile file;
  { std::ofstream(file.path) << "out 0378 01\n"; }
  platform::TracingPortIo trace(file.path, nullptr);
  trace.Out(0x378, 0x02);
  EXPECT_EQ(file.Text(), "out 0378 01\nout 0378 02\n");
}

TEST(TracingPortIo, WithoutAPortWritesGoNowhereAndStatusIsHigh) {
  TraceFile file;
  platform::TracingPortIo trace(file.path, nullptr);
  EXPECT_EQ(trace.Inp(0x379), 0xFF);
  EXPECT_EQ(file.Text(), "in 0379 ff\n");
}

TEST(TracingPortIo, UnopenableFileStillPassesAccessesOn) {
  std::vector<test::Event> log;
  test::RecordingPort inner(log);
  // The directory does not exist, so the open fails, yet the access below must still reach the
  // inner port.
  platform::TracingPortIo trace("/nonexistent-dir/trace.txt", &inner);
  EXPECT_FALSE(trace.is_open());
  trace.Out(0x378, 1);
  EXPECT_EQ(log.size(), 1u);
}

TEST(TracingPortAccess, TracesWhateverPortIsClaimedThroughAFrame) {
  TraceFile file;
  test::LinkFixture f;
  test::FakePortAccess inner(f.port);
  platform::TracingPortIo trace(file.path, nullptr);
  platform::TracingPortAccess access(inner, trace);
  platform::PortAccessStatus status;
  f.p.os.port = access.Acquire(0x378, status);
  ASSERT_EQ(f.p.os.port, &trace);
  f.port.default_status = 0xBF;
  AccelFrame(f.p, static_cast<int16_t>(0x8484));
  const std::string text = file.Text();
  // Searching with rfind from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("out 0378 dc\nout 0378 dd\nout 0378 db\nout 0378 d9\nin 0379 bf\n", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35 + 16);

  // A failed claim must return null, hand on the failure and detach the wrapper from the port
  // claimed before.
  inner.result.failure = platform::PortAccessFailure::kBusy;
  EXPECT_EQ(access.Acquire(0x278, status), nullptr);
  EXPECT_EQ(status.failure, platform::PortAccessFailure::kBusy);
  EXPECT_EQ(trace.inner(), nullptr);
}

}  // namespace
