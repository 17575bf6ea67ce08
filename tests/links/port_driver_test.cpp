#include "links/port_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/program.h"
#include "links/link_fixture.h"
#include "links/port_access_fakes.h"
#include "toolkit/headless.h"

namespace {

namespace fs = std::filesystem;

const std::string kKey = "SYSTEM\\CurrentControlSet\\Services\\giveio";

// A program on the NT family with fake registry and processes and a fresh program folder.
struct NtFixture {
  // Members are built in declaration order, and Services() copies `folder` and takes the addresses
  // of the fakes. So `folder` must stay first and `p` last, or the program would start with an
  // empty folder name.
  NtFixture() : folder(MakeFolder()), p(app, Services()) {}
  ~NtFixture() { fs::remove_all(folder); }

  static std::string MakeFolder() {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and it creates a
    // folder with a new name. No fixture can then find a temp.bat left by another.
    std::string pattern = (fs::temp_directory_path() / "ze-port-access-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
  }
  platform::Services Services() {
    platform::Services s;
    s.registry = &registry;
    s.processes = &processes;
    s.port_access = &access;
    s.program_folder = folder;
    return s;
  }
  fs::path Bat() const { return fs::path(folder) / "temp.bat"; }
  // A file that can't be opened gives nullopt, which differs from an empty file. Binary mode keeps
  // each \r\n as written, so the line ends can be compared.
  std::optional<std::string> BatText() const {
    std::ifstream in(Bat(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder;
  test::FakeRegistry registry;
  test::FakeProcesses processes;
  std::vector<test::Event> log;
  test::RecordingPort port{log};
  test::FakePortAccess access{port};
  tk::HeadlessApp app;
  Program p;
};

// The Start value found at the beginning: absent, a number, or for kTextTwo the digit 2 stored as
// text.
enum class Before { kMissing, kTwo, kThree, kTextTwo, kFive };
// What the batch file leaves behind. Only kLeavesThree changes the registry; kCannotStart also
// returns -1 from the run.
enum class Installer { kLeavesThree, kLeavesNothing, kCannotStart };

struct PrepareCase {
  Before before;
  Installer installer;
  bool runs;       // temp.bat written and run
  bool fixes_up;   // Start set to 2
  bool complains;  // the Error message
};
void PrintTo(const PrepareCase& c, std::ostream* os) {
  *os << "before " << static_cast<int>(c.before) << ", installer " << static_cast<int>(c.installer);
}

class PreparePortAccessTest : public testing::TestWithParam<PrepareCase> {};

TEST_P(PreparePortAccessTest, ChecksInstallsAndFixesUpTheDriver) {
  const PrepareCase& c = GetParam();
  NtFixture f;
  switch (c.before) {
    case Before::kMissing:
      break;
    case Before::kTwo:
      f.registry.SetNumber(kKey, "Start", 2);
      break;
    case Before::kThree:
      f.registry.SetNumber(kKey, "Start", 3);
      break;
    case Before::kTextTwo:
      f.registry.values[{kKey, "Start"}] = {1, {'2', 0}};
      break;
    case Before::kFive:
      f.registry.SetNumber(kKey, "Start", 5);
      break;
  }
  // Called from inside PreparePortAccess, at the moment the batch file would run, so the check
  // after the installation sees the new value.
  f.processes.on_run = [&] {
    if (c.installer == Installer::kLeavesThree) f.registry.SetNumber(kKey, "Start", 3);
  };
  if (c.installer == Installer::kCannotStart) f.processes.exit_code = -1;

  PreparePortAccess(f.p);

  if (c.runs) {
    // The order matters: the driver is removed first and then installed from the program folder.
    // The paths are in quotes so that a folder name with blanks stays one argument.
    EXPECT_EQ(f.BatText(), "\"" + f.folder + "\\instdrv2\" giveio remove\r\n\"" + f.folder +
                               "\\instdrv2\" giveio \"" + f.folder + "\\Giveio.sys\"\r\n");
    ASSERT_EQ(f.processes.commands.size(), 1u);
    EXPECT_EQ(f.processes.commands[0], "\"" + f.folder + "\\temp.bat\"");
  } else {
    EXPECT_FALSE(fs::exists(f.Bat()));
    EXPECT_TRUE(f.processes.commands.empty());
  }
  if (c.fixes_up) {
    // The installer's own 3 is set through SetNumber and isn't counted, so this one write is the
    // change from 3 to 2.
    ASSERT_EQ(f.registry.writes.size(), 1u);
    const test::FakeRegistry::Value& v = f.registry.values[{kKey, "Start"}];
    EXPECT_EQ(v.type, 4u);
    EXPECT_EQ(v.data, (std::vector<uint8_t>{2, 0, 0, 0}));
  } else {
    EXPECT_TRUE(f.registry.writes.empty());
  }
  // A failed installation is reported once, and the table pairs it with no registry write.
  if (c.complains) {
    ASSERT_EQ(f.app.messages.size(), 1u);
    EXPECT_EQ(f.app.messages[0].text, "The required I/O drivers could not be installed.");
    EXPECT_EQ(f.app.messages[0].title, "Error");
  } else {
    EXPECT_TRUE(f.app.messages.empty());
  }
}

// A Start that reads as 2, number or text, ends the work at once, and the installer setting plays
// no part. Otherwise the batch file runs and the value is read again: 3 is changed to 2 without a
// message, while a missing value or a 5 that is still 5 brings the message and no write.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreparePortAccessTest,
    testing::Values(PrepareCase{Before::kTwo, Installer::kLeavesThree, false, false, false},
                    PrepareCase{Before::kTextTwo, Installer::kLeavesThree, false, false, false},
                    PrepareCase{Before::kMissing, Installer::kLeavesThree, true, true, false},
                    PrepareCase{Before::kMissing, Installer::kLeavesNothing, true, false, true},
                    PrepareCase{Before::kMissing, Installer::kCannotStart, true, false, true},
                    // An installation left on demand is installed again, then fixed up.
                    PrepareCase{Before::kThree, Installer::kLeavesThree, true, true, false},
                    PrepareCase{Before::kFive, Installer::kLeavesNothing, true, false, true}));

TEST(PreparePortAccess, OverwritesAnOldBatchFile) {
  NtFixture f;
  {
    // The inner block closes the stream, so the old text is on disk before the call.
    std::ofstream old(f.Bat());
    old << "something much longer than the two lines, from an earlier run\r\n\r\n\r\n\r\n";
  }
  PreparePortAccess(f.p);
  // rfind with position 0 can only match at the start, so this means "begins with". The next check
  // makes sure no tail of the longer old text remains.
  EXPECT_EQ(f.BatText()->rfind("\"" + f.folder + "\\instdrv2\" giveio remove\r\n", 0), 0u);
  EXPECT_EQ(f.BatText()->find("earlier"), std::string::npos);
}

struct ReadCase {
  uint32_t type;
  std::vector<uint8_t> data;
  const char* text;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << "type " << c.type << ", " << c.data.size() << " bytes: \"" << c.text << '"';
}

class RegistryRead : public testing::TestWithParam<ReadCase> {};

TEST_P(RegistryRead, GivesTextOrDecimalOrNothing) {
  NtFixture f;
  f.registry.values[{kKey, "Start"}] = {GetParam().type, GetParam().data};
  EXPECT_EQ(RegistryReadValue(f.p, kKey, "Start"), GetParam().text);
}

// Text ends before its zero byte. A number is made from the first four bytes, lowest first, and
// read as signed: 10 27 00 00 is 10000 with the fifth byte ignored, and four FF bytes are -1. Type
// 3 gives an empty text even with four good bytes.
INSTANTIATE_TEST_SUITE_P(Values, RegistryRead,
                         testing::Values(ReadCase{1, {'a', 'b', 'c', 0}, "abc"},
                                         ReadCase{1, {}, ""}, ReadCase{1, {0}, ""},
                                         ReadCase{4, {2, 0, 0, 0}, "2"},
                                         ReadCase{4, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
                                         ReadCase{4, {0x10, 0x27, 0, 0, 9}, "10000"},
                                         ReadCase{4, {2, 0}, ""},  // too short for a number
                                         ReadCase{3, {2, 0, 0, 0}, ""}));

TEST(RegistryRead, MissingValueOrNoRegistryIsEmpty) {
  NtFixture f;
  EXPECT_EQ(RegistryReadValue(f.p, kKey, "Start"), "");
  // The first read found a registry without the value; this one has no registry at all. Callers
  // get the same empty text and can't tell the two apart.
  f.p.os.registry = nullptr;
  EXPECT_EQ(RegistryReadValue(f.p, kKey, "Start"), "");
}

TEST(RegistryWrite, TextIsZeroTerminatedNumbersAreFourBytes) {
  NtFixture f;
  RegistryWriteValue(f.p, kKey, "Text", 1, "on");
  RegistryWriteValue(f.p, kKey, "Start", 4, "2");
  // Negative numbers are stored in two's complement, lowest byte first: -2 is 0xFFFFFFFE, so FE
  // comes first.
  RegistryWriteValue(f.p, kKey, "Big", 4, "-2");
  RegistryWriteValue(f.p, kKey, "Junk", 4, "two");  // not a number: nothing written
  RegistryWriteValue(f.p, kKey, "Other", 3, "2");   // no such type: nothing written
  // The [] lookup would add an entry for an unknown name, so refused writes are checked through
  // the `writes` count below: five calls, three writes.
  auto value = [&](const char* name) { return f.registry.values[std::make_pair(kKey, name)]; };
  EXPECT_EQ(value("Text").data, (std::vector<uint8_t>{'o', 'n', 0}));
  EXPECT_EQ(value("Text").type, 1u);
  EXPECT_EQ(value("Start").data, (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(value("Start").type, 4u);
  EXPECT_EQ(value("Big").data, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(f.registry.writes.size(), 3u);
}

// --- The entry the windows call ---------------------------------------------------------------

TEST(PrepareLinkAccess, NtFamilyPreparesAndCallsGiveioOncePerProcess) {
  for (const char* os : {"WinXP", "WinNT"}) {
    NtFixture f;
    f.p.state.OsName = os;
    f.p.state.PortAddress = 0x378;
    // Leaves the driver on demand, so the first call goes through the whole path: install, then
    // fix up.
    f.processes.on_run = [&] { f.registry.SetNumber(kKey, "Start", 3); };
    PrepareLinkAccess(f.p);
    // The second call must do nothing: one command and one GiveIo in all, because
    // PortAccessPrepared is already set.
    PrepareLinkAccess(f.p);
    EXPECT_TRUE(f.p.state.PortAccessPrepared);
    EXPECT_EQ(f.processes.commands.size(), 1u);
    EXPECT_EQ(f.access.giveio_calls, 1);
    // The NT path opens access through GiveIo and doesn't claim an address.
    EXPECT_TRUE(f.access.acquired.empty());
  }
}

TEST(PrepareLinkAccess, FailedNtPreparationStillCountsAsDone) {
  NtFixture f;
  f.p.state.OsName = "WinXP";
  // With no on_run set, the Start value stays missing and the preparation fails with a message.
  // GiveIo is called all the same, and the flag is set, so the second call doesn't repeat the
  // message or the installation.
  PrepareLinkAccess(f.p);
  PrepareLinkAccess(f.p);
  EXPECT_EQ(f.app.messages.size(), 1u);
  EXPECT_EQ(f.access.giveio_calls, 1);
  EXPECT_TRUE(f.p.state.PortAccessPrepared);
}

TEST(PrepareLinkAccess, NineXFamilyNeedsNothing) {
  for (const char* os : {"Win98", "Win95"}) {
    NtFixture f;
    f.p.state.OsName = os;
    f.p.state.PortAddress = 0x378;
    PrepareLinkAccess(f.p);
    // The flag stays false because nothing was prepared; not even a registry query is made.
    EXPECT_FALSE(f.p.state.PortAccessPrepared);
    EXPECT_EQ(f.registry.queries, 0);
    EXPECT_TRUE(f.processes.commands.empty());
    EXPECT_EQ(f.access.giveio_calls, 0);
    EXPECT_TRUE(f.access.acquired.empty());
  }
}

TEST(PrepareLinkAccess, LinuxClaimsThePortAtPortAddress) {
  NtFixture f;
  f.p.state.OsName = "Linux";
  f.p.state.PortAddress = 0x278;
  PrepareLinkAccess(f.p);
  EXPECT_EQ(f.access.acquired, std::vector<uint16_t>{0x278});
  // The claimed port becomes the program's port, and later port access goes through it.
  EXPECT_EQ(f.p.os.port, &f.port);
  EXPECT_TRUE(f.p.state.PortAccessPrepared);
  EXPECT_TRUE(f.app.messages.empty());
  EXPECT_EQ(f.registry.queries, 0);
  EXPECT_TRUE(f.processes.commands.empty());
  // The port dialog's OK with a new address claims that one.
  f.p.state.PortAddress = 0x3BC;
  // The flag set by the first call must not block this one: on Linux a changed address is claimed
  // even after a successful preparation.
  PrepareLinkAccess(f.p);
  EXPECT_EQ(f.access.acquired, (std::vector<uint16_t>{0x278, 0x3BC}));
}

TEST(PrepareLinkAccess, LinuxAddressZeroClaimsNothing) {
  NtFixture f;
  f.p.state.OsName = "Linux";
  // PortAddress keeps its initial value here. No port chosen is not an error, so there is no
  // message either.
  PrepareLinkAccess(f.p);
  EXPECT_TRUE(f.access.acquired.empty());
  EXPECT_TRUE(f.app.messages.empty());
}

struct LinuxFailureCase {
  platform::PortAccessFailure failure;
  std::vector<uint16_t> ports;
  const char* advice;
  bool simulated = false;
};
void PrintTo(const LinuxFailureCase& c, std::ostream* os) {
  *os << "failure " << static_cast<int>(c.failure) << ", " << c.ports.size() << " ports";
}

class PrepareLinkAccessFailure : public testing::TestWithParam<LinuxFailureCase> {};

TEST_P(PrepareLinkAccessFailure, SaysWhatToDo) {
  NtFixture f;
  f.p.state.OsName = "Linux";
  f.p.state.PortAddress = 0x378;
  f.p.os.port = &f.port;  // a port held before is not kept on a failed claim
  f.access.result.failure = GetParam().failure;
  f.access.result.ports = GetParam().ports;
  f.access.result.simulated = GetParam().simulated;
  f.access.result.device = "/dev/parport0";
  f.access.result.error = 5;
  PrepareLinkAccess(f.p);
  EXPECT_EQ(f.p.os.port, nullptr);
  ASSERT_EQ(f.app.messages.size(), 1u);
  EXPECT_EQ(f.app.messages[0].title, "Error");
  EXPECT_EQ(
      f.app.messages[0].text,
      std::string("The required I/O drivers could not be installed.\r\n") + GetParam().advice);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PrepareLinkAccessFailure,
    testing::Values(
        LinuxFailureCase{platform::PortAccessFailure::kNoPort,
                         {0x278, 0x3BC},
                         "There is no parallel port at that address (ports found: 278, 3BC); "
                         "the parport_pc and ppdev modules must be loaded."},
        LinuxFailureCase{platform::PortAccessFailure::kNoPort,
                         {},
                         "There is no parallel port at that address (ports found: none); "
                         "the parport_pc and ppdev modules must be loaded."},
        // The bench has no modules to load; it says where it answers instead.
        LinuxFailureCase{platform::PortAccessFailure::kNoPort,
                         {0x2F8},
                         "There is no parallel port at that address on the simulated bench "
                         "(ports found: 2F8): type 2F8, or start with --simulate=port=HEX to "
                         "move the bench's port.",
                         true},
        LinuxFailureCase{platform::PortAccessFailure::kPermission,
                         {0x378},
                         "Permission denied on /dev/parport0: join the group lp (then log in "
                         "again) to use the parallel port."},
        LinuxFailureCase{platform::PortAccessFailure::kBusy,
                         {0x378},
                         "/dev/parport0 is busy: another program holds the port; close it and "
                         "try again."},
        LinuxFailureCase{platform::PortAccessFailure::kOther,
                         {0x378},
                         "/dev/parport0 could not be opened: Input/output error."}));

}  // namespace
