// Opening the program's own files by name: only plain files, never through a link, never
// blocking, never reading a device without end.

#include "platform/plain_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/append_file.h"
#include "special_files.h"
#include "temp_working_dir.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OpenRegularFile, RefusesADeviceAndOpensAPlainFile) {
  TempWorkingDir dir("ze_plain_files");
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    const platform::OpenedFile f = platform::OpenRegularFile(device, O_RDONLY);
    EXPECT_FALSE(f.ok()) << device;
    EXPECT_EQ(f.Reason(), "It is a device, not a plain file.") << device;
  }
  std::string content, reason;
  bool missing = false;
  EXPECT_FALSE(platform::ReadRegularFile("/dev/zero", 1 << 20, content, reason, missing));
  EXPECT_EQ(reason, "It is a device, not a plain file.");
  EXPECT_FALSE(missing);

  EXPECT_FALSE(platform::ReadRegularFile("absent.txt", 100, content, reason, missing));
  EXPECT_TRUE(missing);

  const platform::OpenedFile f = platform::OpenRegularFile("plain.txt", O_WRONLY | O_CREAT);
  ASSERT_TRUE(f.ok()) << f.Reason();
  // Blocking again once open: a full pipe or disk waits or fails like any write.
  EXPECT_EQ(fcntl(f.fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(platform::WriteAll(f.fd, "abc"), 0);
  close(f.fd);
  EXPECT_TRUE(platform::ReadRegularFile("plain.txt", 3, content, reason, missing));
  EXPECT_EQ(content, "abc");
  EXPECT_FALSE(platform::ReadRegularFile("plain.txt", 2, content, reason, missing));
  EXPECT_EQ(reason, "It is larger than 2 bytes.");
}

class InPlaceTest : public testing::TestWithParam<test::InPlaceCase> {};

// Each kind refused for reading, for writing and for replacing, with its name.
TEST_P(InPlaceTest, IsRefusedEveryWay) {
  const test::InPlaceCase& c = GetParam();
  TempWorkingDir dir("ze_plain_files");
  const std::filesystem::path target = dir.path() / "elsewhere" / "precious.txt";
  std::filesystem::create_directory(target.parent_path());
  ASSERT_TRUE(test::MakeInPlace(c.what, "name.txt", target, "keep me\n"));
  const std::string reason = std::string("It is ") + c.kind + ", not a plain file.";

  EXPECT_EQ(platform::NotARegularFileKind("name.txt"), c.kind);
  for (int flags : {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_APPEND}) {
    const platform::OpenedFile f = platform::OpenRegularFile("name.txt", flags);
    EXPECT_FALSE(f.ok()) << flags;
    EXPECT_EQ(f.Reason(), reason) << flags;
  }
  EXPECT_EQ(platform::ReplaceRegularFile("name.txt", "new\n"), reason);
  EXPECT_EQ(platform::CreateRegularFile("name.txt", "new\n"), reason);
  EXPECT_TRUE(platform::NameExists("name.txt")) << "a dangling link is a name taken too";
  EXPECT_EQ(platform::NotARegularFileKind("name.txt"), c.kind);
  if (c.what == test::InPlace::kSymlink) {
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me\n");
  } else {
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, InPlaceTest, testing::ValuesIn(test::kInPlaceCases),
                         [](const testing::TestParamInfo<test::InPlaceCase>& info) {
                           return info.param.name;
                         });

TEST(ReplaceRegularFile, ReplacesAPlainFileWholeAndLeavesNoTemporary) {
  TempWorkingDir dir("ze_plain_files");
  std::ofstream("name.txt") << "old old old\n";
  EXPECT_EQ(platform::ReplaceRegularFile("name.txt", "new\n"), "");
  std::ifstream in("name.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new\n");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

// A file a log is being written into (another open of it holds the writers' lock) is not
// swapped away under the log; once the log has closed it, the replace goes ahead.
TEST(ReplaceRegularFile, RefusesAFileAnotherWriterHolds) {
  TempWorkingDir dir("ze_plain_files");
  std::ofstream("name.txt") << "header\r\n";
  platform::AppendFile log;
  ASSERT_EQ(log.Append("name.txt"), 0) << log.reason();
  EXPECT_EQ(platform::ReplaceRegularFile("name.txt", "new\n"), platform::kHeldByAnotherWriter);
  ASSERT_EQ(log.Write("1\t0.25\r\n"), 0);
  EXPECT_EQ(Contents("name.txt"), "header\r\n1\t0.25\r\n") << "the log's own file, whole";
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1) << "no temporary left";
  ASSERT_EQ(log.Close(), 0);
  EXPECT_EQ(platform::ReplaceRegularFile("name.txt", "new\n"), "");
  EXPECT_EQ(Contents("name.txt"), "new\n");
}

// One holder at a time, however the file was opened: a second is refused, a log's create does not
// empty the held file, and the lock goes with its holder's close.
TEST(HoldForWriting, OneHolderAtATime) {
  TempWorkingDir dir("ze_plain_files");
  std::ofstream("name.txt") << "x";
  const platform::OpenedFile a = platform::OpenRegularFile("name.txt", O_RDONLY);
  const platform::OpenedFile b = platform::OpenRegularFile("name.txt", O_WRONLY);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(platform::HoldForWriting(a.fd), 0);
  EXPECT_EQ(platform::HoldForWriting(a.fd), 0) << "the holder may take it again";
  EXPECT_EQ(platform::HoldForWriting(b.fd), EWOULDBLOCK);
  platform::AppendFile log;
  EXPECT_EQ(log.Create("name.txt"), EWOULDBLOCK);
  EXPECT_EQ(Contents("name.txt"), "x") << "not emptied";
  close(a.fd);
  EXPECT_EQ(platform::HoldForWriting(b.fd), 0);
  close(b.fd);
}

// Made only where no file is: an existing one is left whole, a new one holds the text.
TEST(CreateRegularFile, MakesANewFileAndNeverReplacesOne) {
  TempWorkingDir dir("ze_plain_files");
  std::ofstream("old.txt") << "theirs\n";
  EXPECT_FALSE(platform::NameExists("new.txt"));
  EXPECT_EQ(platform::CreateRegularFile("new.txt", "ours\n"), "");
  EXPECT_TRUE(platform::NameExists("new.txt"));
  EXPECT_NE(platform::CreateRegularFile("old.txt", "ours\n"), "");
  EXPECT_NE(platform::CreateRegularFile("new.txt", "again\n"), "");
  for (const auto& [name, text] :
       {std::pair<const char*, const char*>{"old.txt", "theirs\n"}, {"new.txt", "ours\n"}}) {
    std::ifstream in(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << name;
  }
}

}  // namespace
