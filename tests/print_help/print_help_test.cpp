// Print and help of the main window on the headless toolkit.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "program_rig.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace {

namespace fs = std::filesystem;

// The headless printer, with pages that fail on request.
class TestPrinterApp : public tk::HeadlessApp {
 public:
  int fail_page = 0;  // the page (1-based) whose PrintForm fails; 0: none
  bool fail_end = false;
  int pages_tried = 0;

  bool PrintForm(tk::Form& form) override {
    if (++pages_tried == fail_page) return false;
    return HeadlessApp::PrintForm(form);
  }
  bool EndPrint() override {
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
    workdir_.emplace("ze_print");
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
  const std::filesystem::path& dir() const { return workdir_->path(); }

  ui::mdiAnalyzer& main_window() { return p_->windows->mdiAnalyzer(); }
  ui::frmData& data() { return p_->windows->frmData(); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : app_.messages) {
      EXPECT_EQ(m.title, tk::kAppTitle);
      texts.push_back(m.text);
    }
    return texts;
  }

  TestPrinterApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;

 private:
  std::optional<TempWorkingDir> workdir_;
};

const std::vector<std::string> kErrorPrinting = {"Error Printing"};

TEST_F(PrintHelpTest, CancelledPrinterDialogPrintsNothing) {
  app_.on_printer_dialog = [] { return false; };
  data().pic1.DrawLine(0, 0, 100, 100);
  const size_t drawn = data().pic1.ops().size();
  main_window().mnuPrint.Click();

  EXPECT_EQ(Messages(), kErrorPrinting);
  EXPECT_TRUE(app_.printed.empty());
  EXPECT_EQ(app_.pages_tried, 0);
  // The command ended before it looked at the plot windows.
  EXPECT_FALSE(p_->windows->IsLoaded("frmFFT"));
  EXPECT_TRUE(data().pic1.background().empty());
  EXPECT_EQ(data().pic1.ops().size(), drawn);
}

// Which plot windows a print takes, by the state of the spectrum display before it.
struct PagesCase {
  const char* name;
  enum class Spectrum { kNeverMade, kOn, kOnThenOff, kTimePlotClosedAndOn } spectrum;
  std::vector<std::string> pages;
};
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class PrintPagesTest : public PrintHelpTest, public testing::WithParamInterface<PagesCase> {};

TEST_P(PrintPagesTest, PrintsEachVisiblePlotWindowOnItsOwnPageTimePlotFirst) {
  const PagesCase& c = GetParam();
  ui::mdiAnalyzer& w = main_window();
  using S = PagesCase::Spectrum;
  if (c.spectrum == S::kOn || c.spectrum == S::kOnThenOff) w.mnuFFTon.Click();
  if (c.spectrum == S::kOnThenOff) w.mnuFFToff.Click();
  if (c.spectrum == S::kTimePlotClosedAndOn) {
    w.mnuFFTon.Click();
    data().UserClose();  // the next reference makes it anew and shows it again
  }
  w.mnuPrint.Click();

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app_.printed, c.pages);
  EXPECT_EQ(app_.end_prints, 1);
}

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
  ASSERT_FLOAT_EQ(data().height(), w.client_height());

  w.mnuPrint.Click();

  ASSERT_TRUE(p_->windows->IsLoaded("frmFFT"));
  ui::frmFFT& fft = p_->windows->frmFFT();
  EXPECT_FALSE(fft.visible());
  EXPECT_FALSE(p_->state.FftOn);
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
  if (c.fail_page == 1) p_->windows->frmFFT().UserClose();  // gone: only a reference remakes it
  app_.fail_page = c.fail_page;
  app_.fail_end = c.fail_end;

  main_window().mnuPrint.Click();

  EXPECT_EQ(Messages(), kErrorPrinting);
  EXPECT_EQ(app_.printed, c.printed);
  EXPECT_EQ(app_.end_prints, 1);
  EXPECT_EQ(p_->windows->IsLoaded("frmFFT"), c.spectrum_asked);
}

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
  ui::frmFFT& fft = p_->windows->frmFFT();
  for (tk::Picture* pic : {&data().pic1, &fft.pic1}) {
    pic->Cls();
    pic->DrawLine(0, 10, 500, 20, tk::RGB(0, 0, 128));
    pic->DrawCircle(250, 0, 20);
  }
  main_window().mnuPrint.Click();
  ASSERT_EQ(app_.printed, (std::vector<std::string>{"frmData", "frmFFT"}));

  for (tk::Picture* pic : {&data().pic1, &fft.pic1}) {
    SCOPED_TRACE(pic->form().name());
    const std::vector<tk::DrawOp> kept = pic->background();
    ASSERT_GE(kept.size(), 2u);
    const tk::DrawOp& trace = kept[kept.size() - 2];
    EXPECT_EQ(trace.kind, tk::DrawOp::Kind::kLine);
    EXPECT_EQ(trace.x2, 500);
    EXPECT_EQ(kept.back().kind, tk::DrawOp::Kind::kCircle);
    EXPECT_TRUE(pic->ops().empty()) << "copied, not drawn twice";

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
  const int64_t yields = app_.yields;
  main_window().mnuHelp.Click();

  ASSERT_EQ(app_.help_calls.size(), 1u);
  EXPECT_EQ(app_.help_calls[0].file, "/opt/zephrin/bin/ZephrinEval.hlp");
  EXPECT_EQ(app_.help_calls[0].command, 11);
  EXPECT_EQ(app_.yields, yields + 1);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
