/*
 * Runs the USB adapter link functions against a scripted driver that records the calls made to it.
 * A typical test attaches a fake card with prepared replies, opens it by name, passes the handle
 * to a link function, and then checks the result together with the recorded requests: their codes,
 * input blocks and lengths. The single-call tests come first: string descriptors, pipe sizes and
 * bulk transfers. The scan tests then build on them, since ScanUsbAdapters opens the four device
 * names and fills UsbAdapterTable in the program state. Replies have to be scripted before the
 * call that consumes them, and they are used in order.
 */
#include "links/ezusb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "links/usb_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using usbtest::Call;
using usbtest::Reply;
using usbtest::UsbLinkTest;
namespace ez = platform::ezusb;

// The whole text must be one to four hex digits after an optional 0x in either case. A bare
// prefix, a fifth digit, a trailing non-hex character, a leading blank and a sign each give no
// value, so a lenient number parser that skips blanks or stops at the first bad character would
// fail here.
TEST(VendorIdTest, ParsesHexWithOrWithoutPrefixAndRejectsTheRest) {
  const struct {
    const char* text;
    std::optional<uint16_t> want;
  } cases[] = {
      {"1209", 0x1209}, {"0x1209", 0x1209}, {"0XbEeF", 0xBEEF}, {"7", 7},      {"", {}},
      {"0x", {}},       {"12345", {}},      {"12g4", {}},       {" 1209", {}}, {"-1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseVendorId(c.text), c.want) << c.text;
}

TEST(VendorIdTest, EnvironmentOverridesTheBuildDefaultOnlyWhenValid) {
  // The default is read with the variable unset, so the test holds whatever id was built in and
  // whatever the calling shell had set.
  const uint16_t built_in = [] {
    unsetenv("ZEPHRIN_ADAPTER_VID");
    return AdapterVendorId();
  }();
  setenv("ZEPHRIN_ADAPTER_VID", "0x04b4", 1);
  EXPECT_EQ(AdapterVendorId(), 0x04B4);
  // This text starts with the hex digits "ca", so a parser that kept the valid beginning would
  // return 0xCA instead of falling back to the default.
  setenv("ZEPHRIN_ADAPTER_VID", "card", 1);
  EXPECT_EQ(AdapterVendorId(), built_in);
  // The environment belongs to the whole process, so the variable is removed again before other
  // tests ask for the vendor id.
  unsetenv("ZEPHRIN_ADAPTER_VID");
}

struct StringCase {
  const char* name;
  Reply first;  // the 4-byte header request
  // The reply to the request for the full descriptor, whose size is taken from the first byte of
  // the header reply.
  Reply second;
  std::string want;
  friend void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }
};

// Each case scripts the two replies of one descriptor read. The text may depend only on bytes that
// are inside both the descriptor's stated length and what the driver handed back; if either
// request fails, the result is the word "None".
class StringDescriptorTest : public UsbLinkTest,
                             public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringDescriptorTest, DecodesOnlyTheBytesTheDriverReturned) {
  AddCard("Ezusb-0").script[ez::kGetStringDescriptor] = {GetParam().first, GetParam().second};
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  EXPECT_EQ(EzUsbGetStringDescriptor(p_, h, 2), GetParam().want);

  const auto calls = usb_.Ioctls(ez::kGetStringDescriptor);
  ASSERT_GE(calls.size(), 1u);
  // The request block starts with the string index from the call, here 2.
  EXPECT_THAT(calls[0].in, ElementsAre(2, 0, 0, 0, 0x1B));
  EXPECT_EQ(calls[0].out_len, 4u);
  // A failed header may end the exchange after one call. The guard matters because that case has
  // an empty reply, on which at(0) would throw.
  if (calls.size() > 1) EXPECT_EQ(calls[1].out_len, GetParam().first.bytes.at(0));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

// The length byte can state 255 at most. After the two header bytes 253 remain, which is 126 whole
// pairs and one lone low byte, so the decoded text has 127 characters.
std::vector<uint8_t> LongestDescriptor() {
  std::vector<uint8_t> d(255, 'x');
  d[0] = 255;
  d[1] = 3;
  return d;
}

// Text is built from the low byte of each pair, starting after the two header bytes.
// LongerThanReturnedNoOverRead states 40 bytes but delivers 6, so (6 - 2) / 2 = 2 characters come
// out. ReturnedCountOverstated is the reverse: the driver claims 4000 bytes and the stated length
// 6 sets the limit. In Latin1AsUtf8 the byte 0xE9 becomes the two bytes C3 A9.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringDescriptorTest,
    ::testing::Values(
        StringCase{"Plain",
                   {true, Bytes({10, 3, 'F', 0})},
                   {true, Bytes({10, 3, 'F', 0, 'I', 0, 'F', 0, 'O', 0})},
                   "FIFO"},
        StringCase{"LengthTwoIsEmpty", {true, Bytes({2, 3})}, {true, Bytes({2, 3})}, ""},
        StringCase{"HighBytesDropped",
                   {true, Bytes({6, 3})},
                   {true, Bytes({6, 3, 0x41, 0x04, 0x42, 0x30})},
                   "AB"},
        StringCase{
            "Latin1AsUtf8", {true, Bytes({4, 3})}, {true, Bytes({4, 3, 0xE9, 0})}, "\xC3\xA9"},
        StringCase{"OddLengthTakesTheLastLowByte",
                   {true, Bytes({5, 3})},
                   {true, Bytes({5, 3, 'A', 0, 'B'})},
                   "AB"},
        StringCase{"LongerThanReturnedNoOverRead",
                   {true, Bytes({40, 3})},
                   {true, Bytes({40, 3, 'A', 0, 'B', 0})},
                   "AB"},
        StringCase{"ReturnedCountOverstated",
                   {true, Bytes({6, 3}), 4000},
                   {true, Bytes({6, 3, 'O', 0, 'K', 0}), 4000},
                   "OK"},
        StringCase{
            "Longest", {true, Bytes({255, 3})}, {true, LongestDescriptor()}, std::string(127, 'x')},
        StringCase{"HeaderRequestFails", {false, {}}, {true, Bytes({4, 3, 'A', 0})}, "None"},
        StringCase{"SecondRequestFails", {true, Bytes({4, 3})}, {false, {}}, "None"}),
    [](const auto& info) { return std::string(info.param.name); });

// Handle 0 is what a failed open returns, so each function must accept it without reaching the
// driver. The bulk transfer answers -2 here, distinct from the 0 it gives for a refused or failed
// transfer, and leaves length and buffer alone.
TEST_F(UsbLinkTest, HandleZeroTouchesNothing) {
  std::vector<uint8_t> buffer(8, 0xAA);
  int32_t length = 5;
  EXPECT_EQ(EzUsbBulkTransfer(p_, 0, 1, buffer, length, 0), -2);
  EXPECT_EQ(length, 5);
  EXPECT_THAT(buffer, ElementsAreArray(std::vector<uint8_t>(8, 0xAA)));
  EXPECT_EQ(EzUsbGetStringDescriptor(p_, 0, 1), "None");
  EXPECT_EQ(EzUsbGetPipeMaxPacket(p_, 0, 3), 0);
  EzUsbClose(p_, 0);
  EXPECT_TRUE(usb_.calls.empty());
}

// With default services there is no USB driver at all. That counts as having no adapter: the scan
// ends with a count of 0 and shows no message.
TEST(EzUsbNoDriverTest, OpenGivesNoHandle) {
  tk::HeadlessApp app;
  Program p(app, platform::Services{});
  EXPECT_EQ(EzUsbOpen(p, "Ezusb-0"), 0);
  ScanUsbAdapters(p);
  EXPECT_EQ(p.state.UsbAdapterCount, 0);
  EXPECT_TRUE(app.messages.empty());
}

TEST_F(UsbLinkTest, PipeMaxPacketReadsTheRecordOfValidPipesOnly) {
  usbtest::FakeCard& card = AddCard("Ezusb-0");
  // Pipe 16 is the last valid one. A value with two different bytes shows that the size is read
  // whole and from the right record.
  card.max_packet[16] = 0x1234;
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  EXPECT_EQ(EzUsbGetPipeMaxPacket(p_, h, 3), 512);
  EXPECT_EQ(EzUsbGetPipeMaxPacket(p_, h, 16), 0x1234);
  // Counted before the bad pipe numbers, to show that 17 and 255 are turned away before any
  // request goes out.
  const size_t requests = usb_.Ioctls().size();
  EXPECT_EQ(EzUsbGetPipeMaxPacket(p_, h, 17), 0);
  EXPECT_EQ(EzUsbGetPipeMaxPacket(p_, h, 255), 0);
  EXPECT_EQ(usb_.Ioctls().size(), requests);
  card.script[ez::kGetPipeInfo] = {{false, {}}};
  EXPECT_EQ(EzUsbGetPipeMaxPacket(p_, h, 3), 0);
}

// The length argument, not the buffer size, decides how much is sent: the two 99s stay behind. The
// pipe table is requested before the write, and the pipe number travels as a four-byte input block
// separate from the data.
TEST_F(UsbLinkTest, BulkWriteSendsTheFirstLengthBytesOnTheCommandPipe) {
  AddCard("Ezusb-0");
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  std::vector<uint8_t> buffer = {11, 10, 99, 99};
  int32_t length = 2;
  ASSERT_EQ(EzUsbBulkTransfer(p_, h, 0, buffer, length, 0), 1);
  const auto calls = usb_.Ioctls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, ez::kGetPipeInfo);
  EXPECT_EQ(calls[0].out_len, 356u);
  EXPECT_EQ(calls[1].code, ez::kBulkWrite);
  EXPECT_THAT(calls[1].in, ElementsAre(0, 0, 0, 0));
  EXPECT_THAT(calls[1].sent, ElementsAre(11, 10));
  EXPECT_EQ(length, 2);
}

// The return value 1 only says that the request succeeded. The driver took one of the two bytes,
// so a caller has to look at length to notice a short write.
TEST_F(UsbLinkTest, BulkWriteLengthIsWhatTheDriverReports) {
  AddCard("Ezusb-0").script[ez::kBulkWrite] = {{true, {}, 1}};
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  std::vector<uint8_t> buffer = {12, 0x68};
  int32_t length = 2;
  EXPECT_EQ(EzUsbBulkTransfer(p_, h, 0, buffer, length, 0), 1);
  EXPECT_EQ(length, 1);
}

// The last argument asks for one extra read. The first read requests 4 bytes and gets 3; the
// second starts at offset 3, requests 3 and gets 2. The buffer then holds five bytes, but length
// is 2, the count of the last read and not the total.
TEST_F(UsbLinkTest, BulkReadOnAnInPipeWithExtraReadsAppended) {
  usbtest::FakeCard& card = AddCard("Ezusb-0");
  card.reads = {{true, Bytes({1, 2, 3})}, {true, Bytes({4, 5})}};
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  std::vector<uint8_t> buffer(8, 0);
  int32_t length = 4;
  ASSERT_EQ(EzUsbBulkTransfer(p_, h, 1, buffer, length, 1), 1);
  const auto reads = usb_.Ioctls(ez::kBulkRead);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_THAT(reads[0].in, ElementsAre(1, 0, 0, 0));
  EXPECT_EQ(reads[0].out_len, 4u);
  EXPECT_EQ(reads[1].out_len, 3u);  // the previous read's count, after the bytes read
  EXPECT_THAT(buffer, ElementsAre(1, 2, 3, 4, 5, 0, 0, 0));
  EXPECT_EQ(length, 2);
}

// The caller's length of 40 is cut to the 3 bytes the buffer has. The driver then claims 64, which
// must not push the position of the extra read past the end: that read is still issued, with room
// for 0 bytes, and so length ends as 0.
TEST_F(UsbLinkTest, BulkTransferKeepsToTheCallersBufferAndToPipes0To16) {
  usbtest::FakeCard& card = AddCard("Ezusb-0");
  card.reads = {{true, std::vector<uint8_t>(64, 7), 64}, {true, std::vector<uint8_t>(64, 7)}};
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  std::vector<uint8_t> buffer(3, 0);
  int32_t length = 40;
  EXPECT_EQ(EzUsbBulkTransfer(p_, h, 1, buffer, length, 1), 1);
  const auto reads = usb_.Ioctls(ez::kBulkRead);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].out_len, 3u);
  EXPECT_EQ(reads[1].out_len, 0u);  // full
  EXPECT_EQ(length, 0);

  // Pipe numbers outside 0 to 16 return 0 before even the pipe table is requested.
  const size_t requests = usb_.Ioctls().size();
  for (int16_t pipe : {-1, 17, 300}) {
    length = 2;
    EXPECT_EQ(EzUsbBulkTransfer(p_, h, pipe, buffer, length, 0), 0) << pipe;
  }
  EXPECT_EQ(usb_.Ioctls().size(), requests);
}

// When the caller states a direction, it is compared with that of the pipe; on this card pipe 0
// goes out and pipe 1 comes in. The last call still receives 1, 2, which shows that the refused
// calls did not use up the scripted reply.
TEST_F(UsbLinkTest, BulkTransferRefusesAPipeGoingTheOtherWay) {
  AddCard("Ezusb-0").reads = {{true, Bytes({1, 2})}};
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  std::vector<uint8_t> buffer(2, 0);
  int32_t length = 2;
  EXPECT_EQ(EzUsbBulkTransfer(p_, h, 0, buffer, length, 0, UsbPipeDirection::kIn), 0);
  EXPECT_EQ(EzUsbBulkTransfer(p_, h, 1, buffer, length, 0, UsbPipeDirection::kOut), 0);
  EXPECT_TRUE(usb_.Ioctls(ez::kBulkWrite).empty());
  EXPECT_TRUE(usb_.Ioctls(ez::kBulkRead).empty());
  EXPECT_EQ(EzUsbBulkTransfer(p_, h, 1, buffer, length, 0, UsbPipeDirection::kIn), 1);
  EXPECT_THAT(buffer, ElementsAre(1, 2));
}

// Without the pipe table the direction of a pipe is unknown, so the transfer gives up and issues
// no write.
TEST_F(UsbLinkTest, BulkTransferFailsWithoutAPipeTable) {
  AddCard("Ezusb-0").script[ez::kGetPipeInfo] = {{false, {}}};
  const int32_t h = EzUsbOpen(p_, "Ezusb-0");
  std::vector<uint8_t> buffer(2, 0);
  int32_t length = 2;
  EXPECT_EQ(EzUsbBulkTransfer(p_, h, 0, buffer, length, 0), 0);
  EXPECT_TRUE(usb_.Ioctls(ez::kBulkWrite).empty());
}

// The scan, table-driven: what is attached, what each slot ends as, what the user sees.
struct ScanCase {
  const char* name;
  // Receives the fixture because the fake cards live in it, and it is built anew for each case.
  std::function<void(UsbLinkTest&)> attach;
  // Counts the cards with a known vendor and product, including those whose board information
  // could not be read; present is true only where that reading succeeded too.
  int16_t count;
  std::array<bool, 4> present;
  std::vector<std::string> messages;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

class ScanTest : public UsbLinkTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTest, FillsTheTable) {
  GetParam().attach(*this);
  ScanUsbAdapters(p_);
  EXPECT_EQ(p_.state.UsbAdapterCount, GetParam().count);
  for (size_t slot = 0; slot < 4; ++slot) {
    const UsbAdapterInfo& info = p_.state.UsbAdapterTable[slot];
    EXPECT_EQ(info.Present, GetParam().present[slot]) << slot;
  }
  EXPECT_EQ(Messages(), GetParam().messages);
  // Handles must be closed on the failing paths as well as on the good one.
  EXPECT_EQ(usb_.OpenHandles(), 0);
}

// A card of another vendor or product is passed over silently, while a recognised card that fails
// later is counted, left not present and reported. A card keeps the slot of its device number:
// Ezusb-2 alone fills slot 2, not slot 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTest,
    ::testing::Values(ScanCase{"NoCard", [](auto&) {}, 0, {false, false, false, false}, {}},
                      ScanCase{"OneAtSlot2",
                               [](auto& t) {
                                 t.AddCard("Ezusb-2").reads = {{true, Bytes({1, 3})}};
                               },
                               1,
                               {false, false, true, false},
                               {}},
                      ScanCase{"UnknownProduct",
                               [](auto& t) { t.AddCard("Ezusb-0", 0x1234); },
                               0,
                               {false, false, false, false},
                               {}},
                      ScanCase{"OtherVendor",
                               [](auto& t) { t.AddCard("Ezusb-0").vendor ^= 0x0101; },
                               0,
                               {false, false, false, false},
                               {}},
                      ScanCase{"PipeThreeZero",
                               [](auto& t) { t.AddCard("Ezusb-1").max_packet[3] = 0; },
                               1,
                               {false, false, false, false},
                               {"Error getting Board Info"}},
                      ScanCase{"NoDescriptor1",
                               [](auto& t) { t.AddCard("Ezusb-0").strings.erase(1); },
                               1,
                               {false, false, false, false},
                               {"Error getting Board Info"}},
                      ScanCase{"NoFirmwareReply",
                               [](auto& t) { t.AddCard("Ezusb-0"); },
                               1,
                               {false, false, false, false},
                               {"Error getting Board Info"}},
                      ScanCase{"ShortFirmwareReply",
                               [](auto& t) {
                                 // One byte is too short, since the firmware revision takes two.
                                 t.AddCard("Ezusb-0").reads = {{true, Bytes({1})}};
                               },
                               1,
                               {false, false, false, false},
                               {"Error getting Board Info"}},
                      ScanCase{
                          "FailedDescriptorIsNotTheLastCardAgain",
                          [](auto& t) {
                            t.AddCard("Ezusb-0").reads = {{true, Bytes({1, 3})}};
                            // Slot 0 has just delivered a valid descriptor. If its bytes were
                            // still used when this request fails, slot 1 would pass as a second
                            // card and the count would be 2.
                            t.AddCard("Ezusb-1").script[ez::kGetDeviceDescriptor] = {{false, {}}};
                          },
                          1,
                          {true, false, false, false},
                          {}},
                      ScanCase{"TwoOneFailing",
                               [](auto& t) {
                                 t.AddCard("Ezusb-1", kProductMcp).reads = {{true, Bytes({1, 3})}};
                                 t.AddCard("Ezusb-3").reads = {{false, {}}};
                               },
                               2,
                               {false, true, false, false},
                               {"Error getting Board Info"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsbLinkTest, ScanWithNoCardIssuesNoRequest) {
  ScanUsbAdapters(p_);
  // Four recorded calls, all of them opens, leave no room for a request or a close on a handle
  // that was not obtained.
  ASSERT_EQ(usb_.calls.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(usb_.calls[static_cast<size_t>(i)].kind, Call::kOpen);
    EXPECT_EQ(usb_.calls[static_cast<size_t>(i)].device, "Ezusb-" + std::to_string(i));
  }
}

struct BoardCase {
  uint16_t product;
  // The revision is the first byte plus a tenth of the second, so {2, 12} gives 2 + 1.2 = 3.2.
  std::vector<uint8_t> firmware;
  // The packet size of pipe 3 decides the speed text: 64 gives "1.1", while 65 and 512 give "2".
  uint16_t pipe3;
  const char* kind;
  float rev;
  const char* speed;
  friend void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.kind << " " << c.speed; }
};

class BoardInfoTest : public UsbLinkTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardInfoTest, ReadsKindRevisionAndSpeed) {
  usbtest::FakeCard& card = AddCard("Ezusb-0", GetParam().product);
  card.reads = {{true, GetParam().firmware}};
  card.max_packet[3] = GetParam().pipe3;
  ScanUsbAdapters(p_);
  const UsbAdapterInfo& info = p_.state.UsbAdapterTable[0];
  ASSERT_TRUE(info.Present);
  EXPECT_EQ(info.DeviceName, "Ezusb-0");
  EXPECT_EQ(info.BoardKind, GetParam().kind);
  EXPECT_EQ(info.Descriptor1, "Zephrin USB SPI Adapter");
  EXPECT_EQ(info.Descriptor2, "FIFO4 SPI");
  EXPECT_FLOAT_EQ(info.FirmwareRev, GetParam().rev);
  EXPECT_EQ(info.BusSpeed, GetParam().speed);
  // The firmware command went out as one byte 0, and the revision came from two bytes back.
  const auto writes = usb_.Ioctls(ez::kBulkWrite);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_THAT(writes[0].sent, ElementsAre(0));
  EXPECT_EQ(usb_.Ioctls(ez::kBulkRead).at(0).out_len, 2u);
}

// The last case sits just above the 64-byte limit and also shows that revision 0.0 is a valid
// answer, not a failed read.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardInfoTest,
    ::testing::Values(BoardCase{kProductFifo4, {1, 3}, 64, "FIFO4", 1.3f, "1.1"},
                      BoardCase{kProductMcp, {2, 12}, 512, "MCP", 3.2f, "2"},
                      BoardCase{kProductFifo4, {0, 0}, 65, "FIFO4", 0.0f, "2"}));

// A rescan clears Present and DeviceName but leaves the other fields from the earlier card. Code
// that reads the table must check Present first, because BoardKind and the descriptors may be left
// over.
TEST_F(UsbLinkTest, ACardThatWentKeepsItsOldFieldsButIsNotPresent) {
  AddCard("Ezusb-1").reads = {{true, Bytes({1, 3})}};
  ScanUsbAdapters(p_);
  ASSERT_TRUE(p_.state.UsbAdapterTable[1].Present);
  usb_.cards.clear();
  ScanUsbAdapters(p_);
  const UsbAdapterInfo& info = p_.state.UsbAdapterTable[1];
  EXPECT_FALSE(info.Present);
  EXPECT_EQ(info.DeviceName, "");
  EXPECT_EQ(info.BoardKind, "FIFO4");
  EXPECT_EQ(info.Descriptor1, "Zephrin USB SPI Adapter");
  EXPECT_EQ(p_.state.UsbAdapterCount, 0);
}

}  // namespace
