// The "Datalog Setup" dialog on the headless toolkit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/device_fixture.h"
#include "devices/log_fixture.h"
#include "devices/log_format.h"
#include "forms/windows.h"
#include "ui/frm_data.h"
#include "ui/frm_log_setup.h"
#include "ui/frm_port.h"
#include "ui/mdi_analyzer.h"

namespace {

using devtest::DeviceBench;

// Both lists are indexed by box number. A hidden box has a caption too, and it is compared like
// the others.
struct ActivationCase {
  const char* model;
  std::vector<std::string> captions;  // boxes 0..3
  std::vector<bool> visible;
};
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.model; }

class LogSetupActivationTest : public testing::TestWithParam<ActivationCase> {};

TEST_P(LogSetupActivationTest, BoxesFollowTheModelAndTheFlags) {
  const ActivationCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  b.Choose(c.model);
  ProgramState& s = b.p.state;
  // The flags are set after the model is chosen, because a device pick clears the temperature
  // flag. They get opposite values so that a box that ignores its flag shows up.
  s.LogTemperature = true;
  s.PlotWhileLogging = false;
  std::vector<std::string> captions;
  std::vector<bool> visible;
  std::vector<int> values;
  // The hook runs while the dialog is shown modally, inside the Click below, and stands in for the
  // user. What it collects is compared after the Click; had it not run, the lists would be empty
  // and the comparisons would fail.
  b.app.on_modal = [&](tk::Form&) {
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    EXPECT_EQ(d.caption(), "Datalog Setup");
    EXPECT_EQ(d.framePlotChan.caption(), "Input Selection");
    for (int i = 0; i < 4; ++i) {
      captions.push_back(d.chkInput(i).caption());
      visible.push_back(d.chkInput(i).visible());
      values.push_back(d.chkInput(i).value());
    }
    EXPECT_EQ(d.chkLogTemp.caption(), "Temperature");
    EXPECT_EQ(d.chkLogTemp.value(), 1);
    EXPECT_EQ(d.chkPlotData.caption(), "Plot Data while logging (slower)");
    EXPECT_EQ(d.chkPlotData.value(), 0);
    EXPECT_EQ(d.cmdOK.caption(), "OK");
  };
  b.w().cmdSetupDlog.Click();

  EXPECT_EQ(captions, c.captions);
  EXPECT_EQ(visible, c.visible);
  EXPECT_EQ(values, (std::vector<int>{1, 0, 0, 0})) << "a device pick enables input 0 only";
  EXPECT_FALSE(forms::WindowsOf(b.p).frmLogSetup().visible()) << "the modal showing has ended";
}

// The two-axis models show boxes 0 and 1. The gyro models hide box 1 and show 0, 2 and 3, so the
// visible boxes need not be consecutive.
INSTANTIATE_TEST_SUITE_P(
    Models, LogSetupActivationTest,
    testing::Values(
        ActivationCase{
            "QV2410", {"X accel", "Y accel", "AIN 2", "AIN 3"}, {true, true, false, false}},
        ActivationCase{
            "QV2450", {"X accel", "Y accel", "AIN 2", "AIN 3"}, {true, true, false, false}},
        ActivationCase{"QV7720", {"Gyro", "AIN 1", "Ain1", "Ain2"}, {true, false, true, true}},
        ActivationCase{"QV7730", {"Gyro", "AIN 1", "Ain1", "Ain2"}, {true, false, true, true}},
        ActivationCase{"QV7790", {"Gyro", "AIN 1", "Ain1", "Ain2"}, {true, false, true, true}}));

TEST(LogSetup, OkBuildsTheListAndSelectsASingleInput) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  ProgramState& s = b.p.state;

  // LogInputList is filled from index 1, in ascending input order: inputs 0, 2 and 3 land in
  // entries 1, 2 and 3, and LogInputCount is 3.
  logtest::Configure(b, {0, 2, 3}, true, false);
  EXPECT_EQ(s.LogInputCount, 3);
  EXPECT_EQ(s.LogInputList[1], 0);
  EXPECT_EQ(s.LogInputList[2], 2);
  EXPECT_EQ(s.LogInputList[3], 3);
  EXPECT_TRUE(s.LogTemperature);
  EXPECT_FALSE(s.PlotWhileLogging);
  EXPECT_EQ(s.InputSelect, 0) << "several inputs leave the selection alone";

  // A single logged input also becomes the selected one. The selection goes through the option
  // button, so the time plot's caption changes with it.
  logtest::Configure(b, {2}, false);
  EXPECT_EQ(s.LogInputCount, 1);
  EXPECT_EQ(s.LogInputList[1], 2);
  EXPECT_EQ(s.InputSelect, 2);
  EXPECT_TRUE(b.w().optAdcIn(2).value());
  EXPECT_EQ(b.data().caption(), "Time Data -- QV7730 Ain1 Channel - (Volts)")
      << "the option's handler ran";

  // With no input ticked the list is empty, and the selection stays at input 2 from the step
  // before.
  logtest::Configure(b, {}, false);
  EXPECT_EQ(s.LogInputCount, 0);
  EXPECT_EQ(s.InputSelect, 2);
}

// The boxes show the flags as they stand at each showing, cleared ones included: after a
// device pick the box of an input no longer logged is not left ticked.
TEST(LogSetup, BoxesAreClearedWithTheirFlags) {
  // Inputs 0 and 3 and the temperature are switched on for one model, then another model is
  // picked. The boxes must show the state after the pick, input 0 alone, and not what was ticked
  // before.
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  logtest::Configure(b, {0, 3}, true);
  b.Choose("QV7790");
  std::vector<int> values;
  // Starts at a value no box has here, so a hook that did not run cannot pass for a cleared box.
  int temperature = -1;
  b.app.on_modal = [&](tk::Form&) {
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    for (int i = 0; i < 4; ++i) values.push_back(d.chkInput(i).value());
    temperature = d.chkLogTemp.value();
  };
  b.w().cmdSetupDlog.Click();
  EXPECT_EQ(values, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(temperature, 0);
}

// The dialog opens at the time plot window's corner on the screen, where the port dialog opens.
TEST(LogSetup, OpensWhereThePortDialogOpens) {
  // Both windows are moved first so that the main window's offset counts: the dialog must lie
  // right of 1200 and more than a caption's height below 900. A position taken relative to the
  // main window would fail this.
  DeviceBench b;
  b.w().Move(1200, 900, 15000, 11000);
  b.data().Move(0, 0, 9000, 6000);
  const ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
  const ui::frmPort& port = ui::Handlers(forms::WindowsOf(b.p).frmPort());
  EXPECT_EQ(d.left(), port.left());
  EXPECT_EQ(d.top(), port.top());
  EXPECT_GT(d.left(), 1200.0f);
  EXPECT_GT(d.top(), 900.0f + tk::HeadlessApp::kCaption);
}

TEST(LogSetup, CloseBoxHidesAndKeepsTheDialog) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  ui::frmLogSetup* seen = nullptr;
  // UserClose returns false when the form stays loaded. The dialog's address is kept to show later
  // that the next showing uses the same object.
  b.app.on_modal = [&](tk::Form& f) {
    seen = &ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    forms::WindowsOf(b.p).frmLogSetup().chkInput(2).Click();
    EXPECT_FALSE(f.UserClose()) << "the close box does not unload it";
  };
  b.w().cmdSetupDlog.Click();
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(b.p.windows->IsLoaded("frmLogSetup"));
  EXPECT_FALSE(seen->visible());
  EXPECT_TRUE(b.p.state.LogInputEnabled[2]) << "the box set its flag";
  // Without this the second showing would run the hook again and click box 2 back off.
  b.app.on_modal = nullptr;
  b.w().cmdSetupDlog.Click();
  EXPECT_EQ(&forms::WindowsOf(b.p).frmLogSetup(), seen) << "the same dialog again";
}

// Leaving the dialog without OK keeps what the boxes show: their flags are set as they are
// clicked, so the input list follows them too, and "Log Data" records the boxes ticked, the
// inputs and the temperature alike.
struct LeaveCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*leave)(tk::Form&);
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LogSetupLeaveTest : public testing::TestWithParam<LeaveCase> {};

TEST_P(LogSetupLeaveTest, TheInputListFollowsTheBoxes) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  ProgramState& s = b.p.state;
  b.app.on_modal = [&](tk::Form& f) {
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    // The device pick has already ticked input 0, so clicking box 2 makes the list 0, 2. OK is not
    // pressed; the list must be brought up to date by the way of leaving.
    d.chkInput(2).Click();
    d.chkLogTemp.Click();
    GetParam().leave(f);
    EXPECT_FALSE(d.visible());
  };
  b.w().cmdSetupDlog.Click();
  EXPECT_TRUE(b.p.windows->IsLoaded("frmLogSetup"));
  EXPECT_TRUE(s.LogTemperature);
  EXPECT_EQ(s.LogInputCount, 2);
  EXPECT_EQ(s.LogInputList[1], 0);
  EXPECT_EQ(s.LogInputList[2], 2);
  EXPECT_EQ(LoggedInputs(s), (std::vector<int16_t>{0, 2})) << "the log's columns";

  // The next showing ticks the same boxes, and leaving again with one box keeps it alone.
  b.app.on_modal = [&](tk::Form& f) {
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    EXPECT_EQ(d.chkInput(2).value(), 1);
    // This click unticks input 0. Input 2 alone remains and moves from entry 2 of the list to
    // entry 1.
    d.chkInput(0).Click();
    GetParam().leave(f);
  };
  b.w().cmdSetupDlog.Click();
  EXPECT_EQ(s.LogInputCount, 1);
  EXPECT_EQ(s.LogInputList[1], 2);
  EXPECT_EQ(LoggedInputs(s), (std::vector<int16_t>{2}));
}

INSTANTIATE_TEST_SUITE_P(Ways, LogSetupLeaveTest,
                         testing::Values(LeaveCase{"CloseBox", [](tk::Form& f) { f.UserClose(); }},
                                         LeaveCase{"Escape", [](tk::Form& f) { f.UserEscape(); }}),
                         [](const testing::TestParamInfo<LeaveCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
