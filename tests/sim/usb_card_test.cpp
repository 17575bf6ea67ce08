// The simulated adapter card end to end: the program's adapter operations through the card's
// driver requests to the bench's boards.

#include "sim/usb_card.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "platform/clock.h"
#include "sim/bench.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card_driver.h"
#include "toolkit/headless.h"

namespace {

using ::testing::ElementsAre;

// Time stands still unless a test moves it.
class StillClock final : public platform::Clock {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(t); }
  double MonotonicSeconds() override { return t; }
  void Spin(int32_t) override {}
  void WaitUntil(double) override {}
  double t = 100.0;
};

// The settings not touched here keep their defaults, and the tests rely on them: 25 degrees C,
// 1.25 V and 3.3 V on the auxiliary inputs, a tilt of 0.25 g, -0.10 g on Y, and self-test shifts
// of 50 degrees/s and 0.5 g. Changing a default changes the expected codes.
sim::BenchConfig QuietBench() {
  sim::BenchConfig c;
  c.noise = 0;
  c.bus_timing = false;
  c.rate_amp = 0;
  c.rate_offset = 20;  // degrees/s
  c.vib_g = 0;
  c.temp_drift = 0;
  return c;
}

// Chains the program to the bench through the card: the program calls the driver, the driver's
// card passes words to the target, and the target hands them to the board of the chosen model.
// Derived fixtures pass other bench settings or other cards to the constructor.
class UsbCardTest : public ::testing::Test {
 protected:
  explicit UsbCardTest(sim::BenchConfig config = QuietBench(),
                       const sim::UsbCardConfig& cards = sim::UsbCardConfig())
      : bench_(clock_, config), target_(bench_), usb_(AdapterVendorId(), &target_, cards) {}

  // Choose the first card as the device setups of the program do.
  void Select(const std::string& model) {
    target_.SetModel(model);
    UsbSelectAdapter(p_);
    // A failed assertion leaves only this helper; the calling test runs on, so its later failures
    // may merely follow from this one.
    ASSERT_TRUE(p_.state.UsbReady);
    // The accelerometers need the opposite data polarity and other resting static bits than the
    // gyros. The QV7720 counts as a gyro here.
    const bool accel = model == "QV2410" || model == "QV2450";
    p_.state.UsbDataPolarity = accel;
    p_.state.UsbSpiChipSelect = 1;
    SetStatic(accel ? 0x68 : 0x60);
  }
  void SetStatic(uint8_t bits) { UsbSpiSetStaticBits(p_, bits); }
  // Replies start at index 1, so in[k] answers the k-th word counted from one and element 0 is
  // unused. There is room for five replies, so a test should send no more than five words.
  std::array<int32_t, 6> Transfer(std::vector<int32_t> words) {
    std::array<int32_t, 6> in{};
    UsbSpiTransfer(p_, words, std::span(in).subspan(1));
    return in;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : app_.messages) v.push_back(m.text);
    return v;
  }
  static platform::Services With(platform::EzUsbDriver* d) {
    platform::Services s;
    s.ezusb = d;
    return s;
  }

  // The order of these members matters: the bench is built on the clock, the target on the bench,
  // the card driver on the target, and the program on the application and the driver. Destruction
  // runs the other way, so the program goes first.
  StillClock clock_;
  sim::Bench bench_;
  sim::BenchUsbTarget target_;
  sim::SimEzUsb usb_;
  tk::HeadlessApp app_;
  Program p_{app_, With(&usb_)};
};

TEST_F(UsbCardTest, ScanFindsTheDefaultCard) {
  UsbSelectAdapter(p_);
  const UsbAdapterInfo& info = p_.state.UsbAdapterTable[0];
  EXPECT_TRUE(p_.state.UsbReady);
  EXPECT_EQ(p_.state.UsbAdapterCount, 1);
  EXPECT_EQ(info.DeviceName, "Ezusb-0");
  EXPECT_EQ(info.BoardKind, "FIFO4");
  EXPECT_EQ(info.Descriptor1, "Zephrin USB SPI Adapter");
  EXPECT_EQ(info.Descriptor2, "FIFO4 SPI");
  EXPECT_FLOAT_EQ(info.FirmwareRev, 1.3f);
  EXPECT_EQ(info.BusSpeed, "2");
  EXPECT_FALSE(p_.state.UsbAdapterTable[1].Present);
  EXPECT_TRUE(app_.messages.empty());
  // A scan must close what it opens; a handle left open would show here.
  EXPECT_EQ(usb_.open_handles(), 0);
}

class UsbCardConfigTest : public UsbCardTest {
 protected:
  UsbCardConfigTest() : UsbCardTest(QuietBench(), Cards()) {}
  // Static because it runs to make an argument for the base constructor, before this object's own
  // part exists.
  static sim::UsbCardConfig Cards() {
    sim::UsbCardConfig c;
    std::string rest, error;
    // EXPECT and not ASSERT, since GoogleTest's fatal assertions cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(sim::ParseUsbCardConfig("cards=1:MCP:full,3:FIFO4", c, rest, error));
    return c;
  }
};

// Slot 1 is told full speed and reports 1.1, while slot 3 names no speed and reports 2. The empty
// slot 0 is skipped, so the card chosen is the one at index 1, not the first table entry.
TEST_F(UsbCardConfigTest, ScanFindsTheConfiguredCardsAndTakesTheFirst) {
  UsbSelectAdapter(p_);
  const auto& t = p_.state.UsbAdapterTable;
  EXPECT_FALSE(t[0].Present);
  EXPECT_TRUE(t[1].Present);
  EXPECT_FALSE(t[2].Present);
  EXPECT_TRUE(t[3].Present);
  EXPECT_EQ(t[1].BoardKind, "MCP");
  EXPECT_EQ(t[1].Descriptor2, "MCP SPI");
  EXPECT_EQ(t[1].BusSpeed, "1.1");
  EXPECT_EQ(t[3].BusSpeed, "2");
  EXPECT_EQ(p_.state.UsbAdapterIndex, 1);
  EXPECT_EQ(p_.state.CurrentUsbAdapter.DeviceName, "Ezusb-1");
}

// Codes of the quiet bench: rate 20 degrees/s, 25 degrees C, aux inputs 1.25 V and 3.3 V.
TEST_F(UsbCardTest, GyroWordsReturnTheBenchCodesOneWordLater) {
  Select("QV7790");
  // In this order the words select rate, temperature, the two auxiliary inputs and the rate again.
  // The last one leaves a rate conversion waiting for the first word of the next transfer.
  const std::vector<int32_t> words = {0x8310, 0x8710, 0x8B10, 0x8F10, 0x8310};
  Transfer(words);  // primes the pipeline
  const auto in = Transfer(words);
  const int32_t rate = static_cast<int32_t>(std::lround(2048 + 20 * 4.095));
  // The mask keeps the 12-bit code. The rate is 2048 + 81.9, rounded to 2130, and it answers the
  // second word because the first one selected it.
  EXPECT_EQ(in[2] & 0xFFF, rate);
  EXPECT_EQ(in[3] & 0xFFF, 2048);  // 25 degrees C
  EXPECT_EQ(in[4] & 0xFFF, std::lround(1.25 * 4095 / 5));
  EXPECT_EQ(in[5] & 0xFFF, std::lround(3.3 * 4095 / 5));
  EXPECT_EQ(in[1] & 0xFFF, rate);  // chosen by the previous transfer's last word
  EXPECT_THAT(bench_.gyro("QV7790").last_word(), 0x8310);
  EXPECT_TRUE(app_.messages.empty());
}

TEST_F(UsbCardTest, StaticBitsDriveTheGyroSelfTestLines) {
  Select("QV7730");
  const int32_t scale_50 = static_cast<int32_t>(std::lround(50 * 10.2375));
  // Against the resting 0x60, bit 0x10 raises the positive self-test line and bit 0x08 the
  // negative one.
  const struct {
    uint8_t bits;
    int32_t shift;
  } cases[] = {{0x60, 0}, {0x70, scale_50}, {0x68, -scale_50}};
  for (const auto& c : cases) {
    SetStatic(c.bits);
    // The conversion already waiting was made under the previous static bits, so one transfer is
    // spent to replace it.
    Transfer({0x8310, 0x8310});
    const auto in = Transfer({0x8310, 0x8310});
    EXPECT_EQ(in[2] & 0xFFF, std::lround(2048 + 20 * 10.2375) + c.shift) << int(c.bits);
  }
}

TEST_F(UsbCardTest, PolarityChoosesTheSamplingEdge) {
  Select("QV7790");
  Transfer({0x8F10});
  p_.state.UsbDataPolarity = true;  // wrong for the gyro: one clock late
  const auto in = Transfer({0x8F10});
  // No mask here, as the misplaced bits are the point: 3.3 V gives 2703, and sampling a clock late
  // puts each bit one place higher, giving 5406.
  EXPECT_EQ(in[1], std::lround(3.3 * 4095 / 5) << 1);
}

TEST_F(UsbCardTest, AccelerometerAxesPowerDownAndSelfTest) {
  Select("QV2450");
  const int32_t x = 2048 + std::lround(0.25 * 256), y = 2048 + std::lround(-0.10 * 256);
  // Word 4 selects X and 12 selects Y; adding 1 asks for power-down. These are the axis and
  // power-down bits of AccelWord moved down by eight places. X is 2048 + 64 = 2112 and Y is 2048 -
  // 26 = 2022.
  Transfer({4, 12, 4});
  auto in = Transfer({4, 12, 4});
  EXPECT_EQ(in[2] & 0xFFF, x);  // each word returns what the one before chose
  EXPECT_EQ(in[3] & 0xFFF, y);
  EXPECT_EQ(in[1] & 0xFFF, x);
  in = Transfer({5, 13, 5});  // power-down: the chip stops converting
  EXPECT_EQ(in[2] & 0xFFF, 0);
  EXPECT_TRUE(bench_.accel("QV2450").powered_down());
  SetStatic(0x70);
  // This transfer wakes the chip and fills the pipeline, so the next one returns X with the
  // self-test shift of 0.5 x 256 = 128 on top.
  Transfer({4, 4});
  in = Transfer({4, 4});
  EXPECT_EQ(in[2] & 0xFFF, x + std::lround(0.5 * 256));
}

struct TempCase {
  double celsius;
  int32_t word;
};
void PrintTo(const TempCase& c, std::ostream* os) { *os << c.celsius << " C"; }

class UsbCardTempTest : public UsbCardTest, public ::testing::WithParamInterface<TempCase> {
 protected:
  UsbCardTempTest() : UsbCardTest(TempBench()) {}
  // Static, as it runs before the base is built. GetParam can be used this early because
  // GoogleTest sets the parameter before it creates the fixture.
  static sim::BenchConfig TempBench() {
    sim::BenchConfig c = QuietBench();
    c.temp_c = GetParam().celsius;
    return c;
  }
};

// Channel 2 answers the accelerometer temperature read: word / 32 is the count of 0.25
// degrees, 9-bit two's complement.
TEST_P(UsbCardTempTest, TemperatureSensorOnChannel2) {
  Select("QV2410");
  // Set after Select, which chooses channel 1 for the converter. No priming transfer follows,
  // because the sensor answers the first word with its temperature.
  p_.state.UsbSpiChipSelect = 2;
  const auto in = Transfer({0x400});
  EXPECT_EQ(in[1], GetParam().word);
  int v = static_cast<int>(std::lround(in[1] / 32.0));
  // Undoes the two's complement: 0x3200 / 32 = 400, and 400 - 512 = -112 quarter degrees, which is
  // -28.
  if (v > 255) v -= 512;
  // Nine signed bits hold -256 to 255 counts, so a bench at 90 degrees reads as 63.75.
  EXPECT_DOUBLE_EQ(v * 0.25, std::clamp(GetParam().celsius, -64.0, 63.75));
}

INSTANTIATE_TEST_SUITE_P(Cases, UsbCardTempTest,
                         ::testing::Values(TempCase{25.0, 0x0C80}, TempCase{-28.0, 0x3200},
                                           TempCase{0.0, 0}, TempCase{63.75, 0x1FE0},
                                           TempCase{-64.0, 0x2000}, TempCase{90.0, 0x1FE0}));

// The words are the bare channel bits for rate, temperature, ADC1, ADC2 and rate again. As each
// reply belongs to the word before, in[4] holds ADC1 although 0x80 was sent with it. Halving the
// reply and keeping 14 bits gives the code, for example 8191 + 1638.4 = 9829 for the rate.
TEST_F(UsbCardTest, Qv7720WordsSelectTheMultiplexerAndReturnTwiceTheAdcCode) {
  Select("QV7720");
  const std::vector<int32_t> words = {0x20, 0x10, 0x40, 0x80, 0x20};
  Transfer(words);
  const auto in = Transfer(words);
  EXPECT_EQ((in[2] / 2) & 0x3FFF, std::lround(8191 + 20 * 81.92));
  EXPECT_EQ((in[4] / 2) & 0x3FFF, std::lround(1.25 * 16383 / 5));
  EXPECT_EQ((in[5] / 2) & 0x3FFF, std::lround(3.3 * 16383 / 5));
  EXPECT_EQ(bench_.qv7720().mux_word(), 0x20);
}

TEST_F(UsbCardTest, SetupCommandsReachTheFirmware) {
  Select("QV7790");
  uint8_t delay = 25;
  UsbSpiSetWordDelay(p_, delay);
  // The low three bits are set on purpose; they must be gone from the stored value, which ends as
  // 0x78.
  SetStatic(0x78 | 0x07);
  // Cleared so that the 25 checked below can come only from reading the card back.
  p_.state.UsbWordDelay = 0;
  UsbSpiReadSetup(p_);
  EXPECT_EQ(usb_.card(0)->word_delay(), 25);
  EXPECT_EQ(p_.state.UsbWordDelay, 25);
  EXPECT_EQ(p_.state.UsbStaticBits, 0x78);
}

// Faults: what the user sees and that the program can go on.
TEST_F(UsbCardTest, InjectedFaultsShowTheirMessagesAndSearchRecovers) {
  // A transfer makes one write and then one read. For the failure counters, 1 means the very next
  // request of that kind. UnplugAfter counts the requests still served: 0 loses the write, while 1
  // lets the write through and loses the read, which is why its message differs.
  const struct {
    const char* name;
    std::function<void(sim::SimEzUsb&)> fault;
    std::vector<std::string> messages;
    bool found_again;
  } cases[] = {
      {"write", [](auto& u) { u.card(0)->FailWriteAfter(1); }, {"Error Writing SPI"}, true},
      {"read", [](auto& u) { u.card(0)->FailReadAfter(1); }, {"Error Reading SPI"}, true},
      {"unplug", [](auto& u) { u.card(0)->UnplugAfter(0); }, {"Error Writing SPI"}, false},
      {"unplug between write and read",
       [](auto& u) { u.card(0)->UnplugAfter(1); },
       {"Error Reading SPI"},
       false},
      {"pulled out", [](auto& u) { u.Unplug(0); }, {"Error Writing SPI"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have removed the card, so each case starts with one plugged in and no
    // old messages.
    usb_.Plug(0, sim::UsbCardKind::kFifo4);
    app_.messages.clear();
    Select("QV7790");
    for (int i = 0; i < 3; ++i) Transfer({0x8310, 0x8310});
    const int32_t before = p_.state.UsbSpiIn[1];
    c.fault(usb_);
    Transfer({0x8310, 0x8310});
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_FALSE(p_.state.UsbReady);
    // A failed transfer must leave the last good reply in the program's state and not a partial or
    // zero one.
    EXPECT_EQ(p_.state.UsbSpiIn[1], before);
    // Later operations do nothing until the card is selected again.
    Transfer({0x8310});
    // The count stays at one: with UsbReady false the second transfer ends without a new message.
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(usb_.open_handles(), 0);
    UsbSelectAdapter(p_);
    EXPECT_EQ(p_.state.UsbReady, c.found_again);
  }
}

TEST(UsbCardConfigParseTest, CardsAndTheRestForTheBench) {
  const struct {
    const char* text;
    bool ok;
    std::array<bool, 4> present;
    const char* rest;
  } cases[] = {
      {"", true, {true, false, false, false}, ""},
      {"cards=0:FIFO4,2:MCP", true, {true, false, true, false}, ""},
      {"rate_hz=5, cards=3:MCP:full , 1:FIFO4:high,noise=0",
       true,
       {false, true, false, true},
       "rate_hz=5,noise=0"},
      {"cards=none,temp_c=30", true, {false, false, false, false}, "temp_c=30"},
      {"cards=4:FIFO4", false, {}, ""},
      {"cards=0:FX2", false, {}, ""},
      {"cards=0:MCP:medium", false, {}, ""},
      {"usb_unplug=soon", false, {}, ""},
  };
  // A cards key replaces the default card in slot 0 and does not add to it. Slots run from 0 to 3.
  // The keys that are not the cards' own go to the rest, in order and without the blanks around
  // them, for the bench to parse.
  for (const auto& c : cases) {
    sim::UsbCardConfig config;
    std::string rest, error;
    ASSERT_EQ(sim::ParseUsbCardConfig(c.text, config, rest, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    for (size_t s = 0; s < 4; ++s) EXPECT_EQ(config.slots[s].present, c.present[s]) << c.text;
    EXPECT_EQ(rest, c.rest);
  }
  sim::UsbCardConfig config;
  std::string rest, error;
  // All the keys in this text belong to the cards. The speed given for slot 2 clears its
  // high_speed flag, and the two counts are stored as given.
  ASSERT_TRUE(sim::ParseUsbCardConfig("cards=2:MCP:full,usb_fail_read=7,usb_unplug=100", config,
                                      rest, error));
  EXPECT_EQ(config.slots[2].kind, sim::UsbCardKind::kMcp);
  EXPECT_FALSE(config.slots[2].high_speed);
  EXPECT_EQ(config.fail_read, 7);
  EXPECT_EQ(config.unplug, 100);
}

// The program over cards made from a --simulate text, on a clock that moves only by the waits
// asked of it (the cards' bus time, with `timed`).
struct CardRig {
  // The driver and the program are optionals because they can be built only after the text is
  // parsed into cards. The result is kept in parsed for the test to assert, as a constructor
  // cannot use a fatal assertion.
  CardRig(const char* text, bool timed) : bench(clock, QuietBench()), target(bench) {
    std::string rest, error;
    parsed = sim::ParseUsbCardConfig(text, cards, rest, error);
    usb.emplace(AdapterVendorId(), &target, cards);
    if (timed) usb->SetBusClock(&clock);
    platform::Services os;
    os.clock = &clock;
    os.ezusb = &*usb;
    p.emplace(app, os);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : app.messages) v.push_back(m.text);
    return v;
  }

  // The program is declared last, so it is destroyed before the driver, application and clock it
  // points to.
  test::FakeClock clock{0.0};
  sim::Bench bench;
  sim::BenchUsbTarget target;
  sim::UsbCardConfig cards;
  bool parsed = false;
  std::optional<sim::SimEzUsb> usb;
  tk::HeadlessApp app;
  std::optional<Program> p;
};

// With bus timing, each bulk OUT and IN takes the card's time on the bus: a microframe at high
// speed, a frame at full speed, as the reported speed says. Without it the card answers at once.
TEST(UsbCardTiming, EachBulkRequestTakesTheTimeOfTheCardsSpeed) {
  struct Case {
    const char* text;
    bool timed;
    // Two requests make a sample: 2 x 125 microseconds at high speed, 2 x 1 ms at full speed. A
    // speed given for the slot wins over usb_speed, as the fourth case shows. Without a bus clock
    // the time is 0, though the reported speed stays.
    double seconds_per_sample;  // one transfer: a command OUT and a reply IN
    const char* bus_speed;
  } cases[] = {
      {"", true, 250e-6, "2"},
      {"usb_speed=high", true, 250e-6, "2"},
      {"usb_speed=full", true, 2e-3, "1.1"},
      {"cards=0:FIFO4:high,usb_speed=full", true, 250e-6, "2"},
      {"cards=0:MCP:full", true, 2e-3, "1.1"},
      {"usb_speed=full", false, 0, "1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.timed ? "" : ", bus timing off"));
    CardRig rig(c.text, c.timed);
    ASSERT_TRUE(rig.parsed);
    rig.target.SetModel("QV7730");
    Program& p = *rig.p;
    test::FakeClock& clock = rig.clock;
    UsbSelectAdapter(p);
    ASSERT_TRUE(p.state.UsbReady);
    EXPECT_EQ(p.state.CurrentUsbAdapter.BusSpeed, c.bus_speed);
    p.state.UsbSpiChipSelect = 1;
    const int32_t word[] = {0x8310};
    int32_t reply[1] = {};
    // Taken after the card is selected, so the requests of the scan are not counted in the
    // samples.
    const double t0 = clock.MonotonicSeconds();
    for (int k = 0; k < 10; ++k) UsbSpiTransfer(p, word, reply);
    EXPECT_TRUE(p.state.UsbReady);
    EXPECT_NEAR((clock.MonotonicSeconds() - t0) / 10, c.seconds_per_sample, 1e-9);
  }
}

// What a real card may report and the default bench card does not, scanned end to end from the
// bench key: the program's handling of each.
TEST(UsbCardQuirks, TheScanHandlesWhatARealCardMayReport) {
  struct Case {
    const char* text;
    bool present;
    const char* descriptor1;
    const char* descriptor2;
    float firmware;
    const char* bus_speed;
    std::vector<std::string> messages;
  } cases[] = {
      // Another product of the vendor is passed over without a word.
      {"usb_product=ED04", false, "", "", 0, "", {}},
      {"usb_product=EF00", true, "Zephrin USB SPI Adapter", "FIFO4 SPI", 1.3f, "2", {}},
      // A packet size of 0 on the speed pipe tells no speed: the board info fails.
      {"usb_max_packet=0",
       false,
       "Zephrin USB SPI Adapter",
       "FIFO4 SPI",
       1.3f,
       "",
       {"Error getting Board Info"}},
      {"usb_max_packet=64", true, "Zephrin USB SPI Adapter", "FIFO4 SPI", 1.3f, "1.1", {}},
      {"usb_firmware=2.5", true, "Zephrin USB SPI Adapter", "FIFO4 SPI", 2.5f, "2", {}},
      {"usb_firmware=0.0", true, "Zephrin USB SPI Adapter", "FIFO4 SPI", 0.0f, "2", {}},
      // A length byte of 2 is empty text, not a failure.
      {"usb_strings=empty", true, "", "", 1.3f, "2", {}},
      // Characters above 0xFF keep their low bytes: U+2126 reads '&', U+2013 reads 0x13.
      {"usb_strings=wide", true, "Zephrin & Adapter", "SPI \x13 4", 1.3f, "2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CardRig rig(c.text, false);
    ASSERT_TRUE(rig.parsed);
    Program& p = *rig.p;
    ScanUsbAdapters(p);
    const UsbAdapterInfo& info = p.state.UsbAdapterTable[0];
    EXPECT_EQ(info.Present, c.present);
    // A card whose board info fails is still counted, though not marked present. A card with
    // another product number is not counted at all, and it is told apart by having produced no
    // message.
    EXPECT_EQ(p.state.UsbAdapterCount, c.present || !c.messages.empty() ? 1 : 0);
    // The descriptors and the firmware number are read before the speed, so they are filled in
    // even when the speed fails.
    if (c.present || !c.messages.empty()) {
      EXPECT_EQ(info.Descriptor1, c.descriptor1);
      EXPECT_EQ(info.Descriptor2, c.descriptor2);
      EXPECT_FLOAT_EQ(info.FirmwareRev, c.firmware);
    }
    if (c.present) EXPECT_EQ(info.BusSpeed, c.bus_speed);
    EXPECT_EQ(rig.Messages(), c.messages);
    // Holds for the refused and failed cards too: their handles must be closed on those paths as
    // well.
    EXPECT_EQ(rig.usb->open_handles(), 0);
  }
  sim::UsbCardConfig cards;
  std::string rest, error;
  // Each text breaks the rule of one key and must be refused by the parser, before a card is made
  // from it.
  for (const char* bad : {"usb_product=XYZ", "usb_max_packet=2000", "usb_firmware=3",
                          "usb_firmware=1.300", "usb_strings=long", "usb_speed=super"}) {
    EXPECT_FALSE(sim::ParseUsbCardConfig(bad, cards, rest, error)) << bad;
  }
}

}  // namespace
