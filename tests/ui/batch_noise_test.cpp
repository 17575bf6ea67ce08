// --noise-density and --allan in-process on the simulated bench and a virtual clock: the bench
// told a white density, the figures and arrays read back in their units.

#include "ui/batch_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "temp_working_dir.h"
#include "ui/batch_fixture.h"
#include "ui/batch_options.h"

namespace batchtest {
namespace {

// A gyro run of 16384 samples about 10 ms apart: some 165 s, so tau = 1 s is about 100
// samples averaged, estimated within about 5 %.
const std::vector<std::string> kGyroRun = {"--device",  "QV7720", "--interface",  "parallel",
                                           "--samples", "16384",  "--read-delay", "10"};
constexpr const char* kToldWhite = "white_density=0.01,noise=0,rate_amp=0";

std::map<std::string, std::string> RunJson(const char* bench, std::vector<std::string> args) {
  TempWorkingDir dir("ze_batch_noise");
  Box box(bench);
  args.push_back("--json");
  EXPECT_EQ(box.Batch(args), 0) << box.err.str();
  const std::vector<std::string> lines = Lines(box.out.str());
  EXPECT_EQ(lines.size(), 1u) << box.out.str();
  return lines.empty() ? std::map<std::string, std::string>() : JsonMembers(lines[0]);
}

std::vector<double> Numbers(const std::string& array) {
  std::vector<double> v;
  std::string item;
  for (char c : array) {
    if (c == '[') continue;
    if (c == ',' || c == ']') {
      v.push_back(std::stod(item));
      item.clear();
    } else {
      item += c;
    }
  }
  return v;
}

TEST(BatchNoiseTest, NoiseDensityOfATold0p01) {
  std::vector<std::string> args = kGyroRun;
  args.push_back("--noise-density");
  std::map<std::string, std::string> j = RunJson(kToldWhite, args);
  EXPECT_NEAR(std::stod(j["asd_band_mean"]), 0.01, 0.0015);
  EXPECT_EQ(j["asd_band_mean_unit"], "°/s/√Hz");
  EXPECT_EQ(j["asd_band_hz"], "[1,10]");
  EXPECT_NEAR(std::stod(j["asd_floor"]), 0.01, 0.0015);
  EXPECT_EQ(j["asd_floor_unit"], "°/s/√Hz");
  EXPECT_EQ(j["psd_window"], "hann");
  const double rate = 1.0 / std::stod(j["sample_period_s"]);
  const int64_t segment = std::stoll(j["psd_segment"]);
  EXPECT_NEAR(std::stod(j["enbw"]), 1.5 * rate / segment, 1e-9 * rate);
  const std::vector<double> f = Numbers(j["freq_hz"]);
  const std::vector<double> asd = Numbers(j["asd"]);
  ASSERT_EQ(f.size(), static_cast<size_t>(segment / 2 + 1));
  ASSERT_EQ(asd.size(), f.size());
  EXPECT_EQ(j["freq_hz_unit"], "Hz");
  EXPECT_EQ(j["asd_unit"], "°/s/√Hz");
  EXPECT_NEAR(f.back(), rate / 2, 1e-6 * rate);
}

TEST(BatchNoiseTest, AllanOfATold0p01) {
  std::vector<std::string> args = kGyroRun;
  args.push_back("--allan");
  std::map<std::string, std::string> j = RunJson(kToldWhite, args);
  // N = D / sqrt(2) = 0.00707 degrees/sqrt(s), 0.424 degrees/sqrt(h).
  EXPECT_NEAR(std::stod(j["arw"]), 0.424, 0.06);
  EXPECT_EQ(j["arw_unit"], "°/√h");
  EXPECT_EQ(j["bias_instability_unit"], "°/h");
  EXPECT_EQ(j["bias_instability_min_unit"], "°/h");
  EXPECT_EQ(j["bias_instability_tau_s_unit"], "s");
  EXPECT_EQ(j["rrw_unit"], "°/h/√h");
  EXPECT_EQ(j["quantization_unit"], "°");
  // White noise falls to the end of the record: no floor yet.
  EXPECT_EQ(j["bias_instability"], "null");
  const std::vector<double> tau = Numbers(j["tau_s"]);
  const std::vector<double> adev = Numbers(j["adev"]);
  const std::vector<double> lo = Numbers(j["adev_lo"]);
  const std::vector<double> hi = Numbers(j["adev_hi"]);
  const std::vector<double> plain = Numbers(j["adev_plain"]);
  ASSERT_EQ(tau.size(), 13u);  // 2^13 <= (16384 - 1) / 2
  ASSERT_EQ(adev.size(), tau.size());
  ASSERT_EQ(lo.size(), tau.size());
  ASSERT_EQ(hi.size(), tau.size());
  ASSERT_EQ(plain.size(), tau.size());
  EXPECT_EQ(j["adev_unit"], "°/s");
  for (size_t i = 0; i < tau.size(); ++i) {
    EXPECT_LT(lo[i], adev[i]);
    EXPECT_GT(hi[i], adev[i]);
    if (i > 0) EXPECT_DOUBLE_EQ(tau[i], 2 * tau[i - 1]);
  }
  EXPECT_DOUBLE_EQ(adev[0], plain[0]);
}

// The bench as the oracle of K: told a rate random walk over its white noise, the run's curve
// rises at +1/2 and K is read there (in degrees/h/sqrt(h), 3600 x 60 per degree/s/sqrt(s));
// told none, or one too small to show in the record, white noise rules to the end and K is not
// reached. A 68 % bound holds the told K about two times in three: over three seeds, at least
// two inside it and every one within twice it.
struct RrwCase {
  double told;  // degrees/s/sqrt(s)
  bool reached;
};

class BatchRrwTest : public ::testing::TestWithParam<RrwCase> {};

TEST_P(BatchRrwTest, ReadWhereTheCurveRises) {
  const RrwCase& c = GetParam();
  const double k = c.told * 3600.0 * 60.0;
  int inside = 0;
  for (int seed = 1; seed <= 3; ++seed) {
    const std::string bench = std::string(kToldWhite) +
                              ",rate_random_walk=" + std::to_string(c.told) +
                              ",seed=" + std::to_string(seed);
    std::vector<std::string> args = kGyroRun;
    args.push_back("--allan");
    std::map<std::string, std::string> j = RunJson(bench.c_str(), args);
    EXPECT_EQ(j["rrw_unit"], "°/h/√h");
    if (!c.reached) {
      EXPECT_EQ(j["rrw"], "null") << "seed " << seed;
      EXPECT_EQ(j["rrw_lo"], "null");
      EXPECT_EQ(j["rrw_hi"], "null");
      continue;
    }
    ASSERT_NE(j["rrw"], "null") << "seed " << seed;
    const double got = std::stod(j["rrw"]);
    const double lo = std::stod(j["rrw_lo"]);
    const double hi = std::stod(j["rrw_hi"]);
    EXPECT_LT(lo, got);
    EXPECT_GT(hi, got);
    if (lo <= k && k <= hi) ++inside;
    EXPECT_LT(std::fabs(got - k), 2.0 * (hi - lo) / 2.0) << "seed " << seed << " K " << got;
  }
  if (c.reached) EXPECT_GE(inside, 2);
}

INSTANTIATE_TEST_SUITE_P(Told, BatchRrwTest,
                         ::testing::Values(RrwCase{0.05, true}, RrwCase{0.02, true},
                                           RrwCase{0.0, false}, RrwCase{0.0005, false}));

// An accelerometer's figures in its units; a short run reaches none of the slopes.
TEST(BatchNoiseTest, AccelerometerUnitsAndNotReached) {
  std::map<std::string, std::string> j =
      RunJson("white_density=0.001",
              {"--device", "QV2410", "--interface", "parallel", "--samples", "256", "--allan"});
  EXPECT_EQ(j["arw"], "null");
  EXPECT_EQ(j["rrw"], "null");
  EXPECT_EQ(j["quantization"], "null");
  EXPECT_EQ(j["arw_unit"], "m/s/√h");
  EXPECT_EQ(j["bias_instability_unit"], "µg");
  EXPECT_EQ(j["rrw_unit"], "m/s²/√h");
  EXPECT_EQ(j["adev_unit"], "g");
  std::map<std::string, std::string> d = RunJson(
      "white_density=0.001",
      {"--device", "QV2410", "--interface", "parallel", "--samples", "256", "--noise-density"});
  EXPECT_EQ(d["asd_unit"], "µg/√Hz");
}

TEST(BatchNoiseTest, TextReportSaysNotReached) {
  TempWorkingDir dir("ze_batch_noise");
  Box box(kToldWhite);
  ASSERT_EQ(
      box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "256", "--allan"}),
      0)
      << box.err.str();
  const std::string out = box.out.str();
  EXPECT_NE(out.find("\nN           not reached\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nK           not reached\n"), std::string::npos) << out;
}

struct BadCase {
  std::vector<std::string> args;
  const char* error;
};

class BatchNoiseOptionsTest : public testing::TestWithParam<BadCase> {};

TEST_P(BatchNoiseOptionsTest, Refused) {
  ui::BatchOptions o;
  std::string error;
  EXPECT_FALSE(ui::ParseBatchOptions(GetParam().args, o, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchNoiseOptionsTest,
    testing::Values(BadCase{{"--noise-density", "--psd-segment", "100"}, "a power of two"},
                    BadCase{{"--noise-density", "--psd-segment", "8"}, "a power of two"},
                    BadCase{{"--noise-density", "--band", "10:1"}, "LO:HI"},
                    BadCase{{"--noise-density", "--band", "1-10"}, "LO:HI"},
                    BadCase{{"--allan", "--band", "1:10"}, "need --noise-density"},
                    BadCase{{"--plot", "--psd-segment", "1024"}, "need --noise-density"},
                    BadCase{{"--allan", "--noise-density"}, "one action"}));

TEST(BatchNoiseOptionsTest, SegmentAndBandTaken) {
  ui::BatchOptions o;
  std::string error;
  ASSERT_TRUE(ui::ParseBatchOptions(
      {"--noise-density", "--psd-segment", "4096", "--band", "0.5:20"}, o, error))
      << error;
  EXPECT_EQ(o.action, ui::BatchOptions::Action::kNoiseDensity);
  EXPECT_EQ(o.psd_segment, 4096);
  EXPECT_EQ(o.band_lo_hz, 0.5);
  EXPECT_EQ(o.band_hi_hz, 20.0);
}

}  // namespace
}  // namespace batchtest

namespace batchtest {
namespace {

// A record from elsewhere (a file of frequency values at 1 s, no channel: plain units): NIST
// SP 1065's NBS14 set comes out in the report's arrays to seven significant digits, in the
// record's own unit.
TEST(BatchNoiseRecordTest, Nbs14ThroughTheReport) {
  const std::vector<double> nbs14 = {892, 809, 823, 798, 671, 644, 883, 903, 677};
  ui::NoiseReportOptions o;
  o.kind = ui::NoiseReportKind::kAllan;
  const ui::NoiseReport r = ui::MakeNoiseReport(std::span<const double>(nbs14), 1.0, nullptr, o);
  std::map<std::string, std::string> j = JsonMembers("{" + r.json.substr(1) + "}");
  const std::vector<double> plain = Numbers(j["adev_plain"]);
  const std::vector<double> adev = Numbers(j["adev"]);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_NEAR(plain[0], 91.22945, 0.5e-5);
  EXPECT_NEAR(plain[1], 115.8082, 0.5e-4);
  EXPECT_NEAR(adev[1], 85.95287, 0.5e-5);
  EXPECT_EQ(j["tau_s"], "[1,2,4]");
  EXPECT_EQ(j["adev_unit"], "");
}

}  // namespace
}  // namespace batchtest
