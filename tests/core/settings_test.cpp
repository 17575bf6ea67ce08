/*
 * Takes the four saved settings from program state to text and back, first on strings in memory,
 * then on real files through ReadSettings and WriteSettings. The file tests run in a new temporary
 * folder made the working directory, because the default settings name is relative. Many of them
 * read before they write, since a file that was refused at the read must survive the write.
 * Messages to the user collect in the headless app, where the tests count them and clear them
 * between the two steps. Working directory, umask, signal handling and size limit belong to the
 * whole process, so a test that changes one puts it back.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/startup.h"
#include "special_files.h"
#include "toolkit/headless.h"

namespace {

// The defaults equal what SetStartValues gives, so a case lists fields only up to the last one it
// changes: {"QV2410", 1} still expects 2048 samples and port 0.
struct Fields {
  std::string device = "None";
  int16_t link = 0;
  int32_t samples = 2048;
  int16_t port = 0;
};

// The link is held as its 16-bit number, since a file can carry values such as -32768 that have no
// named Link.
Fields FieldsOf(const ProgramState& s) {
  return {s.DeviceModel, static_cast<int16_t>(s.LinkKind), s.PlotSamples, s.PortAddress};
}

// EXPECT rather than ASSERT, so one run reports each field that differs, and `what` tells which
// case it was.
void ExpectFields(const ProgramState& s, const Fields& f, const std::string& what) {
  EXPECT_EQ(s.DeviceModel, f.device) << what;
  EXPECT_EQ(static_cast<int16_t>(s.LinkKind), f.link) << what;
  EXPECT_EQ(s.PlotSamples, f.samples) << what;
  EXPECT_EQ(s.PortAddress, f.port) << what;
}

// A number is written with a sign place in front and a space behind: 2 gives " 2 " and -1 gives
// "-1 ". After the "= " of the key this shows as two spaces before a number that is not negative.
// 0x378 is 888.
TEST(SettingsText, WritesFourLinesInNumberPrintForm) {
  ProgramState s;
  s.DeviceModel = "QV7730";
  s.LinkKind = Link::kUsb;
  s.PlotSamples = 2048;
  s.PortAddress = 0x378;
  EXPECT_EQ(SettingsText(s),
            "Device = QV7730\r\n"
            "Interface =  2 \r\n"
            "Plot Samples =  2048 \r\n"
            "Port Address =  888 \r\n");
  // An empty model still writes its line, and INT16_MIN shows that the port address is written as
  // a signed number.
  s.DeviceModel = "";
  s.LinkKind = Link::kNone;
  s.PlotSamples = -1;
  s.PortAddress = INT16_MIN;
  EXPECT_EQ(SettingsText(s),
            "Device = \r\n"
            "Interface =  0 \r\n"
            "Plot Samples = -1 \r\n"
            "Port Address = -32768 \r\n");
}

// The content is a std::string because one case holds a zero byte, which would end a C string
// early. That case passes its lengths by hand: 9 bytes of "Device = " and 4 of value make 13.
struct ParseCase {
  const char* what;
  std::string content;
  Fields want;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ParseSettingsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseSettingsTest, Applies) {
  const ParseCase& c = GetParam();
  ProgramState s;
  // Start values must be set before parsing, because a record that is refused or absent keeps what
  // the field already had, and the expected defaults count on that.
  SetStartValues(s);
  ParseSettings(s, c.content);
  ExpectFields(s, c.want, c.what);
}

// Each field differs from its start value, so a read that did nothing cannot pass for a good one.
const std::string kWritten =
    "Device = QV7730\r\nInterface =  2 \r\nPlot Samples =  4096 \r\nPort Address =  888 \r\n";

// The key ends one character before the first "=" and the value starts two after it, whatever
// those skipped characters are. So "Device= QV7730" gives the unknown key "Devic", "Device
// =QV7730" gives "V7730", and "Interface =-1" loses its sign and gives 1. Fractions are rounded
// before the range check: 32767.5 becomes 32768, which does not fit in 16 bits, so the port
// address stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Records, ParseSettingsTest,
    testing::Values(
        ParseCase{"written file", kWritten, {"QV7730", 2, 4096, 888}},
        ParseCase{"empty file", "", {}},
        ParseCase{"LF ends", "Device = QV2410\nInterface =  1 \n", {"QV2410", 1}},
        ParseCase{"CR ends", "Device = QV2410\rInterface =  1 \r", {"QV2410", 1}},
        ParseCase{"no final line end", "Interface =  1 \r\nPlot Samples =  256", {"None", 1, 256}},
        ParseCase{"blank lines", "\r\n\r\n\n\rInterface =  1 \r\n\r\n", {"None", 1}},
        // Key and value are cut by position around the first "=".
        ParseCase{"no space before =", "Device= QV7730\r\n", {}},
        ParseCase{"no space after =", "Device =QV7730\r\n", {"V7730"}},
        ParseCase{"other case", "device = QV7730\r\nINTERFACE =  2 \r\n", {}},
        ParseCase{"unknown key", "Colour = red\r\nInterface =  2 \r\n", {"None", 2}},
        ParseCase{"tab instead of space", "Device\t= QV7730\r\n", {"QV7730"}},
        ParseCase{"second = in value", "Device = a=b\r\n", {"a=b"}},
        ParseCase{"trailing space kept in text", "Device = QV2410 \r\n", {"QV2410 "}},
        ParseCase{"empty model", "Device = \r\n", {""}},
        ParseCase{"record ends at =", "Device =\r\n", {""}},
        ParseCase{"leading spaces skipped", "    Interface =  1 \r\n", {"None", 1}},
        // A comma ends a record; what follows is a record of its own.
        ParseCase{"comma in model", "Device = QV2410,QV7730\r\n", {"QV2410"}},
        ParseCase{
            "two records on a line", "Interface =  1 , Plot Samples =  512 \r\n", {"None", 1, 512}},
        // Order does not matter; the last of a key wins.
        ParseCase{"other order, last wins",
                  "Port Address =  1 \r\nDevice = QV2410\r\nPort Address =  2 \r\n",
                  {"QV2410", 0, 2048, 2}},
        // Records that give no key.
        ParseCase{"no =", "Interface 2\r\nDevice\r\n", {}},
        ParseCase{"= first", "= 5\r\n=Interface =  2 \r\n", {}},
        ParseCase{"one character key", "D= QV7730\r\nX =  5\r\n", {}},
        // Numbers: spaces around, fractions to even, anything else keeps the field.
        ParseCase{"tie to even down", "Interface =  2.5 \r\n", {"None", 2}},
        ParseCase{"tie to even up", "Interface =  3.5 \r\n", {"None", 4}},
        ParseCase{"exponent", "Plot Samples =  1e3 \r\n", {"None", 0, 1000}},
        ParseCase{"negative port address", "Port Address = -30856 \r\n", {"None", 0, 2048, -30856}},
        ParseCase{"16-bit ends",
                  "Interface = -32768 \r\nPort Address =  32767 \r\n",
                  {"None", -32768, 2048, 32767}},
        ParseCase{"16-bit overflow keeps",
                  "Interface =  1 \r\nInterface =  32768 \r\nPort Address = -32769 \r\n",
                  {"None", 1}},
        ParseCase{"rounds out of 16 bits", "Port Address =  32767.5 \r\n", {}},
        ParseCase{"32-bit overflow keeps", "Plot Samples =  2147483648 \r\n", {}},
        ParseCase{"32-bit end", "Plot Samples = -2147483648 \r\n", {"None", 0, INT32_MIN}},
        ParseCase{"not a number", "Interface = two\r\nPlot Samples =  12abc \r\n", {}},
        ParseCase{"empty number", "Interface = \r\nPlot Samples =\r\n", {}},
        ParseCase{"huge exponent", "Plot Samples =  1e999 \r\n", {}},
        ParseCase{"zero samples taken", "Plot Samples =  0 \r\n", {"None", 0, 0}},
        ParseCase{"no space after = eats sign", "Interface =-1 \r\n", {"None", 1}},
        ParseCase{"bytes of any value",
                  std::string("Device = \xff\x01\0Q", 13) + "\r\nInterface =  1 \r\n",
                  {std::string("\xff\x01\0Q", 4), 1}}));

// Gives each test an empty folder of its own as the working directory, so no real settings file is
// read or replaced and no test sees another's files.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_dir_ = buf;
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer, and
    // the folder's name is known only after the call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ze_settings_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SetStartValues(program_.state);
  }
  void TearDown() override {
    // The process leaves the folder before it is deleted; otherwise the next test would start in a
    // directory that no longer exists.
    ASSERT_EQ(chdir(old_dir_.c_str()), 0);
    std::filesystem::remove_all(dir_);
  }

  // Reads the default file in the working folder, in binary so line ends compare byte for byte. A
  // file that is missing or cannot be opened gives an empty string.
  static std::string FileBytes() {
    std::ifstream in(kSettingsFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  tk::HeadlessApp app_;
  // Declared after app_, from which it is built, so it is also destroyed first.
  Program program_{app_, platform::Services{}};
  std::string old_dir_;
  std::string dir_;
};

TEST_F(SettingsFileTest, MissingFileKeepsDefaults) {
  ReadSettings(program_);
  ExpectFields(program_.state, {}, "no file");
}

TEST_F(SettingsFileTest, WriteThenReadRestoresAllFourFields) {
  ProgramState& s = program_.state;
  s.DeviceModel = "QV7790";
  s.LinkKind = Link::kParallel;
  s.PlotSamples = 32768;
  // 0x8778 is 34680, and as a signed 16-bit number 34680 - 65536 = -30856, the value expected in
  // the file.
  s.PortAddress = static_cast<int16_t>(0x8778);  // at or above 0x8000: written negative
  WriteSettings(program_);
  EXPECT_EQ(FileBytes(),
            "Device = QV7790\r\nInterface =  1 \r\nPlot Samples =  32768 \r\n"
            "Port Address = -30856 \r\n");

  // A second Program starts from the defaults, so the values compared below can only have come
  // from the file.
  Program fresh(app_, platform::Services{});
  SetStartValues(fresh.state);
  ReadSettings(fresh);
  ExpectFields(fresh.state, FieldsOf(s), "round trip");
  EXPECT_EQ(static_cast<uint16_t>(fresh.state.PortAddress), 0x8778);
}

// --settings: another file, in another folder, is read and written; the working folder's
// ZephrinEval.cfg is neither read nor touched. Its messages name the file given.
TEST_F(SettingsFileTest, ChosenFileIsReadAndWrittenInsteadOfTheWorkingFolders) {
  // The two files set different fields: Interface stands only in this one, so a link of 1 after
  // the read would betray that the working folder's file was used.
  const std::string theirs = "Device = QV2410\r\nInterface =  1 \r\n";
  std::ofstream(kSettingsFile, std::ios::binary) << theirs;
  ASSERT_TRUE(std::filesystem::create_directory("bench"));
  const std::string chosen = dir_ + "/bench/rig.cfg";
  std::ofstream(chosen, std::ios::binary) << "Device = QV7730\r\nPlot Samples =  512 \r\n";
  program_.settings_file = chosen;
  ReadSettings(program_);
  EXPECT_EQ(program_.state.DeviceModel, "QV7730");
  EXPECT_EQ(program_.state.LinkKind, Link::kNone) << "nothing of the working folder's file";
  EXPECT_EQ(program_.state.PlotSamples, 512);

  program_.state.PortAddress = 0x278;
  // An empty string is WriteSettings's answer for success; otherwise it returns the reason. The
  // chosen file then gains the two lines it lacked, with 0x278 written as 632.
  EXPECT_EQ(WriteSettings(program_), "");
  std::ifstream in(chosen, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "Device = QV7730\r\nInterface =  0 \r\nPlot Samples =  512 \r\n"
            "Port Address =  632 \r\n");
  EXPECT_EQ(FileBytes(), theirs) << "the working folder's settings are left alone";

  // A chosen name that is a folder is refused by its own name.
  program_.settings_file = dir_ + "/bench";
  ReadSettings(program_);
  // A count of one also shows that the successful read and write before this gave no message.
  ASSERT_EQ(app_.messages.size(), 1u);
  // rfind with position 0 can match only at the very start, so this tests a prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(app_.messages[0].text.rfind("The settings file " + dir_ + "/bench is not read", 0), 0u)
      << app_.messages[0].text;
}

TEST_F(SettingsFileTest, WriteReplacesOldContent) {
  // The 500 bytes are longer than the new text, so writing over them without cutting the file
  // would leave a tail of x. Nothing was read beforehand, and the write still replaces the file.
  std::ofstream(kSettingsFile) << std::string(500, 'x');
  WriteSettings(program_);
  EXPECT_EQ(FileBytes(), SettingsText(program_.state));
}

// A cut-short write (here a file-size limit of 40 bytes, as a full disk would) leaves the old
// settings whole, and says so.
TEST_F(SettingsFileTest, FailedWriteKeepsTheOldSettings) {
  // Must be written before the limit is set, as its 56 bytes would not fit under 40 either. The
  // new text crosses 40 bytes inside its third line.
  const std::string old = "Device = QV2410\r\nInterface =  1 \r\nPlot Samples =  256 \r\n";
  std::ofstream(kSettingsFile, std::ios::binary) << old;
  program_.state.DeviceModel = "QV7790";
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with EFBIG instead, whose text is the "File too large" expected below.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit goes down. Lowering the hard one too would keep a process without
  // privileges from raising it again.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string reason = WriteSettings(program_);
  // Limit first, then signal, and both before the checks: a failing check may make the test runner
  // write output, which must not meet the small limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(FileBytes(), old);
  // No temporary file is left beside it.
  int files = 0;
  // The count must be one, the old settings file itself.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsFileTest, FileBeyondASaneSizeIsNotRead) {
  // The file starts with a good record and is 100017 bytes long. Had the reader taken just its
  // first part, the link would be 1, so kNone shows that the file is refused whole.
  std::ofstream(kSettingsFile, std::ios::binary) << "Interface =  1 \r\n"
                                                 << std::string(100000, ' ');
  ReadSettings(program_);
  EXPECT_EQ(program_.state.LinkKind, Link::kNone);
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_NE(app_.messages[0].text.find("larger than 65536 bytes"), std::string::npos);
}

// A settings file that is there but was not read at start is left whole at exit, and the exit
// says why: writing this session's settings would lose the ones in it.
struct UnreadCase {
  // Used as the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  mode_t mode;         // the file's permission bits
  size_t padding;      // spaces after its one line: beyond the reader's size limit when large
  bool needs_user;     // root reads a mode 000 file, so this case shows nothing as root
  // Kept apart from `words` because the returned reason can be a full sentence, while the message
  // puts it in brackets with a small letter and no full stop.
  const char* reason;  // WriteSettings's answer
  const char* words;   // the same inside the exit's message
};

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, beside the one from the fixture.
class SettingsUnreadTest : public SettingsFileTest,
                           public testing::WithParamInterface<UnreadCase> {};

TEST_P(SettingsUnreadTest, IsNotReplacedAtExit) {
  const UnreadCase& c = GetParam();
  if (c.needs_user && geteuid() == 0) GTEST_SKIP() << "root reads a file of any mode";
  const std::string theirs = "Interface =  1 \r\n" + std::string(c.padding, ' ');
  std::ofstream(kSettingsFile, std::ios::binary) << theirs;
  ASSERT_EQ(chmod(kSettingsFile, c.mode), 0);
  ReadSettings(program_);
  EXPECT_EQ(program_.state.LinkKind, Link::kNone);
  // Drops what the read reported, so the single message counted below is the one from the write.
  app_.messages.clear();

  // Makes the session differ from both the file and the defaults, so there is something to lose
  // when the write is refused.
  program_.state.LinkKind = Link::kUsb;
  EXPECT_EQ(WriteSettings(program_), c.reason);
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].text, std::string("The settings file ZephrinEval.cfg could not be "
                                               "read (") +
                                       c.words +
                                       "), so it was not replaced; the settings of this session "
                                       "are not saved.");
  // FileBytes could not open a mode 000 file and would return an empty string, so the mode is
  // opened up before the comparison.
  ASSERT_EQ(chmod(kSettingsFile, 0600), 0);
  EXPECT_EQ(FileBytes(), theirs);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsUnreadTest,
    testing::Values(UnreadCase{"Mode000", 0, 0, true, "Permission denied", "Permission denied"},
                    UnreadCase{"BeyondSaneSize", 0644, 100000, false,
                               "It is larger than 65536 bytes.", "it is larger than 65536 bytes"}),
    [](const testing::TestParamInfo<UnreadCase>& info) { return info.param.name; });

// A file removed while the program ran is made anew at exit, as a missing one is.
TEST_F(SettingsFileTest, UnreadFileRemovedMeanwhileIsWrittenAgain) {
  std::ofstream(kSettingsFile, std::ios::binary) << std::string(100000, ' ');
  ReadSettings(program_);
  // With the file gone there are no unread settings to protect. The same write that is refused in
  // the test above now succeeds, so the refusal depends on the file still being there at the
  // write.
  ASSERT_EQ(unlink(kSettingsFile), 0);
  app_.messages.clear();
  EXPECT_EQ(WriteSettings(program_), "");
  EXPECT_TRUE(app_.messages.empty());
  EXPECT_EQ(FileBytes(), SettingsText(program_.state));
}

// A read-only file is kept as it is: the mode says so even to root, who could write it.
TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced) {
  std::ofstream(kSettingsFile, std::ios::binary) << kWritten;
  // Replacing a file by renaming another over it needs write permission on the folder, not on the
  // file, so this mode would not stop a replacement by itself.
  ASSERT_EQ(chmod(kSettingsFile, 0444), 0);
  ReadSettings(program_);
  EXPECT_EQ(program_.state.PlotSamples, 4096);
  // Reading a read-only file is normal and gives no message; only the write is refused.
  EXPECT_TRUE(app_.messages.empty());
  program_.state.PlotSamples = 512;
  EXPECT_EQ(WriteSettings(program_), "It is read-only.");
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].text,
            "The settings file ZephrinEval.cfg is read-only, so it was not replaced; the settings "
            "of this session are not saved.");
  EXPECT_EQ(FileBytes(), kWritten);
  struct stat st {};
  ASSERT_EQ(stat(kSettingsFile, &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A replaced file keeps its permission bits whatever the umask; a new one takes 0666 less it.
class SettingsModeTest : public SettingsFileTest, public testing::WithParamInterface<mode_t> {};

TEST_P(SettingsModeTest, ReplacementKeepsTheOldMode) {
  const mode_t mode = GetParam();
  std::ofstream(kSettingsFile, std::ios::binary) << kWritten;
  ASSERT_EQ(chmod(kSettingsFile, mode), 0);
  // A umask of 022 makes the cases tell: a new file would get 0644, which is none of the four
  // modes, and applying it to 0664 or 0660 would take away the group's write bit.
  const mode_t saved = umask(022);
  ReadSettings(program_);
  program_.state.PlotSamples = 512;
  const std::string reason = WriteSettings(program_);
  // Put back before the checks, because the umask holds for the whole process and would affect
  // files made by later tests.
  umask(saved);
  EXPECT_EQ(reason, "");
  EXPECT_EQ(FileBytes(), SettingsText(program_.state));
  struct stat st {};
  ASSERT_EQ(stat(kSettingsFile, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsModeTest, testing::Values(0640, 0600, 0664, 0660),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           // "Mode640" is seven characters, so with the closing zero it fills the
                           // eight bytes exactly; a mode of four octal digits would be cut.
                           char name[8];
                           std::snprintf(name, sizeof name, "Mode%03o", info.param);
                           return std::string(name);
                         });

TEST_F(SettingsFileTest, NewFileTakesTheUmask) {
  // 0666 without the bits of 027 is 0640: the group loses write, and others lose everything. The
  // folder is still empty here, so there is no old mode to keep.
  const mode_t saved = umask(027);
  const std::string reason = WriteSettings(program_);
  umask(saved);
  EXPECT_EQ(reason, "");
  struct stat st {};
  ASSERT_EQ(stat(kSettingsFile, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The temporary a killed write-back left is removed at the next start; names that only look
// like it, other kinds and other owners' files stay.
TEST_F(SettingsFileTest, StaleTemporaryIsRemovedAtStart) {
  namespace fs = std::filesystem;
  std::ofstream(kSettingsFile, std::ios::binary) << kWritten;
  // A name that counts as a leftover: the settings name, a dot and exactly six letters or digits.
  std::ofstream("ZephrinEval.cfg.a1B2c3") << "Device = half";
  // Each name misses the pattern in one way: three, five or seven characters after the dot, a
  // hyphen among the six, another character for the dot, a different case, something in front, or
  // something behind.
  const std::vector<std::string> kept = {"ZephrinEval.cfg.bak",     "ZephrinEval.cfg.a1B2c",
                                         "ZephrinEval.cfg.a1B2c3d", "ZephrinEval.cfg.a1-2c3",
                                         "ZephrinEval.cfgXa1B2c3",  "Zephrineval.cfg.a1B2c3",
                                         "xZephrinEval.cfg.a1B2c3", "ZephrinEval.cfg.a1B2c3.x"};
  for (const std::string& name : kept) std::ofstream(name) << "theirs";
  // This name and the link's do fit the pattern, so only the check that a leftover is a regular
  // file keeps them.
  fs::create_directory("ZephrinEval.cfg.Dir123");
  fs::create_symlink("ZephrinEval.cfg", "ZephrinEval.cfg.Lnk123");
  const bool root = geteuid() == 0;
  if (root) {
    // Root can give a file away; it is another user's then.
    std::ofstream("ZephrinEval.cfg.Not0wn") << "theirs";
    // Name and kind both fit here, so the owner alone decides. Only root can set this up, so other
    // users run the test without it.
    ASSERT_EQ(chown("ZephrinEval.cfg.Not0wn", 65534, 65534), 0);
  }

  ReadSettings(program_);
  EXPECT_EQ(program_.state.PlotSamples, 4096);
  // symlink_status looks at the name itself and does not follow a link, so the check means that
  // nothing of that name is left.
  EXPECT_FALSE(fs::exists(fs::symlink_status("ZephrinEval.cfg.a1B2c3")));
  for (const std::string& name : kept) EXPECT_TRUE(fs::is_regular_file(name)) << name;
  EXPECT_TRUE(fs::is_directory("ZephrinEval.cfg.Dir123"));
  EXPECT_TRUE(fs::is_symlink("ZephrinEval.cfg.Lnk123"));
  if (root) EXPECT_TRUE(fs::is_regular_file("ZephrinEval.cfg.Not0wn"));
  EXPECT_EQ(FileBytes(), kWritten);
}

// A link, a FIFO, /dev/zero or a directory named ZephrinEval.cfg: not read (nothing follows the
// link, nothing waits for a writer, nothing reads without end) and not written on exit, each
// with a message naming the file and what it is.
class SettingsInPlaceTest : public SettingsFileTest,
                            public testing::WithParamInterface<test::InPlaceCase> {};

TEST_P(SettingsInPlaceTest, IsNeitherReadNorWrittenThrough) {
  const test::InPlaceCase& c = GetParam();
  // The target lies in a subfolder of the test's own folder, so TearDown removes it with the rest.
  // For a link it holds a valid record, and following the link would set the link kind to 1.
  const std::filesystem::path target = std::filesystem::path(dir_) / "elsewhere" / "target.cfg";
  std::filesystem::create_directory(target.parent_path());
  const std::string theirs = "Interface =  1 \r\n";
  ASSERT_TRUE(test::MakeInPlace(c.what, kSettingsFile, target, theirs));

  ReadSettings(program_);
  EXPECT_EQ(program_.state.LinkKind, Link::kNone);
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].text, std::string("The settings file ZephrinEval.cfg is not read:\r\n"
                                               "It is ") +
                                       c.kind +
                                       ", not a plain file.\r\nThe program starts with its "
                                       "default settings.");

  // Changed so that a write going through the link would alter the target's text.
  program_.state.LinkKind = Link::kUsb;
  EXPECT_EQ(WriteSettings(program_), std::string("It is ") + c.kind + ", not a plain file.");
  // Does not follow a link, so a regular type here would mean that the write had put a plain file
  // in the place of the odd one.
  const auto status = std::filesystem::symlink_status(kSettingsFile);
  EXPECT_NE(status.type(), std::filesystem::file_type::regular);
  if (c.what == test::InPlace::kSymlink) {
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), theirs);
  } else {
    // The other kinds have no target, so one appearing would mean that something had been written
    // there.
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsInPlaceTest, testing::ValuesIn(test::kInPlaceCases),
                         [](const testing::TestParamInfo<test::InPlaceCase>& info) {
                           return info.param.name;
                         });

}  // namespace
