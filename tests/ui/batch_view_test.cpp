// The plot views' batch options on the simulated bench: a sweep per input of --inputs, the
// spectrum through --window with its peak in --db, and the options that do not go together.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "temp_working_dir.h"
#include "ui/batch_fixture.h"
#include "ui/batch_options.h"

namespace {

using batchtest::Box;
using batchtest::JsonMembers;
using batchtest::Lines;

// 20 degrees/s of rate and the auxiliary inputs at their bench voltages, no noise: each input's
// report has its own figures, in the order asked.
TEST(BatchViewTest, InputsGiveOneJsonObjectPerInput) {
  TempWorkingDir dir("ze_batch_view");
  Box box("noise=0,rate_amp=0,rate_offset=20");
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "256",
                       "--plot", "--inputs", "2,0", "--json"}),
            0)
      << box.err.str();
  const std::vector<std::string> lines = Lines(box.out.str());
  ASSERT_EQ(lines.size(), 2u) << box.out.str();
  std::map<std::string, std::string> ain = JsonMembers(lines[0]);
  std::map<std::string, std::string> rate = JsonMembers(lines[1]);
  EXPECT_EQ(ain["input"], "2");
  EXPECT_EQ(ain["unit"], "Volts");
  EXPECT_NEAR(std::stod(ain["average"]), 1.250305, 1e-5);
  EXPECT_EQ(rate["input"], "0");
  EXPECT_NEAR(std::stod(rate["average"]), 20.02442, 1e-4);
  EXPECT_EQ(ain["completed"], "true");
  EXPECT_EQ(rate["completed"], "true");
}

TEST(BatchViewTest, InputsWithRunsSweepEachInputThatOften) {
  TempWorkingDir dir("ze_batch_view");
  Box box("noise=0");
  ASSERT_EQ(box.Batch({"--device", "QV2410", "--interface", "parallel", "--samples", "256",
                       "--plot", "--inputs", "0,1", "--runs", "2", "--json"}),
            0)
      << box.err.str();
  const std::vector<std::string> lines = Lines(box.out.str());
  ASSERT_EQ(lines.size(), 4u) << box.out.str();
  const char* const expected[] = {"0", "0", "1", "1"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(JsonMembers(lines[i])["input"], expected[i]);
}

// The bench's 7 Hz, 30 degrees/s rate tone through a flat top: its amplitude within 0.02 dB,
// wherever it falls between two bins (the plain transform reads down to 64 %).
TEST(BatchViewTest, FlatTopWindowReadsTheBenchToneAndItsDecibels) {
  TempWorkingDir dir("ze_batch_view");
  Box box("noise=0");
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "1024",
                       "--read-delay", "2", "--spectrum", "--window", "flattop", "--db", "--json"}),
            0)
      << box.err.str();
  std::map<std::string, std::string> j = JsonMembers(Lines(box.out.str()).at(0));
  EXPECT_EQ(j["window"], "flat top");
  const double peak = std::stod(j["peak"]);
  // The 12-bit codes of the tone: 30 x 10.2375 = 307.1 codes, kept in whole codes.
  EXPECT_NEAR(20 * std::log10(peak / 30.0), 0.0, 0.05) << peak;
  EXPECT_NEAR(std::stod(j["peak_db"]), 20 * std::log10(peak), 1e-4);
  const float rate = 1.0f / std::stof(j["sample_period_s"]);
  EXPECT_NEAR(std::stof(j["peak_hz"]), 7.0f, rate / 1024);
}

TEST(BatchViewTest, TextReportNamesTheWindowAndTheDecibels) {
  TempWorkingDir dir("ze_batch_view");
  Box box("noise=0");
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "1024",
                       "--spectrum", "--window", "hann", "--db"}),
            0)
      << box.err.str();
  const std::string out = box.out.str();
  EXPECT_NE(out.find("\nWindow      Hann\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nPeak (dB)   "), std::string::npos) << out;
  EXPECT_NE(out.find(" dB re 1 Dgr/S\n"), std::string::npos) << out;
}

TEST(BatchViewTest, OptionsThatDoNotGoTogether) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--spectrum", "--window", "blackman"}, "--window: none, hann or flattop"},
      {{"--plot", "--window", "hann"}, "--window needs --spectrum"},
      {{"--plot", "--db"}, "--db needs --spectrum"},
      {{"--log", "x", "--inputs", "0,1"}, "--inputs needs --plot"},
      {{"--plot", "--inputs", "0,0"}, "--inputs: inputs 0 to 3, each once"},
      {{"--plot", "--inputs", "4"}, "--inputs: inputs 0 to 3, each once"},
      {{"--plot", "--inputs", ""}, "--inputs: inputs 0 to 3, each once"},
      {{"--plot", "--inputs", "0,1", "--input", "1"}, "--inputs and --input exclude each other"},
      {{"--plot", "--inputs", "0,1", "--continuous"},
       "--inputs and --continuous exclude each other"},
  };
  for (const auto& [args, expected] : cases) {
    ui::BatchOptions o;
    std::string error;
    EXPECT_FALSE(ui::ParseBatchOptions(args, o, error)) << expected;
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  }
}

TEST(BatchViewTest, InputNotOfferedIsRefused) {
  TempWorkingDir dir("ze_batch_view");
  Box box;
  EXPECT_EQ(
      box.Batch({"--device", "QV7730", "--interface", "parallel", "--plot", "--inputs", "0,1"}), 2);
  EXPECT_NE(box.err.str().find("input 1 is not offered for QV7730 (0, 2, 3)"), std::string::npos)
      << box.err.str();
}

}  // namespace
