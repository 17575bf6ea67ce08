/*
 * Starts the whole program on a headless toolkit and checks the main window with the windows it
 * manages. The fixture supplies a working folder, a clock and a system identity; a test may write
 * a settings file or change the identity first, then runs the start-up sequence and acts through
 * clicks, menu items and resizes. Results are read from the program state, from the loaded forms
 * and from what the toolkit recorded, such as messages and pop-up menus. Many tests turn on one
 * rule: referring to an unloaded window creates it, so whether one is loaded has to be asked by
 * name.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "program_rig.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_msg.h"
#include "ui/frm_noise.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace {

namespace fs = std::filesystem;

// A program on the headless toolkit, a virtual clock and a chosen system identity, started in a
// fresh working directory (where the settings file lives).
class MainWindowTest : public testing::Test {
 protected:
  // The settings file has a relative name, so the fresh folder must be in place before a test
  // writes the file or starts the program.
  void SetUp() override {
    workdir_.emplace("ze_ui");
    clock_.record = false;
  }
  // The program goes before its folder. Left to the destructors the order would be the reverse,
  // because workdir_ is declared after p_.
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  const std::filesystem::path& dir() const { return workdir_->path(); }

  // Binary mode keeps the \r\n line ends exactly as the test gives them, on any platform.
  void WriteSettingsFile(const std::string& text) {
    std::ofstream(kSettings, std::ios::binary) << text;
  }
  // Read in binary so that line ends can be compared too. A missing file reads as an empty string.
  std::string ReadSettingsFile() {
    std::ifstream in(kSettings, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Runs the start-up sequence of a new program; the previous one, if any, goes first.
  Program& Start(const std::string& command_line = "") {
    // The old program is destroyed before the new one starts, as both use the same toolkit object.
    // References into the old one, the Program& returned earlier included, are invalid from here
    // on.
    p_.reset();
    platform::Services os;
    // The services are pointers to fixture members. A test that wants another system identity
    // therefore assigns sysinfo_ before it calls Start.
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    test::StartProgram(p_, app_, os, command_line);
    return *p_;
  }
  // Looks the window up in the current program at each call, so it stays right after a second
  // Start.
  ui::mdiAnalyzer& main_window() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }

  static constexpr char kSettings[] = "ZephrinEval.cfg";
  tk::HeadlessApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};
  std::unique_ptr<Program> p_;

 private:
  std::optional<TempWorkingDir> workdir_;
};

TEST_F(MainWindowTest, FirstStartWithoutSettings) {
  // What the message window shows while the calibration runs: it is up at the one yield before.
  std::string msg_text;
  bool msg_visible = false;
  // Set before Start, since the yield comes during the start-up sequence. The program is reached
  // through p_ because Start has not returned its reference yet.
  app_.on_yield = [&] {
    // Keeps what the first yield saw. The count checked after the start confirms that there was
    // one.
    if (!msg_text.empty()) return;
    msg_text = forms::WindowsOf(*p_).frmMsg().lblMsg.caption();
    msg_visible = forms::WindowsOf(*p_).frmMsg().visible();
    EXPECT_FALSE(p_->windows->IsLoaded("mdiAnalyzer")) << "the main window comes last";
  };
  Program& p = Start();

  EXPECT_EQ(msg_text, "\r\nCalibrating a delay sub routine.\r\n3 second delay.");
  EXPECT_TRUE(msg_visible);
  EXPECT_EQ(app_.yields, 1);
  EXPECT_TRUE(p.state.DelayCalibrated);
  EXPECT_GT(p.state.DelayLoops, 0);
  ui::frmMsg& msg = ui::Handlers(forms::WindowsOf(p).frmMsg());
  EXPECT_EQ(msg.caption(), "Zephrin Evaluation");
  EXPECT_FALSE(msg.visible());
  EXPECT_TRUE(p.windows->IsLoaded("frmMsg")) << "hidden, not unloaded";

  ui::mdiAnalyzer& w = main_window();
  EXPECT_TRUE(w.visible());
  EXPECT_EQ(w.caption(), "QV 2410 / 2450 / 7720 / 7730 / 7790  Evaluation Rev_4");
  EXPECT_EQ(w.left(), 50);
  EXPECT_EQ(w.top(), 50);
  // The size comes from the screen, 100 less in width and 500 less in height, so it follows the
  // headless screen and is not a fixed number.
  EXPECT_EQ(w.width(), app_.screen_width - 100);
  EXPECT_EQ(w.height(), app_.screen_height - 500);
  EXPECT_EQ(p.state.OsName, "Linux");

  EXPECT_EQ(w.txtInterface.text(), "NONE");
  EXPECT_EQ(w.txtPort.text(), "NONE");
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].text, "Please select an interface before taking data");
  EXPECT_EQ(app_.messages[0].title, "Zephrin Evaluation");
  // Its second line says where the interface is chosen.
  EXPECT_NE(app_.messages[0].hint.find("Interface menu"), std::string::npos)
      << app_.messages[0].hint;

  EXPECT_EQ(w.txtDevice.text(), "None");
  EXPECT_EQ(w.txtDlogFile.text(), "Datalog");
  EXPECT_EQ(w.txtFileIndex.text(), "1");
  EXPECT_EQ(w.DatalogLengthCBX.text(), "2048");
  EXPECT_EQ(w.txtLoopDelay.text(), "0.0");
  EXPECT_EQ(w.chkContinuous.value(), 0);

  // The Part Setup panel in its design state: no model has set it up.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w.optAdcIn(i).caption(), "") << i;
    EXPECT_TRUE(w.optAdcIn(i).visible()) << i;
  }
  EXPECT_EQ(w.ckSelfTestPos.caption(), "ST Pos");
  EXPECT_EQ(w.ckSelfTestNeg.caption(), "ST Neg");
  EXPECT_EQ(w.ChkPowerdown.caption(), "");

  EXPECT_TRUE(w.mnuFFToff.checked());
  EXPECT_FALSE(w.mnuFFTon.checked());
  EXPECT_TRUE(w.mnuScaleFull.checked());
  EXPECT_TRUE(forms::WindowsOf(p).frmData().visible());
  // Asked by name, because a reference through WindowsOf would load the spectrum window and spoil
  // the check.
  EXPECT_FALSE(p.windows->IsLoaded("frmFFT"));

  // The order of loading. The message window is first and still listed although it is hidden.
  std::vector<std::string> order;
  for (tk::Form* f : p.windows->LoadedForms()) order.push_back(f->name());
  EXPECT_EQ(order, (std::vector<std::string>{"frmMsg", "mdiAnalyzer", "frmData"}));
}

TEST_F(MainWindowTest, MenuBarOrderVisibilityAndHelpContexts) {
  Start();
  std::vector<std::pair<std::string, bool>> bar;
  // Hidden menus are listed as well, since they stay part of the bar; the comparison covers order,
  // captions and visibility together.
  for (const tk::Menu* m : main_window().menus()) bar.emplace_back(m->caption(), m->visible());
  const std::vector<std::pair<std::string, bool>> expected = {
      {"&Interface", true}, {"&Device", true},     {"Plot Scaling", false}, {"Read &Temp", true},
      {"&Run Test", true},  {"FFT", true},         {"&Print", true},        {"&Help", true},
      {"Exit", true},       {"EzUsb", false},      {"PortAddress", false},  {"SampleRate", false},
      {"Aux", false},       {"FFT Xscale", false}, {"FFT Yscale", false}};
  EXPECT_EQ(bar, expected);

  std::map<std::string, int32_t> contexts;
  // Walks the whole menu tree with a work list: a menu is taken from the end and its items are
  // added. The visiting order does not matter, as the results are keyed by name. Items with
  // context 0 are left out, so a new item with a context has to be added to the expected map.
  std::vector<tk::Menu*> todo(main_window().menus().begin(), main_window().menus().end());
  while (!todo.empty()) {
    tk::Menu* m = todo.back();
    todo.pop_back();
    if (m->help_context() != 0) contexts[m->name()] = m->help_context();
    todo.insert(todo.end(), m->items().begin(), m->items().end());
  }
  EXPECT_EQ(contexts, (std::map<std::string, int32_t>{{"mnuInterface", 14},
                                                      {"mnuPort", 4},
                                                      {"mnuUSB", 15},
                                                      {"mnuDevice", 16},
                                                      {"mnuDataScale", 3},
                                                      {"mnuDataYScale", 3},
                                                      {"mnuReadTemp", 8},
                                                      {"mnuTest", 10},
                                                      {"mnuPrint", 17}}));
}

// Nothing in the strip overlaps its neighbour or leaves its container.
TEST_F(MainWindowTest, StripLayoutFits) {
  Start();
  const tk::Frame& strip = main_window().Picture1;
  EXPECT_EQ(strip.height(), 1720);
  EXPECT_TRUE(strip.align_top());
  EXPECT_FALSE(strip.border());
  std::vector<std::string> names;
  // The right edge of what has been placed so far. Each control outside the shared button column
  // must start at or beyond it, which relies on the children being listed from left to right.
  float right = 0;
  for (const tk::Control* c : strip.children()) {
    // The three buttons share one column, top to bottom.
    const bool in_column = c->name() == "cmdLogData" || c->name() == "cmdStop";
    if (!in_column) {
      names.push_back(c->name());
      EXPECT_GE(c->left(), right) << c->name() << " overlaps its left neighbour";
    }
    // The two exempted buttons still count here, so the next control must clear them too, and the
    // final value has to fit within the strip.
    right = std::max(right, c->left() + c->width());
    EXPECT_LE(c->top() + c->height(), strip.height()) << c->name();
    // Only a frame has children to check, and the cast in the loop below depends on this test.
    if (c->kind() != tk::Kind::kFrame) continue;
    for (const tk::Control* inner : static_cast<const tk::Frame*>(c)->children()) {
      EXPECT_GE(inner->left(), 0) << inner->FullName();
      EXPECT_LE(inner->left() + inner->width(), c->width()) << inner->FullName();
      EXPECT_LE(inner->top() + inner->height(), c->height()) << inner->FullName();
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"frameSetup", "frameADC", "frameDataRead",
                                             "cmdSingleSweep", "frmDataLog"}));
  EXPECT_LE(right, strip.width());
  const auto& stop = main_window().cmdStop;
  // The button has no caption of its own; the word STOP is drawn as part of its icon.
  EXPECT_EQ(stop.caption(), "");
  EXPECT_EQ(stop.icon().width, 27);
  EXPECT_EQ(stop.icon().texts.at(0).text, "STOP");
}

// One saved link and what the start must make of it: the two text fields, the link kind as a
// number, the messages in order, and whether the USB menu item is offered.
struct LinkCase {
  const char* name;
  std::string settings;  // the settings file; empty: none
  test::FakeSysInfo sysinfo;
  std::string interface_text, port_text;
  int16_t link_kind;
  std::vector<std::string> messages;
  bool usb_item_visible;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second testing::Test base.
class RestoreLinkTest : public MainWindowTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(RestoreLinkTest, ShowsTheSavedLink) {
  const LinkCase& c = GetParam();
  if (!c.settings.empty()) WriteSettingsFile(c.settings);
  // Must come before Start, which reads the system identity while it restores the link.
  sysinfo_ = c.sysinfo;
  Program& p = Start();
  ui::mdiAnalyzer& w = main_window();
  EXPECT_EQ(w.txtInterface.text(), c.interface_text);
  EXPECT_EQ(w.txtPort.text(), c.port_text);
  EXPECT_EQ(static_cast<int16_t>(p.state.LinkKind), c.link_kind);
  std::vector<std::string> texts;
  for (const auto& m : app_.messages) {
    texts.push_back(m.text);
    EXPECT_EQ(m.title, "Zephrin Evaluation");
  }
  EXPECT_EQ(texts, c.messages);
  EXPECT_EQ(w.mnuUSB.visible(), c.usb_item_visible);
  EXPECT_FALSE(w.mnuUSB.checked());
}

const test::FakeSysInfo kLinux{"Linux", 0, 6.01f, 0};
const test::FakeSysInfo kWin95{"Windows", 1, 4.0f, 950};
const test::FakeSysInfo kWin98{"Windows", 1, 4.1f, 2222};
const char kNoLink[] = "Please select an interface before taking data";

// The file holds addresses in decimal and the field shows them in hexadecimal: 888 is 0x378. Saved
// USB on Windows 95 leaves both fields empty, hides the menu item and gives a message. USB without
// a ready card falls back to NONE with no message, while the unknown link 7 gives NONE and the
// prompt to select an interface.
INSTANTIATE_TEST_SUITE_P(
    Table, RestoreLinkTest,
    testing::Values(
        LinkCase{"Parallel378",
                 "Interface =  1 \r\nPort Address =  888 \r\n",
                 kLinux,
                 "Parallel",
                 "378",
                 1,
                 {},
                 true},
        // The address register is 16 bits: 0x8000 is saved as -32768 and shown as 8000.
        LinkCase{"ParallelHighAddress",
                 "Interface =  1 \r\nPort Address = -32768 \r\n",
                 kWin98,
                 "Parallel",
                 "8000",
                 1,
                 {},
                 true},
        LinkCase{"UsbOnWin95",
                 "Interface =  2 \r\n",
                 kWin95,
                 "",
                 "",
                 0,
                 {"USB not available for Windows95"},
                 false},
        LinkCase{"UsbWithoutReadyCard", "Interface =  2 \r\n", kLinux, "NONE", "NONE", 0, {}, true},
        LinkCase{"UnknownLink", "Interface =  7 \r\n", kLinux, "NONE", "NONE", 0, {kNoLink}, true}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ExitWritesTheSettingsThatTheNextStartReads) {
  // The file names no device; the model comes from the command line. That way the Device line
  // found after the exit must have been written by the program.
  WriteSettingsFile("Interface =  1 \r\nPlot Samples =  512 \r\nPort Address = -32768 \r\n");
  Program& p = Start("QV7730");
  EXPECT_EQ(main_window().txtDevice.text(), "QV7730");
  forms::WindowsOf(p).frmFFT();  // one more window to take down
  // Cleared first, so that the check after the click shows that Exit set it.
  p.state.StopRequest = false;

  main_window().mnuExit.Click();
  EXPECT_TRUE(p.state.StopRequest);
  // The file is compared whole: the order of the keys, the blanks around the numbers and the \r\n
  // line ends are all part of what is expected.
  EXPECT_EQ(ReadSettingsFile(),
            "Device = QV7730\r\nInterface =  1 \r\nPlot Samples =  512 \r\n"
            "Port Address = -32768 \r\n");
  EXPECT_TRUE(p.windows->LoadedForms().empty()) << "every window went with the main window";

  // Started without a command line, so the model can come only from the file. The first program is
  // destroyed by this call, and p must not be used after it.
  Program& again = Start();
  EXPECT_EQ(again.state.DeviceModel, "QV7730");
  EXPECT_EQ(again.state.LinkKind, Link::kParallel);
  EXPECT_EQ(again.state.PlotSamples, 512);
  EXPECT_EQ(again.state.PortAddress, -32768);
  EXPECT_EQ(main_window().txtPort.text(), "8000");
  EXPECT_EQ(main_window().DatalogLengthCBX.text(), "512");
}

TEST_F(MainWindowTest, ClosingTheMainWindowPassesOverAWindowWithItsCaption) {
  Program& p = Start();
  // Such a window is never chosen for unloading; the loop must still end.
  forms::WindowsOf(p).frmData().SetCaption(main_window().caption());
  // Windows to unload are told from the main window by caption, so the renamed time plot is passed
  // over and stays loaded. The message window and the main window itself are gone.
  EXPECT_TRUE(main_window().UserClose());
  std::vector<std::string> left;
  for (tk::Form* f : p.windows->LoadedForms()) left.push_back(f->name());
  EXPECT_EQ(left, (std::vector<std::string>{"frmData"}));
}

TEST_F(MainWindowTest, FftOnAndOffSplitTheClientArea) {
  Program& p = Start();
  ui::mdiAnalyzer& w = main_window();
  ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());

  w.mnuFFTon.Click();
  EXPECT_TRUE(p.state.FftOn);
  EXPECT_TRUE(w.mnuFFTon.checked());
  EXPECT_FALSE(w.mnuFFToff.checked());
  // With the spectrum on, the time plot gets the upper half of the client area; with it off, the
  // full height again.
  EXPECT_FLOAT_EQ(data.height(), w.client_height() / 2);
  EXPECT_TRUE(forms::WindowsOf(p).frmFFT().visible());
  EXPECT_EQ(app_.focus, &w.cmdSingleSweep);

  w.mnuFFToff.Click();
  EXPECT_FALSE(p.state.FftOn);
  EXPECT_FALSE(w.mnuFFTon.checked());
  EXPECT_TRUE(w.mnuFFToff.checked());
  EXPECT_FLOAT_EQ(data.height(), w.client_height());
  EXPECT_FALSE(forms::WindowsOf(p).frmFFT().visible());

  // A maximised time plot keeps its size; the spectrum window still shows.
  data.SetWindowState(tk::WindowState::kMaximized);
  const float height = data.height();
  w.mnuFFTon.Click();
  // Compared exactly, not as a rounded float, because a maximised window's height must not be set
  // at all.
  EXPECT_EQ(data.height(), height);
  EXPECT_TRUE(forms::WindowsOf(p).frmFFT().visible());
}

TEST_F(MainWindowTest, DeviceLabelPopsUpTheDeviceMenuOnTheRightButton) {
  Program& p = Start();
  ui::mdiAnalyzer& w = main_window();
  // Changes the state behind the window's back. The field can show QV7790 only if the mouse
  // handler refreshes it.
  p.state.DeviceModel = "QV7790";
  w.lblDevice.MouseDown(tk::kLeftButton, 0, 10, 10);
  EXPECT_TRUE(app_.popups.empty());
  EXPECT_EQ(w.txtDevice.text(), "QV7790") << "any button refreshes the device field";

  // Plays the user's choice: it changes the model while the menu is up and returns the chosen
  // item. The field must therefore be refreshed after the menu closes, or it would still show
  // QV7790.
  app_.on_popup = [&](tk::Form&, tk::Menu& m) {
    p.state.DeviceModel = "QV2450";  // as a device handler would
    return tk::FindMenu(m, "mnuQV2450");
  };
  w.lblDevice.MouseDown(tk::kRightButton, 0, 10, 10);
  EXPECT_EQ(app_.popups, (std::vector<std::string>{"mnuDevice"}));
  EXPECT_EQ(w.txtDevice.text(), "QV2450");
}

TEST_F(MainWindowTest, StopAndContinuousButtons) {
  Program& p = Start();
  ui::mdiAnalyzer& w = main_window();
  w.chkContinuous.Click();
  EXPECT_TRUE(p.state.ContinuousMode);
  w.chkContinuous.Click();
  EXPECT_FALSE(p.state.ContinuousMode);
  // Lowered first, so that the stop button has to raise it.
  p.state.StopRequest = false;
  w.cmdStop.Click();
  EXPECT_TRUE(p.state.StopRequest);
}

TEST_F(MainWindowTest, ClosedPlotWindowIsMadeAnewAtItsNextReference) {
  Program& p = Start();
  ui::frmData* first = &ui::Handlers(forms::WindowsOf(p).frmData());
  // True means that the form was unloaded. The pointer is not used after this, since the next
  // reference makes another window.
  EXPECT_TRUE(first->UserClose());
  EXPECT_FALSE(p.windows->IsLoaded("frmData"));
  ui::frmFFT& fft = ui::Handlers(
      forms::WindowsOf(p).frmFFT());  // making another window keeps the newest dead one
  EXPECT_TRUE(fft.loaded());
  ui::frmData& second = ui::Handlers(forms::WindowsOf(p).frmData());
  EXPECT_TRUE(second.loaded());
  EXPECT_EQ(second.caption(), "Time Data -- None");
  std::vector<std::string> order;
  for (tk::Form* f : p.windows->LoadedForms()) order.push_back(f->name());
  // The remade time plot is listed last, behind the spectrum window: the list follows the order of
  // loading, and a window loaded again does not get its old place back.
  EXPECT_EQ(order, (std::vector<std::string>{"frmMsg", "mdiAnalyzer", "frmFFT", "frmData"}));
}

// A closed plot window comes back shown, placed as its load step places it, at its next
// reference (a sweep draws into it, a print asks whether it is visible).
TEST_F(MainWindowTest, ClosedPlotWindowComesBackShownAndLaidOut) {
  Program& p = Start();
  ui::mdiAnalyzer& w = main_window();
  ASSERT_TRUE(forms::WindowsOf(p).frmData().UserClose());
  // This reference is what creates the window again. The checks below need no further step to show
  // it or place it.
  ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());
  EXPECT_TRUE(data.visible());
  EXPECT_FLOAT_EQ(data.height(), w.client_height());
  EXPECT_FLOAT_EQ(data.width(), w.client_width());
  // Laid out in full for its size, though the closed one had the same: the panel at the right.
  EXPECT_FLOAT_EQ(data.frameStats.left(), data.width() - data.frameStats.width() - 140);

  w.mnuFFTon.Click();
  ASSERT_TRUE(forms::WindowsOf(p).frmFFT().UserClose());
  EXPECT_FALSE(p.state.FftOn);
  // Closing the spectrum turned FFT off, yet its next reference must show it and split the area
  // again: the time plot takes the upper half and the spectrum fills the rest.
  ui::frmFFT& fft = ui::Handlers(forms::WindowsOf(p).frmFFT());
  EXPECT_TRUE(fft.visible());
  EXPECT_FLOAT_EQ(data.height(), w.client_height() / 2);
  EXPECT_FLOAT_EQ(fft.top(), data.height());
  EXPECT_FLOAT_EQ(fft.top() + fft.height(), w.client_height());

  // Once, not at every later reference: hidden by FFT Off, it stays hidden.
  w.mnuFFToff.Click();
  EXPECT_FALSE(forms::WindowsOf(p).frmFFT().visible());
}

// The main window's resize places the plot windows again as at load, whatever the user did with
// them, and leaves a maximised one maximised.
TEST_F(MainWindowTest, MainWindowResizePlacesThePlotWindowsAgain) {
  Program& p = Start();
  ui::mdiAnalyzer& w = main_window();
  ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());
  // Puts the plot somewhere else first, so that position and size can be right below only if the
  // resize handler sets them.
  data.Move(300, 200, 9000, 4000);
  w.SetHeight(w.height() - 1500);
  w.SetWidth(w.width() - 2000);
  EXPECT_FLOAT_EQ(data.left(), 0);
  EXPECT_FLOAT_EQ(data.top(), 0);
  EXPECT_FLOAT_EQ(data.width(), w.client_width());
  EXPECT_FLOAT_EQ(data.height(), w.client_height());

  w.mnuFFTon.Click();
  ui::frmFFT& fft = ui::Handlers(forms::WindowsOf(p).frmFFT());
  // Now with both plots shown: the halves are taken from the new client height, and the spectrum
  // starts where the time plot ends.
  w.SetHeight(w.height() + 3000);
  EXPECT_FLOAT_EQ(data.height(), w.client_height() / 2);
  EXPECT_FLOAT_EQ(fft.top(), data.height());
  EXPECT_FLOAT_EQ(fft.height(), w.client_height() - data.height());
  EXPECT_FLOAT_EQ(fft.width(), w.client_width());

  // Too small for the time plot's minimum: it keeps its minimum, the spectrum starts below it.
  w.SetHeight(4000);
  // Half of a window 4000 high is at most 2000, below the 2800 the time plot keeps. The spectrum
  // is therefore measured against the plot's real lower edge, not against half the area.
  EXPECT_GE(data.height(), 2800);
  EXPECT_FLOAT_EQ(fft.top(), data.top() + data.height());

  data.SetWindowState(tk::WindowState::kMaximized);
  const float kept = data.height();
  w.SetHeight(w.height() + 2000);
  EXPECT_EQ(data.window_state(), tk::WindowState::kMaximized);
  EXPECT_EQ(data.height(), kept);
  // Over the maximised plot the spectrum takes the lower half, or moves up to be seen whole.
  EXPECT_LE(fft.top(), w.client_height() / 2);
  // If the spectrum fits, its lower edge meets the bottom of the area. If it is taller than the
  // area, its top is at 0 and the excess runs out below: with an area of 2000 and a height of 2800
  // the edge is at 2800.
  EXPECT_FLOAT_EQ(fft.top() + fft.height(), std::max(w.client_height(), fft.height()));
}

// The Window menu brings a closed time plot back laid out and with the Y labels it had, and the
// spectrum by FFT On, stacked below it; each is ticked while shown.
TEST_F(MainWindowTest, WindowMenuBringsBackClosedPlotWindows) {
  WriteSettingsFile("Device = QV7730\r\nInterface =  0 \r\n");
  Program& p = Start();
  // Held by reference through the whole test, so the entries added and the states changed later
  // are seen through it.
  const tk::Form::WindowMenu& menu = main_window().window_menu();
  ASSERT_EQ(menu.windows.size(), 2u);
  EXPECT_EQ(menu.offered,
            (std::vector<tk::Menu*>{&main_window().mnuDataYScale, &main_window().mnuFFTXscale,
                                    &main_window().mnuFFTYscale}));
  EXPECT_TRUE(menu.windows[0].shown());
  EXPECT_FALSE(menu.windows[1].shown());
  // Reading the labels refers to the time plot and would create it if it were closed. Call this
  // after the IsLoaded checks, not before them.
  auto labels = [&p] {
    std::vector<std::string> y;
    for (int i = 0; i <= 8; ++i) y.push_back(forms::WindowsOf(p).frmData().lblYscale(i).caption());
    return y;
  };
  const std::vector<std::string> before = labels();
  // Guards the later comparisons: two sets of empty labels would be equal without showing
  // anything.
  ASSERT_FALSE(before[0].empty());

  forms::WindowsOf(p).frmData().UserClose();
  ASSERT_FALSE(p.windows->IsLoaded("frmData"));
  EXPECT_FALSE(menu.windows[0].shown());
  // A closed window has the plain name in the menu; while it is open the entry need only begin
  // with it, as checked further down.
  EXPECT_EQ(menu.windows[0].caption(), "Time Data");
  menu.windows[0].bring_back();
  ASSERT_TRUE(p.windows->IsLoaded("frmData"));
  EXPECT_TRUE(menu.windows[0].shown());
  EXPECT_EQ(labels(), before);

  // The spectrum has not been loaded yet at this point. Its entry must do what FFT On does, the
  // state flag and the menu tick included.
  menu.windows[1].bring_back();
  EXPECT_TRUE(p.state.FftOn);
  EXPECT_TRUE(main_window().mnuFFTon.checked());
  EXPECT_TRUE(menu.windows[1].shown());
  const tk::Form& data = forms::WindowsOf(p).frmData();
  const tk::Form& fft = forms::WindowsOf(p).frmFFT();
  EXPECT_FLOAT_EQ(fft.top(), data.top() + data.height());
  EXPECT_FLOAT_EQ(data.height(), main_window().client_height() / 2);

  // The noise windows are listed once shown, after the plot windows, density before Allan
  // whichever came first; closed, each comes back over what it showed, laid over the area.
  ui::NoiseInput input;
  // A fixed sequence of whole numbers from -50 to 50, the same in every run: i = 0 gives -50, and
  // i = 1 gives 7919 % 101 - 50 = -9. The largest product, 4095 * 7919, fits in an int.
  for (int i = 0; i < 4096; ++i) input.values.push_back(static_cast<float>((i * 7919) % 101) - 50);
  input.period_s = 0.01;
  input.source = "Test: a sequence";
  // Shown in the reverse of the listed order on purpose. The Allan entry is at index 2 now and
  // moves to 3 once the density window is shown.
  ui::ShowAllanDeviation(p, input);
  ASSERT_EQ(menu.windows.size(), 3u);
  EXPECT_EQ(menu.windows[2].caption(), "Allan Deviation");
  ui::ShowNoiseDensity(p, input);
  ASSERT_EQ(menu.windows.size(), 4u);
  // rfind with position 0 tests whether the caption begins with the text; what follows it depends
  // on the model and input.
  EXPECT_EQ(menu.windows[0].caption().rfind("Time Data", 0), 0u);
  EXPECT_EQ(menu.windows[1].caption().rfind("Freq Data", 0), 0u);
  EXPECT_EQ(menu.windows[2].caption(), "Noise Density");
  EXPECT_EQ(menu.windows[3].caption(), "Allan Deviation");
  ui::ShowNoiseDensity(p, input);
  EXPECT_EQ(menu.windows.size(), 4u) << "listed once";
  // The window and its input are reached through functions, not stored references, because closing
  // and bringing back replaces the form; each call looks up the one that exists then.
  struct Noise {
    size_t item;
    const char* name;
    std::function<tk::Form&()> form;
    std::function<const ui::NoiseInput&()> shown;
  };
  const Noise noise[] = {
      {2, "frmDensity", [&p]() -> tk::Form& { return forms::WindowsOf(p).frmDensity(); },
       [&p]() -> const ui::NoiseInput& {
         return ui::Handlers(forms::WindowsOf(p).frmDensity()).input();
       }},
      {3, "frmAllan", [&p]() -> tk::Form& { return forms::WindowsOf(p).frmAllan(); },
       [&p]() -> const ui::NoiseInput& {
         return ui::Handlers(forms::WindowsOf(p).frmAllan()).input();
       }},
  };
  for (const Noise& n : noise) {
    SCOPED_TRACE(n.name);
    EXPECT_TRUE(menu.windows[n.item].shown());
    // The entry must outlive its window and remember the input, since the values, period and
    // source are compared after the window has been made again.
    n.form().UserClose();
    ASSERT_FALSE(p.windows->IsLoaded(n.name));
    EXPECT_FALSE(menu.windows[n.item].shown());
    EXPECT_EQ(menu.windows.size(), 4u) << "a closed one stays listed";
    menu.windows[n.item].bring_back();
    ASSERT_TRUE(p.windows->IsLoaded(n.name));
    EXPECT_TRUE(menu.windows[n.item].shown());
    EXPECT_EQ(n.shown().values, input.values);
    EXPECT_EQ(n.shown().period_s, input.period_s);
    EXPECT_EQ(n.shown().source, input.source);
    EXPECT_EQ(n.form().window_state(), tk::WindowState::kMaximized) << "laid over the area";
    // A minimised window is still loaded, so here bring_back has to restore the existing one
    // instead of making another.
    n.form().SetWindowState(tk::WindowState::kMinimized);
    menu.windows[n.item].bring_back();
    EXPECT_NE(n.form().window_state(), tk::WindowState::kMinimized);
    EXPECT_TRUE(n.form().visible());
  }
  // The plot windows' items still do what they did.
  forms::WindowsOf(p).frmData().UserClose();
  // Repeated now that the list has four entries, to show that adding the noise windows left the
  // time plot's entry working.
  menu.windows[0].bring_back();
  EXPECT_TRUE(menu.windows[0].shown());
  EXPECT_EQ(labels(), before);
}

}  // namespace
