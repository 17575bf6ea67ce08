// The adapter card selection as the user reaches it: the saved USB link at start-up, the card
// selection dialog from Interface, USB, and the Port label's EzUsb pop-up, on simulated cards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "forms/windows.h"
#include "links/scripted_ezusb.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"
#include "ui/usb_window_fixture.h"

namespace uiusb {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the card selection from the user's side and compares the resulting link state, main
// window fields and driver traffic. A test typically starts the program with a settings text and
// simulated cards, registers with OnSelect what to do in the dialog, then clicks the USB menu
// item; the registered code runs inside that click, while the dialog is up. Values needed later
// are copied out there. The pop-up test answers through the toolkit's on_popup hook instead. Link
// numbers in the settings are 0 for none, 1 for parallel and 2 for USB.
constexpr char kAppTitle[] = "Zephrin Evaluation";

struct Row {
  bool enabled;
  bool selected;
  std::string device, rev, speed;
};

// Copies the four slot rows by value, so a test can compare them after the dialog has closed.
// Option 4, the None choice, has no text fields and is read separately.
std::vector<Row> Rows(ui::frmUSBselect& d) {
  std::vector<Row> rows;
  for (int slot = 0; slot < 4; ++slot) {
    rows.push_back({d.optUsbPort(slot).enabled(), d.optUsbPort(slot).value(),
                    d.txtDescript0(slot).text(), d.txtDriverRev(slot).text(),
                    d.txtSpeed(slot).text()});
  }
  return rows;
}

MATCHER_P5(IsRow, enabled, selected, device, rev, speed, "") {
  return arg.enabled == enabled && arg.selected == selected && arg.device == device &&
         arg.rev == rev && arg.speed == speed;
}

// A slot without a card: its option is greyed and unselected, and its three texts are blank.
auto EmptyRow() { return IsRow(false, false, "", "", ""); }

struct SpeedCase {
  const char* name;
  bool high_speed;
  // Text expected in the speed column: "2.0" for a high-speed card, "1.1" for a full-speed one.
  std::string shown;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class OneCardTest : public UsbWindowTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(OneCardTest, ListsTheOnlyCardAndOkMakesItTheLink) {
  const SpeedCase& c = GetParam();
  Program& p = Start(Settings("QV7730", 0), CardsAt({2}, c.high_speed));
  std::vector<Row> rows;
  // These start at values the checks below reject, so a dialog whose answer never ran cannot pass.
  bool none_selected = true;
  bool ready = false;
  std::string status = "unset";
  // Only stores the answer; it runs when the menu click further down shows the dialog.
  OnSelect([&](ui::frmUSBselect& d) {
    rows = Rows(d);
    none_selected = d.optUsbPort(4).value();
    ready = p.state.UsbReady;
    status = d.lblScanStatus.caption();
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();

  ASSERT_EQ(modals_, std::vector<std::string>{"frmUSBselect"});
  // The card sits in slot 2, so the third row is filled and the other three must be empty.
  EXPECT_THAT(
      rows, ElementsAre(EmptyRow(), EmptyRow(),
                        IsRow(true, true, "Zephrin USB SPI Adapter", "1.3", c.shown), EmptyRow()));
  EXPECT_FALSE(none_selected);
  EXPECT_TRUE(ready);
  EXPECT_EQ(status, "");
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_EQ(w().txtInterface.text(), "USB");
  EXPECT_EQ(w().txtPort.text(), "Ezusb-2");
  EXPECT_TRUE(w().mnuUSB.checked());
  EXPECT_FALSE(w().mnuPort.checked());
  EXPECT_THAT(Messages(), IsEmpty());
  // The chosen card got the word delay and the static bits (the gyro's, self-test off).
  EXPECT_THAT(usb_.writes, Contains(std::vector<uint8_t>{11, 10}));
  EXPECT_THAT(usb_.writes, Contains(std::vector<uint8_t>{12, 0x60}));
  EXPECT_EQ(card(2).static_bits(), 0x60);
  ui::frmUSBselect& d = ui::Handlers(forms::WindowsOf(p).frmUSBselect());
  EXPECT_FALSE(d.visible());
  EXPECT_TRUE(p.windows->IsLoaded("frmUSBselect")) << "hidden, not unloaded";
  // At the time plot window's corner on the screen: the main window's frame, menu bar and strip
  // lie between the screen and the time plot's client-area position.
  const ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(p).mdiAnalyzer());
  const ui::frmData& data = ui::Handlers(forms::WindowsOf(p).frmData());
  // The form positions are relative to different origins: data.left() counts from the main
  // window's client area, so the window's own left and its border are added to reach the screen.
  // The vertical sum also needs the caption, the menu bar and the height of Picture1.
  EXPECT_FLOAT_EQ(d.left(), w.left() + tk::HeadlessApp::kBorder + data.left());
  EXPECT_FLOAT_EQ(d.top(), w.top() + tk::HeadlessApp::kCaption + tk::HeadlessApp::kBorder +
                               tk::HeadlessApp::kMenuBar + w.Picture1.height() + data.top());
}

INSTANTIATE_TEST_SUITE_P(Table, OneCardTest,
                         testing::Values(SpeedCase{"HighSpeed", true, "2.0"},
                                         SpeedCase{"FullSpeed", false, "1.1"}),
                         [](const testing::TestParamInfo<SpeedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(UsbWindowTest, TwoCardsTheFirstIsTakenAndChoosingTheOtherSendsItTheSetup) {
  Program& p = Start(Settings("QV2410", 2), CardsAt({1, 3}));
  EXPECT_THAT(modals_, IsEmpty()) << "a ready card at start needs no dialog";
  EXPECT_EQ(w().txtPort.text(), "Ezusb-1");

  OnSelect([&](ui::frmUSBselect& d) {
    // With cards in slots 1 and 3 the lower slot is the one taken.
    EXPECT_TRUE(d.optUsbPort(1).value());
    EXPECT_TRUE(d.optUsbPort(3).enabled());
    // Read before the switch, so the checks below can show that the card left behind received
    // nothing.
    const uint8_t card1_delay = card(1).word_delay();
    const uint8_t card1_bits = card(1).static_bits();
    // Values unlike the usual 10 and 0x60 prove that the set-up is sent from the program's current
    // state.
    p.state.UsbWordDelay = 37;
    p.state.UsbStaticBits = 0x48;
    // Drops the traffic of the search, which lets the writes be compared exactly below.
    usb_.Clear();
    d.optUsbPort(3).Click();
    EXPECT_EQ(p.state.CurrentUsbAdapter.DeviceName, "Ezusb-3");
    // Each also accepts an empty list; that something did reach a card is shown by the write check
    // that follows.
    EXPECT_THAT(usb_.opens, Each(std::string("Ezusb-3")));
    // Order matters in this comparison: the word delay goes out first, then the static bits.
    EXPECT_EQ(usb_.writes, (std::vector<std::vector<uint8_t>>{{11, 37}, {12, 0x48}}));
    EXPECT_EQ(card(3).word_delay(), 37);
    EXPECT_EQ(card(3).static_bits(), 0x48);
    EXPECT_EQ(card(1).word_delay(), card1_delay);
    EXPECT_EQ(card(1).static_bits(), card1_bits);
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_EQ(w().txtPort.text(), "Ezusb-3");
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(UsbWindowTest, ACardThatFailsWhenChosenLeavesNoLink) {
  Program& p = Start(Settings("QV2410", 2), CardsAt({1, 3}));
  OnSelect([&](ui::frmUSBselect& d) {
    // Armed once the dialog is up, so the start and the search before it run with a working card.
    card(3).FailWriteAfter(1);
    // The static bits are the second setting sent, so an unchanged value shows that the sequence
    // ended at the failure.
    const uint8_t bits = card(3).static_bits();
    d.optUsbPort(3).Click();
    EXPECT_FALSE(p.state.UsbReady);
    EXPECT_EQ(card(3).static_bits(), bits) << "nothing more is sent once the card failed";
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();
  // One message in all: confirming with OK afterwards adds no second one.
  EXPECT_THAT(Messages(), ElementsAre("Error Setting up SPI"));
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  EXPECT_EQ(w().txtInterface.text(), "NONE");
  EXPECT_EQ(w().txtPort.text(), "NONE");
  EXPECT_FALSE(w().mnuUSB.checked());
}

TEST_F(UsbWindowTest, NoneThenACardAgainLeavesTheCardUnusableUntilTheNextSearch) {
  Program& p = Start(Settings("QV7790", 2), CardsAt({0}));
  ASSERT_EQ(w().txtInterface.text(), "USB");
  OnSelect([&](ui::frmUSBselect& d) {
    // Cleared first, so a true value below can only come from choosing None.
    p.state.StopRequest = false;
    d.optUsbPort(4).Click();
    EXPECT_FALSE(p.state.UsbReady);
    EXPECT_TRUE(p.state.StopRequest) << "None ends a running loop";
    usb_.Clear();
    d.optUsbPort(0).Click();
    EXPECT_FALSE(p.state.UsbReady);
    // The recorder notes the code of every request, whatever its kind, so an empty list means that
    // no request reached the driver.
    EXPECT_THAT(usb_.codes, IsEmpty()) << "the sends do nothing without a ready card";
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  EXPECT_EQ(w().txtInterface.text(), "NONE");
  EXPECT_EQ(w().txtPort.text(), "NONE");
  EXPECT_FALSE(w().mnuUSB.checked());
  EXPECT_FALSE(w().mnuPort.checked());

  // The next showing searches again and finds the card usable.
  OnSelect([](ui::frmUSBselect& d) { d.cmdOK.Click(); });
  w().mnuUSB.Click();
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_EQ(w().txtPort.text(), "Ezusb-0");
}

TEST_F(UsbWindowTest, SearchAfterTheCardLeftSelectsNone) {
  Program& p = Start(Settings("QV7790", 2), CardsAt({0}));
  OnSelect([&](ui::frmUSBselect& d) {
    // A failed ASSERT leaves only this lambda, and the test body goes on after the menu click.
    ASSERT_TRUE(d.optUsbPort(0).value());
    // The dialog still lists the card at this point; the Find button's new search is what clears
    // the row and moves the selection to None.
    cards_->Unplug(0);
    d.cmdFindEzUsb.Click();
    EXPECT_FALSE(d.optUsbPort(0).enabled());
    EXPECT_EQ(d.txtDescript0(0).text(), "");
    EXPECT_TRUE(d.optUsbPort(4).value());
    EXPECT_EQ(d.lblScanStatus.caption(), "No adapter card found.");
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();
  EXPECT_FALSE(p.state.UsbReady);
  EXPECT_EQ(w().txtPort.text(), "NONE");
}

TEST_F(UsbWindowTest, QV7720RefusesTheUsbLinkWithoutOpeningTheDialog) {
  Program& p = Start(Settings("QV7720", 1), CardsAt({0}));
  ASSERT_EQ(w().txtInterface.text(), "Parallel");
  w().mnuUSB.Click();
  // Stops the test here if no message came, since the next lines index the first one.
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].text,
            "\r\nThis program cannot use the usb port when the QV7720 device is selected.\r\n\r\n");
  EXPECT_EQ(app_.messages[0].title, kAppTitle);
  EXPECT_THAT(modals_, IsEmpty());
  EXPECT_FALSE(p.windows->IsLoaded("frmUSBselect"));
  // No open was even tried: the model is refused before any search for cards.
  EXPECT_THAT(usb_.opens, IsEmpty());
  EXPECT_EQ(p.state.LinkKind, Link::kParallel);
  EXPECT_EQ(w().txtInterface.text(), "Parallel");
  // The settings text gives the port address as decimal 888, and the field shows it in hex: 3 *
  // 256 + 7 * 16 + 8 = 888.
  EXPECT_EQ(w().txtPort.text(), "378");
}

struct CloseCase {
  const char* name;
  bool close_box;
  bool card;
  // Expected link after closing: 2 with a card, 0 without, whichever way the dialog was closed.
  int16_t link_kind;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseTest : public UsbWindowTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, CloseBoxConfirmsLikeOk) {
  const CloseCase& c = GetParam();
  Program& p = Start(Settings("QV2450", 0), c.card ? CardsAt({0}) : CardsAt({}));
  OnSelect([&](ui::frmUSBselect& d) {
    if (c.close_box) {
      EXPECT_FALSE(d.UserClose()) << "the close box hides the dialog, it does not unload it";
    } else {
      d.cmdOK.Click();
    }
    EXPECT_FALSE(d.visible());
  });
  w().mnuUSB.Click();
  // The state holds an enum and the table a plain number, hence the cast.
  EXPECT_EQ(static_cast<int16_t>(p.state.LinkKind), c.link_kind);
  EXPECT_EQ(w().txtInterface.text(), c.card ? "USB" : "NONE");
  EXPECT_TRUE(p.windows->IsLoaded("frmUSBselect"));
}

INSTANTIATE_TEST_SUITE_P(Table, CloseTest,
                         testing::Values(CloseCase{"OkWithCard", false, true, 2},
                                         CloseCase{"CloseBoxWithCard", true, true, 2},
                                         CloseCase{"OkWithoutCard", false, false, 0},
                                         CloseCase{"CloseBoxWithoutCard", true, false, 0}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                           return std::string(info.param.name);
                         });

// No card to choose, for each reason the driver gives: the dialog says why under the list and
// shows no message box.
struct ReasonCase {
  const char* name;
  // Reported by the recording driver in place of the inner driver's own error.
  platform::EzUsbOpenError error;
  std::string status;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class NoCardReasonTest : public UsbWindowTest, public testing::WithParamInterface<ReasonCase> {};

TEST_P(NoCardReasonTest, TheDialogSaysWhyNoCardCanBeChosen) {
  const ReasonCase& c = GetParam();
  usbtest::ScriptedEzUsb empty_bus;  // nothing answers any device name
  Program& p = Start(Settings("QV7730", 0), CardsAt({}), &empty_bus);
  // Set after Start, so only the search made by the dialog sees this reason. Opens still go to the
  // empty bus; the override changes just the error that is reported.
  usb_.open_error = c.error;
  std::vector<Row> rows;
  bool none_selected = false;
  std::string status;
  OnSelect([&](ui::frmUSBselect& d) {
    rows = Rows(d);
    none_selected = d.optUsbPort(4).value();
    status = d.lblScanStatus.caption();
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();
  // Each would also pass on rows that were never filled; none_selected, which starts false, shows
  // that the answer ran.
  EXPECT_THAT(rows, Each(EmptyRow()));
  EXPECT_TRUE(none_selected);
  EXPECT_EQ(status, c.status);
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  EXPECT_EQ(w().txtPort.text(), "NONE");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoCardReasonTest,
    testing::Values(
        ReasonCase{"NoCard", platform::EzUsbOpenError::kNoDevice, "No adapter card found."},
        ReasonCase{"NoPermission", platform::EzUsbOpenError::kPermission,
                   "An adapter card is present but this user may not open it: install the udev "
                   "rule (see Help) and replug the card."},
        ReasonCase{"Busy", platform::EzUsbOpenError::kBusy,
                   "Another program is using the adapter card."},
        ReasonCase{"NoUsbLibrary", platform::EzUsbOpenError::kUnavailable,
                   "USB access is not available on this system."}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

TEST_F(UsbWindowTest, ACardWhoseBoardInformationFailsIsNotOffered) {
  Program& p = Start(Settings("QV7730", 0), CardsAt({0}));
  // Set after a start without a link, so the failure is left for the search that the menu click
  // triggers.
  card(0).FailReadAfter(1);  // the firmware revision of the scan
  std::string status;
  bool offered = true;
  OnSelect([&](ui::frmUSBselect& d) {
    status = d.lblScanStatus.caption();
    offered = d.optUsbPort(0).enabled();
    d.cmdOK.Click();
  });
  w().mnuUSB.Click();
  // Unlike the cases without a card, a failed read brings up a message box as well as the status
  // text.
  EXPECT_THAT(Messages(), ElementsAre("Error getting Board Info"));
  EXPECT_FALSE(offered);
  EXPECT_EQ(status, "An adapter card answered but its board information could not be read.");
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
}

// A saved USB link at start: a ready card is taken without a dialog; otherwise the dialog comes
// up once, and what it ends with is the link.
TEST_F(UsbWindowTest, StartWithACardTakesItWithoutTheDialog) {
  Program& p = Start(Settings("QV7730", 2), CardsAt({3}));
  EXPECT_THAT(load_messages_, IsEmpty());
  // Start clears the list of modal showings before it returns, so whether the form was loaded is
  // what tells that no dialog came up.
  EXPECT_FALSE(p.windows->IsLoaded("frmUSBselect"));
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_EQ(w().txtInterface.text(), "USB");
  EXPECT_EQ(w().txtPort.text(), "Ezusb-3");
  EXPECT_TRUE(w().mnuUSB.checked());
}

TEST_F(UsbWindowTest, StartWithoutACardShowsTheDialogOnceAndFallsBackToNoLink) {
  // No answer is registered, so the toolkit closes the dialog by its close box, which confirms the
  // selected None.
  Program& p = Start(Settings("QV7730", 2), CardsAt({}));
  EXPECT_THAT(load_messages_, IsEmpty());
  EXPECT_TRUE(p.windows->IsLoaded("frmUSBselect"));
  EXPECT_FALSE(forms::WindowsOf(p).frmUSBselect().visible());
  EXPECT_EQ(p.state.LinkKind, Link::kNone);
  EXPECT_EQ(w().txtInterface.text(), "NONE");
  EXPECT_EQ(w().txtPort.text(), "NONE");
  EXPECT_FALSE(w().mnuUSB.checked());
}

TEST_F(UsbWindowTest, ACardPluggedWhileTheStartDialogIsUpIsFoundBySearch) {
  bool shown = false;
  // Registered before Start, because the dialog comes up while the program is still loading. The
  // answer may use cards_, which Start fills before it launches the program, but p does not exist
  // yet.
  OnSelect([&](ui::frmUSBselect& d) {
    shown = true;
    EXPECT_TRUE(d.optUsbPort(4).value());
    // Another kind than the FIFO4 cards of CardsAt, so the "MCP" checked at the end can only come
    // from this card.
    cards_->Plug(2, sim::UsbCardKind::kMcp);
    d.cmdFindEzUsb.Click();
    EXPECT_TRUE(d.optUsbPort(2).value());
    EXPECT_EQ(d.lblScanStatus.caption(), "");
    d.cmdOK.Click();
  });
  Program& p = Start(Settings("QV7730", 2), CardsAt({}));
  EXPECT_TRUE(shown);
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_EQ(w().txtInterface.text(), "USB");
  EXPECT_EQ(w().txtPort.text(), "Ezusb-2");
  EXPECT_EQ(p.state.CurrentUsbAdapter.BoardKind, "MCP");
}

// The Port label's pop-up on the USB link: only the slots with a card are offered, and an item
// switches the card by its slot record alone, with the model's adapter presets.
struct PopupCase {
  const char* model;
  // The data polarity the model's presets must restore.
  bool polarity;
  uint8_t static_bits;  // the self-test lines as the model's set-up leaves them
};

void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.model; }

class EzUsbPopupTest : public UsbWindowTest, public testing::WithParamInterface<PopupCase> {};

TEST_P(EzUsbPopupTest, ChoosingASlotSwitchesTheCardWithoutAScan) {
  const PopupCase& c = GetParam();
  Program& p = Start(Settings(c.model, 2), CardsAt({0, 2}));
  ASSERT_EQ(w().txtPort.text(), "Ezusb-0");
  // Baseline for the old card; the switch must not add a single transfer to it.
  const int64_t card0_transfers = card(0).transfers();
  // Both values are set away from the presets, 99 instead of 10 and the opposite polarity, so the
  // checks below fail if the presets are not applied.
  p.state.UsbWordDelay = 99;
  p.state.UsbDataPolarity = !c.polarity;

  std::vector<bool> enabled;
  // Stands in for the user: it notes which items are enabled, then returns the one to choose.
  app_.on_popup = [&](tk::Form&, tk::Menu& m) {
    for (const tk::Menu* item : m.items()) enabled.push_back(item->enabled());
    return tk::FindMenu(m, "mnuEzUsb2");
  };
  w().lblPort.MouseDown(tk::kRightButton, 0, 5, 5);

  EXPECT_EQ(app_.popups, std::vector<std::string>{"mnuEzUsb"});
  // One entry per slot: cards are in 0 and 2, so items 1 and 3 are greyed.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(w().txtPort.text(), "Ezusb-2");
  EXPECT_EQ(p.state.CurrentUsbAdapter.DeviceName, "Ezusb-2");
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_TRUE(p.state.UsbReady);
  EXPECT_EQ(p.state.UsbDataPolarity, c.polarity);
  EXPECT_EQ(p.state.UsbWordDelay, 10);
  EXPECT_EQ(p.state.UsbSpiChipSelect, 1);
  // No scan and nothing for the old card; the model's set-up drives the self-test lines, now
  // on the new card's static bits.
  EXPECT_EQ(usb_.Count(ez::kGetDeviceDescriptor), 0);
  EXPECT_EQ(card(0).transfers(), card0_transfers);
  EXPECT_THAT(usb_.opens, Each(std::string("Ezusb-2")));
  EXPECT_EQ(card(2).static_bits(), c.static_bits);
  EXPECT_THAT(Messages(), IsEmpty());
}

// The two models differ in one static bit: 0x68 is 0x60 plus 8.
INSTANTIATE_TEST_SUITE_P(Table, EzUsbPopupTest,
                         testing::Values(PopupCase{"QV2410", true, 0x68},
                                         PopupCase{"QV7790", false, 0x60}),
                         [](const testing::TestParamInfo<PopupCase>& info) {
                           return std::string(info.param.model);
                         });

// Escape in the card dialog (which has no Cancel button) chooses nothing: whatever the search
// found, the link, its card and the main window's fields stay as they were.
class EscapeTest : public UsbWindowTest, public testing::WithParamInterface<int16_t> {};

TEST_P(EscapeTest, EscapeKeepsTheLinkItHad) {
  const int16_t link_kind = GetParam();
  Program& p = Start(Settings("QV7790", link_kind), CardsAt({0}));
  // Taken before the dialog opens, as the values that Escape has to leave in place.
  const std::string interface = w().txtInterface.text(), port = w().txtPort.text();
  const bool port_checked = w().mnuPort.checked();
  const bool ready = p.state.UsbReady;
  const int16_t index = p.state.UsbAdapterIndex;
  OnSelect([](ui::frmUSBselect& d) {
    // The search has already selected a card by now, so keeping the old link means discarding a
    // live selection, not an empty one.
    EXPECT_TRUE(d.optUsbPort(0).value()) << "the search found the card";
    d.UserEscape();
    EXPECT_FALSE(d.visible());
  });
  w().mnuUSB.Click();
  EXPECT_EQ(static_cast<int16_t>(p.state.LinkKind), link_kind);
  EXPECT_EQ(p.state.UsbReady, ready);
  EXPECT_EQ(p.state.UsbAdapterIndex, index);
  EXPECT_EQ(w().txtInterface.text(), interface);
  EXPECT_EQ(w().txtPort.text(), port);
  EXPECT_EQ(w().mnuPort.checked(), port_checked);
  // Holds for both parameters, since neither starts on the USB link.
  EXPECT_FALSE(w().mnuUSB.checked());
  EXPECT_TRUE(p.windows->IsLoaded("frmUSBselect"));
}

// No saved link and the parallel port; a start on USB is not part of this table.
INSTANTIATE_TEST_SUITE_P(NoneAndParallel, EscapeTest, testing::Values(0, 1));

TEST_F(UsbWindowTest, UsbAfterTheParallelPortMovesTheSelfTestDriveToTheCard) {
  Program& p = Start(Settings("QV7790", 1), CardsAt({0}));
  ASSERT_EQ(w().txtInterface.text(), "Parallel");
  // Switched on while the parallel port is the link, so the drive has to be worked out again when
  // the link changes.
  w().ckSelfTestNeg.SetValue(1);
  ASSERT_EQ(p.state.SelfTestNegBits, 32) << "the parallel port's line";
  OnSelect([](ui::frmUSBselect& d) { d.cmdOK.Click(); });
  w().mnuUSB.Click();
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_TRUE(w().mnuUSB.checked());
  EXPECT_FALSE(w().mnuPort.checked());
  EXPECT_EQ(p.state.SelfTestNegBits, 8) << "the card's static bit 3";
  // The self-test bit 8 joins 32 and 64, the 0x60 of a card with self-test off, which makes 104 or
  // 0x68.
  EXPECT_EQ(card(0).static_bits(), 8 + 32 + 64);
}

}  // namespace
}  // namespace uiusb
