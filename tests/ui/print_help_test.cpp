// Print and help of the main window on the headless toolkit.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "platform/append_file.h"
#include "program_rig.h"
#include "special_files.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace {

namespace fs = std::filesystem;

// The headless printer, with pages that fail on request.
class TestPrinterApp : public tk::HeadlessApp {
 public:
  // Compared with pages_tried, which counts over the whole test and is not reset between jobs, so
  // page 2 means the second PrintForm call since the program started.
  int fail_page = 0;  // the page (1-based) whose PrintForm fails; 0: none
  bool fail_end = false;
  // Counts attempts, the failing one included, while printed holds only what reached the base
  // class. The two together tell "not tried" from "tried and failed".
  int pages_tried = 0;

  bool PrintForm(tk::Form& form) override {
    // The count goes up before the compare, so the first call is page 1 and a fail_page of 0
    // matches no call. A failing page returns before the base class sees it and so does not appear
    // in printed.
    if (++pages_tried == fail_page) return false;
    return HeadlessApp::PrintForm(form);
  }
  bool EndPrint() override {
    // Counted even when the call is about to report failure, so a test can check that a job was
    // ended exactly once whatever went wrong in it.
    ++end_prints;
    return !fail_end;
  }
  int end_prints = 0;
};

// A program started on the headless toolkit in a fresh working directory (no settings file: no
// link, no device).
class PrintHelpTest : public testing::Test {
 protected:
  void SetUp() override {
    // The directory has to exist before StartProgram runs, since the program is meant to start in
    // an empty one.
    workdir_.emplace("ze_print");
    clock_.record = false;

    // The services struct is a local, but the clock and sysinfo pointers in it lead to fixture
    // members, which outlive the program held in p_.
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.program_folder = "/opt/zephrin/bin";
    test::StartProgram(p_, app_, os);
    // The tests compare the whole list from Messages(), so a message left over from the start
    // would fail each of them.
    app_.messages.clear();  // the start-up's "select an interface"
  }
  // The program goes before its working directory. Left to the destructors the order would be the
  // reverse, because workdir_ is declared after p_ and members are destroyed last to first.
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  // Valid only between SetUp and TearDown, since it dereferences the optional.
  const std::filesystem::path& dir() const { return workdir_->path(); }

  ui::mdiAnalyzer& main_window() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  // Looked up on each call and not kept, because a closed time plot is made anew by the next
  // reference. A test that must not remake the window has to avoid calling this.
  ui::frmData& data() { return ui::Handlers(forms::WindowsOf(*p_).frmData()); }
  // Checks the title of each message on the way, so a test that compares the texts covers the
  // titles too. The check is non-fatal and the list comes back complete.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : app_.messages) {
      EXPECT_EQ(m.title, tk::kAppTitle);
      texts.push_back(m.text);
    }
    return texts;
  }

  // The application, clock and system information are declared before p_ and are therefore
  // destroyed after the program that uses them.
  TestPrinterApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;

 private:
  // Optional so that SetUp can create the directory and TearDown can remove it at a chosen moment,
  // independent of the fixture's own lifetime.
  std::optional<TempWorkingDir> workdir_;
};

// A whole expected message list: comparing it with Messages() demands this one message and no
// other.
const std::vector<std::string> kErrorPrinting = {"Error Printing"};

TEST_F(PrintHelpTest, CancelledPrinterDialogPrintsNothing) {
  app_.on_printer_dialog = [] { return false; };
  data().pic1.DrawLine(0, 0, 100, 100);
  // A print moves what is drawn into the background. The count taken here, with the empty
  // background checked below, shows that the cancelled command left the drawing where it was.
  const size_t drawn = data().pic1.ops().size();
  main_window().mnuPrint.Click();

  EXPECT_EQ(Messages(), kErrorPrinting);
  EXPECT_TRUE(app_.printed.empty());
  // Stronger than the empty printed list, which a failed attempt would also leave: no page was
  // even tried.
  EXPECT_EQ(app_.pages_tried, 0);
  // The command ended before it looked at the plot windows.
  EXPECT_FALSE(p_->windows->IsLoaded("frmFFT"));
  EXPECT_TRUE(data().pic1.background().empty());
  EXPECT_EQ(data().pic1.ops().size(), drawn);
}

// Which plot windows a print takes, by the state of the spectrum display before it.
struct PagesCase {
  const char* name;
  // The steps taken before the print: none, the spectrum switched on, switched on and off again,
  // or switched on with the time plot closed afterwards.
  enum class Spectrum { kNeverMade, kOn, kOnThenOff, kTimePlotClosedAndOn } spectrum;
  // Form names in the order the pages are expected, so the comparison covers the order as well as
  // the choice of windows.
  std::vector<std::string> pages;
};
// GoogleTest finds this overload through the argument's namespace and shows the case name in
// failures instead of the struct's raw bytes.
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class PrintPagesTest : public PrintHelpTest, public testing::WithParamInterface<PagesCase> {};

TEST_P(PrintPagesTest, PrintsEachVisiblePlotWindowOnItsOwnPageTimePlotFirst) {
  const PagesCase& c = GetParam();
  ui::mdiAnalyzer& w = main_window();
  using S = PagesCase::Spectrum;
  // The "on then off" case passes through both of these conditions, so its spectrum window has
  // been made but is hidden when the print starts. That differs from the case where it was never
  // made.
  if (c.spectrum == S::kOn || c.spectrum == S::kOnThenOff) w.mnuFFTon.Click();
  if (c.spectrum == S::kOnThenOff) w.mnuFFToff.Click();
  if (c.spectrum == S::kTimePlotClosedAndOn) {
    w.mnuFFTon.Click();
    data().UserClose();  // the next reference makes it anew and shows it again
  }
  w.mnuPrint.Click();

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app_.printed, c.pages);
  // One job covers all pages: with two windows shown there are two entries in printed but still a
  // single EndPrint.
  EXPECT_EQ(app_.end_prints, 1);
}

// "Off" and "NeverMade" expect the same single page by different routes, a hidden window and one
// not yet made. "TimePlotClosed" expects the time plot first even though it was remade after the
// spectrum window.
INSTANTIATE_TEST_SUITE_P(
    Spectrum, PrintPagesTest,
    testing::Values(PagesCase{"NeverMade", PagesCase::Spectrum::kNeverMade, {"frmData"}},
                    PagesCase{"On", PagesCase::Spectrum::kOn, {"frmData", "frmFFT"}},
                    PagesCase{"Off", PagesCase::Spectrum::kOnThenOff, {"frmData"}},
                    PagesCase{"TimePlotClosed",
                              PagesCase::Spectrum::kTimePlotClosedAndOn,
                              {"frmData", "frmFFT"}}),
    [](const testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

TEST_F(PrintHelpTest, PrintingMakesTheNeverMadeSpectrumWindowHiddenAndHalvesTheTimePlot) {
  ui::mdiAnalyzer& w = main_window();
  ASSERT_FALSE(p_->windows->IsLoaded("frmFFT"));
  // The starting point for the halving checked below: before the print the time plot fills the
  // full client height.
  ASSERT_FLOAT_EQ(data().height(), w.client_height());

  w.mnuPrint.Click();

  // Asked by name before the reference on the next line, because that reference would itself make
  // the window and the check would then prove nothing.
  ASSERT_TRUE(p_->windows->IsLoaded("frmFFT"));
  ui::frmFFT& fft = ui::Handlers(forms::WindowsOf(*p_).frmFFT());
  EXPECT_FALSE(fft.visible());
  EXPECT_FALSE(p_->state.FftOn);
  // The spectrum window stays hidden and its state flag off, yet making it has already rearranged
  // the main window: the time plot keeps half the height.
  EXPECT_FLOAT_EQ(data().height(), w.client_height() / 2);
  EXPECT_TRUE(data().visible());
  EXPECT_EQ(app_.printed, std::vector<std::string>{"frmData"});
}

// A page that fails ends the command with the message; nothing after it is printed, and the job
// is finished all the same.
struct FailureCase {
  const char* name;
  int fail_page;
  bool fail_end;
  std::vector<std::string> printed;
  bool spectrum_asked;  // the spectrum window was referred to (and so made)
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PrintFailureTest : public PrintHelpTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(PrintFailureTest, ShowsErrorPrinting) {
  const FailureCase& c = GetParam();
  main_window().mnuFFTon.Click();
  // Closing the spectrum window turns IsLoaded into a probe. If the command went on to the second
  // window after the first page failed, that reference would load it again and the last check
  // would see it.
  if (c.fail_page == 1)
    forms::WindowsOf(*p_).frmFFT().UserClose();  // gone: only a reference remakes it
  app_.fail_page = c.fail_page;
  app_.fail_end = c.fail_end;

  main_window().mnuPrint.Click();

  EXPECT_EQ(Messages(), kErrorPrinting);
  EXPECT_EQ(app_.printed, c.printed);
  // The job is ended once in each case: after the first page fails, after the second fails, and
  // when the ending is itself what fails.
  EXPECT_EQ(app_.end_prints, 1);
  EXPECT_EQ(p_->windows->IsLoaded("frmFFT"), c.spectrum_asked);
}

// With fail_page 2 the first call passes and stays in printed, and the second is refused. In
// "EndOfJob" fail_page is 0, so both pages print and the message comes from EndPrint alone.
INSTANTIATE_TEST_SUITE_P(
    Failures, PrintFailureTest,
    testing::Values(FailureCase{"TimePlotPage", 1, false, {}, false},
                    FailureCase{"SpectrumPage", 2, false, {"frmData"}, true},
                    FailureCase{"EndOfJob", 0, true, {"frmData", "frmFFT"}, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// What a window showed when it was printed stays behind everything drawn later, through every
// clear, for both plots.
TEST_F(PrintHelpTest, PrintedTracesStayAsTheBackgroundThroughLaterClears) {
  main_window().mnuFFTon.Click();
  ui::frmFFT& fft = ui::Handlers(forms::WindowsOf(*p_).frmFFT());
  for (tk::Picture* pic : {&data().pic1, &fft.pic1}) {
    // Cleared first so that the line and the circle are the only operations pending in the picture
    // when it is printed.
    pic->Cls();
    pic->DrawLine(0, 10, 500, 20, tk::RGB(0, 0, 128));
    pic->DrawCircle(250, 0, 20);
  }
  main_window().mnuPrint.Click();
  ASSERT_EQ(app_.printed, (std::vector<std::string>{"frmData", "frmFFT"}));

  for (tk::Picture* pic : {&data().pic1, &fft.pic1}) {
    SCOPED_TRACE(pic->form().name());
    // A copy, because its size is compared with the background again after more clearing and
    // drawing.
    const std::vector<tk::DrawOp> kept = pic->background();
    // Guards the unsigned subtraction below, which would wrap around for fewer than two entries.
    // Entries before the last two are allowed, so only the end of the background is pinned.
    ASSERT_GE(kept.size(), 2u);
    const tk::DrawOp& trace = kept[kept.size() - 2];
    EXPECT_EQ(trace.kind, tk::DrawOp::Kind::kLine);
    EXPECT_EQ(trace.x2, 500);
    EXPECT_EQ(kept.back().kind, tk::DrawOp::Kind::kCircle);
    EXPECT_TRUE(pic->ops().empty()) << "copied, not drawn twice";

    // Cls empties the pending operations but must leave the background alone. The new line ends at
    // y 40 and the printed one at 20, so the check on y2 shows which of them is pending.
    pic->Cls();
    pic->DrawLine(0, 30, 500, 40);
    EXPECT_EQ(pic->background().size(), kept.size());
    ASSERT_EQ(pic->ops().size(), 1u);
    EXPECT_EQ(pic->ops()[0].y2, 40);
  }
  // A rescale redraws the time plot's grid from a clear: the printed trace is still under it.
  const size_t kept = data().pic1.background().size();
  main_window().mnuScaleHalf.Click();
  EXPECT_EQ(data().pic1.background().size(), kept);
  EXPECT_FALSE(data().pic1.ops().empty());

  // A second print adds what is shown now to what the first kept.
  const size_t before = data().pic1.background().size() + data().pic1.ops().size();
  main_window().mnuPrint.Click();
  EXPECT_EQ(data().pic1.background().size(), before);
}

TEST_F(PrintHelpTest, HelpOpensTheTopicsFinderOfTheProgramsHelpFileAndYields) {
  // A baseline, since the program may have yielded during its start. Only the one yield added by
  // the help command is checked.
  const int64_t yields = app_.yields;
  main_window().mnuHelp.Click();

  ASSERT_EQ(app_.help_calls.size(), 1u);
  EXPECT_EQ(app_.help_calls[0].file, "/opt/zephrin/bin/ZephrinEval.hlp");
  EXPECT_EQ(app_.help_calls[0].command, 11);
  EXPECT_EQ(app_.yields, yields + 1);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace

// --- Saving the plots (Ctrl+S, Ctrl+Shift+S) -----------------------------------------------------

namespace save {

// Binary mode keeps line ends as written, which the data log comparison relies on. A file that
// cannot be opened reads as an empty string, so callers that need it to exist must check for
// content.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits at newlines and then at tabs. A header line without tabs becomes a row with one cell, and
// a carriage return would stay in the last cell and fail the exact comparisons.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream cells_in(line);
    std::string cell;
    while (std::getline(cells_in, cell, '\t')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The local date from the system clock, not from the fixture's fake clock, in the form used in the
// proposed file names.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The date takes ten characters and a terminator, so 16 bytes leave room.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace save

// A gyro run of 512 samples on the time plot, and its spectrum.
class SavePlotsTest : public PrintHelpTest {
 protected:
  void SetUp() override {
    // Runs first because it creates p_, whose state is filled in below.
    PrintHelpTest::SetUp();
    ProgramState& s = p_->state;
    s.DeviceModel = "QV7730";
    s.InputSelect = 1;
    // Values follow as (code - 2048) * 0.0625, so a code of 2048 is zero and one step is 0.0625
    // deg/s.
    s.ChannelTable[1].scale = 0.0625f;
    s.ChannelTable[1].offset = 2048;
    s.ChannelTable[1].units = "deg/s";
    s.ChannelTitle = "Rate";
    s.SamplePeriodS = 0.0005f;
    s.PlotRange = 512;
    s.PlotCount = 512;
    // CodeBuf is used from index 1. The codes lie between 1500 and 2599, on both sides of the
    // offset, so values of both signs occur. As 37 and 1100 share no factor, all 512 codes differ,
    // and a shifted or repeated row cannot go unnoticed.
    for (int32_t k = 1; k <= 512; ++k) s.CodeBuf[static_cast<size_t>(k)] = 1500 + (k * 37) % 1100;
    s.PlotSamples = 512;
    s.FftBuffer.assign(513, 0.0);
    // Bins count from 0, unlike the samples. The amplitudes run from 0 to 0.008 and repeat every
    // nine bins.
    for (size_t k = 0; k < 256; ++k) s.FftBuffer[k] = 0.001 * static_cast<double>(k % 9);
    // Consistent with the run above: 1 / (512 * 0.0005 s) = 3.90625 Hz.
    s.FftBinHz = 3.90625f;
    data().Show();
  }
  // The full path the save dialog is expected to offer. A single window passes its own suffix,
  // such as "-time", and the save of all windows passes an empty one.
  fs::path Proposed(const char* suffix) const {
    return dir() / ("QV7730-" + save::Today() + suffix + ".svg");
  }
};

TEST_F(SavePlotsTest, CtrlSSavesThePictureAndTheSamplesInTheWorkingDirectory) {
  ASSERT_TRUE(data().PressShortcut('S', false));
  ASSERT_EQ(app_.save_dialogs.size(), 1u);
  EXPECT_EQ(fs::path(app_.save_dialogs[0]), Proposed("-time"));
  // The streamed text is evaluated only when the check fails, and then there is a first message to
  // index.
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  EXPECT_EQ(save::Read(Proposed("-time")), "frmData svg");

  // The recordings' layout: column names, "# key: value" lines, the rows, "# rows: N".
  const auto rows = save::Rows(save::Read(dir() / ("QV7730-" + save::Today() + "-time.txt")));
  const size_t first = 9;  // the names, then eight header lines
  // 9 leading lines, 512 samples and the closing count make 522 rows.
  ASSERT_EQ(rows.size(), first + 512u + 1u);
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0], "time_s");
  EXPECT_EQ(rows[1], (std::vector<std::string>{"# zephrin_export: 1"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"# device: QV7730"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"# plot: time"}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"# input: Rate"}));
  // rfind with position 0 can match only at the start, so this is a prefix test. It is fatal
  // because the next line cuts off those 19 characters before parsing the number.
  ASSERT_EQ(rows[6][0].rfind("# sample_period_s: ", 0), 0u);
  EXPECT_EQ(std::stof(rows[6][0].substr(19)), 0.0005f) << rows[6][0];
  // Eight characters of "# date: " and ten of the date. Whatever follows on the line is not
  // compared.
  EXPECT_EQ(rows[7][0].substr(0, 18), "# date: " + save::Today());
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"# rows: 512"}));
  // Each plotted sample's converted value, one sample period apart from 0.
  for (int32_t k = 1; k <= 512; ++k) {
    // k counts from 1 like CodeBuf, so sample 1 is at row index 9 and sample 512 at 520, just
    // before the closing line.
    const auto& row = rows[first - 1 + static_cast<size_t>(k)];
    ASSERT_EQ(row.size(), 2u) << k;
    EXPECT_NEAR(std::stod(row[0]), (k - 1) * 0.0005, 1e-9) << k;
    const int32_t code = p_->state.CodeBuf[static_cast<size_t>(k)];
    // For k = 1 the code is 1500 + 37 = 1537, which gives (1537 - 2048) * 0.0625 = -31.9375.
    EXPECT_FLOAT_EQ(std::stof(row[1]), static_cast<float>(code - 2048) * 0.0625f) << k;
  }
}

TEST_F(SavePlotsTest, CtrlShiftSSavesEveryShownPlotWindowUnderOneName) {
  main_window().mnuFFTon_Click();
  // Only messages from the save itself should count below, not any from switching the spectrum on.
  app_.messages.clear();
  app_.on_save_dialog = [&](const std::string&) { return (dir() / "bench run.png").string(); };
  std::vector<std::pair<std::string, tk::ImageFormat>> drawn;
  // Stands in for the toolkit's drawing: it records which form was asked for and in which format,
  // and the text it returns is what the picture file must contain.
  app_.on_form_image = [&](tk::Form& f, tk::ImageFormat format) {
    drawn.push_back({f.name(), format});
    return f.name() + " png";
  };
  ASSERT_TRUE(main_window().PressShortcut('S', true));
  ASSERT_EQ(app_.save_dialogs.size(), 1u);
  // Offered without a window suffix, because this one name serves both windows and each adds its
  // own.
  EXPECT_EQ(fs::path(app_.save_dialogs[0]), Proposed(""));
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  const std::vector<std::pair<std::string, tk::ImageFormat>> expected = {
      {"frmData", tk::ImageFormat::kPng}, {"frmFFT", tk::ImageFormat::kPng}};
  // The format follows the .png extension chosen in the dialog, although the proposal was .svg,
  // and the time plot is drawn first.
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(save::Read(dir() / "bench run-time.png"), "frmData png");
  EXPECT_EQ(save::Read(dir() / "bench run-spectrum.png"), "frmFFT png");
  EXPECT_TRUE(fs::exists(dir() / "bench run-time.txt"));

  const auto rows = save::Rows(save::Read(dir() / "bench run-spectrum.txt"));
  const size_t first = 11;  // the names, ten header lines (the bin width and amplitude too)
  // Half as many bins as samples: 11 + 256 + 1 = 268 rows.
  ASSERT_EQ(rows.size(), first + p_->state.PlotSamples / 2 + 1);
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0], "freq_hz");
  EXPECT_EQ(rows[4], (std::vector<std::string>{"# plot: spectrum"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"# bin_width_hz: 3.90625"}));
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"# rows: 256"}));
  for (size_t k = 0; k < 256; ++k) {
    const auto& row = rows[first + k];
    ASSERT_EQ(row.size(), 2u) << k;
    EXPECT_FLOAT_EQ(std::stof(row[0]), 3.90625f * static_cast<float>(k)) << k;
    // The stored amplitude is scaled by 2047.5 * 0.0625 = 127.96875, so bin 8, stored as 0.008,
    // should read 1.02375.
    EXPECT_NEAR(std::stod(row[1]), 0.001 * (k % 9) * 2047.5 * 0.0625, 1e-4) << k;
  }
}

TEST_F(SavePlotsTest, CancelledDialogSavesNothing) {
  app_.on_save_dialog = [](const std::string&) { return std::string(); };
  ASSERT_TRUE(data().PressShortcut('S', false));
  // Cancelling a save is silent, unlike cancelling the printer dialog, which shows "Error
  // Printing".
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(fs::exists(Proposed("-time")));
}

// Files the save would write exist already (the picture, only the data file beside it, a data
// log of the same name): the question names each existing one and nothing else, before anything
// is written. Replace writes over them; the next free name is the chosen one with the lowest
// "-2", "-3", ... under which none of the files exists; Cancel writes nothing.
struct ExistingExportCase {
  const char* name;
  const char* chosen;                 // the name given in the save dialog
  std::vector<std::string> existing;  // "old" in each before the save
  ui::SaveAnswer answer;
  // Only files the chosen name itself would write. Files that merely block a later numbered name,
  // such as plot-2.txt, are left out.
  std::vector<std::string> named;    // the existing files the question lists
  // The picture has to come first where the list is not empty, because the test compares the first
  // entry with the picture's content.
  std::vector<std::string> written;  // the files the save writes
};

inline void PrintTo(const ExistingExportCase& c, std::ostream* os) { *os << c.name; }

class ExistingExportTest : public SavePlotsTest,
                           public testing::WithParamInterface<ExistingExportCase> {};

TEST_P(ExistingExportTest, AsksBeforeWriting) {
  const ExistingExportCase& c = GetParam();
  // The temporary stream closes at the end of each statement, so "old" is on disk before the save
  // looks. That text then marks a file as untouched.
  for (const std::string& f : c.existing) std::ofstream(dir() / f, std::ios::binary) << "old";
  app_.on_save_dialog = [&](const std::string&) { return (dir() / c.chosen).string(); };
  std::vector<bool> written_at_question;
  // Looks at the disk while the question is still up. A target counts as written only if it exists
  // with something other than "old", so an existing file about to be replaced is not mistaken for
  // an early write.
  app_.on_question = [&](const tk::Question&) {
    for (const std::string& f : c.written) {
      written_at_question.push_back(fs::exists(dir() / f) && save::Read(dir() / f) != "old");
    }
    return static_cast<int>(c.answer);
  };
  ASSERT_TRUE(data().PressShortcut('S', false));

  ASSERT_EQ(app_.questions.size(), 1u);
  const tk::Question& q = app_.questions[0];
  EXPECT_EQ(q.title, "Save Time Plot");
  EXPECT_EQ(q.buttons, (std::array<std::string, 3>{"Replace", "Use the next free name", "Cancel"}));
  EXPECT_EQ(q.default_button, static_cast<int>(ui::SaveAnswer::kNextFree));
  // Tests both directions: a listed file must be in the text and the others must not. Full paths
  // are searched, so a mention of plot-2.svg does not pass for plot.svg.
  for (const char* f : {"plot.svg", "plot.txt", "Datalog_1.svg", "Datalog_1.txt"}) {
    const bool named = std::find(c.named.begin(), c.named.end(), f) != c.named.end();
    EXPECT_EQ(q.text.find((dir() / f).string()) != std::string::npos, named) << f << q.text;
  }
  // One false for each target. For Cancel both sides are empty, and the file count below shows
  // that nothing was written.
  EXPECT_EQ(written_at_question, std::vector<bool>(c.written.size(), false));
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  for (const std::string& f : c.existing) {
    const bool rewritten = std::find(c.written.begin(), c.written.end(), f) != c.written.end();
    if (!rewritten) EXPECT_EQ(save::Read(dir() / f), "old") << f;
  }
  // Counts everything in the directory to catch leftovers such as temporary files. Replacing
  // plot.svg and adding plot.txt gives 1 + 1 = 2, and skipping three taken files gives 3 + 2 = 5.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir())) ++files;
  size_t made = 0;
  for (const std::string& f : c.written) {
    EXPECT_NE(save::Read(dir() / f), "old") << f;
    EXPECT_FALSE(save::Read(dir() / f).empty()) << f;
    if (std::find(c.existing.begin(), c.existing.end(), f) == c.existing.end()) ++made;
  }
  EXPECT_EQ(files, c.existing.size() + made) << "no other file";
  if (!c.written.empty()) EXPECT_EQ(save::Read(dir() / c.written[0]), "frmData svg");
}

// In "NextFreeSkipsEveryTakenFile" the number 2 is blocked by its data file alone and 3 by its
// picture alone, so the pair moves together to 4. "Datalog_1" becomes "Datalog_1-2": the number is
// appended, and the digit already in the name is not counted up.
INSTANTIATE_TEST_SUITE_P(Files, ExistingExportTest,
                         testing::Values(ExistingExportCase{"PictureExistsReplace",
                                                            "plot.svg",
                                                            {"plot.svg"},
                                                            ui::SaveAnswer::kReplace,
                                                            {"plot.svg"},
                                                            {"plot.svg", "plot.txt"}},
                                         ExistingExportCase{"PictureExistsNextFree",
                                                            "plot.svg",
                                                            {"plot.svg"},
                                                            ui::SaveAnswer::kNextFree,
                                                            {"plot.svg"},
                                                            {"plot-2.svg", "plot-2.txt"}},
                                         ExistingExportCase{"OnlyTheDataExistsNextFree",
                                                            "plot",
                                                            {"plot.txt"},
                                                            ui::SaveAnswer::kNextFree,
                                                            {"plot.txt"},
                                                            {"plot-2.svg", "plot-2.txt"}},
                                         ExistingExportCase{"OnlyTheDataExistsReplace",
                                                            "plot.svg",
                                                            {"plot.txt"},
                                                            ui::SaveAnswer::kReplace,
                                                            {"plot.txt"},
                                                            {"plot.svg", "plot.txt"}},
                                         ExistingExportCase{
                                             "NextFreeSkipsEveryTakenFile",
                                             "plot.svg",
                                             {"plot.svg", "plot-2.txt", "plot-3.svg"},
                                             ui::SaveAnswer::kNextFree,
                                             {"plot.svg"},
                                             {"plot-4.svg", "plot-4.txt"}},
                                         ExistingExportCase{"DataLogOfTheSameNameIsKept",
                                                            "Datalog_1",
                                                            {"Datalog_1.txt"},
                                                            ui::SaveAnswer::kNextFree,
                                                            {"Datalog_1.txt"},
                                                            {"Datalog_1-2.svg", "Datalog_1-2.txt"}},
                                         ExistingExportCase{"Cancel",
                                                            "plot.svg",
                                                            {"plot.svg", "plot.txt"},
                                                            ui::SaveAnswer::kCancel,
                                                            {"plot.svg", "plot.txt"},
                                                            {}}),
                         [](const testing::TestParamInfo<ExistingExportCase>& info) {
                           return std::string(info.param.name);
                         });

// The question lets window events run: a plot window closed while it is up is not saved, and
// nothing is written.
TEST_F(SavePlotsTest, PlotWindowClosedDuringTheQuestionSavesNothing) {
  std::ofstream(dir() / "plot.svg", std::ios::binary) << "old";
  app_.on_save_dialog = [&](const std::string&) { return (dir() / "plot.svg").string(); };
  app_.on_question = [&](const tk::Question&) {
    // The answer given next is Replace, so the closed window is the only thing that can stop the
    // save.
    data().Unload();
    return static_cast<int>(ui::SaveAnswer::kReplace);
  };
  ASSERT_TRUE(data().PressShortcut('S', false));
  EXPECT_EQ(app_.questions.size(), 1u);
  EXPECT_EQ(save::Read(dir() / "plot.svg"), "old");
  EXPECT_FALSE(fs::exists(dir() / "plot.txt"));
}

// Ctrl+Shift+S checks every window's files before any is written: one data file of the spectrum
// window taken is enough for the question, and the next free name moves both windows' files.
TEST_F(SavePlotsTest, CtrlShiftSAsksForEveryWindowsFiles) {
  main_window().mnuFFTon_Click();
  // Cancel goes first because it leaves the directory as it was. The second round then still finds
  // the "run-2" names free.
  for (const ui::SaveAnswer answer : {ui::SaveAnswer::kCancel, ui::SaveAnswer::kNextFree}) {
    SCOPED_TRACE(static_cast<int>(answer));
    app_.messages.clear();
    app_.questions.clear();
    std::ofstream(dir() / "run-spectrum.txt", std::ios::binary) << "old";
    app_.on_save_dialog = [&](const std::string&) { return (dir() / "run.svg").string(); };
    app_.on_question = [&](const tk::Question&) { return static_cast<int>(answer); };
    ASSERT_TRUE(main_window().PressShortcut('S', true));
    ASSERT_EQ(app_.questions.size(), 1u);
    const tk::Question& q = app_.questions[0];
    EXPECT_EQ(q.title, "Save All Plots");
    EXPECT_NE(q.text.find((dir() / "run-spectrum.txt").string()), std::string::npos) << q.text;
    // This file does not exist, so the question must not list it, although the save would write
    // it.
    EXPECT_EQ(q.text.find((dir() / "run-time.svg").string()), std::string::npos) << q.text;
    EXPECT_NE(q.text.find("run-2-time.svg"), std::string::npos) << q.text;
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    EXPECT_EQ(save::Read(dir() / "run-spectrum.txt"), "old");
    // Neither answer may write under the first name: one taken file moves the whole set, not just
    // the file that collides.
    for (const char* f : {"run-time.svg", "run-time.txt", "run-spectrum.svg"}) {
      EXPECT_FALSE(fs::exists(dir() / f)) << f;
    }
    const bool saved = answer == ui::SaveAnswer::kNextFree;
    EXPECT_EQ(fs::exists(dir() / "run-2-time.svg"), saved);
    EXPECT_EQ(fs::exists(dir() / "run-2-time.txt"), saved);
    EXPECT_EQ(fs::exists(dir() / "run-2-spectrum.txt"), saved);
    if (saved) EXPECT_EQ(save::Read(dir() / "run-2-spectrum.svg"), "frmFFT svg");
  }
}

// Replace over a data log that is being written (its file held, here by the test): that file is
// refused with a message naming it and keeps the log's rows.
TEST_F(SavePlotsTest, ReplaceOfALogBeingWrittenIsRefused) {
  std::ofstream(dir() / "Datalog_1.txt", std::ios::binary) << "header\r\n";
  platform::AppendFile log;
  // Holds the file open for appending until Close below, so the save meets a log in use.
  ASSERT_EQ(log.Append((dir() / "Datalog_1.txt").string()), 0) << log.reason();
  app_.on_save_dialog = [&](const std::string&) { return (dir() / "Datalog_1").string(); };
  app_.on_question = [](const tk::Question&) { return static_cast<int>(ui::SaveAnswer::kReplace); };
  ASSERT_TRUE(data().PressShortcut('S', false));
  ASSERT_EQ(app_.questions.size(), 1u);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Cannot save " + (dir() / "Datalog_1.txt").string() +
                               ": It is being written by another program; it was left as it is.");
  // The log must still be able to write after the refusal. With the final read this shows that the
  // file was neither truncated nor swapped for another: the header and the new row are both there.
  ASSERT_EQ(log.Write("1\t0.25\r\n"), 0);
  ASSERT_EQ(log.Close(), 0);
  EXPECT_EQ(save::Read(dir() / "Datalog_1.txt"), "header\r\n1\t0.25\r\n");
}

class SavePlotsInPlace : public SavePlotsTest,
                         public testing::WithParamInterface<test::InPlaceCase> {};

// Where the picture or the data would go, something that is not a plain file: refused with a
// message naming it, nothing written, a link's target untouched.
TEST_P(SavePlotsInPlace, RefusesAndWritesNothing) {
  const test::InPlaceCase& c = GetParam();
  // Each of the two names is blocked in turn, so a save that checks only the picture before
  // writing would leave a file behind in the second round.
  for (const char* taken : {"plot.svg", "plot.txt"}) {
    SCOPED_TRACE(taken);
    std::error_code ec;
    // Clears the round before. remove_all also takes a directory and removes a link itself rather
    // than its target, and the error code keeps a failed removal from throwing.
    for (const char* f : {"plot.svg", "plot.txt", "target"}) fs::remove_all(dir() / f, ec);
    ASSERT_TRUE(test::MakeInPlace(c.what, dir() / taken, dir() / "target", "kept"));
    app_.messages.clear();
    app_.on_save_dialog = [&](const std::string&) { return (dir() / "plot").string(); };
    ASSERT_TRUE(data().PressShortcut('S', false));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(c.kind), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find((dir() / taken).string()), std::string::npos) << Messages()[0];
    for (const char* f : {"plot.svg", "plot.txt"}) {
      // symlink_status does not follow links, so even a dangling link left under the other name
      // would count as existing.
      if (std::string(f) != taken) EXPECT_FALSE(fs::exists(fs::symlink_status(dir() / f))) << f;
    }
    if (c.what == test::InPlace::kSymlink) EXPECT_EQ(save::Read(dir() / "target"), "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SavePlotsInPlace, testing::ValuesIn(test::kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });
