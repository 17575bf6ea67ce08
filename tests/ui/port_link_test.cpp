// The parallel link as the user reaches it: the port dialog, the Interface menu's item, the two
// label pop-ups and the address pop-up, on the headless toolkit with fake or simulated ports.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/hex.h"
#include "core/program.h"
#include "forms/windows.h"
#include "links/frames.h"
#include "links/link_fixture.h"
#include "links/port_access_fakes.h"
#include "platform/tracing_port_io.h"
#include "program_rig.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_port.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace {

namespace fs = std::filesystem;

const test::FakeSysInfo kLinux{"Linux", 0, 6.01f, 0};
const test::FakeSysInfo kWinXP{"Windows", 2, 5.01f, 2600};
const test::FakeSysInfo kWin98{"Windows", 1, 4.1f, 2222};

const std::string kGiveioKey = "SYSTEM\\CurrentControlSet\\Services\\giveio";

// A program on the headless toolkit started in a fresh working directory, its port access a
// fake that records each claim (or, with UseBench, the simulated bench's port).
class PortLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    workdir_.emplace("ze_port_link");
    clock_.record = false;
  }
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  const std::filesystem::path& dir() const { return workdir_->path(); }

  // Starts the program with `settings` as its settings file (none when empty). Messages of the
  // load step are kept in `load_messages`, then cleared.
  Program& Start(const std::string& settings = "") {
    if (!settings.empty()) std::ofstream("ZephrinEval.cfg", std::ios::binary) << settings;
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.port_access = access_override_ != nullptr ? access_override_ : &access_;
    os.registry = &registry_;
    os.processes = &processes_;
    os.program_folder = dir().string();
    test::StartProgram(p_, app_, os);
    load_messages_ = app_.messages;
    app_.messages.clear();
    return *p_;
  }
  ui::mdiAnalyzer& w() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  ui::frmPort& dialog() { return ui::Handlers(forms::WindowsOf(*p_).frmPort()); }

  // Answers the next port dialog with `entry` and `button` ("OK", "Cancel" or "close box").
  // What the dialog showed when it came up goes to `shown_`.
  void AnswerDialog(const std::string& entry, const std::string& button) {
    app_.on_modal = [this, entry, button](tk::Form& f) {
      auto& d = static_cast<ui::frmPort&>(f);
      shown_ = d.txtUser.text();
      d.txtUser.SetTextFromUser(entry);
      if (button == "OK") {
        d.cmdOK.Click();
      } else if (button == "Cancel") {
        d.cmdCancel.Click();
      } else {
        EXPECT_FALSE(d.UserClose()) << "the close box hides the dialog, it does not unload it";
      }
    };
  }

  void ExpectParallelShown(const std::string& port_text) {
    EXPECT_EQ(w().txtInterface.text(), "Parallel");
    EXPECT_EQ(w().txtPort.text(), port_text);
    EXPECT_TRUE(w().mnuPort.checked());
    EXPECT_FALSE(w().mnuUSB.checked());
  }

  // As the USB selection leaves things with a card in slot 0.
  void PretendUsbLink() {
    ProgramState& s = p_->state;
    s.LinkKind = Link::kUsb;
    s.UsbReady = true;
    s.UsbAdapterTable[0].Present = true;
    w().mnuUSB.SetChecked(true);
    w().mnuPort.SetChecked(false);
    w().txtInterface.SetText("USB");
    w().txtPort.SetText("Ezusb-0");
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_ = kLinux;
  std::vector<test::Event> port_log_;
  test::RecordingPort port_{port_log_};
  test::FakePortAccess access_{port_};
  platform::PortAccess* access_override_ = nullptr;
  test::FakeRegistry registry_;
  test::FakeProcesses processes_;
  std::unique_ptr<Program> p_;
  std::vector<tk::HeadlessApp::Message> load_messages_;
  std::string shown_;

 private:
  std::optional<TempWorkingDir> workdir_;
};

struct EntryCase {
  const char* name;
  std::string entry;
  int16_t address;
  std::string shown;  // the field after OK and the main window's port field
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class PortEntryTest : public PortLinkTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(PortEntryTest, OkTakesTheHexAddressAndShowsTheParallelLink) {
  const EntryCase& c = GetParam();
  Program& p = Start();
  AnswerDialog(c.entry, "OK");
  w().mnuPort.Click();

  EXPECT_EQ(p.state.PortAddress, c.address);
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  EXPECT_EQ(dialog().txtUser.text(), c.shown) << "OK rewrites the entry in its clean form";
  EXPECT_FALSE(dialog().visible());
  EXPECT_TRUE(p.windows->IsLoaded("frmPort")) << "hidden, not unloaded";
  ExpectParallelShown(c.shown);
  EXPECT_EQ(access_.acquired, (std::vector<uint16_t>{static_cast<uint16_t>(c.address)}));
  EXPECT_EQ(p.os.port, &port_);
  EXPECT_TRUE(app_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortEntryTest,
    testing::Values(EntryCase{"Upper3BC", "3BC", 956, "3BC"},
                    EntryCase{"LeadingZero", "0378", 888, "378"},
                    EntryCase{"Plain278", "278", 632, "278"},
                    EntryCase{"Lower3bc", "3bc", 956, "3BC"},
                    // Only the last four characters count; the register is 16 bits wide.
                    EntryCase{"FiveDigits", "10378", 888, "378"},
                    EntryCase{"HighAddress", "E800", -6144, "E800"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(PortLinkTest, DialogComesUpAtThePlotWindowShowingTheAddress) {
  Program& p = Start("Interface =  1 \r\nPort Address = -32768 \r\n");
  AnswerDialog("", "Cancel");
  w().mnuPort.Click();
  EXPECT_EQ(shown_, "8000") << "the 16-bit pattern, upper case";
  ui::frmPort& d = dialog();
  EXPECT_EQ(d.caption(), "Parallel Port Setup");
  EXPECT_EQ(d.Label1.caption(), "Port Address (Hex)");
  EXPECT_EQ(d.cmdOK.caption(), "OK");
  EXPECT_EQ(d.cmdCancel.caption(), "Cancel");
  // The plot window's corner on the screen: inside the main window's frame, below its title,
  // menu bar and strip.
  const ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());
  using tk::HeadlessApp;
  EXPECT_FLOAT_EQ(d.left(), w().left() + HeadlessApp::kBorder + data.left());
  EXPECT_FLOAT_EQ(d.top(), w().top() + HeadlessApp::kCaption + HeadlessApp::kBorder +
                               HeadlessApp::kMenuBar + w().Picture1.height() + data.top());

  // Each showing reloads the field from the address, whatever was typed before.
  p.state.PortAddress = 888;
  AnswerDialog("", "Cancel");
  w().mnuPort.Click();
  EXPECT_EQ(shown_, "378");
}

TEST_F(PortLinkTest, EmptyEntryKeepsTheDialogOpen) {
  Program& p = Start();
  bool still_open = false;
  app_.on_modal = [&](tk::Form& f) {
    auto& d = static_cast<ui::frmPort&>(f);
    d.txtUser.SetTextFromUser("");
    d.cmdOK.Click();
    still_open = d.visible();
    d.cmdCancel.Click();
  };
  w().mnuPort.Click();
  EXPECT_TRUE(still_open);
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  EXPECT_EQ(p.state.PortAddress, 0);
  EXPECT_TRUE(access_.acquired.empty());
  EXPECT_EQ(w().txtInterface.text(), "NONE");
}

TEST_F(PortLinkTest, ReturnInTheEntryFieldActsAsOk) {
  Program& p = Start();
  app_.on_modal = [](tk::Form& f) {
    auto& d = static_cast<ui::frmPort&>(f);
    d.txtUser.SetTextFromUser("278");
    d.txtUser.KeyDown(65, 0);  // an ordinary key does nothing
    EXPECT_TRUE(d.visible());
    d.txtUser.KeyDown(13, 0);
  };
  w().mnuPort.Click();
  EXPECT_EQ(p.state.PortAddress, 0x278);
  ExpectParallelShown("278");
}

TEST_F(PortLinkTest, AddressZeroMeansNoLink) {
  Program& p = Start("Interface =  1 \r\nPort Address =  888 \r\n");
  AnswerDialog("0", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(p.state.PortAddress, 0);
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  EXPECT_EQ(w().txtInterface.text(), "NONE");
  EXPECT_EQ(w().txtPort.text(), "NONE");
  EXPECT_EQ(access_.acquired, (std::vector<uint16_t>{888})) << "only the load step claimed";
}

// Cancel and the close box change nothing about the link. With the parallel link in use the
// strip shows it (on the 9x family the load step leaves the menu item unchecked; this checks
// it); with another link the strip keeps showing that one.
struct CancelCase {
  const char* name;
  std::string button;
  std::string settings;
  test::FakeSysInfo sysinfo;
  bool usb;  // the USB link is in use when the dialog comes up
  int16_t link_kind;
  std::string interface_text, port_text;
  bool port_checked, usb_checked;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class PortCancelTest : public PortLinkTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(PortCancelTest, LeavesTheLinkAsItWas) {
  const CancelCase& c = GetParam();
  sysinfo_ = c.sysinfo;
  Program& p = Start(c.settings);
  if (c.usb) PretendUsbLink();
  const auto acquired = access_.acquired;
  const int16_t address = p.state.PortAddress;

  AnswerDialog("2F8", c.button);
  w().mnuPort.Click();

  EXPECT_EQ(static_cast<int16_t>(p.state.LinkKind), c.link_kind);
  EXPECT_EQ(p.state.PortAddress, address);
  EXPECT_EQ(w().txtInterface.text(), c.interface_text);
  EXPECT_EQ(w().txtPort.text(), c.port_text);
  EXPECT_EQ(w().mnuPort.checked(), c.port_checked);
  EXPECT_EQ(w().mnuUSB.checked(), c.usb_checked);
  EXPECT_EQ(access_.acquired, acquired) << "nothing is claimed";
  EXPECT_FALSE(dialog().visible());
  EXPECT_TRUE(p.windows->IsLoaded("frmPort"));
}

const char kParallel888[] = "Interface =  1 \r\nPort Address =  888 \r\n";
const char kUsb888[] = "Interface =  2 \r\nPort Address =  888 \r\n";
const char kNone888[] = "Interface =  0 \r\nPort Address =  888 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, PortCancelTest,
    testing::Values(CancelCase{"ParallelOnWin98", "Cancel", kParallel888, kWin98, false, 1,
                               "Parallel", "378", true, false},
                    CancelCase{"ParallelCloseBox", "close box", kParallel888, kLinux, false, 1,
                               "Parallel", "378", true, false},
                    CancelCase{"UsbInUse", "Cancel", kUsb888, kLinux, true, 2, "USB", "Ezusb-0",
                               false, true},
                    // Address 0 with the USB link: the card stays in use.
                    CancelCase{"UsbInUseNoAddress", "Cancel", "Interface =  2 \r\n", kLinux, true,
                               2, "USB", "Ezusb-0", false, true},
                    CancelCase{"NoLink", "close box", kNone888, kLinux, false, 0, "NONE", "NONE",
                               false, false}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(PortLinkTest, OkOnUsbSwitchesToTheParallelLink) {
  Program& p = Start(kUsb888);
  PretendUsbLink();
  AnswerDialog("378", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  ExpectParallelShown("378");
}

TEST_F(PortLinkTest, SavedParallelLinkIsClaimedAtLoad) {
  Program& p = Start(kParallel888);
  EXPECT_EQ(access_.acquired, (std::vector<uint16_t>{888}));
  EXPECT_EQ(p.os.port, &port_);
  EXPECT_TRUE(w().mnuPort.checked());
  EXPECT_TRUE(load_messages_.empty());
}

// What OK prepares on each system family.
TEST_F(PortLinkTest, OkPreparesNothingOnThe9xFamily) {
  sysinfo_ = kWin98;
  Program& p = Start();
  AnswerDialog("378", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  EXPECT_EQ(w().txtInterface.text(), "Parallel");
  EXPECT_TRUE(access_.acquired.empty());
  EXPECT_EQ(access_.giveio_calls, 0);
  EXPECT_EQ(registry_.queries, 0);
  EXPECT_TRUE(processes_.commands.empty());
  EXPECT_FALSE(p.state.PortAccessPrepared);
}

TEST_F(PortLinkTest, OkPreparesTheNtDriverOncePerProcess) {
  sysinfo_ = kWinXP;
  registry_.SetNumber(kGiveioKey, "Start", 3);  // installed, start on demand
  Program& p = Start();
  AnswerDialog("378", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(p.state.OsName, "WinXP");
  EXPECT_TRUE(p.state.PortAccessPrepared);
  EXPECT_EQ(processes_.commands.size(), 1u);
  EXPECT_EQ(access_.giveio_calls, 1);
  EXPECT_TRUE(app_.messages.empty());

  AnswerDialog("278", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(p.state.PortAddress, 0x278);
  EXPECT_EQ(processes_.commands.size(), 1u) << "prepared once per process";
  EXPECT_EQ(access_.giveio_calls, 1);
}

TEST_F(PortLinkTest, OkOnLinuxClaimsThePortAtEachAddress) {
  Program& p = Start();
  for (const char* entry : {"378", "278", "378"}) {
    AnswerDialog(entry, "OK");
    w().mnuPort.Click();
  }
  EXPECT_EQ(access_.acquired, (std::vector<uint16_t>{0x378, 0x278, 0x378}));
  EXPECT_EQ(access_.giveio_calls, 0);
  EXPECT_EQ(p.os.port, &port_);
  EXPECT_TRUE(app_.messages.empty());
}

TEST_F(PortLinkTest, FailedClaimShowsTheDriverMessageAndTheProgramGoesOn) {
  Program& p = Start();
  access_.result.failure = platform::PortAccessFailure::kNoPort;
  access_.result.ports = {0x278};
  AnswerDialog("378", "OK");
  w().mnuPort.Click();

  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].title, "Error");
  EXPECT_EQ(app_.messages[0].text,
            "The required I/O drivers could not be installed.\r\n"
            "There is no parallel port at that address (ports found: 278); the parport_pc and "
            "ppdev modules must be loaded.");
  EXPECT_EQ(p.os.port, nullptr);
  // The link stays chosen, as on the NT family; the frames see nothing attached.
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  ExpectParallelShown("378");
  EXPECT_FALSE(dialog().visible());

  // The right address claims the port after all.
  access_.result = {};
  AnswerDialog("278", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(p.os.port, &port_);
  EXPECT_EQ(app_.messages.size(), 1u);
}

TEST_F(PortLinkTest, FailedClaimAtLoadIsReportedOnce) {
  access_.result.failure = platform::PortAccessFailure::kPermission;
  access_.result.device = "/dev/parport0";
  Program& p = Start(kParallel888);
  ASSERT_EQ(load_messages_.size(), 1u);
  EXPECT_EQ(load_messages_[0].title, "Error");
  EXPECT_NE(load_messages_[0].text.find("Permission denied on /dev/parport0"), std::string::npos);
  EXPECT_EQ(w().txtInterface.text(), "Parallel");
  EXPECT_TRUE(forms::WindowsOf(p).frmData().visible()) << "the load step went on";
}

TEST_F(PortLinkTest, InterfaceLabelPopsUpTheInterfaceMenuOnTheRightButton) {
  Program& p = Start();
  w().lblInterface.MouseDown(tk::kLeftButton, 0, 5, 5);
  EXPECT_TRUE(app_.popups.empty());

  AnswerDialog("3BC", "OK");
  app_.on_popup = [](tk::Form&, tk::Menu& m) { return tk::FindMenu(m, "mnuPort"); };
  w().lblInterface.MouseDown(tk::kRightButton, 0, 5, 5);
  EXPECT_EQ(app_.popups, (std::vector<std::string>{"mnuInterface"}));
  EXPECT_EQ(p.state.PortAddress, 0x3BC);
  ExpectParallelShown("3BC");
}

TEST_F(PortLinkTest, PortLabelOnUsbOffersOnlyTheSlotsWithACard) {
  Program& p = Start();
  PretendUsbLink();
  std::vector<bool> enabled;
  app_.on_popup = [&](tk::Form&, tk::Menu& m) {
    enabled.clear();
    for (const tk::Menu* item : m.items()) enabled.push_back(item->enabled());
    return nullptr;
  };
  w().lblPort.MouseDown(tk::kLeftButton, 0, 5, 5);
  EXPECT_TRUE(app_.popups.empty());

  w().lblPort.MouseDown(tk::kRightButton, 0, 5, 5);
  EXPECT_EQ(app_.popups, (std::vector<std::string>{"mnuEzUsb"}));
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, false}));

  // A card found in slot 2 by a later scan is offered from then on.
  p.state.UsbAdapterTable[2].Present = true;
  w().lblPort.MouseDown(tk::kRightButton, 0, 5, 5);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false}));
}

struct AddressItemCase {
  const char* item;
  int16_t address;
  std::string shown;
};
void PrintTo(const AddressItemCase& c, std::ostream* os) { *os << c.item; }

class AddressItemTest : public PortLinkTest, public testing::WithParamInterface<AddressItemCase> {};

// The Port label's pop-up on the parallel (or no) link: each item chooses its port as the
// dialog's OK would.
TEST_P(AddressItemTest, ChoosesThatPort) {
  const AddressItemCase& c = GetParam();
  Program& p = Start();
  app_.on_popup = [&](tk::Form&, tk::Menu& m) { return tk::FindMenu(m, c.item); };
  w().lblPort.MouseDown(tk::kRightButton, 0, 5, 5);
  EXPECT_EQ(app_.popups, (std::vector<std::string>{"mnuPortAddress"}));
  EXPECT_EQ(p.state.PortAddress, c.address);
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  ExpectParallelShown(c.shown);
  EXPECT_EQ(access_.acquired, (std::vector<uint16_t>{static_cast<uint16_t>(c.address)}));
  EXPECT_EQ(p.os.port, &port_);

  // The dialog then comes up with that address.
  AnswerDialog("", "Cancel");
  w().mnuPort.Click();
  EXPECT_EQ(shown_, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, AddressItemTest,
                         testing::Values(AddressItemCase{"mnuPort378", 0x378, "378"},
                                         AddressItemCase{"mnuPort278", 0x278, "278"},
                                         AddressItemCase{"mnuPort3BC", 0x3BC, "3BC"}),
                         [](const testing::TestParamInfo<AddressItemCase>& info) {
                           return std::string(info.param.item);
                         });

TEST_F(PortLinkTest, ExitUnloadsTheHiddenDialog) {
  Program& p = Start();
  AnswerDialog("378", "OK");
  w().mnuPort.Click();
  ASSERT_TRUE(p.windows->IsLoaded("frmPort"));
  w().mnuExit.Click();
  EXPECT_TRUE(p.windows->LoadedForms().empty());
}

struct BenchProposalCase {
  const char* name;
  uint16_t bench_port;   // where the simulated bench answers
  std::string settings;  // the settings file at start
  std::string shown;     // what the dialog's field offers
};

void PrintTo(const BenchProposalCase& c, std::ostream* os) { *os << c.name; }

class BenchProposalTest : public PortLinkTest,
                          public testing::WithParamInterface<BenchProposalCase> {};

// With no address chosen yet (0), the dialog offers the port that exists, where the bench
// answers; OK as offered takes that link. An address chosen before is offered as it is.
TEST_P(BenchProposalTest, DialogOffersThePortThatExists) {
  const BenchProposalCase& c = GetParam();
  sim::BenchConfig config;
  config.bus_timing = false;
  config.port = c.bench_port;
  sim::Bench bench(clock_, config);
  sim::SimPortAccess sim_access(bench);
  access_override_ = &sim_access;
  Program& p = Start(c.settings);
  app_.on_modal = [this](tk::Form& f) {
    auto& d = static_cast<ui::frmPort&>(f);
    shown_ = d.txtUser.text();
    d.cmdOK.Click();
  };
  w().mnuPort.Click();
  EXPECT_EQ(shown_, c.shown);
  EXPECT_TRUE(app_.messages.empty()) << app_.messages[0].text;
  EXPECT_EQ(p.state.PortAddress, HexToInteger(c.shown));
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  ExpectParallelShown(c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BenchProposalTest,
    testing::Values(BenchProposalCase{"FirstStart", 0x378, "", "378"},
                    BenchProposalCase{"MovedBench", 0x2F8, "", "2F8"},
                    BenchProposalCase{"SavedZero", 0x3BC, "Port Address =  0 \r\n", "3BC"},
                    BenchProposalCase{"SavedAddressKept", 0x278,
                                      "Interface =  1 \r\nPort Address =  632 \r\n", "278"}),
    [](const testing::TestParamInfo<BenchProposalCase>& info) {
      return std::string(info.param.name);
    });

// A port access that cannot list its ports leaves the field at the address, 0 at first start.
TEST_F(PortLinkTest, DialogShowsZeroWhenNoPortIsKnown) {
  Start();
  AnswerDialog("", "Cancel");
  w().mnuPort.Click();
  EXPECT_EQ(shown_, "0");
  EXPECT_EQ(p_->state.LinkKind, Link::kNone);
}

// The whole road on the simulated bench: the dialog claims the bench's port through the trace,
// and a gyro frame then crosses it bit by bit.
TEST_F(PortLinkTest, DialogOkReachesTheSimulatedBoardThroughTheTrace) {
  sim::BenchConfig config;
  config.bus_timing = false;
  config.noise = 0;
  sim::Bench bench(clock_, config);
  sim::SimPortAccess sim_access(bench);
  const std::string trace_path = (dir() / "trace.txt").string();
  platform::TracingPortIo trace(trace_path, nullptr);
  ASSERT_TRUE(trace.is_open());
  platform::TracingPortAccess traced(sim_access, trace);
  access_override_ = &traced;
  Program& p = Start("Device = QV7730\r\n");
  bench.SetModelSource([&p] { return std::string_view(p.state.DeviceModel); });

  // The bench answers at 378 only.
  AnswerDialog("2F8", "OK");
  w().mnuPort.Click();
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_NE(app_.messages[0].text.find("ports found: 378"), std::string::npos)
      << app_.messages[0].text;
  // The bench has no kernel modules to load: it says where it answers instead.
  EXPECT_EQ(app_.messages[0].text.find("modules"), std::string::npos) << app_.messages[0].text;
  EXPECT_NE(app_.messages[0].text.find("type 378"), std::string::npos) << app_.messages[0].text;

  AnswerDialog("378", "OK");
  w().mnuPort.Click();
  EXPECT_EQ(app_.messages.size(), 1u);
  ExpectParallelShown("378");
  ASSERT_NE(p.os.port, nullptr);

  GyroFrame(p, static_cast<int16_t>(0x8000));
  std::ifstream in(trace_path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Two writes to select, per clock two writes and one status read, one write to deselect.
  ASSERT_EQ(lines.size(), 2u + 16u * 3u + 1u);
  EXPECT_EQ(lines.front(), "out 0378 3c");
  EXPECT_EQ(lines.back(), "out 0378 3c");
  EXPECT_EQ(lines[4].substr(0, 8), "in 0379 ");
  EXPECT_GT(bench.accesses(), 0);
  p_.reset();  // before the bench and the trace it points at
}

}  // namespace
