#include "links/frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "links/link_fixture.h"

namespace {

using test::LinkFixture;
using test::Repeat;

// Status bytes that make the frame receive `bits`, first read first (bit 15 of `bits` at the
// first read). Only bit 6 carries data, inverted; the other bits are set to vary so that a
// frame looking at them would fail.
std::deque<uint8_t> StatusFor(uint16_t bits, int reads = 16) {
  std::deque<uint8_t> status;
  for (int j = 0; j < reads; ++j) {
    const int b = (bits >> (reads - 1 - j)) & 1;
    const uint8_t others = (j % 3 == 0) ? 0xBF : (j % 3 == 1) ? 0x00 : 0x2A;
    status.push_back(static_cast<uint8_t>((b ? 0x00 : 0x40) | others));
  }
  return status;
}

// --- Gyro frame -------------------------------------------------------------------------------

const std::vector<int> kGyro8315 = {60, 61, 57, 59, 61, 63, 61, 63, 61, 63, 61, 63,
                                    61, 63, 57, 59, 57, 59, 61, 63, 61, 63, 61, 63,
                                    57, 59, 61, 63, 57, 59, 61, 63, 57, 59, 60};

TEST(GyroFrame, Word8315WritesEveryEdgeWithWaitsAndOneYieldAtTheEnd) {
  LinkFixture f;
  GyroFrame(f.p, static_cast<int16_t>(0x8315));
  EXPECT_EQ(f.Outs(), kGyro8315);
  // Two set-up edges, per bit two edges and a read each followed by the shortest wait, the
  // closing edge, 0.1 ms (ten 10-microsecond units), then the yield.
  EXPECT_EQ(f.Shape(), "owow" + Repeat("owowiw", 16) + "o" + Repeat("L", 10) + "y");
  for (const test::Event& e : f.log) {
    if (e.kind == 'o') EXPECT_EQ(e.port, 0x378);
    if (e.kind == 'i') EXPECT_EQ(e.port, 0x379);
  }
}

struct SelfTestCase {
  int16_t pos;
  int16_t neg;
  int lower_by;
};
void PrintTo(const SelfTestCase& c, std::ostream* os) {
  *os << "pos " << c.pos << " neg " << c.neg;
}

class GyroFrameSelfTest : public testing::TestWithParam<SelfTestCase> {};

TEST_P(GyroFrameSelfTest, StaticLinesLowerEveryByte) {
  LinkFixture f;
  f.p.state.SelfTestPosBits = GetParam().pos;
  f.p.state.SelfTestNegBits = GetParam().neg;
  GyroFrame(f.p, static_cast<int16_t>(0x8315));
  std::vector<int> expected = kGyro8315;
  for (int& b : expected) b -= GetParam().lower_by;
  EXPECT_EQ(f.Outs(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, GyroFrameSelfTest,
                         testing::Values(SelfTestCase{16, 0, 16}, SelfTestCase{0, 32, 32},
                                         SelfTestCase{16, 32, 48},
                                         // The USB value of the negative drive reaches line 3.
                                         SelfTestCase{0, 8, 8}));

struct ReceiveCase {
  uint16_t received;  // clock 1 first
  int32_t value;
};
void PrintTo(const ReceiveCase& c, std::ostream* os) {
  *os << "received 0x" << std::hex << c.received << std::dec;
}

class GyroFrameReceive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(GyroFrameReceive, KeepsClocks4To15) {
  LinkFixture f;
  f.port.status = StatusFor(GetParam().received);
  EXPECT_EQ(GyroFrame(f.p, static_cast<int16_t>(0x8315)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Bits, GyroFrameReceive,
                         testing::Values(ReceiveCase{0x0000, 0}, ReceiveCase{0xFFFF, 0xFFF},
                                         ReceiveCase{0xE001, 0},  // only dropped clocks
                                         ReceiveCase{0x1FFE, 0xFFF}, ReceiveCase{0x1000, 0x800},
                                         ReceiveCase{0x0002, 0x001}, ReceiveCase{0x1554, 0xAAA}));

// --- Accelerometer frames ---------------------------------------------------------------------

const std::vector<int> kAccel8484 = {220, 221, 219, 217, 223, 221, 223, 221, 223, 221, 223, 221,
                                     219, 217, 223, 221, 223, 221, 219, 217, 223, 221, 223, 221,
                                     223, 221, 223, 221, 219, 217, 223, 221, 223, 221, 218};

TEST(AccelFrame, Word8484WritesEveryEdgeWithWaitsAndNoYield) {
  LinkFixture f;
  AccelFrame(f.p, static_cast<int16_t>(0x8484));
  EXPECT_EQ(f.Outs(), kAccel8484);
  EXPECT_EQ(f.Shape(), "owow" + Repeat("owowi", 16) + "ow");
  EXPECT_EQ(f.app.yields, 0);
}

TEST(AccelFrame, OnlyThePositiveSelfTestLineIsDriven) {
  LinkFixture f;
  f.p.state.SelfTestPosBits = 16;
  f.p.state.SelfTestNegBits = 32;  // not wired on this board
  AccelFrame(f.p, static_cast<int16_t>(0x8484));
  std::vector<int> expected = kAccel8484;
  for (int& b : expected) b -= 16;
  EXPECT_EQ(f.Outs(), expected);
}

class AccelFrameReceive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(AccelFrameReceive, KeepsClocks5To16) {
  LinkFixture f;
  f.port.status = StatusFor(GetParam().received);
  EXPECT_EQ(AccelFrame(f.p, static_cast<int16_t>(0x8484)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Bits, AccelFrameReceive,
                         testing::Values(ReceiveCase{0x0000, 0}, ReceiveCase{0xFFFF, 0xFFF},
                                         ReceiveCase{0xF000, 0},  // only dropped clocks
                                         ReceiveCase{0x0800, 0x800}, ReceiveCase{0x0001, 1},
                                         ReceiveCase{0x0ABC, 0xABC}));

TEST(AccelTempFrame, WritesSelectSetUpWaitAndFixedDataBits) {
  LinkFixture f;
  ASSERT_TRUE(AccelTempFrame(f.p).has_value());
  std::vector<int> expected = {220, 252};
  for (int n = 1; n <= 16; ++n) {
    const bool data = n == 5 || n == 13;
    expected.push_back(data ? 250 : 254);
    expected.push_back(data ? 248 : 252);
  }
  expected.push_back(216);
  EXPECT_EQ(f.Outs(), expected);
  // 0.5 ms after the select: fifty 10-microsecond units.
  EXPECT_EQ(f.Shape(), "owo" + Repeat("L", 50) + Repeat("owowi", 16) + "ow");
}

class AccelTempFrameReceive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(AccelTempFrameReceive, SignAtClock2MagnitudeAtClocks3To11) {
  LinkFixture f;
  f.port.status = StatusFor(GetParam().received);
  EXPECT_EQ(AccelTempFrame(f.p), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, AccelTempFrameReceive,
    testing::Values(ReceiveCase{0x4000, -512},  // clock 2 only
                    ReceiveCase{0x7FE0, -1},    // clocks 2 to 11
                    ReceiveCase{0x3FE0, 511},   // clocks 3 to 11
                    ReceiveCase{0x0C80, 100},   // 25.0 degrees
                    ReceiveCase{0x801F, 0}));   // clock 1 and 12 to 16 are not part of it

TEST(ParallelFrames, NoLinkMeansNoIoAtAll) {
  LinkFixture f;
  f.p.state.LinkKind = Link::kNone;
  f.port.default_status = 0x00;
  EXPECT_EQ(GyroFrame(f.p, static_cast<int16_t>(0x8315)), 0);
  EXPECT_EQ(AccelFrame(f.p, static_cast<int16_t>(0x8484)), 0);
  EXPECT_FALSE(AccelTempFrame(f.p).has_value());
  EXPECT_EQ(f.Shape(), "");
}

// No port, or address 0: nothing attached. Nothing is written, status reads as 0xff (every
// received bit 0), the frame keeps its waits and the gyro frame its yield.
TEST(ParallelFrames, NoPortOrAddressZeroWritesNothingAndReadsZero) {
  for (bool null_port : {true, false}) {
    LinkFixture f;
    if (null_port) {
      f.p.os.port = nullptr;
    } else {
      f.p.state.PortAddress = 0;
    }
    f.port.default_status = 0x00;  // would read all ones if the frames reached the port
    EXPECT_EQ(GyroFrame(f.p, static_cast<int16_t>(0x8315)), 0);
    EXPECT_EQ(f.Shape(), "ww" + Repeat("www", 16) + Repeat("L", 10) + "y");
    f.log.clear();
    EXPECT_EQ(AccelFrame(f.p, static_cast<int16_t>(0x8484)), 0);
    EXPECT_EQ(AccelTempFrame(f.p), 0);
    MuxFrame(f.p, null_port ? 0x378 : 0, 32);
    EXPECT_EQ(AdcFrame(f.p, null_port ? 0x378 : 0), 0);
    for (const test::Event& e : f.log) EXPECT_TRUE(e.kind == 's' || e.kind == 'u') << e.kind;
  }
}

TEST(ParallelFrames, UseThePortAddressAsAnUnsignedBase) {
  LinkFixture f;
  f.p.state.PortAddress = static_cast<int16_t>(0xD010);  // stored signed
  AccelFrame(f.p, static_cast<int16_t>(0x8484));
  for (const test::Event& e : f.log) {
    if (e.kind == 'o') EXPECT_EQ(e.port, 0xD010);
    if (e.kind == 'i') EXPECT_EQ(e.port, 0xD011);
  }
}

// --- QV7720 frames ----------------------------------------------------------------------------

TEST(MuxFrame, SendsEachBitInvertedWithoutWaits) {
  LinkFixture f;
  MuxFrame(f.p, 0x278, 32);
  const std::vector<int> expected = {2,  2,  2,  34, 34, 34, 32, 36, 38, 36, 36, 38, 36, 32, 34, 32,
                                     36, 38, 36, 36, 38, 36, 36, 38, 36, 36, 38, 36, 36, 38, 36, 0};
  EXPECT_EQ(f.Outs(), expected);
  EXPECT_EQ(f.Shape(), Repeat("o", 32));
  for (const test::Event& e : f.log) EXPECT_EQ(e.port, 0x278);
}

TEST(AdcFrame, ClocksSixteenBitsAndKeepsTheFirstFourteenInverted) {
  LinkFixture f;
  f.port.default_status = 0x00;  // every received bit 1
  EXPECT_EQ(AdcFrame(f.p, 0x378), 16383);
  const std::vector<int> head = {2, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3};
  std::vector<int> expected = head;
  for (int k = 0; k < 17; ++k) {
    expected.push_back(1);
    expected.push_back(3);
  }
  expected.push_back(2);
  EXPECT_EQ(f.Outs(), expected);
  EXPECT_EQ(f.Shape(), Repeat("o", 12) + "i" + Repeat("ooi", 17) + "o");
  for (const test::Event& e : f.log) EXPECT_EQ(e.port, e.kind == 'o' ? 0x378 : 0x379);
}

class AdcFrameReceive : public testing::TestWithParam<ReceiveCase> {};

// `received` here is the 16 bits of the data phase; the leading and trailing reads are set to
// 1 to show they are dropped.
TEST_P(AdcFrameReceive, FirstFourteenOfTheSixteenDataBits) {
  LinkFixture f;
  f.port.status.push_back(0x00);
  for (uint8_t s : StatusFor(GetParam().received)) f.port.status.push_back(s);
  f.port.status.push_back(0x00);
  EXPECT_EQ(AdcFrame(f.p, 0x378), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Bits, AdcFrameReceive,
                         testing::Values(ReceiveCase{0xFFFC, 16383}, ReceiveCase{0x0003, 0},
                                         ReceiveCase{0x8000, 8192}, ReceiveCase{0x0004, 1},
                                         ReceiveCase{0x7DEC, 0x1F7B}));

}  // namespace
