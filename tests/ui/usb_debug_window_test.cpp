// The USB SPI console: its card list, the static bits, channel, polarity and word delay, and the
// manual transfers once and in a loop, on simulated cards whose SPI side answers each word
// inverted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/usb_window_fixture.h"

namespace uiusb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// CommandWithoutCardTest compares the console's message with this text exactly, so a change of
// wording in the console has to be made here too.
constexpr char kSelectFirst[] = "Please Select a Buffer first";

using Bytes = std::vector<uint8_t>;

// Position 0 of the result is the field at `first()`, whatever its index. For the SPI word fields,
// which count from 1, element 0 is therefore word 1.
std::vector<std::string> Texts(const tk::ControlArray<tk::TextBox>& fields) {
  std::vector<std::string> v;
  for (int i = fields.first(); i <= fields.last(); ++i) v.push_back(fields(i).text());
  return v;
}

// Position 0 is CS2 and position 3 is CS5. CSn stands for bit n + 1 of the static bits byte, so
// 0x68 (bits 3, 5 and 6) reads as {1, 0, 1, 1}.
std::vector<int16_t> Boxes(const ui::frmUSBdebug& d) {
  std::vector<int16_t> v;
  for (int i = 2; i <= 5; ++i) v.push_back(d.chkStaticBits(i).value());
  return v;
}

// One high-speed FIFO4 card in slot 0, an accelerometer on the saved USB link.
class ConsoleTest : public UsbWindowTest {
 protected:
  Program& StartWithCard() { return Start(Settings("QV2410", 2), CardsAt({0})); }
  // Words the card clocked out since `from`.
  std::vector<uint16_t> WordsSince(int64_t from) { return card(0).WordsSince(from); }
};

// Both window handlers have to be set before the menu click, because the click runs the selection
// window and the console to their end before it returns. The handlers do the pressing and most of
// the checking.
TEST_F(ConsoleTest, OpeningFromTheDebugButtonListsTheCardSendsTheSetupAndShowsTheReadBack) {
  Program& p = StartWithCard();
  // The console's expectations sit in a callback, which would be skipped without a failure if the
  // console never opened. This flag shows that it ran.
  bool console_seen = false;
  OnSelect([&](ui::frmUSBselect& d) {
    // Bits outside CS2..CS5 go to the card, but the card's report keeps only those four.
    p.state.UsbStaticBits = 0xEF;
    // Drops the traffic of the program's start, so that `writes` below holds just what opening the
    // console sends.
    usb_.Clear();
    d.cmdDebugUsb.Click();
    d.cmdOK.Click();
  });
  OnConsole([&](ui::frmUSBdebug& c) {
    console_seen = true;
    EXPECT_EQ(c.caption(), "USB SPI Card Setup");
    EXPECT_EQ(Texts(c.txtUsbPort), (std::vector<std::string>{"FIFO4 - 0", "None", "None", "None"}));
    EXPECT_EQ(Texts(c.txtDescript0),
              (std::vector<std::string>{"Zephrin USB SPI Adapter", "", "", ""}));
    EXPECT_EQ(Texts(c.txtDescript1), (std::vector<std::string>{"FIFO4 SPI", "", "", ""}));
    EXPECT_EQ(Texts(c.txtDriverRev), (std::vector<std::string>{"1.3", "", "", ""}));
    EXPECT_EQ(Texts(c.txtSpeed), (std::vector<std::string>{"2.0", "", "", ""}));
    EXPECT_TRUE(c.optUsbPort(0).enabled());
    for (int slot = 1; slot <= 3; ++slot) EXPECT_FALSE(c.optUsbPort(slot).enabled()) << slot;
    EXPECT_TRUE(c.optUsbPort(0).value());
    EXPECT_TRUE(c.frameSPIsetup.enabled());
    EXPECT_TRUE(c.frameManual.enabled());
    // The scan's firmware command, then static bits and delay, then the setup read twice.
    EXPECT_EQ(usb_.writes, (std::vector<Bytes>{{0}, {12, 0xEF}, {11, 10}, {1}, {1}}));
    EXPECT_EQ(c.txtLoopDelay.text(), "10");
    // The state takes the byte read back, not the one sent: 0xEF is 1110 1111, and keeping bits 3
    // to 6 leaves 0110 1000, which is 0x68.
    EXPECT_EQ(p.state.UsbStaticBits, 0x68);
    EXPECT_EQ(Boxes(c), (std::vector<int16_t>{1, 0, 1, 1})) << "CS2, CS4 and CS5 of 0x68";
    EXPECT_EQ(c.cmdPolarity.caption(), "Pos");
    EXPECT_TRUE(c.optSpiChan(1).value());
    EXPECT_EQ(c.lblScanStatus.caption(), "");
    c.cmdExit.Click();
    EXPECT_FALSE(c.visible());
  });
  w().mnuUSB.Click();
  EXPECT_TRUE(console_seen);
  // The order matters here: the console has to come up after the selection window, and each of
  // them once.
  EXPECT_EQ(modals_, (std::vector<std::string>{"frmUSBselect", "frmUSBdebug"}));
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_EQ(p.state.LinkKind, Link::kUsb);
  EXPECT_TRUE(p.windows->IsLoaded("frmUSBdebug")) << "hidden, not unloaded";
}

// Option 4 is "None", the choice that stands when no slot holds a card. The empty scan is reported
// in the status label, so no message box may appear.
TEST_F(ConsoleTest, OpeningWithoutACardOffersNothing) {
  Program& p = Start(Settings("QV7730", 0), CardsAt({}));
  WithConsole([&](ui::frmUSBdebug& c) {
    EXPECT_EQ(Texts(c.txtUsbPort), (std::vector<std::string>(4, "None")));
    for (int slot = 0; slot <= 3; ++slot) EXPECT_FALSE(c.optUsbPort(slot).enabled()) << slot;
    EXPECT_TRUE(c.optUsbPort(4).value());
    EXPECT_FALSE(c.frameSPIsetup.enabled());
    EXPECT_FALSE(c.frameManual.enabled());
    EXPECT_EQ(c.lblScanStatus.caption(), "No adapter card found.");
  });
  EXPECT_FALSE(p.state.UsbReady);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ConsoleTest, CloseBoxHidesTheConsole) {
  Program& p = StartWithCard();
  WithConsole([&](ui::frmUSBdebug& c) {
    // A false return means that the close was turned down. The form hides instead and stays
    // loaded, as it does after Exit.
    EXPECT_FALSE(c.UserClose());
    EXPECT_FALSE(c.visible());
  });
  EXPECT_TRUE(p.windows->IsLoaded("frmUSBdebug"));
}

TEST_F(ConsoleTest, ActivationShowsTheChannelAndPolarityAndTheButtonsChangeThem) {
  Program& p = StartWithCard();
  // Channel and polarity are set before the console opens, because the test is about the controls
  // picking them up from the state when the window is activated.
  p.state.UsbSpiChipSelect = 3;
  p.state.UsbDataPolarity = false;
  WithConsole([&](ui::frmUSBdebug& c) {
    EXPECT_TRUE(c.optSpiChan(3).value());
    EXPECT_EQ(c.cmdPolarity.caption(), "Neg");
    c.cmdPolarity.Click();
    EXPECT_EQ(c.cmdPolarity.caption(), "Pos");
    EXPECT_TRUE(p.state.UsbDataPolarity);
    c.optSpiChan(4).Click();
    EXPECT_EQ(p.state.UsbSpiChipSelect, 4);
    // Cleared after the channel click, so the check below covers the second polarity click alone.
    // That click takes the polarity back from Pos to Neg.
    usb_.Clear();
    c.cmdPolarity.Click();
    EXPECT_EQ(c.cmdPolarity.caption(), "Neg");
    EXPECT_FALSE(p.state.UsbDataPolarity);
    EXPECT_THAT(usb_.codes, IsEmpty()) << "channel and polarity travel with the next transfer";
    c.cmdWriteSpi.Click();
  });
  // The last transfer is the Write pressed at the end of the handler. It has to carry channel 4
  // and the negative polarity, although neither click sent anything by itself.
  EXPECT_EQ(target_.channels.back(), 4);
  EXPECT_FALSE(target_.polarities.back());
}

struct CountCase {
  const char* name;
  // Typed as the user would, so it may hold spaces, fractions or no number at all.
  std::string entry;
  // How many words the card has to clock out for one Write.
  int words;
  // What the count field reads after the Write, once the entry has been replaced by the count in
  // use.
  std::string shown;
};

// GoogleTest finds this overload through the type's namespace and uses it in failure output.
// Without it the parameter would be printed as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class WordCountTest : public ConsoleTest, public testing::WithParamInterface<CountCase> {};

TEST_P(WordCountTest, TheCountIsRoundedAndLimitedToOneToSixteen) {
  const CountCase& c = GetParam();
  StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    // The card's word counter runs on from the start, so the test measures from here and not from
    // zero.
    const int64_t before = card(0).words_sent();
    d.txtNumWords.SetTextFromUser(c.entry);
    d.cmdWriteSpi.Click();
    EXPECT_EQ(WordsSince(before).size(), static_cast<size_t>(c.words));
    EXPECT_EQ(d.txtNumWords.text(), c.shown);
    // Blank words within the count are sent as 0 and come back inverted as FFFF. Fields past the
    // count have to be empty: with a count of 3, fields 1 to 3 show "0" and "FFFF" and fields 4 to
    // 16 show nothing.
    for (int k = 1; k <= 16; ++k) {
      EXPECT_EQ(d.txtWriteSpi(k).text(), k <= c.words ? "0" : "") << k;
      EXPECT_EQ(d.txtReadSpi(k).text(), k <= c.words ? "FFFF" : "") << k;
    }
  });
  EXPECT_THAT(Messages(), IsEmpty());
}

// Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The limits apply too: 20 and
// 300 end at 16, while 0, -3 and text without a number end at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, WordCountTest,
    testing::Values(CountCase{"Twenty", "20", 16, "16"}, CountCase{"Zero", "0", 1, "1"},
                    CountCase{"Sixteen", "16", 16, "16"}, CountCase{"Three", " 3", 3, "3"},
                    CountCase{"HalfToEven", "2.5", 2, "2"}, CountCase{"HalfUp", "3.5", 4, "4"},
                    // Beyond 8 bits either way: limited like any other entry.
                    CountCase{"Negative", "-3", 1, "1"}, CountCase{"Large", "300", 16, "16"},
                    CountCase{"NotANumber", "abc", 1, "1"}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// An empty entry is not treated like "abc", which gives 1. The first Write is needed to make 5 the
// count that the empty entry falls back on.
TEST_F(ConsoleTest, AnEmptyCountKeepsTheLastOne) {
  StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    d.txtNumWords.SetTextFromUser("5");
    d.cmdWriteSpi.Click();
    const int64_t before = card(0).words_sent();
    d.txtNumWords.SetTextFromUser("");
    d.cmdWriteSpi.Click();
    EXPECT_EQ(WordsSince(before).size(), 5u);
    EXPECT_EQ(d.txtNumWords.text(), "5");
  });
}

TEST_F(ConsoleTest, WriteSendsTheHexWordsAndShowsTheReplies) {
  StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    const int64_t before = card(0).words_sent();
    d.txtNumWords.SetTextFromUser("4");
    d.txtWriteSpi(1).SetTextFromUser("8310");
    d.txtWriteSpi(2).SetTextFromUser("");
    d.txtWriteSpi(3).SetTextFromUser("abcd");
    d.txtWriteSpi(4).SetTextFromUser("12345");  // the last four digits count
    d.txtWriteSpi(5).SetTextFromUser("77");     // beyond the count
    d.cmdWriteSpi.Click();
    // The blank second word goes out as 0, and "12345" loses its leading digit. The fifth field's
    // 77 is not sent, as the count is 4.
    EXPECT_THAT(WordsSince(before), ElementsAre(0x8310, 0, 0xABCD, 0x2345));
    const std::vector<std::string> written = Texts(d.txtWriteSpi);
    // Write also rewrites the entry fields in the form it sent: "" becomes "0", "abcd" becomes
    // upper case, and the 77 past the count is erased. Five fields are compared to include that
    // first one past the count.
    EXPECT_THAT(std::vector<std::string>(written.begin(), written.begin() + 5),
                ElementsAre("8310", "0", "ABCD", "2345", ""));
    const std::vector<std::string> read = Texts(d.txtReadSpi);
    // Each reply is the sent word inverted, for instance 8310 gives 7CEF and 2345 gives DCBA.
    EXPECT_THAT(std::vector<std::string>(read.begin(), read.begin() + 5),
                ElementsAre("7CEF", "FFFF", "5432", "DCBA", ""));
  });
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ConsoleTest, SetBitsSendsTheCheckedLinesAndReadShowsTheCardsBits) {
  Program& p = StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    // Checks CS3 and CS5, which are bits 4 and 6: 0x10 + 0x40 is the 0x50 expected in the packet,
    // on the card and in the state.
    for (int i = 2; i <= 5; ++i) d.chkStaticBits(i).SetValue(i == 3 || i == 5 ? 1 : 0);
    usb_.Clear();
    d.cmdSetSpiBits.Click();
    EXPECT_EQ(usb_.writes, (std::vector<Bytes>{{12, 0x50}}));
    EXPECT_EQ(card(0).static_bits(), 0x50);
    EXPECT_EQ(p.state.UsbStaticBits, 0x50);

    // Read shows what the card holds, whatever the boxes showed before.
    for (int i = 2; i <= 5; ++i) d.chkStaticBits(i).SetValue(1);
    // The boxes were all checked just before, so the 0, 1, 0, 1 pattern can come only from the
    // card's 0x50.
    d.cmdReadBits.Click();
    EXPECT_EQ(Boxes(d), (std::vector<int16_t>{0, 1, 0, 1}));
    EXPECT_TRUE(d.optUsbPort(0).value());
  });
  EXPECT_THAT(Messages(), IsEmpty());
}

struct DelayCase {
  const char* name;
  std::string entry;
  // Serves as the packet's data byte, the card's delay and, as decimal text, what the field shows
  // afterwards.
  uint8_t sent;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class DelayEntryTest : public ConsoleTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(DelayEntryTest, EnterSendsTheDelayLimitedToOneTo255) {
  const DelayCase& c = GetParam();
  Program& p = StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    d.txtLoopDelay.SetTextFromUser(c.entry);
    // Cleared after the text is entered and before the first key, so the next check shows that a
    // key other than Enter sends nothing.
    usb_.Clear();
    d.txtLoopDelay.KeyDown(65, 0);  // any key but Enter does nothing
    EXPECT_THAT(usb_.codes, IsEmpty());
    d.txtLoopDelay.KeyDown(tk::kKeyReturn, 0);
    // Command 11 followed by the delay in one byte, which is why the entry has to be limited to
    // 255 before it is sent.
    const std::vector<Bytes> delay_packet = {{11, c.sent}};
    EXPECT_EQ(usb_.writes, delay_packet);
    EXPECT_EQ(card(0).word_delay(), c.sent);
    EXPECT_EQ(d.txtLoopDelay.text(), std::to_string(c.sent));

    // Read shows what the card reports.
    d.txtLoopDelay.SetTextFromUser("");
    // The field was emptied first, so the number it shows now has to come from the read.
    d.cmdReadDelay.Click();
    EXPECT_EQ(d.txtLoopDelay.text(), std::to_string(c.sent));
  });
  EXPECT_EQ(p.state.UsbWordDelay, c.sent);
  EXPECT_THAT(Messages(), IsEmpty());
}

// Rounding is half to even, as for the word count: 12.5 gives 12 and 13.5 gives 14. A leading
// number counts even with text behind it, so "20us" gives 20, while 300 is held at 255 and -4 at
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DelayEntryTest,
    testing::Values(DelayCase{"Above", "300", 255}, DelayCase{"Zero", "0", 1},
                    DelayCase{"NotANumber", "abc", 1}, DelayCase{"Negative", "-4", 1},
                    DelayCase{"Plain", "37", 37}, DelayCase{"HalfToEven", "12.5", 12},
                    DelayCase{"HalfUp", "13.5", 14}, DelayCase{"LeadingNumber", "20us", 20}),
    [](const testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, LoopRepeatsTheWordsUntilStop) {
  Program& p = StartWithCard();
  std::vector<std::string> captions;
  int passes = 0;
  WithConsole([&](ui::frmUSBdebug& d) {
    const int64_t before = card(0).words_sent();
    d.txtNumWords.SetTextFromUser("2");
    d.txtWriteSpi(1).SetTextFromUser("1234");
    d.txtWriteSpi(2).SetTextFromUser("F0");
    captions.push_back(d.cmdLoop.caption());
    // The click on Loop below does not return until the loop has ended, so the test can act during
    // the run only from this yield hook. The same button, clicked again at the third yield, is the
    // Stop.
    app_.on_yield = [&] {
      ++passes;
      captions.push_back(d.cmdLoop.caption());
      // Edits while the loop runs wait for the next Write or Loop.
      d.txtWriteSpi(1).SetTextFromUser("FFFF");
      if (passes == 3) d.cmdLoop.Click();
    };
    d.cmdLoop.Click();
    captions.push_back(d.cmdLoop.caption());
    // The hook refers to the console and to local variables of this test, so it must not outlive
    // them.
    app_.on_yield = nullptr;
    // The Write, then one pass per yield.
    EXPECT_THAT(WordsSince(before),
                ElementsAre(0x1234, 0xF0, 0x1234, 0xF0, 0x1234, 0xF0, 0x1234, 0xF0));
    // EDCB is the inverse of 1234. Had the edit to FFFF reached the running loop, the reply would
    // be 0000.
    EXPECT_EQ(d.txtReadSpi(1).text(), "EDCB");
    EXPECT_EQ(d.txtReadSpi(2).text(), "FF0F");
  });
  // One caption before the loop, one at each of the three yields and one after it.
  EXPECT_EQ(captions, (std::vector<std::string>{"Loop", "Stop", "Stop", "Stop", "Loop"}));
  EXPECT_EQ(passes, 3);
  EXPECT_TRUE(p.state.StopRequest);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ConsoleTest, NoneDuringTheLoopEndsIt) {
  Program& p = StartWithCard();
  int passes = 0;
  WithConsole([&](ui::frmUSBdebug& d) {
    app_.on_yield = [&] {
      // Choosing "None" is the second way to end a loop: no Stop is pressed, and a third yield
      // would show up in the count of passes.
      if (++passes == 2) d.optUsbPort(4).Click();
    };
    d.cmdLoop.Click();
    app_.on_yield = nullptr;
    EXPECT_EQ(d.cmdLoop.caption(), "Loop");
    EXPECT_FALSE(d.frameManual.enabled());
  });
  EXPECT_EQ(passes, 2);
  EXPECT_FALSE(p.state.UsbReady);
  EXPECT_THAT(Messages(), IsEmpty());
}

// Every command that needs a card, after "None": the one message, nothing sent, the console still
// up, and Write, Loop and Set Bits also select "None" again and stop a run.
struct NoCardCase {
  const char* name;
  // The control action under test, run on the open console after "None" was chosen.
  std::function<void(ui::frmUSBdebug&)> press;
  // True when the command has to raise StopRequest as well as show the message.
  bool stops;
};

void PrintTo(const NoCardCase& c, std::ostream* os) { *os << c.name; }

class CommandWithoutCardTest : public ConsoleTest,
                               public testing::WithParamInterface<NoCardCase> {};

TEST_P(CommandWithoutCardTest, ShowsOneMessageAndSendsNothing) {
  const NoCardCase& c = GetParam();
  Program& p = StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    // The card is still plugged in. It is the choice of "None" that makes the commands refuse.
    d.optUsbPort(4).Click();
    // 42 differs from the start delay of 10 and from the 50 typed in the DelayEnter case, so
    // finding it in the delay field proves that the field was refilled from the state.
    p.state.UsbWordDelay = 42;
    // Lowered first, so that a raised flag afterwards can come only from the command pressed.
    p.state.StopRequest = false;
    usb_.Clear();
    const int64_t yields = app_.yields;
    c.press(d);
    EXPECT_THAT(Messages(), ElementsAre(kSelectFirst));
    EXPECT_EQ(app_.messages.at(0).title, "Zephrin Evaluation");
    EXPECT_THAT(usb_.codes, IsEmpty());
    EXPECT_TRUE(d.optUsbPort(4).value());
    EXPECT_EQ(p.state.StopRequest, c.stops);
    EXPECT_EQ(d.cmdLoop.caption(), "Loop");
    EXPECT_EQ(app_.yields, yields) << "no pass of the loop";
    // The three commands that do not stop a run put the stored delay back into the field. For
    // DelayEnter this means that the typed 50 is discarded.
    if (!c.stops) EXPECT_EQ(d.txtLoopDelay.text(), "42");
    EXPECT_TRUE(d.visible()) << "the console stays up after the message";
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandWithoutCardTest,
    testing::Values(
        NoCardCase{"Write", [](ui::frmUSBdebug& d) { d.cmdWriteSpi.Click(); }, true},
        NoCardCase{"Loop", [](ui::frmUSBdebug& d) { d.cmdLoop.Click(); }, true},
        NoCardCase{"SetBits", [](ui::frmUSBdebug& d) { d.cmdSetSpiBits.Click(); }, true},
        NoCardCase{"ReadBits", [](ui::frmUSBdebug& d) { d.cmdReadBits.Click(); }, false},
        NoCardCase{"ReadDelay", [](ui::frmUSBdebug& d) { d.cmdReadDelay.Click(); }, false},
        NoCardCase{"DelayEnter",
                   [](ui::frmUSBdebug& d) {
                     d.txtLoopDelay.SetTextFromUser("50");
                     d.txtLoopDelay.KeyDown(tk::kKeyReturn, 0);
                   },
                   false}),
    [](const testing::TestParamInfo<NoCardCase>& info) { return std::string(info.param.name); });

// A card that stops answering in the middle of a transfer: the adapter's message, then the
// console drops to "None" with its frames disabled; the readback fields keep the last replies.
struct FailureCase {
  const char* name;
  // Presses Loop when true and Write when false.
  bool loop;
  int fail_read;  // the n-th bulk read from the press on fails
  // Yields expected between the press and the end of the run.
  int64_t yields;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class TransferFailureTest : public ConsoleTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(TransferFailureTest, DropsToNone) {
  const FailureCase& c = GetParam();
  Program& p = StartWithCard();
  WithConsole([&](ui::frmUSBdebug& d) {
    d.txtWriteSpi(1).SetTextFromUser("0F0F");
    // A good Write first, to leave F0F0 in the readback field. The word is then changed to 1,
    // whose reply would be FFFE, so the field tells which transfer was the last to succeed.
    d.cmdWriteSpi.Click();
    ASSERT_EQ(d.txtReadSpi(1).text(), "F0F0");
    d.txtWriteSpi(1).SetTextFromUser("1");
    // Armed after the good Write, because the count of reads starts at this call.
    card(0).FailReadAfter(c.fail_read);
    const int64_t yields = app_.yields;
    (c.loop ? d.cmdLoop : d.cmdWriteSpi).Click();
    EXPECT_EQ(app_.yields - yields, c.yields);
    EXPECT_TRUE(d.optUsbPort(4).value());
    EXPECT_FALSE(d.frameSPIsetup.enabled());
    EXPECT_FALSE(d.frameManual.enabled());
    EXPECT_EQ(d.cmdLoop.caption(), "Loop");
    // A loop's first Write succeeded and read the new word's reply.
    EXPECT_EQ(d.txtReadSpi(1).text(), c.loop ? "FFFE" : "F0F0");
  });
  EXPECT_THAT(Messages(), ElementsAre("Error Reading SPI"));
  EXPECT_FALSE(p.state.UsbReady);
  EXPECT_TRUE(p.state.StopRequest);
}

// Each transfer here takes one bulk read. In the loop, read 1 belongs to its opening Write, read 2
// to the first pass and read 3 to the second, so failing the third read ends the run with 2 yields
// counted. A plain Write fails on its first read and does not yield.
INSTANTIATE_TEST_SUITE_P(Table, TransferFailureTest,
                         testing::Values(FailureCase{"Write", false, 1, 0},
                                         FailureCase{"LoopSecondPass", true, 3, 2}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace uiusb
