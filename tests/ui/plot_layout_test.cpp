// The plot windows' layout file across two starts: written at exit beside an unchanged settings
// file, read after the next load step; a damaged file changes only what it says sensibly.

#include "ui/plot_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "core/fake_clock.h"
#include "core/program.h"
#include "core/settings.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/sysinfo_fake.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PlotLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    workdir_.emplace("ze_layout");
    clock_.record = false;
  }
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  Program& Start() {
    p_.reset();
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    test::StartProgram(p_, app_, os);
    return *p_;
  }
  ui::mdiAnalyzer& main() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;

 private:
  std::optional<TempWorkingDir> workdir_;
};

TEST_F(PlotLayoutTest, OptionsAndWindowsComeBackAtTheNextStart) {
  Program& first = Start();
  main().mnuFFTon.Click();
  main().mnuTimeCursors.Click();
  main().mnuFFTWindowFlatTop.Click();
  main().mnuFFTdB.Click();
  main().mnuFFTAverage4.Click();
  ui::frmFFT& fft = ui::Handlers(forms::WindowsOf(first).frmFFT());
  fft.Move(300, 4000, 12000, 5000);
  const std::string settings_expected = SettingsText(first.state);
  main().mnuExit.Click();

  EXPECT_EQ(Read(kSettingsFile), settings_expected) << "the settings file keeps its four lines";
  const std::string layout = Read(ui::kLayoutFile);
  EXPECT_NE(layout.find("frmFFT = open 300 4000 12000 5000 normal\n"), std::string::npos) << layout;
  EXPECT_NE(layout.find("spectrum.window = flattop\n"), std::string::npos) << layout;

  Program& second = Start();
  const PlotView& v = second.plot_view;
  EXPECT_TRUE(v.time_cursors);
  EXPECT_EQ(v.window, SpectrumWindow::kFlatTop);
  EXPECT_TRUE(v.db);
  EXPECT_EQ(v.average, 4);
  EXPECT_FALSE(v.spectrum_cursors);
  EXPECT_TRUE(second.state.FftOn) << "the spectrum window was open";
  EXPECT_TRUE(main().mnuFFTon.checked());
  EXPECT_TRUE(main().mnuFFTWindowFlatTop.checked());
  EXPECT_TRUE(main().mnuFFTdB.checked());
  ui::frmFFT& again = ui::Handlers(forms::WindowsOf(second).frmFFT());
  EXPECT_TRUE(again.visible());
  EXPECT_EQ(again.left(), 300);
  EXPECT_EQ(again.top(), 4000);
  EXPECT_EQ(again.width(), 12000);
  EXPECT_EQ(again.height(), 5000);
}

TEST_F(PlotLayoutTest, WithoutAFileTheStartIsThePlainOne) {
  Program& p = Start();
  EXPECT_FALSE(p.state.FftOn);
  EXPECT_TRUE(main().mnuFFToff.checked());
  EXPECT_FALSE(p.plot_view.time_cursors);
  EXPECT_EQ(p.plot_view.window, SpectrumWindow::kNone);
  EXPECT_FALSE(std::filesystem::exists(ui::kLayoutFile)) << "written at exit only";
}

TEST_F(PlotLayoutTest, DamagedLinesArePassedOver) {
  std::ofstream(ui::kLayoutFile, std::ios::binary) << "frmData = open -5 nan 1e30 x normal\r\n"
                                                      "spectrum.window = blackman\n"
                                                      "spectrum.average = 0\n"
                                                      "spectrum.average = 99999\n"
                                                      "garbage without an equals sign\n"
                                                      "spectrum.db = 1\r\n"
                                                      "frmFFT = closed 0 0 100 100 normal\n";
  Program& p = Start();
  EXPECT_EQ(p.plot_view.window, SpectrumWindow::kNone);
  EXPECT_EQ(p.plot_view.average, 1);
  EXPECT_TRUE(p.plot_view.db) << "a good line among bad ones";
  EXPECT_FALSE(p.state.FftOn);
  const ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());
  EXPECT_EQ(data.left(), 0) << "an impossible place leaves the load step's";
  EXPECT_EQ(data.top(), 0);
}

TEST_F(PlotLayoutTest, TheBatchModeNeitherReadsNorWritesIt) {
  std::ofstream(ui::kLayoutFile, std::ios::binary) << "spectrum.db = 1\n";
  p_.reset();
  platform::Services os;
  os.clock = &clock_;
  os.sysinfo = &sysinfo_;
  p_ = test::MakeProgram(app_, os);
  StartOptions start;
  start.plot_layout = false;
  Main(*p_, start);
  EXPECT_FALSE(p_->plot_view.db);
  main().mnuExit.Click();
  EXPECT_EQ(Read(ui::kLayoutFile), "spectrum.db = 1\n");
}

}  // namespace
