#include "links/qv7720_mux_adc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "links/link_fixture.h"
#include "toolkit/app.h"

namespace {

using test::LinkFixture;

// The multiplexer word a MuxFrame carried, read back from the rising-clock writes (the data
// line inverted), or nullopt when the bytes are not one whole frame.
std::optional<int> MuxWordSent(const std::vector<int>& outs) {
  if (outs.size() != 32) return std::nullopt;
  int word = 0;
  for (int i = 0; i < 8; ++i) {
    const int rising = outs[7 + 3 * i + 1];
    word = (word << 1) | (((rising >> 2) & 1) ? 0 : 1);
  }
  return word;
}

struct MuxCase {
  const char* name;
  int16_t self_test;
  int word;
  const char* upper;
};
void PrintTo(const MuxCase& c, std::ostream* os) { *os << c.name; }

class SetMux : public testing::TestWithParam<MuxCase> {};

TEST_P(SetMux, SendsChannelOrSelfTestAndUpperCasesTheName) {
  LinkFixture f;
  std::string name = GetParam().name;
  int16_t self_test = GetParam().self_test;
  setMux(f.p, "378", name, self_test);
  EXPECT_EQ(MuxWordSent(f.Outs()), GetParam().word);
  EXPECT_EQ(name, GetParam().upper);
  EXPECT_TRUE(f.app.messages.empty());
  for (const test::Event& e : f.log) EXPECT_EQ(e.port, 0x378);
}

INSTANTIATE_TEST_SUITE_P(Words, SetMux,
                         testing::Values(MuxCase{"Rate", 1, 34, "RATE"},
                                         MuxCase{"ADC2", -1, 129, "ADC2"},
                                         MuxCase{"Temper", 0, 16, "TEMPER"},
                                         MuxCase{"rate", 0, 32, "RATE"},
                                         MuxCase{"adc1", 1, 66, "ADC1"}));

TEST(SetMux, WrongNameShowsTheChannelMessageAndWritesNothing) {
  LinkFixture f;
  std::string name = "gyro";
  int16_t self_test = 0;
  setMux(f.p, "378", name, self_test);
  EXPECT_TRUE(f.log.empty());
  ASSERT_EQ(f.app.messages.size(), 1u);
  EXPECT_EQ(f.app.messages[0].text,
            "ERROR\r\nmodule: m7720\r\nsub: setMux\r\n\r\n"
            "ChanName must = ADC1 , ADC2 , Rate or  Temper\r\nChanName = GYRO\r\n");
  EXPECT_EQ(f.app.messages[0].title, tk::kAppTitle);
  EXPECT_EQ(name, "GYRO");
}

TEST(SetMux, WrongSelfTestShowsTheSelfTestMessageAndWritesNothing) {
  for (int16_t bad : {2, -2}) {
    LinkFixture f;
    std::string name = "Rate";
    int16_t self_test = bad;
    setMux(f.p, "378", name, self_test);
    EXPECT_TRUE(f.log.empty());
    ASSERT_EQ(f.app.messages.size(), 1u);
    EXPECT_EQ(f.app.messages[0].text,
              "ERROR\r\nmodule: m7720\r\nsub: setMux\r\n\r\n"
              "SeflTest must = -1 , 0 or 1\r\nSelfTest = " +
                  std::to_string(bad) + "\r\n");
    EXPECT_EQ(f.app.messages[0].title, tk::kAppTitle);
  }
}

TEST(SetMux, UsbLinkDoesNothingAtAll) {
  LinkFixture f;
  f.p.state.LinkKind = Link::kUsb;
  std::string name = "bogus";
  int16_t self_test = 7;
  setMux(f.p, "378", name, self_test);
  EXPECT_EQ(ReadMuxAdc(f.p, "378"), 0);
  EXPECT_TRUE(f.log.empty());
  EXPECT_TRUE(f.app.messages.empty());
  EXPECT_EQ(name, "bogus");  // returns before the name is touched
}

struct FieldCase {
  const char* field;
  std::optional<uint16_t> base;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class PortField : public testing::TestWithParam<FieldCase> {};

TEST_P(PortField, NamesAnAddressOrNone) {
  EXPECT_EQ(PortFieldAddress(GetParam().field), GetParam().base);
}

TEST_P(PortField, FramesGoOnlyToAValidAddress) {
  LinkFixture f;
  f.port.default_status = 0x00;
  std::string name = "Rate";
  int16_t self_test = 0;
  setMux(f.p, GetParam().field, name, self_test);
  const int32_t adc = ReadMuxAdc(f.p, GetParam().field);
  if (GetParam().base) {
    EXPECT_EQ(adc, 16383);
    ASSERT_FALSE(f.log.empty());
    for (const test::Event& e : f.log) {
      EXPECT_EQ(e.port, e.kind == 'o' ? *GetParam().base : *GetParam().base + 1);
    }
  } else {
    EXPECT_EQ(adc, 0);
    EXPECT_TRUE(f.log.empty());
  }
  EXPECT_TRUE(f.app.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PortField,
    testing::Values(FieldCase{"378", 0x378}, FieldCase{"3BC", 0x3BC}, FieldCase{"3bc", 0x3BC},
                    FieldCase{"0278", 0x278},
                    // A negative PortAddress in its 32-bit hex form.
                    FieldCase{"FFFF8000", 0x8000}, FieldCase{"NONE", std::nullopt},
                    FieldCase{"None", std::nullopt}, FieldCase{"", std::nullopt},
                    FieldCase{"0", std::nullopt}, FieldCase{"0000", std::nullopt},
                    FieldCase{"37 8", std::nullopt}, FieldCase{"123456789", std::nullopt}));

TEST(ReadMuxAdc, RunsOneAdcFrameAtTheFieldAddress) {
  LinkFixture f;
  f.port.status.push_back(0xFF);                                              // leading bit
  for (int j = 0; j < 16; ++j) f.port.status.push_back(j < 2 ? 0x00 : 0x40);  // 11000...
  EXPECT_EQ(ReadMuxAdc(f.p, "278"), 0x3000);
  EXPECT_EQ(f.Outs().front(), 2);
  EXPECT_EQ(f.Outs().back(), 2);
}

}  // namespace
