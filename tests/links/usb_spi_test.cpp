/*
 * Checks the SPI link over USB against a fake driver: which bytes each operation sends to the
 * card, what it takes from the reply, and what it leaves in the program state. A test queues
 * replies or faults on card_, calls an operation with p_, then compares the recorded driver calls,
 * the state and the messages shown. Replies are used up in order, so a test must queue them before
 * the operation that reads them. The parameterized suite runs one fault and one operation per case
 * against a common set of expectations.
 */
#include "links/usb_spi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "links/usb_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using usbtest::Reply;
namespace ez = platform::ezusb;

// A card already chosen: CurrentUsbAdapter names it and UsbReady is set.
class UsbSpiTest : public usbtest::UsbLinkTest {
 protected:
  // Tests change the fake's answers through this reference, so the device name here must be the
  // one the state names, or the open would find no card.
  UsbSpiTest() : card_(AddCard("Ezusb-0")) {
    p_.state.CurrentUsbAdapter.DeviceName = "Ezusb-0";
    p_.state.UsbReady = true;
  }
  // The data of the bulk writes in call order. The fake records a write before it answers, so
  // refused writes are listed too.
  std::vector<std::vector<uint8_t>> Sent() const {
    std::vector<std::vector<uint8_t>> v;
    for (const auto& c : usb_.Ioctls(ez::kBulkWrite)) v.push_back(c.sent);
    return v;
  }
  usbtest::FakeCard& card_;
};

// Words travel high byte first in both directions: 33552 is 0x8310 and goes out as 0x83, 0x10,
// while the reply bytes 0x0A, 0x5C come back as 0x0A5C = 2652.
TEST_F(UsbSpiTest, GyroWordsTravelAsThe13BytePacketAndTheReplyIsReadBack) {
  ProgramState& s = p_.state;
  s.UsbSpiChipSelect = 1;
  s.UsbDataPolarity = true;
  const int32_t words[] = {33552, 34576, 35600, 36624, 33552};
  card_.reads = {{true, {0x0A, 0x5C, 0x08, 0x00, 0x01, 0x02, 0x0F, 0xFF, 0xFF, 0xFF}}};
  std::array<int32_t, 5> in{};
  EXPECT_EQ(UsbSpiTransfer(p_, words, in), 5);
  EXPECT_THAT(in, ElementsAre(2652, 0x0800, 0x0102, 0x0FFF, 0xFFFF));
  // The state keeps the transfer's words for the debug console.
  EXPECT_THAT(s.UsbSpiOut,
              ElementsAre(0, 33552, 34576, 35600, 36624, 33552, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));

  ASSERT_EQ(Sent().size(), 1u);
  // Three header bytes, then two per word: 3 + 2 * 5 = 13. The header holds the polarity code, the
  // chip select and the word count.
  EXPECT_THAT(Sent()[0], ElementsAre(0x0D, 0x01, 0x05, 0x83, 0x10, 0x87, 0x10, 0x8B, 0x10, 0x8F,
                                     0x10, 0x83, 0x10));
  const auto reads = usb_.Ioctls(ez::kBulkRead);
  ASSERT_EQ(reads.size(), 1u);
  // The read asks for exactly two bytes for each word sent.
  EXPECT_EQ(reads[0].out_len, 10u);
  // The state's word arrays count from 1, so element 0 stays 0 and five words fill elements 1 to
  // 5.
  EXPECT_THAT(s.UsbSpiIn, ElementsAre(0, 2652, 0x0800, 0x0102, 0x0FFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0));
  EXPECT_EQ(s.UsbSpiWordCount, 5);
  EXPECT_TRUE(s.UsbReady);
  EXPECT_TRUE(app_.messages.empty());
  // Open, two pipe-table requests with their transfers, close.
  EXPECT_EQ(usb_.calls.front().kind, usbtest::Call::kOpen);
  EXPECT_EQ(usb_.calls.back().kind, usbtest::Call::kClose);
  EXPECT_EQ(usb_.Ioctls().size(), 4u);
  EXPECT_EQ(usb_.OpenHandles(), 0);
}

// The first byte is 13 for true polarity and 14 for false. Chip select is held to 1 to 5 and the
// corrected value is stored back, so 0 becomes 1 and 7 becomes 5. Only the low 16 bits of a word
// are sent: 0x12345 goes out as 0x23, 0x45.
TEST_F(UsbSpiTest, ChipSelectPolarityAndWordBitsInThePacketHeader) {
  const struct {
    uint8_t chip_select;
    bool polarity;
    int32_t word;
    std::vector<uint8_t> packet;
    uint8_t chip_select_after;
  } cases[] = {
      {0, true, 0xFF00, {13, 1, 1, 0xFF, 0x00}, 1},
      {7, false, 0x12345, {14, 5, 1, 0x23, 0x45}, 5},
      {2, false, 0x400, {14, 2, 1, 0x04, 0x00}, 2},
      {5, true, -1, {13, 5, 1, 0xFF, 0xFF}, 5},
  };
  for (const auto& c : cases) {
    // Sent() covers everything since the last clear, so without this the second case would see two
    // packets.
    usb_.calls.clear();
    card_.reads = {{true, {0, 0}}};
    p_.state.UsbSpiChipSelect = c.chip_select;
    p_.state.UsbDataPolarity = c.polarity;
    const int32_t word[] = {c.word};
    UsbSpiTransfer(p_, word, {});
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], c.packet) << int(c.chip_select);
    EXPECT_EQ(p_.state.UsbSpiChipSelect, c.chip_select_after);
  }
}

TEST_F(UsbSpiTest, WordCountIsLimitedTo16AndZeroSendsNothing) {
  card_.reads = {{true, std::vector<uint8_t>(32, 1)}};
  const std::vector<int32_t> twenty(20, 0x1234);
  std::vector<int32_t> in(20, -1);
  int n = UsbSpiTransfer(p_, twenty, in);
  EXPECT_EQ(n, 16);
  // Only the words that came back are written: the caller's room beyond them stays as it was.
  EXPECT_EQ(in[15], 0x0101);
  EXPECT_EQ(in[16], -1);
  ASSERT_EQ(Sent().size(), 1u);
  // 3 header bytes + 2 * 16 words; the four words over the limit are dropped.
  EXPECT_EQ(Sent()[0].size(), 35u);
  EXPECT_EQ(Sent()[0][2], 16);
  EXPECT_EQ(p_.state.UsbSpiIn[16], 0x0101);

  usb_.calls.clear();
  // With no words the card is not even opened, and this does not count as a failure.
  n = UsbSpiTransfer(p_, {}, in);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(usb_.calls.empty());
  EXPECT_TRUE(p_.state.UsbReady);
}

TEST_F(UsbSpiTest, StaticBitsWordDelayAndSetupPackets) {
  uint8_t bits = 0x68;
  UsbSpiSetStaticBits(p_, bits);
  uint8_t delay = 0;
  UsbSpiSetWordDelay(p_, delay);
  card_.reads = {{true, {10, 0xFF}}};
  UsbSpiReadSetup(p_);
  // The setters only write: the single queued reply is still there for UsbSpiReadSetup. A delay of
  // 0 is raised to 1, in the packet and in the caller's variable.
  EXPECT_THAT(Sent(), ElementsAre(ElementsAre(12, 0x68), ElementsAre(11, 1), ElementsAre(1)));
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(p_.state.UsbWordDelay, 10);
  // Of the reply's 0xFF, bit 7 and the low three bits are dropped, which leaves 0x78.
  EXPECT_EQ(p_.state.UsbStaticBits, 0x78);
  EXPECT_TRUE(app_.messages.empty());
  EXPECT_EQ(usb_.OpenHandles(), 0);
}

// Each failure: the messages in order, UsbReady cleared, the card closed again.
struct FailureCase {
  const char* name;
  std::function<void(usbtest::FakeCard&)> fault;
  std::function<void(Program&)> operation;
  std::vector<std::string> messages;
  // Makes GoogleTest print the case name instead of the raw bytes of the struct.
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class UsbSpiFailureTest : public UsbSpiTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UsbSpiFailureTest, ShowsTheMessageAndClearsUsbReady) {
  // A marker that must survive the failure; Transfer also expects it in the caller's buffer, so it
  // has to be set before the operation runs.
  p_.state.UsbSpiIn[1] = 777;
  p_.state.UsbStaticBits = 0x60;
  GetParam().fault(card_);
  GetParam().operation(p_);
  EXPECT_EQ(Messages(), GetParam().messages);
  EXPECT_FALSE(p_.state.UsbReady);
  EXPECT_EQ(p_.state.UsbSpiIn[1], 777);
  EXPECT_EQ(usb_.OpenHandles(), 0);
}

// Two words make a 7-byte packet and need a 4-byte reply; the short-transfer cases depend on these
// sizes.
void Transfer(Program& p) {
  const int32_t words[] = {0x8310, 0x8710};
  std::array<int32_t, 2> in{};
  // A failed transfer hands back the words the last one read, as the state keeps them.
  EXPECT_EQ(UsbSpiTransfer(p, words, in), 0);
  EXPECT_EQ(in[0], 777);
}
void SetBits(Program& p) {
  uint8_t bits = 0x70;
  UsbSpiSetStaticBits(p, bits);
}
void SetDelay(Program& p) {
  uint8_t d = 10;
  UsbSpiSetWordDelay(p, d);
}

// Bit 7 of an endpoint address gives the direction, set meaning towards the host. Pipe 0 carries
// commands and pipe 1 replies, so 0x82 on the first or 0x06 on the second must be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsbSpiFailureTest,
    ::testing::Values(
        FailureCase{"TransferWriteRefused",
                    [](auto& c) { c.writes_ok = false; },
                    Transfer,
                    {"Error Writing SPI"}},
        FailureCase{"TransferShortWrite",
                    [](auto& c) {
                      // The driver reports success but only 3 of the 7 bytes, so the count has to
                      // be checked as well as the result.
                      c.script[ez::kBulkWrite] = {{true, {}, 3}};
                    },
                    Transfer,
                    {"Error Writing SPI"}},
        FailureCase{
            "TransferNoReply", [](auto& c) { c.reads.clear(); }, Transfer, {"Error Reading SPI"}},
        FailureCase{"TransferShortReply",
                    [](auto& c) {
                      // One byte short of the two words expected; no part of it may reach the
                      // state.
                      c.reads = {{true, {1, 2, 3}}};
                    },
                    Transfer,
                    {"Error Reading SPI"}},
        FailureCase{"ReplyPipeSendsToTheCard",
                    [](auto& c) { c.endpoint[1] = 0x06; },
                    Transfer,
                    {"Error Reading SPI"}},
        FailureCase{"CommandPipeSendsToTheHost",
                    [](auto& c) { c.endpoint[0] = 0x82; },
                    Transfer,
                    {"Error Writing SPI"}},
        FailureCase{"CardGone",
                    [](auto&) {},
                    [](Program& p) {
                      // No card has this name, so the open itself fails, which is reported as a
                      // write error.
                      p.state.CurrentUsbAdapter.DeviceName = "Ezusb-3";
                      Transfer(p);
                    },
                    {"Error Writing SPI"}},
        FailureCase{"StaticBitsRefused",
                    [](auto& c) { c.writes_ok = false; },
                    SetBits,
                    {"Error Setting SPI Bits"}},
        FailureCase{"WordDelayRefused",
                    [](auto& c) { c.writes_ok = false; },
                    SetDelay,
                    {"Error Setting up SPI"}},
        FailureCase{"SetupRefusedAndNoReply",
                    [](auto& c) { c.writes_ok = false; },
                    UsbSpiReadSetup,
                    {"Error Setting up SPI", "Error Reading SPI"}},
        FailureCase{"SetupNoReply", [](auto&) {}, UsbSpiReadSetup, {"Error Reading SPI"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused setup request does not stop the read that follows. The reply is stored, 0x6F masked to
// 0x68, yet UsbReady stays cleared.
TEST_F(UsbSpiTest, SetupRefusedButAnsweredStillStoresTheReply) {
  card_.writes_ok = false;
  card_.reads = {{true, {25, 0x6F}}};
  UsbSpiReadSetup(p_);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error Setting up SPI"});
  EXPECT_EQ(p_.state.UsbWordDelay, 25);
  EXPECT_EQ(p_.state.UsbStaticBits, 0x68);
  EXPECT_FALSE(p_.state.UsbReady);
}

// The old delay of 10 does not survive a missing reply.
TEST_F(UsbSpiTest, SetupWithoutReplyLeavesWordDelayZero) {
  p_.state.UsbWordDelay = 10;
  UsbSpiReadSetup(p_);
  EXPECT_EQ(p_.state.UsbWordDelay, 0);
}

TEST_F(UsbSpiTest, NotReadyDoesNothing) {
  ProgramState& s = p_.state;
  s.UsbReady = false;
  s.UsbSpiIn[1] = 5;
  s.UsbStaticBits = 0x60;
  s.UsbWordDelay = 10;
  uint8_t bits = 0x70, delay = 0;
  const int32_t word[] = {0x400};
  int32_t in[1] = {};
  EXPECT_EQ(UsbSpiTransfer(p_, word, in), 0);
  // Even when nothing is sent, the caller's buffer is filled from the words kept in the state.
  EXPECT_EQ(in[0], 5);
  UsbSpiSetStaticBits(p_, bits);
  UsbSpiSetWordDelay(p_, delay);
  UsbSpiReadSetup(p_);
  EXPECT_TRUE(usb_.calls.empty());
  EXPECT_TRUE(app_.messages.empty());
  EXPECT_EQ(s.UsbSpiIn[1], 5);
  EXPECT_EQ(s.UsbStaticBits, 0x60);
  EXPECT_EQ(s.UsbWordDelay, 10);
  // Not raised to 1 as it would be on a ready link: the setter returns before it touches its
  // argument.
  EXPECT_EQ(delay, 0);
}

}  // namespace
