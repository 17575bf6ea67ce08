// Sample reads on both links against the simulated bench, and on a scripted adapter driver.

#include "devices/sample_reads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/device_fixture.h"
#include "devices/device_menu.h"
#include "devices/devices.h"
#include "links/ezusb.h"
#include "links/scripted_ezusb.h"

namespace {

using devtest::DeviceBench;

std::string LinkName(int link) { return link == 1 ? "Parallel" : "Usb"; }

// Selects `input` the way the panel does; inputs the panel does not offer go straight in.
void SelectInput(DeviceBench& b, int16_t input) {
  // A click on an input the panel hides is avoided: the else branch calls the handler itself, so
  // input 2 or 3 of an accelerometer, say, can still be asked for.
  if (b.w().optAdcIn(input).visible()) {
    b.w().optAdcIn(input).Click();
  } else {
    AdcInputClick(b.p, input);
  }
}

// One read on the parallel link: the input and power-down state set beforehand, and the 16-bit
// word the simulated part must have latched.
struct WordCase {
  const char* model;
  int16_t input;
  bool power_down;
  uint16_t word;
};
std::ostream& operator<<(std::ostream& os, const WordCase& c) {
  return os << c.model << " input " << c.input << (c.power_down ? " powered down" : "");
}

class ParallelWordTest : public testing::TestWithParam<WordCase> {};

// The part model on the bench keeps the last word it was sent, so a single read is enough; the
// value read is ignored. Accelerometers and gyros are separate bench objects, hence the choice by
// model.
TEST_P(ParallelWordTest, FrameCarriesTheControlWord) {
  const WordCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, 1);
  SelectInput(b, c.input);
  if (c.power_down) b.w().ChkPowerdown.Click();
  b.Read();
  const bool accel = IsAccelerometer(c.model);
  const uint16_t latched =
      accel ? b.bench.accel(c.model).last_word() : b.bench.gyro(c.model).last_word();
  EXPECT_EQ(latched, c.word) << std::hex << latched;
}

// For the gyros the input number sits at bit 10: 0x8315 + (3 << 10) = 0x8F15. For the
// accelerometers Y adds 0x0800 to X's 0x8484, and power-down adds 0x0100, so Y powered down is
// 0x8D84.
INSTANTIATE_TEST_SUITE_P(
    Words, ParallelWordTest,
    testing::Values(WordCase{"QV7730", 0, false, 0x8315}, WordCase{"QV7730", 3, false, 0x8F15},
                    WordCase{"QV7790", 2, false, 0x8B15}, WordCase{"QV2410", 0, false, 0x8484},
                    WordCase{"QV2410", 0, true, 0x8584}, WordCase{"QV2450", 1, true, 0x8D84},
                    WordCase{"QV2450", 1, false, 0x8C84},
                    WordCase{"QV2410", 2, false, 0x8484},    // reads X
                    WordCase{"QV2450", 3, false, 0x8C84}));  // reads Y

struct UsbWordsCase {
  const char* model;
  bool power_down;
  std::vector<uint16_t> words;
};
void PrintTo(const UsbWordsCase& c, std::ostream* os) {
  *os << c.model << (c.power_down ? " powered down" : "");
}

class UsbWordsTest : public testing::TestWithParam<UsbWordsCase> {};

// Over the adapter a read sends the words for all channels, not just the selected input, so the
// expected list depends on the model and power-down alone.
TEST_P(UsbWordsTest, OneTransferCarriesTheWholeSequence) {
  const UsbWordsCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, 2);
  if (c.power_down) b.w().ChkPowerdown.Click();
  sim::UsbCard* card = b.usb.card(0);
  ASSERT_NE(card, nullptr);
  // Taken after the setup and the power-down click, so that only words sent by the read below are
  // compared.
  const int64_t before = card->words_sent();
  b.Read();
  EXPECT_EQ(card->WordsSince(before), c.words);
}

// Each list ends with its first word again, because a reply comes one word behind its request and
// the last channel needs one more word to be clocked out. Power-down adds 1 to each accelerometer
// word: 4, 12, 4 becomes 5, 13, 5.
INSTANTIATE_TEST_SUITE_P(
    Words, UsbWordsTest,
    testing::Values(UsbWordsCase{"QV2410", false, {4, 12, 4}},
                    UsbWordsCase{"QV2450", true, {5, 13, 5}},
                    UsbWordsCase{"QV7730", false, {0x8310, 0x8710, 0x8B10, 0x8F10, 0x8310}},
                    UsbWordsCase{"QV7720", false, {0x20, 0x10, 0x40, 0x80, 0x20}}),
    [](const auto& info) {
      // The suffix keeps names distinct if a model is listed both ways; gtest rejects duplicate
      // names and allows only letters, digits and underscores here.
      return std::string(info.param.model) + (info.param.power_down ? "PowerDown" : "");
    });

struct CodeCase {
  const char* model;
  int link;
  int16_t input;
  int32_t code;  // what the bench converts the steady inputs to
};
std::ostream& operator<<(std::ostream& os, const CodeCase& c) {
  return os << c.model << " " << LinkName(c.link) << " input " << c.input;
}

class BenchCodeTest : public testing::TestWithParam<CodeCase> {};

// The first read's value is dropped, since on a pipelined link it may belong to the input selected
// before. Two equal reads after it show that the code is stable.
TEST_P(BenchCodeTest, ReadReturnsTheBenchCode) {
  const CodeCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, c.link);
  SelectInput(b, c.input);
  b.Read();  // the pipeline now holds the input
  EXPECT_EQ(b.Read(), c.code);
  EXPECT_EQ(b.Read(), c.code);
  EXPECT_TRUE(b.Messages().empty());
}

// 20 degrees/s, X 0.25 g, Y -0.10 g, Ain1 1.25 V, Ain2 3.30 V.
std::vector<CodeCase> CodeCases() {
  std::vector<CodeCase> v;
  // Both links must give the same code for the same input, so each row is listed once per link.
  for (int link : {1, 2}) {
    // Codes are rounded to the nearest integer: 2048 + 204.75 = 2252.75 gives 2253.
    v.push_back({"QV7730", link, 0, 2253});  // 2048 + 20 x 10.2375
    v.push_back({"QV7730", link, 2, 1024});  // 1.25 V x 4095 / 5
    v.push_back({"QV7730", link, 3, 2703});
    v.push_back({"QV7790", link, 0, 2130});  // 2048 + 20 x 4.095
    v.push_back({"QV7790", link, 2, 1024});
    v.push_back({"QV7790", link, 3, 2703});
    v.push_back({"QV2410", link, 0, 2253});  // 2048 + 0.25 x 820
    // A negative input falls below midscale: 2048 - 0.10 x 820 = 1966.
    v.push_back({"QV2410", link, 1, 1966});
    v.push_back({"QV2450", link, 0, 2112});  // 2048 + 0.25 x 256
    v.push_back({"QV2450", link, 1, 2022});
    v.push_back({"QV7720", link, 0, 9829});  // 8191 + 20 x 81.92
    v.push_back({"QV7720", link, 2, 4096});  // 1.25 V x 16383 / 5
    // 3.30 V x 16383 / 5 = 10812.78, rounded up.
    v.push_back({"QV7720", link, 3, 10813});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Codes, BenchCodeTest, testing::ValuesIn(CodeCases()));

struct PipelineCase {
  const char* model;
  int link;
  int16_t from, to;
  int32_t from_code, to_code;
  bool pipelined;  // the first read after the change still returns the input before
};
std::ostream& operator<<(std::ostream& os, const PipelineCase& c) {
  return os << c.model << " " << LinkName(c.link);
}

class PipelineTest : public testing::TestWithParam<PipelineCase> {};

TEST_P(PipelineTest, FirstReadAfterAChangeOfInput) {
  const PipelineCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, c.link);
  SelectInput(b, c.from);
  b.Read();
  // Fatal on a mismatch: unless the old input has settled, the read after the change could not
  // tell old from new.
  ASSERT_EQ(b.Read(), c.from_code);
  SelectInput(b, c.to);
  EXPECT_EQ(b.Read(), c.pipelined ? c.from_code : c.to_code);
  EXPECT_EQ(b.Read(), c.to_code);
}

// The USB rows are not pipelined because one transfer carries the whole sequence. The parallel
// QV7720 returns the new input at once too, unlike the other two parallel rows.
INSTANTIATE_TEST_SUITE_P(Pipelines, PipelineTest,
                         testing::Values(PipelineCase{"QV7730", 1, 0, 3, 2253, 2703, true},
                                         PipelineCase{"QV2410", 1, 0, 1, 2253, 1966, true},
                                         PipelineCase{"QV7790", 2, 0, 2, 2130, 1024, false},
                                         PipelineCase{"QV2450", 2, 1, 0, 2022, 2112, false},
                                         PipelineCase{"QV7720", 1, 0, 2, 9829, 4096, false}));

TEST(SampleRead, NoLinkOrNoModelReadsNothing) {
  for (const char* model : {"QV7730", "QV2410", "QV7720", "None", "QV9999"}) {
    DeviceBench b;
    b.p.state.DeviceModel = model;
    b.p.state.LinkKind = Link::kNone;
    // The access count shows that the bench is not touched at all, which a result of 0 alone would
    // not prove.
    const int64_t accesses = b.bench.accesses();
    EXPECT_EQ(b.Read(), 0) << model;
    EXPECT_EQ(b.bench.accesses(), accesses) << model;
  }
  // With a link present, an unknown model must still read as 0.
  DeviceBench b;
  b.UseParallel();
  b.p.state.DeviceModel = "QV9999";
  EXPECT_EQ(b.Read(), 0);
}

TEST(SampleRead, QV7720InputOneConvertsWhatWasSetLast) {
  DeviceBench b;
  b.Start("QV7720", 1);
  SelectInput(b, 2);
  ASSERT_EQ(b.Read(), 4096);
  // Input 1 goes through the handler directly. The multiplexer keeps 64, the word for input 2, so
  // the same 4096 comes back.
  AdcInputClick(b.p, 1);
  EXPECT_EQ(b.Read(), 4096) << "no multiplexer word for input 1";
  EXPECT_EQ(b.bench.qv7720().mux_word(), 64);
}

TEST(SampleRead, AdapterNotReadyRepeatsTheLastValueAndSendsNothing) {
  DeviceBench b;
  b.Start("QV7790", 2);
  const int32_t code = b.Read();
  // A marker value: a conversion would overwrite it with the bench's temperature.
  b.p.state.Temperature = 12.5f;
  // Moves the rate so that a real read would give about 2048 - 20 x 4.095 = 1966, not the 2130
  // read before.
  b.bench.config().rate_offset = -20;
  b.p.state.UsbReady = false;
  const int64_t transfers = b.usb.card(0)->transfers();
  EXPECT_EQ(b.Read(), code);
  EXPECT_EQ(b.usb.card(0)->transfers(), transfers);
  EXPECT_EQ(b.p.state.Temperature, 12.5f) << "no conversion was made to take it from";
  EXPECT_TRUE(b.Messages().empty());
}

// The QV7720 through the adapter, on scripted reply words: the card answers twice the ADC code.
TEST(QV7720Usb, HalvesTheReplyWordsAndKeeps14Bits) {
  tk::HeadlessApp app;
  usbtest::ScriptedEzUsb usb;
  usbtest::FakeCard& card = usb.AddCard("Ezusb-0");
  card.vendor = AdapterVendorId();
  platform::Services os;
  os.ezusb = &usb;
  Program p(app, os);
  ProgramState& s = p.state;
  s.UsbReady = true;
  s.CurrentUsbAdapter.DeviceName = "Ezusb-0";
  s.LinkKind = Link::kUsb;
  // Replies: rate 0x7FFF, temperature 2 x 8055, aux 1 0x8002, aux 2 0xFFFF, rate.
  const std::vector<uint16_t> words = {0x1111, 0x7FFF, 2 * 8055, 0x8002, 0xFFFF};
  // The reply is a byte stream with the high byte first: 0x8002 becomes 0x80, 0x02.
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    bytes.push_back(static_cast<uint8_t>(w));
  }
  for (int16_t input : {0, 2, 3}) {
    // One scripted reply is queued per read, the same bytes each time; only InputSelect decides
    // which word is returned.
    card.reads.push_back(usbtest::Reply(true, bytes));
    s.InputSelect = input;
    const int32_t code = ReadQV7720Usb(p);
    EXPECT_LE(code, 0x3FFF);
    // The first word, 0x1111, is left over from before the transfer and must be skipped. Input 0
    // takes 0x7FFF / 2 = 0x3FFF. Input 2 takes 0x8002 / 2 = 0x4001, cut to 14 bits as 1. Input 3
    // takes 0xFFFF / 2 = 0x7FFF, cut to 0x3FFF.
    EXPECT_EQ(code, input == 0 ? 16383 : input == 2 ? 1 : 16383) << "input " << input;
    EXPECT_NEAR(s.Temperature, 24.98, 0.005);
  }
}

TEST(Temperatures, ConversionsOfTheBoards) {
  // 0x0A00 is 2560, which is 512 above the midscale of 2048; 512 / 6.88 + 25 = 99.42.
  EXPECT_NEAR(GyroTemperature(0x0A00), 99.42, 0.005);
  EXPECT_EQ(GyroTemperature(0x0A00), static_cast<float>(512 / 6.88 + 25));
  // The top four bits are dropped: 0xF800 becomes 0x800, exactly midscale, so 25 degrees.
  EXPECT_EQ(GyroTemperature(0xF800), 25.0f) << "12 bits only";
  EXPECT_NEAR(QV7720Temperature(8055), 24.98, 0.005);
}

}  // namespace
