// Device models: the channel table rows, the Part Setup panel, the input selection and titles.

#include "devices/device_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registered_model.h"
#include "devices/device_fixture.h"
#include "devices/runs.h"
#include "forms/windows.h"
#include "links/qv7720_mux_adc.h"
#include "sim/board_table.h"

namespace {

using devtest::DeviceBench;

// One expected row of the channel table: choosing `model` must leave these values at index `entry`
// of ChannelTable.
struct RowCase {
  const char* model;
  int entry;
  const char* name;
  const char* units;
  float scale;  // the decimal of the stored float
  int32_t offset;
};
// Googletest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RowCase& c) {
  return os << c.model << " entry " << c.entry;
}

class ChannelRowTest : public testing::TestWithParam<RowCase> {};

// Each case gets a bench of its own, so a row left by another model can't make it pass. The choice
// goes through the menu item's Click, which tests the handler as well as the table write.
TEST_P(ChannelRowTest, ModelWritesItsRow) {
  const RowCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  // An ASSERT failing inside Choose ends only Choose, not this test, so a model without a menu
  // item would still run into the checks below and add their failures to the report.
  b.Choose(c.model);
  const ChannelInfo& row = b.p.state.ChannelTable[static_cast<size_t>(c.entry)];
  EXPECT_EQ(row.name, c.name);
  EXPECT_EQ(row.units, c.units);
  EXPECT_EQ(row.offset, c.offset);
  // The expected decimals are rounded, so the comparison allows the few float steps that
  // EXPECT_FLOAT_EQ tolerates.
  EXPECT_FLOAT_EQ(row.scale, c.scale);
}

// Scales are units per code: 1/820 G for the QV2410, 1/256 G for the QV2450, 5/16383 volts for the
// QV7720's auxiliary inputs and 5/4095 volts for those of the QV7730 and QV7790. The gyros have no
// case for entry 1 because they don't write it.
INSTANTIATE_TEST_SUITE_P(Rows, ChannelRowTest,
                         testing::Values(RowCase{"QV2410", 0, "X accel", "G", 0.0012195122f, 2048},
                                         RowCase{"QV2410", 1, "Y accel", "G", 0.0012195122f, 2048},
                                         RowCase{"QV2450", 0, "X accel", "G", 0.00390625f, 2048},
                                         RowCase{"QV2450", 1, "Y accel", "G", 0.00390625f, 2048},
                                         RowCase{"QV7720", 0, "Gyro", "Dgr/S", 0.01220703125f,
                                                 8191},
                                         RowCase{"QV7720", 2, "Ain1", "Volts", 0.000305194408f, 0},
                                         RowCase{"QV7720", 3, "Ain2", "Volts", 0.000305194408f, 0},
                                         RowCase{"QV7730", 0, "Gyro", "Dgr/S", 0.0976800993f, 2048},
                                         RowCase{"QV7730", 2, "Ain1", "Volts", 0.00122100126f, 0},
                                         RowCase{"QV7730", 3, "Ain2", "Volts", 0.00122100126f, 0},
                                         RowCase{"QV7790", 0, "Gyro", "Dgr/S", 0.244200245f, 2048},
                                         RowCase{"QV7790", 2, "Ain1", "Volts", 0.00122100126f, 0},
                                         RowCase{"QV7790", 3, "Ain2", "Volts", 0.00122100126f, 0}));

TEST(ChannelRows, QuotientIsTakenInDoubleThenStored) {
  // 1 / 4.095 worked out in float lands a step away from the double quotient's float
  // (0.2442002445).
  std::array<ChannelInfo, kChannelCount> table{};
  // WriteChannelRows works on a bare table, so no bench or window is needed here.
  ASSERT_TRUE(WriteChannelRows(table, "QV7790"));
  // Compared exactly on purpose: EXPECT_FLOAT_EQ accepts neighbours up to four steps away and
  // would not notice a quotient taken in float.
  EXPECT_EQ(table[0].scale, 0.2442002445f);
  EXPECT_NE(table[0].scale, 1.0f / 4.095f);
  // An unknown model is reported by the return value.
  EXPECT_FALSE(WriteChannelRows(table, "QV9999"));
}

// A model writes only its own rows: the rows of the model before stay where the new one has none.
TEST(ChannelRows, SwitchingModelsKeepsTheRowsTheNewModelDoesNotWrite) {
  DeviceBench b;
  b.UseParallel();
  // A reference to the live table, so the checks after each choice see what that choice wrote.
  const auto& t = b.p.state.ChannelTable;

  // The QV2410 writes entries 0 and 1, the QV7730 entries 0, 2 and 3. Entry 1 is therefore the one
  // where the accelerometer's row must survive the second choice.
  b.Choose("QV2410");
  b.Choose("QV7730");
  EXPECT_EQ(t[0].name, "Gyro");
  EXPECT_EQ(t[1].name, "Y accel");
  EXPECT_EQ(t[1].units, "G");
  EXPECT_FLOAT_EQ(t[1].scale, 1.0f / 820);
  EXPECT_EQ(t[1].offset, 2048);
  EXPECT_EQ(t[2].name, "Ain1");
  EXPECT_FLOAT_EQ(t[2].scale, 5.0f / 4095);

  // The QV7720 replaces the 5/4095 of entries 2 and 3 with its own 5/16383. The QV2450 then writes
  // only 0 and 1, so finding 5/16383 afterwards shows that the rows come from the model just
  // before and not from the QV7730.
  b.Choose("QV7720");
  b.Choose("QV2450");
  EXPECT_EQ(t[0].name, "X accel");
  EXPECT_FLOAT_EQ(t[0].scale, 1.0f / 256);
  EXPECT_EQ(t[2].name, "Ain1");
  EXPECT_FLOAT_EQ(t[2].scale, 5.0f / 16383) << "the QV7720's auxiliary rows stay";
  EXPECT_EQ(t[3].name, "Ain2");
  // None of the four models chosen above writes past entry 3, so these rows must still hold scale
  // 1 and offset 0, which convert a code to itself.
  for (int i = 4; i < 8; ++i) {
    EXPECT_EQ(t[static_cast<size_t>(i)].scale, 1.0f) << "entry " << i << " keeps its default";
    EXPECT_EQ(t[static_cast<size_t>(i)].offset, 0);
  }
}

// `accel` selects which of the two expected panel layouts the test checks, the accelerometers' or
// the gyros'.
struct PanelCase {
  const char* model;
  bool accel;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.model; }

class PanelTest : public testing::TestWithParam<PanelCase> {};

// The first block of checks holds for all five models; the branch on `accel` then covers what
// differs between the two layouts.
TEST_P(PanelTest, ModelSetsUpMenuPanelAndPlot) {
  const PanelCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  ui::mdiAnalyzer& w = b.w();
  // Leave traces of an earlier session for the setup to clear.
  b.p.state.InputSelect = 3;
  // These values all differ from what the setup must leave, so the later checks for 0, 1 and 2048
  // can't pass on untouched start values.
  b.p.state.SampleCount = 99;
  b.p.state.YScaleDivisor = 8;
  b.p.state.PlotMidscale = 1000;
  b.data().lblAverage.SetCaption("1.23");

  b.Choose(c.model);
  const ProgramState& s = b.p.state;

  EXPECT_EQ(s.DeviceModel, c.model);
  EXPECT_EQ(w.txtDevice.text(), c.model);
  // Comparing every item's check with its caption proves both that the chosen model is checked and
  // that no other one is.
  for (tk::Menu* m : w.mnuDevice.items()) {
    EXPECT_EQ(m->checked(), m->caption() == c.model) << m->name();
  }
  EXPECT_EQ(s.InputSelect, 0);
  EXPECT_TRUE(w.optAdcIn(0).value());
  EXPECT_EQ(w.ckSelfTestPos.value(), 0);
  EXPECT_EQ(s.SelfTestPosBits, 0);
  EXPECT_EQ(s.SampleCount, 0);
  EXPECT_EQ(b.data().lblAverage.caption(), "0") << "statistics panel cleared";
  EXPECT_EQ(b.data().lblTemp.caption(), "---  ");
  // The plot's midscale is 2048 for the QV7720 too, although that model's rate row has an offset
  // of 8191.
  EXPECT_EQ(s.PlotMidscale, 2048);
  EXPECT_EQ(s.YScaleDivisor, 1);
  EXPECT_EQ(s.PlotCount, 0);
  EXPECT_EQ(s.UsbSpiChipSelect, 1);
  EXPECT_EQ(s.UsbWordDelay, 10);
  EXPECT_FALSE(s.LogTemperature);
  EXPECT_EQ(s.LogInputEnabled[0], true);
  EXPECT_TRUE(w.mnuScaleFull.checked()) << "the Y axis was set up again";

  auto tops = [&](int i) { return w.optAdcIn(i).top(); };
  // The four label captions are gathered first so that each branch can compare them, in index
  // order, as one list.
  std::vector<std::string> tests;
  for (int i = 0; i < 4; ++i) tests.push_back(b.data().lblTest(i).caption());
  if (c.accel) {
    EXPECT_EQ(w.optAdcIn(0).caption(), "X accel");
    EXPECT_EQ(w.optAdcIn(1).caption(), "Y accel");
    EXPECT_TRUE(w.optAdcIn(0).visible());
    EXPECT_TRUE(w.optAdcIn(1).visible());
    EXPECT_FALSE(w.optAdcIn(2).visible());
    EXPECT_FALSE(w.optAdcIn(3).visible());
    EXPECT_EQ(tops(0), 400);
    EXPECT_EQ(tops(1), 800);
    EXPECT_EQ(w.ckSelfTestPos.caption(), "Self Test");
    EXPECT_EQ(w.ckSelfTestPos.top(), 800);
    EXPECT_FALSE(w.ckSelfTestNeg.visible());
    // The state bits follow the box: checked gives 32 in SelfTestNegBits, unchecked gives 0, as
    // the gyro branch expects. Hiding the box must not clear it.
    EXPECT_EQ(w.ckSelfTestNeg.value(), 1) << "hidden, checked, drive on";
    EXPECT_EQ(s.SelfTestNegBits, 32);
    EXPECT_TRUE(w.ChkPowerdown.visible());
    EXPECT_EQ(w.ChkPowerdown.caption(), "Powerdown");
    EXPECT_EQ(w.ChkPowerdown.top(), 400);
    EXPECT_EQ(tests, (std::vector<std::string>{"X Accel", "Self Test", "Powerdown", "Y Accel"}));
    EXPECT_TRUE(s.UsbDataPolarity);
    EXPECT_EQ(s.UsbStaticBits, 104);
    EXPECT_EQ(s.YLabelDecimals, 3);
  } else {
    EXPECT_EQ(w.optAdcIn(0).caption(), "Gyro");
    EXPECT_EQ(w.optAdcIn(2).caption(), "Ain1");
    EXPECT_EQ(w.optAdcIn(3).caption(), "Ain2");
    EXPECT_TRUE(w.optAdcIn(0).visible());
    EXPECT_FALSE(w.optAdcIn(1).visible());
    EXPECT_TRUE(w.optAdcIn(2).visible());
    EXPECT_TRUE(w.optAdcIn(3).visible());
    // The gyro panel alternates inputs and self-test boxes at steps of 160: Gyro 320, Self Test +
    // 480, Ain1 640, Self Test - 800, Ain2 960.
    EXPECT_EQ(tops(0), 320);
    EXPECT_EQ(tops(2), 640);
    EXPECT_EQ(tops(3), 960);
    EXPECT_EQ(w.ckSelfTestPos.caption(), "Self Test +");
    EXPECT_EQ(w.ckSelfTestNeg.caption(), "Self Test -");
    EXPECT_EQ(w.ckSelfTestPos.top(), 480);
    EXPECT_EQ(w.ckSelfTestNeg.top(), 800);
    EXPECT_TRUE(w.ckSelfTestNeg.visible());
    EXPECT_EQ(w.ckSelfTestNeg.value(), 0);
    EXPECT_EQ(s.SelfTestNegBits, 0);
    EXPECT_FALSE(w.ChkPowerdown.visible());
    EXPECT_EQ(tests, (std::vector<std::string>{"Gyro", "Self Test +", "Self Test -", "Gyro"}));
    EXPECT_FALSE(s.UsbDataPolarity);
    EXPECT_EQ(s.UsbStaticBits, 96);
    // The QV7720's Y labels are whole numbers; its axis setup says so.
    EXPECT_EQ(s.YLabelDecimals, std::string(c.model) == "QV7720" ? 0 : 2);
  }
  EXPECT_EQ(b.data().caption(), "Time Data -- " + s.ChannelTitle);
}

// The model serves as the test name's suffix, which works because googletest needs unique names
// there and these are plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Models, PanelTest,
                         testing::Values(PanelCase{"QV2410", true}, PanelCase{"QV2450", true},
                                         PanelCase{"QV7720", false}, PanelCase{"QV7730", false},
                                         PanelCase{"QV7790", false}),
                         [](const auto& info) { return std::string(info.param.model); });

// Clicking the item that is already checked must run the whole setup again, not return early
// because the model is unchanged.
TEST(DeviceMenu, ChoosingTheSameModelAgainResetsInputAndBoxes) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.w().optAdcIn(2).Click();
  b.w().ckSelfTestPos.Click();
  // Confirms that the click took effect; without this the check for 0 after the second choice
  // would prove nothing.
  ASSERT_EQ(b.p.state.SelfTestPosBits, 16);
  b.Choose("QV7730");
  EXPECT_EQ(b.p.state.InputSelect, 0);
  EXPECT_TRUE(b.w().optAdcIn(0).value());
  EXPECT_FALSE(b.w().optAdcIn(2).value());
  EXPECT_EQ(b.w().ckSelfTestPos.value(), 0);
  EXPECT_EQ(b.p.state.SelfTestPosBits, 0);
}

// The link has to be USB before the choice, since the refusal depends on it. The QV7730 is set up
// first because it works on the adapter and gives the refusal a complete state to preserve.
TEST(DeviceMenu, QV7720IsRefusedOnTheAdapterAndNothingChanges) {
  DeviceBench b;
  b.UseUsb();
  b.Choose("QV7730");
  // Input 3 is selected because an accepted choice would reset it to 0, so a setup that ran even
  // partly would show.
  b.w().optAdcIn(3).Click();
  // A copy, not a reference: `s` below refers to the live state, and comparing that with itself
  // would always succeed.
  const ProgramState before = b.p.state;
  const std::string caption0 = b.w().optAdcIn(0).caption();

  b.Choose("QV7720");

  // The bench clears the messages after loading, so exactly one here means that the steps before
  // the refusal raised none.
  ASSERT_EQ(b.app.messages.size(), 1u);
  EXPECT_EQ(b.app.messages[0].text,
            "\r\nThis program cannot communicate with an QV7720 gryo using usb.\r\n\r\n"
            "Use the Interface Menu to change the interface from USB to Parallel.");
  EXPECT_EQ(b.app.messages[0].title, "Zephrin Evaluation");
  const ProgramState& s = b.p.state;
  EXPECT_EQ(s.DeviceModel, "QV7730");
  EXPECT_EQ(s.InputSelect, 3);
  EXPECT_EQ(s.ChannelTitle, before.ChannelTitle);
  // A QV7720 setup would rewrite the scales of entries 0, 2 and 3, so equal scales show that the
  // refusal came before the table write.
  for (int i = 0; i < kChannelCount; ++i) {
    EXPECT_EQ(s.ChannelTable[static_cast<size_t>(i)].scale,
              before.ChannelTable[static_cast<size_t>(i)].scale);
  }
  EXPECT_TRUE(b.w().DeviceItem("QV7730")->checked());
  EXPECT_FALSE(b.w().DeviceItem("QV7720")->checked());
  EXPECT_EQ(b.w().txtDevice.text(), "QV7730");
  EXPECT_EQ(b.w().optAdcIn(0).caption(), caption0);
  EXPECT_TRUE(b.w().optAdcIn(3).value());
}

// `index` is passed to AdcInputClick as it stands and may be a code that no input button has.
struct TitleCase {
  const char* model;
  int16_t index;
  const char* title;  // nullptr: the title before stays
};
std::ostream& operator<<(std::ostream& os, const TitleCase& c) {
  return os << c.model << " input " << c.index;
}

class TitleTest : public testing::TestWithParam<TitleCase> {};

// Calls AdcInputClick directly rather than clicking a button, so that codes such as 5 and -1 can
// be tried.
TEST_P(TitleTest, InputClickTitlesBothPlotWindows) {
  const TitleCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  ProgramState& s = b.p.state;
  // The Device menu has no item for "None", so Choose would fail; the bench simply keeps the model
  // it started with.
  if (std::string(c.model) != "None") b.Choose(c.model);
  // With the spectrum on, the click must retitle and clear the spectrum window as well as the time
  // plot.
  s.FftOn = true;
  // Replaces the title the model choice has just set, so that a case with a null title can tell
  // "left alone" from "written again".
  s.ChannelTitle = "Earlier title";

  AdcInputClick(b.p, c.index);

  const std::string expected = c.title != nullptr ? c.title : "Earlier title";
  EXPECT_EQ(s.ChannelTitle, expected);
  // The code is stored even when the title comes out as "Invalid Selection".
  EXPECT_EQ(s.InputSelect, c.index);
  EXPECT_EQ(b.data().caption(), "Time Data -- " + expected);
  EXPECT_EQ(forms::WindowsOf(b.p).frmFFT().caption(), "Freq Data -- " + expected);
  EXPECT_TRUE(forms::WindowsOf(b.p).frmFFT().pic1.ops().empty()) << "the old spectrum is cleared";
  EXPECT_EQ(s.PlotCount, 0);
  EXPECT_GT(s.PlotX, b.data().pic1.scale_width()) << "the next sample starts a new trace";
}

// Three outcomes are covered. An input the model has gets its own title; a code from 0 to 3 that
// the model lacks, such as input 1 of the QV7730, keeps the earlier title; a code outside 0 to 3
// gives "Invalid Selection", even with no model chosen.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTest,
    testing::Values(TitleCase{"QV2410", 0, "QV2410 X Accel Channel - (G)"},
                    TitleCase{"QV2410", 1, "QV2410 Y Accel Channel - (G)"},
                    TitleCase{"QV2450", 1, "QV2450 Y Accel Channel - (G)"},
                    TitleCase{"QV2450", 2, nullptr},
                    TitleCase{"QV7720", 0, "QV7720 Gryo Channel - (Degrees/second)"},
                    TitleCase{"QV7720", 2, "QV7720 Ain1 Channel - (LSB)"},
                    TitleCase{"QV7720", 3, "QV7720 Ain2 Channel - (LSB)"},
                    TitleCase{"QV7730", 0, "QV7730 Gryo Channel - (Degrees/second)"},
                    TitleCase{"QV7730", 1, nullptr},
                    TitleCase{"QV7730", 3, "QV7730 Ain2 Channel - (Volts)"},
                    TitleCase{"QV7790", 0, "QV7790 Gyro Channel - (Degrees/second)"},
                    TitleCase{"QV7790", 2, "QV7790 Ain1 Channel - (Volts)"},
                    TitleCase{"QV7790", 5, "Invalid Selection"}, TitleCase{"None", 0, nullptr},
                    TitleCase{"None", 3, nullptr}, TitleCase{"None", -1, "Invalid Selection"}));

TEST(InputClick, WithoutSpectrumTheSpectrumWindowIsNotMade) {
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7790");
  b.w().optAdcIn(2).Click();
  EXPECT_FALSE(b.p.windows->IsLoaded("frmFFT"));
}

// Each click marks the input it leaves for logging; a model choice starts the marks over (and
// its own switch to input 0 marks the input it leaves).
TEST(InputClick, MarksTheInputLeftForLogging) {
  DeviceBench b;
  b.UseParallel();
  const ProgramState& s = b.p.state;
  // Copies the flags into a vector so that all five are compared at once and a failure prints the
  // whole set.
  auto marks = [&] {
    return std::vector<bool>(s.LogInputEnabled.begin(), s.LogInputEnabled.end());
  };

  b.Choose("QV7730");
  EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false, false}));
  // The click on 2 leaves input 0 and the click on 0 leaves input 2, hence marks on 0 and 2.
  b.w().optAdcIn(2).Click();
  b.w().optAdcIn(0).Click();
  EXPECT_EQ(marks(), (std::vector<bool>{true, false, true, false, false}));
  EXPECT_EQ(s.InputSelect, 0);

  // The choice below leaves input 3, so 3 is marked, while the mark on 2 from the clicks above is
  // gone because the marks started over.
  b.w().optAdcIn(3).Click();
  b.Choose("QV2450");
  EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, true, false}));

  // An input code past the logging flags marks nothing.
  AdcInputClick(b.p, 7);
  // This second call is the one that leaves input 7. There are only five flags, so marking it
  // without a range check would write past them.
  AdcInputClick(b.p, 0);
  EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, true, false}));
}

TEST(LoadStep, SavedQV7720OnTheParallelPortGetsItsRateChannel) {
  // The saved state has to be set in this callback: the constructor shows the main window, and the
  // load step would be over before the test body could change anything.
  DeviceBench b(devtest::kSteady, 1e-7, [](ProgramState& s) {
    s.DeviceModel = "QV7720";
    s.LinkKind = Link::kParallel;
    s.PortAddress = 0x378;
  });
  EXPECT_TRUE(b.w().DeviceItem("QV7720")->checked()) << "the saved model's handler ran";
  EXPECT_EQ(b.w().optAdcIn(0).caption(), "Gyro");
  EXPECT_EQ(b.bench.qv7720().mux_word(), 32) << "multiplexer on the rate channel";
}

// The bench keeps its own row per board: every model of the table has one, of its kind, with the
// sensitivity its rate or acceleration row converts back.
TEST(ModelTable, EveryModelHasItsBoardOnTheBench) {
  for (const Model& m : Models()) {
    // Stays null when no row matches, and the ASSERT below stops the test before the pointer is
    // used.
    const sim::BoardRow* board = nullptr;
    for (const sim::BoardRow& row : sim::BoardRows()) {
      if (row.model == m.name) board = &row;
    }
    ASSERT_NE(board, nullptr) << m.name << " has no board on the bench";
    // The program and the bench have separate kind enums; a model that is neither accelerometer
    // nor gyro must be on the bench as kQv7720.
    const sim::BoardKind kind = m.kind == ModelKind::kAccelerometer ? sim::BoardKind::kAccelerometer
                                : m.kind == ModelKind::kGyro        ? sim::BoardKind::kGyro
                                                                    : sim::BoardKind::kQv7720;
    EXPECT_EQ(board->kind, kind) << m.name;
    // The sensitivity check below reads rows[0], which is the rate or X acceleration row only if
    // it belongs to entry 0.
    ASSERT_EQ(m.rows[0].entry, 0) << m.name;
    // The two tables hold reciprocals: a board giving 820 codes per G needs a row of 1/820 G per
    // code.
    EXPECT_DOUBLE_EQ(1.0 / board->codes_per_unit, m.rows[0].scale) << m.name;
  }
  // The loop only goes from models to boards; equal sizes cover the other direction.
  EXPECT_EQ(sim::BoardRows().size(), Models().size()) << "a board for a model the table lacks";
}

// A sixth model of a known kind, added from outside the program: its row in the model table and
// its board on the bench. The Device menu offers it, and its sweep converts with its own scale on
// either link.
class OwnModelTest : public testing::TestWithParam<int> {};

// The parameter is the link number that Start takes: 1 for the parallel port, 2 for the adapter.
TEST_P(OwnModelTest, SweepConvertsWithItsOwnScale) {
  constexpr double kCodesPerDps = 2.0475;  // half the QV7790's sensitivity
  // Declared before the bench so that the model is registered when the main window's Device menu
  // is made, and is destroyed only after the bench.
  const test::RegisteredModel own(test::OwnGyro("QV7799", kCodesPerDps));
  ASSERT_TRUE(own.registered());
  DeviceBench b;  // a steady 20 degrees/s
  ASSERT_TRUE(b.bench.AddBoard({"QV7799", sim::BoardKind::kGyro, kCodesPerDps}));
  EXPECT_FALSE(b.bench.AddBoard({"QV7799", sim::BoardKind::kGyro, 1.0})) << "one board a model";

  const std::vector<tk::Menu*>& items = b.w().mnuDevice.items();
  // Five built-in models and this one; the checks on back() rely on the new item being added last.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items.back()->name(), "mnuQV7799");
  EXPECT_EQ(items.back()->caption(), "QV7799");
  EXPECT_EQ(items.back()->help_context(), 0) << "F1 shows the Device menu's topic";

  b.Start("QV7799", GetParam());
  ProgramState& s = b.p.state;
  ASSERT_EQ(s.DeviceModel, "QV7799");
  for (tk::Menu* m : items) EXPECT_EQ(m->checked(), m == items.back()) << m->name();
  EXPECT_EQ(b.w().optAdcIn(0).caption(), "Gyro") << "set up as the gyros are";
  EXPECT_EQ(s.ChannelTitle, "QV7799 Gyro Channel - (Degrees/second)");
  // Worked out as the table does it, in double and then narrowed to float, so the exact comparison
  // below can hold.
  const float scale = static_cast<float>(1.0 / kCodesPerDps);
  EXPECT_EQ(s.ChannelTable[0].scale, scale);

  s.PlotSamples = 64;
  ASSERT_TRUE(Sweep(b.p));
  ASSERT_EQ(s.SampleCount, 64);
  for (int32_t k = 0; k < 64; ++k) {
    // The codes start at index 1 of CodeBuf while the values start at index 0 of ValueBuf, so
    // sample k is found at k + 1 here and at k below.
    const int32_t code = s.CodeBuf[static_cast<size_t>(k + 1)];
    // 2048 + 20 x 2.0475: the board's own sensitivity (the QV7790's would give 2130).
    ASSERT_EQ(code, 2089) << "sample " << k;
    // Converted with the row's own scale: 20 degrees/s again (the QV7790's would give 10).
    const float value = s.ValueBuf[static_cast<size_t>(k)];
    // The code minus the row's offset is 2089 - 2048 = 41, and 41 / 2.0475 is about 20.02. The
    // product is taken in double before narrowing so that it matches exactly.
    ASSERT_EQ(value, static_cast<float>(41.0 * static_cast<double>(scale))) << "sample " << k;
    // The board rounds 2088.95 to a whole code, so the value may be off by up to half a code,
    // about 0.24 degrees/s.
    EXPECT_NEAR(value, 20.0, 0.5 / kCodesPerDps);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, OwnModelTest, testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Parallel" : "Usb"; });

}  // namespace
