// Temperature, self-test and power-down controls on both links.

#include "devices/chip_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup.h"
#include "devices/device_fixture.h"
#include "devices/device_menu.h"
#include "devices/devices.h"
#include "devices/sample_reads.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/scripted_ezusb.h"
#include "program_rig.h"
#include "ui/program_windows.h"

namespace {

using devtest::DeviceBench;

// The numbers are those the cases pass to DeviceBench::Start: 1 is the parallel port and 2 the
// adapter.
std::string LinkName(int link) { return link == 1 ? "Parallel" : "Usb"; }

// The bench is set to bench_c, but the chip reports in whole codes, so expected is the temperature
// after rounding to a code and converting back.
struct TempCase {
  const char* model;
  int link;
  double bench_c;
  float expected;
  const char* shown;
  int32_t rate_code;  // the selected input 0 reads this again afterwards
};

std::ostream& operator<<(std::ostream& os, const TempCase& c) {
  return os << c.model << " " << LinkName(c.link) << " at " << c.bench_c;
}

class TemperatureTest : public testing::TestWithParam<TempCase> {};

// A temperature read uses the same converter as the samples, so it has to leave the selected
// input's conversion ready. Otherwise the next sample would be a temperature code.
TEST_P(TemperatureTest, ReadsShowsAndReprimesTheSelectedInput) {
  const TempCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, c.link);
  b.bench.config().temp_c = c.bench_c;
  b.Read();

  const float t = ReadTemperature(b.p);

  // The tolerance is far below one code of the gyros, 1 / 6.88 or about 0.145 degrees, so a result
  // that is off by one code fails.
  EXPECT_NEAR(t, c.expected, 0.005);
  EXPECT_EQ(b.p.state.Temperature, t);
  EXPECT_EQ(b.data().lblTemp.caption(), c.shown);
  // Only one read is made here, with none discarded first, because that first read is the one a
  // missing re-prime would spoil.
  EXPECT_EQ(b.Read(), c.rate_code) << "the next read returns the selected input";
  EXPECT_TRUE(b.Messages().empty());
}

// For the QV7790 at -5 degrees the code is 2048 + (-5 - 25) x 6.88 = 1841.6, rounded to 1842.
// Converting back gives (1842 - 2048) / 6.88 + 25 = -4.9419, which is shown as -4.94.
INSTANTIATE_TEST_SUITE_P(Boards, TemperatureTest,
                         testing::Values(
                             // The gyro's second frame returns 0x0A00: (2560 - 2048) / 6.88 + 25.
                             TempCase{"QV7730", 1, 25 + 512 / 6.88, 99.4186f, "99.42", 2253},
                             TempCase{"QV7790", 1, -5.0, -4.9419f, "-4.94", 2130},  // code 1842
                             TempCase{"QV7790", 2, 40.0, 39.9709f, "39.97", 2130},  // code 2151
                             TempCase{"QV2410", 1, 31.25, 31.25f, "31.25", 2253},
                             TempCase{"QV2450", 1, -10.5, -10.5f, "-10.50", 2112},
                             TempCase{"QV2410", 2, -28.0, -28.0f, "-28.00", 2253},  // reply 0x3200
                             TempCase{"QV2450", 2, 25.0, 25.0f, "25.00", 2112},     // reply 0x0C80
                             TempCase{"QV7720", 1, 24.982, 24.9823f, "24.98", 9829},  // ADC 8055
                             TempCase{"QV7720", 2, 30.0, 30.0007f, "30.00",
                                      9829}));  // reply word 3

TEST(Temperature, AdapterReplyWordsOfTheAccelerometerSensor) {
  // The words agree with a 14-bit two's complement count of 1/128 degree: 0x0C80 is 3200, and 3200
  // / 128 = 25. 0x3200 is 12800, less 16384 is -3584, and that over 128 is -28.
  for (const auto& [celsius, word] : {std::pair{-28.0, 0x3200}, std::pair{25.0, 0x0C80}}) {
    DeviceBench b;
    b.Start("QV2410", 2);
    b.bench.config().temp_c = celsius;
    ReadAccelTempUsb(b.p);
    EXPECT_EQ(b.p.state.UsbSpiIn[1], word) << celsius;
    EXPECT_EQ(b.p.state.Temperature, static_cast<float>(celsius));
  }
}

// Without a link, or with a card that does not answer, there is no conversion to show: the last
// temperature stays (a QV7720 shown in the device field included: its ADC was never read).
TEST(Temperature, NothingToReadKeepsTheLastValue) {
  struct Case {
    const char* model;
    int link;  // 0 none; 2 an adapter that is no longer ready
  };
  for (const Case& c : {Case{"QV7730", 0}, Case{"QV2410", 0}, Case{"QV7720", 0}, Case{"QV2450", 2},
                        Case{"QV7790", 2}, Case{"QV7720", 2}}) {
    DeviceBench b;
    // Each case starts on a working link and loses it afterwards, so the device is fully set up
    // and only the link is missing.
    b.Start(c.model, c.link == 0 ? 1 : 2);
    // The leftover words matter: code that converted the buffer without checking the link would
    // turn them into a false temperature.
    b.Read();  // UsbSpiIn now holds sample words
    if (c.link == 0) {
      b.p.state.LinkKind = Link::kNone;
      b.w().txtPort.SetText("NONE");
    } else {
      b.p.state.UsbReady = false;
    }
    b.p.state.Temperature = 21.5f;
    // An unchanged count proves that the board was not touched, which the returned value alone
    // could not show.
    const int64_t accesses = b.bench.accesses();
    EXPECT_EQ(ReadTemperature(b.p), 21.5f) << c.model << " link " << c.link;
    // The label is still written, from the stored value and with two decimals.
    EXPECT_EQ(b.data().lblTemp.caption(), "21.50");
    EXPECT_EQ(b.bench.accesses(), accesses);
  }
}

// A trace that runs off the time plot's right edge refreshes the temperature from the chip.
TEST(Temperature, ReadWhenTheTraceRunsOffTheEdge) {
  DeviceBench b;
  b.Start("QV2450", 1);
  b.bench.config().temp_c = 18.75;
  // One past the plot's width puts the trace over the edge, so the next plotted sample takes the
  // path that reads the temperature.
  b.p.state.PlotX = b.data().pic1.scale_width() + 1;
  PlotSample(b.p, 2048);
  EXPECT_EQ(b.p.state.Temperature, 18.75f);
  EXPECT_EQ(b.data().lblTemp.caption(), "18.75");
}

// The interface is checked before the device: with both missing, the message asks for the
// interface. The last case reads normally and shows that the refusals come from the missing
// choices.
TEST(ReadTempMenu, RefusesWithoutLinkOrDevice) {
  struct Case {
    int link;
    const char* model;
    const char* message;  // nullptr: reads
  };
  for (const Case& c :
       {Case{0, "QV7730", "Please select an interface first"},
        Case{0, "None", "Please select an interface first"},
        Case{1, "None", "Please select a device first"}, Case{1, "QV2450", nullptr}}) {
    DeviceBench b;
    b.UseParallel();
    if (std::string(c.model) != "None") b.Choose(c.model);
    // The link is overwritten after the device was chosen, which makes the combination of a chosen
    // device and no interface possible.
    b.p.state.LinkKind = static_cast<Link>(c.link);
    b.bench.config().temp_c = 30.0;
    b.w().mnuReadTemp.Click();
    if (c.message != nullptr) {
      ASSERT_EQ(b.app.messages.size(), 1u);
      EXPECT_EQ(b.app.messages[0].text, c.message);
      EXPECT_EQ(b.app.messages[0].title, "Zephrin Evaluation");
      // A refusal leaves the label at its starting text.
      EXPECT_EQ(b.data().lblTemp.caption(), "---  ");
    } else {
      EXPECT_TRUE(b.app.messages.empty());
      EXPECT_EQ(b.data().lblTemp.caption(), "30.00");
    }
  }
}

// The adapter's static output byte as the boxes are clicked: SelfTestNegBits + SelfTestPosBits
// + 32 + 64, written at once.
TEST(SelfTestBoxes, StaticBytesOfTheGyroBoxesOnTheAdapter) {
  tk::HeadlessApp app;
  usbtest::ScriptedEzUsb usb;
  usb.AddCard("Ezusb-0").vendor = AdapterVendorId();
  platform::Services os;
  os.ezusb = &usb;
  Program p(app, os);
  SetStartValues(p.state);
  SettlePlotSamples(p.state);
  test::AttachWindows(p);
  forms::WindowsOf(p).mdiAnalyzer();
  ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(p).mdiAnalyzer());
  p.state.LinkKind = Link::kUsb;
  p.state.UsbReady = true;
  p.state.CurrentUsbAdapter.DeviceName = "Ezusb-0";
  w.DeviceItem("QV7730")->Click();
  // Messages from the setup are dropped, so the check at the end covers the clicks on the boxes
  // only.
  app.messages.clear();

  auto static_bytes = [&] {
    std::vector<int> v;
    for (const usbtest::Call& c : usb.Ioctls(platform::ezusb::kBulkWrite)) {
      // Only two-byte writes that begin with 12 carry the static byte, and the second byte is its
      // value. Other bulk writes are skipped.
      if (c.sent.size() == 2 && c.sent[0] == 12) v.push_back(c.sent[1]);
    }
    return v;
  };
  // Choosing the device has written static bytes too, so their number is kept and the comparison
  // starts after them.
  const size_t setup_writes = static_bytes().size();
  w.ckSelfTestNeg.Click();
  w.ckSelfTestPos.Click();
  const std::vector<int> all = static_bytes();
  // The resting byte is 32 + 64 = 96, the negative drive adds 8 for 104 and the positive one 16
  // for 112. Changing from one to the other passes through 96, so no byte has both drives set.
  EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(setup_writes), all.end()),
            (std::vector<int>{96, 104, 96, 96, 112}));
  EXPECT_EQ(w.ckSelfTestNeg.value(), 0);
  EXPECT_EQ(p.state.SelfTestNegBits, 0);
  EXPECT_EQ(p.state.SelfTestPosBits, 16);
  EXPECT_EQ(p.state.UsbStaticBits, 112);
  EXPECT_TRUE(app.messages.empty());
}

// An accelerometer's hidden negative box is checked by the model setup (static bit 3); its
// Self Test box then clears it for good.
TEST(SelfTestBoxes, AccelerometerStaticBitsOnTheCard) {
  DeviceBench b;
  b.UseUsb();
  b.Choose("QV2410");
  sim::UsbCard* card = b.usb.card(0);
  // 96 plus the 8 of the hidden negative box that the setup checked.
  EXPECT_EQ(card->static_bits(), 104);
  b.w().ckSelfTestPos.Click();
  EXPECT_EQ(card->static_bits(), 112);
  EXPECT_EQ(b.w().ckSelfTestNeg.value(), 0);
  // Unchecking the box gives 96 and not 104: the negative bit does not come back until the model
  // is chosen again.
  b.w().ckSelfTestPos.Click();
  EXPECT_EQ(card->static_bits(), 96);
  b.Choose("QV2410");
  EXPECT_EQ(card->static_bits(), 104);
}

struct DriveCase {
  const char* model;
  int link;
  const char* box;  // "pos", "neg" or "pd"
  // Both are raw output codes, with the box clear and with it set.
  int32_t base, driven;
};

std::ostream& operator<<(std::ostream& os, const DriveCase& c) {
  return os << c.model << " " << LinkName(c.link) << " " << c.box;
}

class DriveTest : public testing::TestWithParam<DriveCase> {};

TEST_P(DriveTest, BoxMovesTheOutputAndClearingItMovesItBack) {
  const DriveCase& c = GetParam();
  DeviceBench b;
  b.Start(c.model, c.link);
  ui::mdiAnalyzer& w = b.w();
  // Any text other than "pos" and "neg" selects the power-down box.
  tk::CheckBox& box = std::string(c.box) == "pos"   ? w.ckSelfTestPos
                      : std::string(c.box) == "neg" ? w.ckSelfTestNeg
                                                    : w.ChkPowerdown;
  // This first read only flushes the pipeline, so that the asserted one is a conversion of the
  // selected input.
  b.Read();
  ASSERT_EQ(b.Read(), c.base);
  box.Click();
  b.Read();  // the pipeline may still hold a conversion made before
  EXPECT_EQ(b.Read(), c.driven);
  box.Click();
  b.Read();
  EXPECT_EQ(b.Read(), c.base);
  EXPECT_TRUE(b.Messages().empty());
}

// On the gyros the two drives move the output equally far up and down: 512 codes on the QV7730,
// 205 on the QV7790 and 4096 on the QV7720.
INSTANTIATE_TEST_SUITE_P(
    Drives, DriveTest,
    testing::Values(DriveCase{"QV7730", 1, "pos", 2253, 2765},  // 2048 + 70 x 10.2375
                    DriveCase{"QV7730", 1, "neg", 2253, 1741},  // 2048 - 30 x 10.2375
                    DriveCase{"QV7790", 2, "pos", 2130, 2335},
                    DriveCase{"QV7790", 2, "neg", 2130, 1925},
                    DriveCase{"QV7720", 1, "pos", 9829, 13925},  // 8191 + 70 x 81.92
                    DriveCase{"QV7720", 1, "neg", 9829, 5733},
                    DriveCase{"QV2410", 1, "pos", 2253, 2663},  // X + 0.5 g
                    DriveCase{"QV2450", 2, "pos", 2112, 2240},
                    DriveCase{"QV2410", 1, "pd", 2253, 0},  // powered down: no conversion
                    DriveCase{"QV2450", 2, "pd", 2112, 0}));

TEST(SelfTestBoxes, TheTwoBoxesExcludeEachOther) {
  DeviceBench b;
  b.Start("QV7720", 1);
  ui::mdiAnalyzer& w = b.w();
  w.ckSelfTestPos.Click();
  // The word is 32 for the plain rate, plus 2 for the positive drive or 1 for the negative. 35
  // would mean both at once, which the boxes prevent by clearing each other.
  EXPECT_EQ(b.bench.qv7720().mux_word(), 34) << "rate with positive self-test";
  w.ckSelfTestNeg.Click();
  EXPECT_EQ(w.ckSelfTestPos.value(), 0);
  EXPECT_EQ(b.p.state.SelfTestPosBits, 0);
  EXPECT_EQ(b.p.state.SelfTestNegBits, 32);
  EXPECT_EQ(b.bench.qv7720().mux_word(), 33);
  w.ckSelfTestNeg.Click();
  EXPECT_EQ(b.bench.qv7720().mux_word(), 32);
  EXPECT_EQ(b.p.state.SelfTestNegBits, 0);
}

// The accelerometer's Self Test box reads the board's temperature through the adapter only;
// elsewhere the temperature stays as it was.
TEST(SelfTestBoxes, AccelerometerBoxRefreshesTheTemperatureOnAReadyAdapterOnly) {
  {
    DeviceBench b;
    b.Start("QV2410", 1);
    b.bench.config().temp_c = 31.25;
    // A value the bench would not give, so a refresh could not go unnoticed.
    b.p.state.Temperature = 12.5f;
    const int64_t accesses = b.bench.accesses();
    b.w().ckSelfTestPos.Click();
    EXPECT_EQ(b.p.state.Temperature, 12.5f);
    EXPECT_EQ(b.bench.accesses(), accesses);
  }
  {
    DeviceBench b;
    b.Start("QV2410", 2);
    b.bench.config().temp_c = 31.25;
    b.Read();
    b.w().ckSelfTestPos.Click();
    EXPECT_EQ(b.p.state.Temperature, 31.25f);
    // Chip select 2 is left over from reading the temperature sensor. The next sample read must
    // switch back to 1, and its first result is discarded before the output is checked.
    EXPECT_EQ(b.p.state.UsbSpiChipSelect, 2);
    b.Read();
    EXPECT_EQ(b.Read(), 2663) << "back on the sensor, self-test on";
    EXPECT_EQ(b.p.state.UsbSpiChipSelect, 1);

    b.p.state.UsbReady = false;
    b.p.state.Temperature = 12.5f;
    b.w().ckSelfTestPos.Click();
    EXPECT_EQ(b.p.state.Temperature, 12.5f);
  }
}

// A negative drive set up on one link sits on the other link's line after a change of link
// until the boxes are applied again.
TEST(SelfTestBoxes, ReapplyingAfterAChangeOfLinkDrivesTheRightLine) {
  DeviceBench b;
  b.Start("QV7730", 2);
  b.w().ckSelfTestNeg.Click();
  // The stored bits depend on the link: the negative drive is 8 on the adapter and 32 on the
  // parallel port. Changing the link leaves them as they were, so the box stays checked while the
  // drive has no effect.
  ASSERT_EQ(b.p.state.SelfTestNegBits, 8);

  b.UseParallel();
  b.Read();
  EXPECT_EQ(b.Read(), 2253) << "bit 3 is not wired on the gyro board";
  ReapplySelfTestBoxes(b.p);
  EXPECT_EQ(b.p.state.SelfTestNegBits, 32);
  b.Read();
  EXPECT_EQ(b.Read(), 1741);

  b.UseUsb();
  ReapplySelfTestBoxes(b.p);
  EXPECT_EQ(b.p.state.SelfTestNegBits, 8);
  // 96 plus the adapter's 8 for the negative drive.
  EXPECT_EQ(b.usb.card(0)->static_bits(), 104);
  EXPECT_EQ(b.Read(), 1741);
}

// Clicking changes PowerDownBits and nothing on the board, so the output follows only after a
// later read has sent the bits. DriveTest therefore discards one read after its click.
TEST(PowerDown, TheBoxOnlyStoresTheRequest) {
  DeviceBench b;
  b.Start("QV2410", 1);
  const int64_t accesses = b.bench.accesses();
  b.w().ChkPowerdown.Click();
  EXPECT_EQ(b.p.state.PowerDownBits, 4);
  EXPECT_EQ(b.bench.accesses(), accesses) << "sent with the next control word";
  b.w().ChkPowerdown.Click();
  EXPECT_EQ(b.p.state.PowerDownBits, 0);
}

}  // namespace
