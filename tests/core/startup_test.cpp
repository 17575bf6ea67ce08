/*
 * Runs the start-up steps on a plain ProgramState, without windows or hardware: the start values,
 * the settings text, the command line and the settling of the sample count. The steps share that
 * one state and later ones write over earlier ones, so their order decides the result. A device
 * accepted from the command line replaces the one from the settings, and the sample count is
 * settled after the settings text may have changed it.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"

namespace {

TEST(SetStartValues, GivesTheStartValuesAndLeavesTheRestZero) {
  ProgramState s;
  SetStartValues(s);
  EXPECT_EQ(s.DeviceModel, "None");
  EXPECT_EQ(s.ChannelTitle, "None");
  EXPECT_EQ(s.LinkKind, Link::kNone);
  EXPECT_EQ(s.PortAddress, 0);
  EXPECT_EQ(s.PlotSamples, 2048);
  EXPECT_TRUE(s.StopRequest);
  EXPECT_TRUE(s.PlotWhileLogging);
  EXPECT_FALSE(s.FftOn);
  EXPECT_FALSE(s.ContinuousMode);
  EXPECT_EQ(s.YScaleDivisor, 1);
  EXPECT_EQ(s.PlotMidscale, 2048);
  EXPECT_EQ(s.YMin, 0);
  EXPECT_EQ(s.YMax, 4096);
  EXPECT_EQ(s.YLabelDecimals, 2);
  EXPECT_EQ(s.FftBits, 12);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.ChannelTable[i].scale, 1.0f) << i;
    EXPECT_EQ(s.ChannelTable[i].offset, 0) << i;
  }
  EXPECT_EQ(s.ChannelTable[8].scale, 0.0f);  // only inputs 0 to 7 get a scale
  EXPECT_TRUE(s.LogInputEnabled[0]);
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(s.LogInputEnabled[i]) << i;
  EXPECT_EQ(s.LogInputCount, 1);
  EXPECT_EQ(s.LogInputList[1], 0);
  EXPECT_FALSE(s.LogTemperature);
  // Left to the calibration and the windows.
  EXPECT_FALSE(s.DelayCalibrated);
  EXPECT_EQ(s.MinDelayMs, 0.0f);
  EXPECT_EQ(s.PlotRange, 0);
}

TEST(SetStartValues, ResetsWhatAnEarlierValueLeft) {
  ProgramState s;
  // These values differ from the start values, so the checks below can tell a field that
  // SetStartValues writes from one that was zero anyway.
  s.LogInputEnabled = {false, true, true, true, true};
  s.LastDataWidth = s.LastDataHeight = s.LastFftWidth = s.LastFftHeight = 77;
  s.ReadDelayMs = 5.0f;
  s.SelfTestNegBits = 32;
  s.SelfTestPosBits = 16;
  s.LogTemperature = true;
  SetStartValues(s);
  EXPECT_EQ(s.LogInputEnabled[0], true);
  EXPECT_EQ(s.LogInputEnabled[1], false);
  EXPECT_EQ(s.LastDataWidth + s.LastDataHeight + s.LastFftWidth + s.LastFftHeight, 0);
  EXPECT_EQ(s.ReadDelayMs, 0.0f);
  EXPECT_EQ(s.SelfTestNegBits + s.SelfTestPosBits, 0);
  EXPECT_FALSE(s.LogTemperature);
}

TEST(ApplyCommandLine, OnlyTheFourNamesExactly) {
  struct Case {
    std::string argument_text;
    std::string want;
  };
  // A refused text leaves the device as it was. Other case, a blank at either end or two names in
  // one text keep QV2450, so the text is neither trimmed nor split.
  const Case cases[] = {
      {"QV2410", "QV2410"},        {"QV2450", "QV2450"},  {"QV7730", "QV7730"},
      {"QV7790", "QV7790"},        {"QV7720", "QV2450"},  // not offered on the command line
      {"qv2410", "QV2450"},        {" QV2410", "QV2450"}, {"QV2410 ", "QV2450"},
      {"QV2410 QV7730", "QV2450"}, {"", "QV2450"},        {"None", "QV2450"},
  };
  for (const Case& c : cases) {
    ProgramState s;
    s.DeviceModel = "QV2450";  // as read from the settings file
    ApplyCommandLine(s, c.argument_text);
    EXPECT_EQ(s.DeviceModel, c.want) << '"' << c.argument_text << '"';
  }
}

TEST(StartUp, CommandLineOverridesTheSettingsFile) {
  ProgramState s;
  SetStartValues(s);
  ParseSettings(s, "Device = QV2410\r\n");
  ApplyCommandLine(s, "QV7730");
  EXPECT_EQ(s.DeviceModel, "QV7730");
  // The refused name keeps QV7730 from the call before; it does not bring back QV2410 from the
  // settings.
  ApplyCommandLine(s, "QV7720");
  EXPECT_EQ(s.DeviceModel, "QV7730");
}

TEST(SettlePlotSamples, OutOfBufferRangeBecomes2048) {
  struct Case {
    int32_t samples;
    int32_t want;
  };
  // The accepted range is 1 to 65540, both ends included: 65540 stays and 65541 becomes 2048.
  // Lengths inside it are not rounded, so 1000 stays 1000.
  const Case cases[] = {
      {0, 2048},     {1, 1},     {256, 256},        {32768, 32768},    {65540, 65540},
      {65541, 2048}, {-1, 2048}, {INT32_MIN, 2048}, {INT32_MAX, 2048}, {1000, 1000},
  };
  for (const Case& c : cases) {
    ProgramState s;
    s.PlotSamples = c.samples;
    SettlePlotSamples(s);
    EXPECT_EQ(s.PlotSamples, c.want) << c.samples;
    EXPECT_EQ(s.PlotRange, c.want) << c.samples;
  }
}

TEST(StartUp, SettingsWithZeroSamples) {
  ProgramState s;
  SetStartValues(s);
  // PlotRange is still 0 after SetStartValues, so the last check also shows that SettlePlotSamples
  // fills it with the corrected count.
  ParseSettings(s, "Plot Samples =  0 \r\n");
  SettlePlotSamples(s);
  EXPECT_EQ(s.PlotSamples, 2048);
  EXPECT_EQ(s.PlotRange, 2048);
}

}  // namespace
