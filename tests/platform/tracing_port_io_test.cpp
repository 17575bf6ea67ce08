/*
 * Checks that port accesses are written to a trace file as they happen and still reach the inner
 * port, and that a trace refuses a name that is not a plain file. The first tests use a temporary
 * file and compare its text while the trace object is alive. One test claims a port through the
 * tracing access object and sends a frame over it. The parameterized test at the end puts a
 * special file at the trace name and tries both the port trace and the USB trace on it.
 */
#include "platform/tracing_port_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "links/ezusb_trace.h"
#include "links/frames.h"
#include "links/link_fixture.h"
#include "links/port_access_fakes.h"
#include "special_files.h"
#include "temp_working_dir.h"

namespace {

namespace fs = std::filesystem;

// Owns a uniquely named file that exists and is empty from the start, and removes it at the end of
// the test.
struct TraceFile {
  TraceFile() {
    std::string pattern = (fs::temp_directory_path() / "ze-trace-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    // Only the name is needed; the trace opens the file itself.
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
  // One scripted status answers the first read; the second read then gets 0xFF from the inner
  // port.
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
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].value, 0x3C);
  EXPECT_EQ(log[2].port, 0xD010);
}

TEST(TracingPortIo, AppendsToAnExistingTrace) {
  TraceFile file;
  { std::ofstream(file.path) << "out 0378 01\n"; }
  // Opening must keep the line already there, so several runs can share one trace file.
  platform::TracingPortIo trace(file.path, nullptr);
  trace.Out(0x378, 0x02);
  EXPECT_EQ(file.Text(), "out 0378 01\nout 0378 02\n");
}

TEST(TracingPortIo, WithoutAPortWritesGoNowhereAndStatusIsHigh) {
  TraceFile file;
  platform::TracingPortIo trace(file.path, nullptr);
  // With no inner port a read gives all bits set, and it is traced like a real one.
  EXPECT_EQ(trace.Inp(0x379), 0xFF);
  EXPECT_EQ(file.Text(), "in 0379 ff\n");
}

TEST(TracingPortIo, UnopenableFileStillPassesAccessesOn) {
  std::vector<test::Event> log;
  test::RecordingPort inner(log);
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
  // Acquire returns the trace, not the port behind it, so the frame code writes through the trace
  // without knowing.
  ASSERT_EQ(f.p.os.port, &trace);
  // The frame reads this value through the trace, which shows as "in 0379 bf" and proves that the
  // claimed port was attached.
  f.port.default_status = 0xBF;
  AccelFrame(f.p, static_cast<int16_t>(0x8484));
  const std::string text = file.Text();
  EXPECT_EQ(text.rfind("out 0378 dc\nout 0378 dd\nout 0378 db\nout 0378 d9\nin 0379 bf\n", 0), 0u);
  // One line per access, 51 in all.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35 + 16);

  inner.result.failure = platform::PortAccessFailure::kBusy;
  EXPECT_EQ(access.Acquire(0x278, status), nullptr);
  EXPECT_EQ(status.failure, platform::PortAccessFailure::kBusy);
  // The port from the first claim must not stay attached after a failed one, or later writes would
  // still reach it.
  EXPECT_EQ(trace.inner(), nullptr);
}

}  // namespace

namespace {

// A --trace name that is a link, a FIFO, /dev/zero or a directory: neither trace opens it (the
// program then runs untraced and says why), a link's target is left alone, and a FIFO without a
// reader does not hold up the start.
class TraceInPlaceTest : public testing::TestWithParam<test::InPlaceCase> {};

TEST_P(TraceInPlaceTest, NeitherTraceOpensIt) {
  const test::InPlaceCase& c = GetParam();
  TempWorkingDir dir("ze_trace_in_place");
  const fs::path target = dir.path() / "elsewhere" / "precious.txt";
  // Only the folder is made here; for kinds other than a link the target must still be absent at
  // the end.
  fs::create_directory(target.parent_path());
  ASSERT_TRUE(test::MakeInPlace(c.what, "trace.txt", target, "keep me\n"));

  platform::TracingPortIo port("trace.txt", nullptr);
  TracingEzUsb usb("trace.txt", nullptr);
  // Both traces now have neither a file nor anything behind them, and must still accept calls
  // without writing anywhere.
  port.Out(0x378, 1);
  usb.Close(usb.Open("Ezusb-0"));

  const std::string reason = std::string("It is ") + c.kind + ", not a plain file.";
  EXPECT_FALSE(port.is_open());
  // The refusal is kept as text, so the caller can show why there is no trace.
  EXPECT_EQ(port.open_failure(), reason);
  EXPECT_FALSE(usb.is_open());
  EXPECT_EQ(usb.open_failure(), reason);
  if (c.what == test::InPlace::kSymlink) {
    // Traces append, so one that followed the link would have added lines after this text.
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me\n");
  } else {
    EXPECT_FALSE(fs::exists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TraceInPlaceTest, testing::ValuesIn(test::kInPlaceCases),
                         [](const testing::TestParamInfo<test::InPlaceCase>& info) {
                           return info.param.name;
                         });

}  // namespace
