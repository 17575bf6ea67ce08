/*
 * Checks how a system's name, platform number, version and build are reduced to one family name,
 * and how a kernel release string is split into numbers. The family tests feed in made-up
 * identities, while one test asks the running kernel and therefore passes only on Linux.
 */
#include "ui/os_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/uname_sysinfo.h"
#include "ui/sysinfo_fake.h"

namespace {

struct OsCase {
  test::FakeSysInfo sysinfo;
  std::string os_name;
};
void PrintTo(const OsCase& c, std::ostream* os) {
  const test::FakeSysInfo& i = c.sysinfo;
  *os << i.name << " platform " << i.platform << " version " << i.version << " build " << i.build
      << ": " << c.os_name;
}

class IdentifyOsTest : public testing::TestWithParam<OsCase> {};

TEST_P(IdentifyOsTest, NamesTheFamily) {
  OsCase c = GetParam();
  EXPECT_EQ(ui::IdentifyOs(c.sysinfo), c.os_name);
}

// The cases sit close to where the answer changes: 5.0 against 5.01 on platform 2, and build 2000
// against 2001 on platform 1.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentifyOsTest,
    testing::Values(OsCase{{"Windows", 2, 4.0f, 1381}, "WinNT"},
                    OsCase{{"Windows", 2, 5.0f, 2195}, "WinNT"},  // 5.0 still counts as NT
                    OsCase{{"Windows", 2, 5.01f, 2600}, "WinXP"},
                    OsCase{{"Windows", 2, 6.01f, 7601}, "WinXP"},
                    OsCase{{"Windows", 1, 4.0f, 950}, "Win95"},
                    OsCase{{"Windows", 1, 4.0f, 2000}, "Win95"},  // 2000 is not above 2000
                    OsCase{{"Windows", 1, 4.1f, 2001}, "Win98"},
                    // Linux is told by its name, whatever its numbers would say.
                    OsCase{{"Linux", 0, 6.01f, 0}, "Linux"},
                    OsCase{{"Linux", 1, 2.0f, 100}, "Linux"}));

TEST(UnameSysInfo, ReadsTheRunningKernel) {
  platform::UnameSysInfo info;
  EXPECT_EQ(info.SystemName(), "Linux");
  EXPECT_EQ(info.OSPlatform(), 0);
  // The kernel differs from machine to machine, so only a lower bound is checked.
  EXPECT_GT(info.OSVersion(), 2.0f);
  EXPECT_EQ(ui::IdentifyOs(info), "Linux");
}

// Missing or unreadable parts count as 0, and a fourth number is dropped. An oversized part
// becomes 0 without stopping the parse, so the 3 behind it is still read.
TEST(UnameSysInfo, KernelReleaseNumbers) {
  const struct {
    const char* release;
    int32_t major, minor, patch;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
      {"4.19", 4, 19, 0},
      {"6", 6, 0, 0},
      {"", 0, 0, 0},
      {"rc1", 0, 0, 0},
      {"6.99999999999.3", 6, 0, 3},  // too long to be a number
  };
  for (const auto& c : cases) {
    const platform::KernelRelease r = platform::ParseKernelRelease(c.release);
    EXPECT_EQ(r.major, c.major) << c.release;
    EXPECT_EQ(r.minor, c.minor) << c.release;
    EXPECT_EQ(r.patch, c.patch) << c.release;
  }
}

}  // namespace
