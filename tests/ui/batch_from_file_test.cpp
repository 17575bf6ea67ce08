// --batch --from FILE: the options it goes with, the figures of a file (statistics against
// pandas, a tone's spectrum at its bin), a column named or numbered, and bad files refused with
// their line.

#include "ui/batch_from_file.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/series_analysis.h"
#include "temp_working_dir.h"
#include "ui/batch.h"
#include "ui/batch_options.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome Batch(const std::vector<std::string>& args) {
  ui::BatchOptions o;
  std::string error;
  Outcome r;
  if (!ui::ParseBatchOptions(args, o, error)) {
    r.status = 2;
    r.err = error;
    return r;
  }
  std::ostringstream out, err;
  ui::BatchStreams io{out, err};
  r.status = ui::RunBatchFromFile(o, io);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A JSON member's number from a one-line object.
double JsonField(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

struct OptionCase {
  std::vector<std::string> args;
  const char* error;  // empty: accepted
};

std::ostream& operator<<(std::ostream& os, const OptionCase& c) {
  for (const std::string& a : c.args) os << a << " ";
  return os;
}

class FromOptionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(FromOptionTest, IsReadAsItShouldBe) {
  ui::BatchOptions o;
  std::string error;
  const bool ok = ui::ParseBatchOptions(GetParam().args, o, error);
  if (std::string(GetParam().error).empty()) {
    EXPECT_TRUE(ok) << error;
  } else {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, FromOptionTest,
    testing::Values(
        OptionCase{{"--from", "a.tsv", "--plot"}, ""},
        OptionCase{{"--from=a.tsv", "--spectrum", "--input", "rate_dps", "--json"}, ""},
        OptionCase{{"--from", "a.txt", "--sample-period", "0.001", "--plot", "--input", "7"}, ""},
        OptionCase{{"--from", "a.tsv", "--plot", "--device", "QV2410"},
                   "--device does not go with --from"},
        OptionCase{{"--from", "a.tsv", "--log", "x"}, "--log does not go with --from"},
        OptionCase{{"--from", "a.tsv", "--plot", "--samples", "256"}, "--samples does not go"},
        OptionCase{{"--from", "a.tsv"}, "--batch needs an action"},
        OptionCase{{"--from", "", "--plot"}, "--from: a file to read"},
        OptionCase{{"--from", "a", "--plot", "--sample-period", "0"},
                   "--sample-period: a sample period in seconds above 0, not '0'"},
        OptionCase{{"--from", "a", "--plot", "--sample-period", "x"}, "above 0, not 'x'"},
        OptionCase{{"--plot", "--sample-period", "1"}, "--sample-period needs --from"},
        // Without a file, --input is the board's input as before.
        OptionCase{{"--plot", "--input", "rate_dps"}, "--input: an input from 0 to 3, not"},
        OptionCase{{"--plot", "--input", "4"}, "--input: an input from 0 to 3, not '4'"}));

class FromFileTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  TempWorkingDir dir_{"ze_from"};
};

// A recording the statistics of which pandas gives as well.
std::string NoisyRecording(int rows) {
  std::string text = "time_s\trate_dps\tain1_v\n# zephrin_recording: 1\n# device: QV7730\n";
  uint32_t seed = 7;
  for (int i = 0; i < rows; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
    char row[96];
    snprintf(row, sizeof row, "%.6f\t%.7g\t%.7g\n", i * 0.001, 20.0 + noise, 1.25 - 0.01 * noise);
    text += row;
  }
  return text + "# rows: " + std::to_string(rows) + "\n# rate_measured_hz: 1000\n# ended: stop\n";
}

TEST_F(FromFileTest, TheStatisticsOfARecordingAreThoseAClientComputes) {
  const std::string path = Write("noisy.tsv", NoisyRecording(5000));
  const Outcome r = Batch({"--from", path, "--plot", "--json", "--input", "ain1_v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\"column\":\"ain1_v\""), std::string::npos) << r.out;
  EXPECT_EQ(JsonField(r.out, "rows"), 5000);
  EXPECT_EQ(JsonField(r.out, "sample_period_s"), 0.001);

  const std::string python = ZE_SYSTEM_PYTHON;
  if (python.empty() || python.find("NOTFOUND") != std::string::npos) {
    GTEST_SKIP() << "/usr/bin/python3 is missing: pandas cannot check the figures";
  }
  const std::string command = python +
                              " -c \"import sys, pandas; d = pandas.read_csv(sys.argv[1], "
                              "sep='\\t', comment='#')['ain1_v']; print(repr(d.mean()), "
                              "repr(d.min()), repr(d.max()), repr(d.std(ddof=0)))\" " +
                              path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[256] = {};
  const size_t got = fread(buf, 1, sizeof buf - 1, pipe);
  pclose(pipe);
  std::istringstream figures(std::string(buf, got));
  double mean = NAN, lo = NAN, hi = NAN, sd = NAN;
  figures >> mean >> lo >> hi >> sd;
  if (std::isnan(mean) && std::string(buf).find("No module named") != std::string::npos) {
    GTEST_SKIP() << "pandas is not installed for " << python << ": " << buf;
  }
  ASSERT_FALSE(std::isnan(mean)) << buf;
  // Both read each text to the nearest double and sum in double; the program keeps the
  // values as floats, so agreement is to a float's precision.
  EXPECT_NEAR(JsonField(r.out, "average"), mean, 1e-7 * std::fabs(mean));
  EXPECT_NEAR(JsonField(r.out, "min"), lo, 1e-7 * std::fabs(lo));
  EXPECT_NEAR(JsonField(r.out, "max"), hi, 1e-7 * std::fabs(hi));
  EXPECT_NEAR(JsonField(r.out, "ac_rms"), sd, 1e-5 * sd);
}

// A tone of 1.5 units at bin 37 of 4096 in a plain column of 5000 numbers at 2 ms: the peak at
// that bin's frequency, with its amplitude.
TEST_F(FromFileTest, TheSpectrumOfAColumnFindsItsTone) {
  std::string text = "# a tone\n";
  const double hz = 37.0 / (4096 * 0.002);
  for (int i = 0; i < 5000; ++i) {
    text += std::to_string(0.2 + 1.5 * std::sin(2 * M_PI * hz * i * 0.002)) + "\n";
  }
  const std::string path = Write("tone.txt", text);
  const Outcome r = Batch({"--from", path, "--spectrum", "--sample-period", "0.002", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(JsonField(r.out, "spectrum_points"), 4096);
  EXPECT_NEAR(JsonField(r.out, "peak_hz"), hz, 1e-4 * hz);
  // 2047.5 / 2048: the half range the spectrum window's amplitudes are scaled to.
  EXPECT_NEAR(JsonField(r.out, "peak"), 1.5 * 2047.5 / 2048, 1e-4);
  EXPECT_NEAR(JsonField(r.out, "average"), 0.2, 5e-3);  // 5000 samples: no whole number of cycles

  const Outcome text_report = Batch({"--from", path, "--spectrum", "--sample-period", "0.002"});
  ASSERT_EQ(text_report.status, 0) << text_report.err;
  EXPECT_NE(text_report.out.find("Ts (mS)     2 (--sample-period)"), std::string::npos)
      << text_report.out;
  EXPECT_NE(text_report.out.find("Points      4096"), std::string::npos) << text_report.out;
}

TEST_F(FromFileTest, AColumnNotInTheFileIsNamedWithThoseThatAre) {
  const std::string path = Write("r.tsv", NoisyRecording(10));
  const Outcome r = Batch({"--from", path, "--plot", "--input", "temp_c"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("0 rate_dps, 1 ain1_v"), std::string::npos) << r.err;
  const Outcome by_number = Batch({"--from", path, "--plot", "--input", "1", "--json"});
  ASSERT_EQ(by_number.status, 0) << by_number.err;
  EXPECT_NE(by_number.out.find("\"column\":\"ain1_v\""), std::string::npos) << by_number.out;
}

TEST_F(FromFileTest, ABadFileEndsWithItsLineAndACutOneWithAWarning) {
  const std::string bad = Write("bad.tsv", "time_s\tx_g\n0\t1\n0.1\tx\n");
  Outcome r = Batch({"--from", bad, "--plot"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zephrin-eval: " + bad + ": line 3: field 2 'x' is not a number\n");
  EXPECT_EQ(r.out, "");

  r = Batch({"--from", (dir_.path() / "missing.tsv").string(), "--plot"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.tsv: No such file"), std::string::npos) << r.err;

  const std::string cut = Write("cut.tsv", "time_s\tx_g\n0\t1\n0.1\t3\n0.2\t4");
  r = Batch({"--from", cut, "--plot", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("line 4: the last line has no line end"), std::string::npos) << r.err;
  EXPECT_EQ(JsonField(r.out, "average"), 2.0);

  // A spectrum of too few samples is no spectrum.
  r = Batch({"--from", cut, "--spectrum"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("fewer than 256 samples"), std::string::npos) << r.err;
}

}  // namespace

// A JSON member's array of numbers from a one-line object ("key":[1,2.5,null]); null reads NaN.
std::vector<double> JsonArray(const std::string& json, const std::string& key) {
  std::vector<double> values;
  size_t at = json.find("\"" + key + "\":[");
  if (at == std::string::npos) return values;
  at += key.size() + 4;
  while (at < json.size() && json[at] != ']') {
    char* end = nullptr;
    const double v = std::strtod(json.c_str() + at, &end);
    if (end == json.c_str() + at) {  // null
      values.push_back(NAN);
      end += 4;
    } else {
      values.push_back(v);
    }
    at = static_cast<size_t>(end - json.c_str());
    if (at < json.size() && json[at] == ',') ++at;
  }
  return values;
}

// The published NBS14 set of nine frequency values at 1 s, as a plain column with a comment: the
// Allan deviations NIST SP 1065 gives, to seven significant digits, from the file.
TEST_F(FromFileTest, TheAllanDeviationOfAPlainColumnIsThePublishedOne) {
  const std::string path =
      Write("nbs14.txt",
            "# NBS14, frequency values at 1 s\n892\n809\n823\n798\n671\n644\n883\n903\n677\n");
  const Outcome r = Batch({"--from", path, "--sample-period", "1", "--allan", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> plain = JsonArray(r.out, "adev_plain");
  const std::vector<double> overlapping = JsonArray(r.out, "adev");
  ASSERT_GE(plain.size(), 2u) << r.out;
  ASSERT_GE(overlapping.size(), 2u) << r.out;
  EXPECT_NEAR(plain[0], 91.22945, 0.5e-5);
  EXPECT_NEAR(plain[1], 115.8082, 0.5e-4);
  EXPECT_NEAR(overlapping[1], 85.95287, 0.5e-5);
  EXPECT_EQ(JsonArray(r.out, "tau_s"), (std::vector<double>{1, 2, 4}));
}

// A recording's gyro column gets the gyro's customary units; its density is the white noise
// written into it (within the scatter of a 20 000-sample record).
TEST_F(FromFileTest, TheNoiseDensityOfARecordingIsInItsInputsUnits) {
  const std::string path = Write("noisy.tsv", NoisyRecording(20000));
  const Outcome r = Batch({"--from", path, "--noise-density", "--json", "--input", "rate_dps"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"asd_band_mean_unit\":\"°/s/√Hz\""), std::string::npos) << r.out;
  // Uniform noise of 1/sqrt(12) rms at 1 kHz: a one-sided density of sqrt(2 / 1000 / 12).
  EXPECT_NEAR(JsonField(r.out, "asd_band_mean"), std::sqrt(2.0 / 1000.0 / 12.0), 0.0015);
  EXPECT_FALSE(JsonArray(r.out, "asd").empty());
}
