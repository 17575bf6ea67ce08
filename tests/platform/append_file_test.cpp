// The data log's file: lines appended as they come, on a plain file only.

#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "special_files.h"
#include "temp_working_dir.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AppendFile, CreateEmptiesThenAppendKeepsEveryLineInOrder) {
  TempWorkingDir dir("ze_append_file");
  { std::ofstream("log.txt") << "an older log\r\n"; }
  platform::AppendFile f;
  ASSERT_EQ(f.Create("log.txt"), 0) << f.reason();
  EXPECT_EQ(Contents("log.txt"), "") << "created afresh";
  ASSERT_EQ(f.Write("header\r\n"), 0);
  EXPECT_EQ(Contents("log.txt"), "header\r\n") << "on its way the moment it is written";
  ASSERT_EQ(f.Close(), 0);

  platform::AppendFile g;
  ASSERT_EQ(g.Append("log.txt"), 0) << g.reason();
  ASSERT_EQ(g.Write("1\t0.25\r\n"), 0);
  ASSERT_EQ(g.Write("2\t0.5\r\n"), 0);
  ASSERT_EQ(g.Close(), 0);
  EXPECT_EQ(Contents("log.txt"), "header\r\n1\t0.25\r\n2\t0.5\r\n");
  EXPECT_EQ(g.Close(), 0) << "closing twice does no harm";
  EXPECT_EQ(g.Write("3\r\n"), EBADF) << "no file once closed";
  EXPECT_EQ(Contents("log.txt"), "header\r\n1\t0.25\r\n2\t0.5\r\n");
}

// The header of a log under a new name: made by the create itself, so a file that is there
// already (made after the check) is refused and kept, and nothing can be written.
TEST(AppendFile, CreateNewNeverTakesAnExistingFile) {
  TempWorkingDir dir("ze_append_file");
  { std::ofstream("log.txt") << "theirs\r\n"; }
  platform::AppendFile f;
  EXPECT_EQ(f.CreateNew("log.txt"), EEXIST);
  EXPECT_EQ(f.Write("header\r\n"), EBADF);
  EXPECT_EQ(Contents("log.txt"), "theirs\r\n");
  ASSERT_EQ(f.CreateNew("new.txt"), 0) << f.reason();
  ASSERT_EQ(f.Write("header\r\n"), 0);
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(Contents("new.txt"), "header\r\n");
}

class AppendFileInPlace : public testing::TestWithParam<test::InPlaceCase> {};

// A second writer on a file the first one holds, by each way of opening: refused before it
// writes or empties anything; the first goes on, and once it has closed the file is free.
struct SecondWriterCase {
  const char* name;
  int (platform::AppendFile::*open)(const std::string&);
  int error;
};

inline void PrintTo(const SecondWriterCase& c, std::ostream* os) { *os << c.name; }

class AppendFileHeld : public testing::TestWithParam<SecondWriterCase> {};

TEST_P(AppendFileHeld, SecondWriterIsRefused) {
  TempWorkingDir dir("ze_append_held");
  platform::AppendFile first;
  ASSERT_EQ(first.CreateNew("log.txt"), 0) << first.reason();
  ASSERT_EQ(first.Write("header\r\n"), 0);

  platform::AppendFile second;
  EXPECT_EQ((second.*GetParam().open)("log.txt"), GetParam().error);
  if (GetParam().error == EWOULDBLOCK) {
    EXPECT_EQ(second.reason(), platform::AppendFile::kHeldReason);
  }
  EXPECT_EQ(second.Write("theirs\r\n"), EBADF) << "nothing open";
  EXPECT_EQ(Contents("log.txt"), "header\r\n");

  ASSERT_EQ(first.Write("1\t0.25\r\n"), 0);
  ASSERT_EQ(first.Close(), 0);
  EXPECT_EQ(Contents("log.txt"), "header\r\n1\t0.25\r\n");

  ASSERT_EQ(second.Append("log.txt"), 0) << second.reason();
  ASSERT_EQ(second.Write("2\t0.5\r\n"), 0);
  EXPECT_EQ(Contents("log.txt"), "header\r\n1\t0.25\r\n2\t0.5\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Opens, AppendFileHeld,
    testing::Values(SecondWriterCase{"Append", &platform::AppendFile::Append, EWOULDBLOCK},
                    SecondWriterCase{"Create", &platform::AppendFile::Create, EWOULDBLOCK},
                    SecondWriterCase{"CreateNew", &platform::AppendFile::CreateNew, EEXIST}),
    [](const testing::TestParamInfo<SecondWriterCase>& info) {
      return std::string(info.param.name);
    });

TEST_P(AppendFileInPlace, IsRefusedAndNothingIsWrittenThrough) {
  TempWorkingDir dir("ze_append_in_place");
  const test::InPlaceCase& c = GetParam();
  ASSERT_TRUE(test::MakeInPlace(c.what, "log.txt", "target.txt", "kept\n"));
  platform::AppendFile f;
  EXPECT_NE(f.Append("log.txt"), 0);
  EXPECT_NE(f.reason().find(c.kind), std::string::npos) << f.reason();
  EXPECT_NE(f.CreateNew("log.txt"), 0);
  EXPECT_NE(f.reason().find(c.kind), std::string::npos) << f.reason();
  EXPECT_EQ(f.Write("row\r\n"), EBADF);
  if (std::filesystem::exists("target.txt")) EXPECT_EQ(Contents("target.txt"), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, AppendFileInPlace, testing::ValuesIn(test::kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file-size limit cuts a line short: the part that went is cut off again, so the file ends
// with its last whole line.
TEST(AppendFile, ALineThatDoesNotFitIsCutOffAgain) {
  TempWorkingDir dir("ze_append_limit");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  platform::AppendFile f;
  int first = -1;
  int second = -1;
  if (f.Create("log.txt") == 0) {
    first = f.Write("123456\r\n");
    second = f.Write("7890\r\n");  // 2 bytes fit, then the limit
    f.Close();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, EFBIG);
  EXPECT_FALSE(f.reason().empty());
  EXPECT_EQ(Contents("log.txt"), "123456\r\n");
}

}  // namespace
