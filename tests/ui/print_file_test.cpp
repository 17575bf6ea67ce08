// Print to a file: the job the printer dialog sends to a file is written by the program through
// its safe files, never through a link, never blocking on a FIFO, never half-made on a full disk.

#include "ui/print_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "special_files.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/document_info.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/sysinfo_fake.h"
#include "ui/version.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program on the headless toolkit in a fresh working directory, its printer dialog sending
// the job to a file.
class PrintFileTest : public testing::Test {
 protected:
  void SetUp() override {
    workdir_.emplace("ze_print_file");
    clock_.record = false;
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.program_folder = "/opt/zephrin/bin";
    test::StartProgram(p_, app_, os);
    app_.messages.clear();  // the start-up's "select an interface"
  }
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  fs::path dir() const { return workdir_->path(); }
  ui::mdiAnalyzer& main_window() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : app_.messages) texts.push_back(m.text);
    return texts;
  }
  void PrintTo(const fs::path& file) {
    app_.print_to_file = file.string();
    main_window().mnuPrint.Click();
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;

 private:
  std::optional<TempWorkingDir> workdir_;
};

TEST_F(PrintFileTest, WritesTheWholeDocumentAndKeepsAReplacedFilesMode) {
  const fs::path pdf = dir() / "plots.pdf";
  PrintTo(pdf);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(ReadAll(pdf), "%PDF-1.4\n% page frmData\n%%EOF\n");

  // Again over it, the file made read-only for others: replaced whole, its mode kept, and no
  // temporary left beside it.
  fs::permissions(pdf, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  main_window().mnuFFTon.Click();
  PrintTo(pdf);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(ReadAll(pdf), "%PDF-1.4\n% page frmData\n% page frmFFT\n%%EOF\n");
  EXPECT_EQ(fs::status(pdf).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

class PrintInPlaceTest : public PrintFileTest,
                         public testing::WithParamInterface<test::InPlaceCase> {};

// The print goes to a name that is not a plain file: refused before anything is opened (a FIFO
// would block the window thread here for good), the link's target left as it was, and the
// message names the file and the reason.
TEST_P(PrintInPlaceTest, IsRefusedWithTheFileAndTheReason) {
  const test::InPlaceCase& c = GetParam();
  fs::create_directory(dir() / "outside");
  const fs::path target = dir() / "outside" / "kept.txt";
  const fs::path pdf = dir() / "QV7730-2027-01-02.pdf";
  ASSERT_TRUE(test::MakeInPlace(c.what, pdf, target, "kept"));
  PrintTo(pdf);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error Printing", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find(pdf.string()), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(c.kind), std::string::npos) << messages[0];
  if (c.what == test::InPlace::kSymlink) EXPECT_EQ(ReadAll(target), "kept");
  if (c.what == test::InPlace::kDanglingSymlink) EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(NotPlainFiles, PrintInPlaceTest, testing::ValuesIn(test::kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintFileTest, DeviceIsRefused) {
  PrintTo("/dev/null");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("/dev/null: It is a device, not a plain file"), std::string::npos)
      << Messages()[0];
}

TEST_F(PrintFileTest, UnfinishedDocumentIsNotWritten) {
  app_.print_file_bytes = [](const std::vector<std::string>&) { return std::string("%PDF-1.4\n"); };
  const fs::path pdf = dir() / "cut.pdf";
  PrintTo(pdf);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(pdf.string() + ": The printed document came out incomplete"),
            std::string::npos)
      << Messages()[0];
  EXPECT_FALSE(fs::exists(pdf));
}

// A full disk: the old file stays whole, a new name is not left as an empty file, and the
// message names the file and the system's reason. The disk is a small tmpfs mounted in a mount
// namespace of this test's own.
TEST_F(PrintFileTest, FullDiskKeepsTheOldFileAndSaysWhy) {
  const fs::path disk = dir() / "disk";
  fs::create_directory(disk);
  if (::unshare(CLONE_NEWNS) != 0) {
    GTEST_SKIP() << "no mount namespace of our own here (unshare: " << std::strerror(errno)
                 << "); the full-disk case needs root or user namespaces";
  }
  // Private, so the mount below stays in this namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  const fs::path old_pdf = disk / "old.pdf";
  std::ofstream(old_pdf, std::ios::binary) << "%PDF-1.4 old\n%%EOF\n";
  const std::string big(256 * 1024, 'x');
  app_.print_file_bytes = [&](const std::vector<std::string>&) {
    return "%PDF-1.4\n" + big + "\n%%EOF\n";
  };

  for (const fs::path& pdf : {old_pdf, disk / "new.pdf"}) {
    SCOPED_TRACE(pdf.string());
    app_.messages.clear();
    PrintTo(pdf);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Cannot write " + pdf.string() + ": "), std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find(std::strerror(ENOSPC)), std::string::npos) << messages[0];
  }
  EXPECT_EQ(ReadAll(old_pdf), "%PDF-1.4 old\n%%EOF\n");
  EXPECT_FALSE(fs::exists(disk / "new.pdf")) << "no empty or cut file left";
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(disk)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary left";
}

// A model name from the settings file with "../" in it: the names proposed for a print and for
// a saved picture stay in the working folder.
TEST_F(PrintFileTest, ModelNameProposesNoNameOutsideTheFolder) {
  p_->state.DeviceModel = "../../tmp/x";
  app_.on_printer_dialog = [] { return false; };
  main_window().mnuPrint.Click();
  EXPECT_EQ(app_.print_document.find('/'), std::string::npos) << app_.print_document;
  EXPECT_NE(app_.print_document.front(), '.') << app_.print_document;

  app_.on_save_dialog = [](const std::string&) { return std::string(); };
  ui::SavePlotWindow(*p_, false);
  ASSERT_EQ(app_.save_dialogs.size(), 1u);
  EXPECT_EQ(fs::path(app_.save_dialogs[0]).parent_path(), fs::current_path())
      << app_.save_dialogs[0];
}

struct NamePartCase {
  const char* text;
  const char* part;
};

class FileNamePartTest : public testing::TestWithParam<NamePartCase> {};

TEST_P(FileNamePartTest, StaysOneNameInTheFolder) {
  EXPECT_EQ(ui::FileNamePart(GetParam().text, "plot"), GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNamePartTest,
                         testing::Values(NamePartCase{"QV7730", "QV7730"},
                                         NamePartCase{"../../x", "_.._x"},
                                         NamePartCase{"..", "plot"}, NamePartCase{"", "plot"},
                                         NamePartCase{"a/b", "a_b"},
                                         NamePartCase{".hidden", "hidden"}));

// Each printed page and the job say what they show, of which device, in which unit, when, and
// which program made them.
TEST_F(PrintFileTest, PagesCarryTitleDeviceUnitDateAndProgram) {
  p_->state.DeviceModel = "QV7730";
  app_.document_infos.clear();
  PrintTo(dir() / "info.pdf");
  ASSERT_EQ(app_.document_infos.size(), 2u);  // the job, then its one page
  const tk::DocumentInfo& page = app_.document_infos[1];
  EXPECT_EQ(page.title, forms::WindowsOf(*p_).frmData().caption());
  EXPECT_EQ(page.device, "QV7730");
  EXPECT_EQ(page.creator, "Zephrin Evaluation " + ui::VersionText());
  EXPECT_EQ(page.date.size(), std::string("2027-01-02 09:30:00").size()) << page.date;
  EXPECT_EQ(app_.document_infos[0].title, "Zephrin Evaluation plots of the QV7730");
}

}  // namespace
