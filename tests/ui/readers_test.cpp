// The program's files as real tools read them: the export .txt and a data log read by numpy and
// pandas with the very lines the help gives, and the batch mode's JSON read by Python's json
// module, whatever the bytes of the folder names in it.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/program.h"
#include "temp_working_dir.h"
#include "ui/batch_fixture.h"
#include "ui/export_plot_data.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The reader lines a help page shows in <pre class="reader" id="ID">, as Python source.
std::string HelpSnippet(const char* page, const char* id) {
  const std::string html = ReadFile(fs::path(ZE_SOURCE_HELP_DIR) / page);
  const std::string open = std::string("<pre class=\"reader\" id=\"") + id + "\">";
  const size_t start = html.find(open);
  if (start == std::string::npos) return {};
  const size_t end = html.find("</pre>", start);
  std::string code = html.substr(start + open.size(), end - start - open.size());
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (size_t at = code.find(from); at != std::string::npos; at = code.find(from, at + 1)) {
      code.replace(at, std::string(from).size(), to);
    }
  }
  return code;
}

// Runs `script` with /usr/bin/python3 (numpy and pandas are Debian's there) in the working
// directory; its standard output, and false when it did not end with status 0.
bool RunPython(const std::string& script, std::string& output) {
  WriteFile("reader.py", script);
  const std::string command = std::string(ZE_PYTHON3) + " reader.py 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buf[4096];
  output.clear();
  while (const size_t n = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#define SKIP_WITHOUT_PYTHON()                                                   \
  do {                                                                          \
    if (std::string(ZE_PYTHON3).empty() || !fs::exists(ZE_PYTHON3)) {           \
      GTEST_SKIP() << "/usr/bin/python3 is not installed; the readers need it"; \
    }                                                                           \
  } while (0)

// The reader's output: one number a line after a line of names.
struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<double>> rows;
};

// What the snippet read, printed by lines the test adds: "names a b c", then one row a line.
Table ReadTable(const std::string& output) {
  Table t;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "names") {
      for (std::string w; words >> w;) t.names.push_back(w);
    } else if (first == "row") {
      std::vector<double> row;
      for (double v; words >> v;) row.push_back(v);
      t.rows.push_back(row);
    }
  }
  return t;
}

constexpr char kPrintNumpy[] = R"(
print("names", *data.dtype.names)
for r in data:
    print("row", *[repr(float(v)) for v in r])
)";
constexpr char kPrintPandas[] = R"(
print("names", *data.columns)
for r in data.itertuples(index=False):
    print("row", *[repr(float(v)) for v in r])
)";

struct ExportCase {
  const char* name;
  bool spectrum;
  const char* snippet;  // the help's id
  const char* print;
};

class ExportReadTest : public testing::TestWithParam<ExportCase> {};

// A sweep with its spectrum on the simulated bench, each plot's .txt read as the help says:
// the column names with their units, and every row's numbers as the program holds them.
TEST_P(ExportReadTest, ReadsTheColumnsAndEveryRow) {
  SKIP_WITHOUT_PYTHON();
  const ExportCase& c = GetParam();
  TempWorkingDir dir("ze_readers");
  batchtest::Box box("noise=2");
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "256",
                       "--spectrum"}),
            0)
      << box.err.str();
  const ProgramState& s = box.p.state;
  const std::string date = "2027-01-02 09:30:00";
  WriteFile("plot-time.txt",
            c.spectrum ? ui::SpectrumDataText(box.p, date) : ui::TimePlotDataText(box.p, date));
  const std::string snippet = HelpSnippet("printing.html", c.snippet);
  ASSERT_FALSE(snippet.empty()) << "printing.html shows the " << c.snippet << " lines";
  std::string output;
  ASSERT_TRUE(RunPython(snippet + c.print, output)) << output;
  const Table t = ReadTable(output);

  EXPECT_EQ(t.names, (std::vector<std::string>{c.spectrum ? "freq_hz" : "time_s", "rate_dps"}));
  const ChannelInfo& channel = *SelectedChannel(s);
  const size_t expected = c.spectrum ? 128u : 256u;
  ASSERT_EQ(t.rows.size(), expected) << output.substr(0, 400);
  for (size_t k = 0; k < expected; ++k) {
    ASSERT_EQ(t.rows[k].size(), 2u) << k;
    if (c.spectrum) {
      EXPECT_FLOAT_EQ(static_cast<float>(t.rows[k][0]), s.FftBinHz * static_cast<float>(k)) << k;
    } else {
      EXPECT_NEAR(t.rows[k][0], static_cast<double>(k) * s.SamplePeriodS, 1e-6) << k;
      // Exactly the float the program converted: the text reads back to the same value.
      EXPECT_EQ(static_cast<float>(t.rows[k][1]), CodeToUnits(s.CodeBuf[k + 1], channel)) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    NumpyAndPandas, ExportReadTest,
    testing::Values(ExportCase{"TimeNumpy", false, "export-numpy", kPrintNumpy},
                    ExportCase{"TimePandas", false, "export-pandas", kPrintPandas},
                    ExportCase{"SpectrumNumpy", true, "export-numpy", kPrintNumpy},
                    ExportCase{"SpectrumPandas", true, "export-pandas", kPrintPandas}),
    [](const auto& info) { return std::string(info.param.name); });

// The log's readers name their columns from the names line (`names`); numpy gives `data`,
// pandas `log`.
constexpr char kPrintLogNumpy[] = R"(
print("names", *names)
for r in data:
    print("row", *[repr(float(v)) for v in r])
)";
constexpr char kPrintLogPandas[] = R"(
print("names", *log.columns)
for r in log.itertuples(index=False):
    print("row", *[repr(float(v)) for v in r])
)";

struct LogCase {
  const char* name;
  const char* snippet;
  const char* print;
  const char* bench;
};

class LogReadTest : public testing::TestWithParam<LogCase> {};

// A QV7730 log of the gyro and Ain1 with the temperature, read as the help says: the names of
// the names line, and every row as the file holds it, the plotted input as the run kept it.
TEST_P(LogReadTest, ReadsTheNamesAndEveryRow) {
  SKIP_WITHOUT_PYTHON();
  const LogCase& c = GetParam();
  TempWorkingDir dir("ze_readers");
  batchtest::Box box(c.bench);
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "256", "--log",
                       "Datalog", "--log-inputs", "0,2,temp"}),
            0)
      << box.err.str();
  const std::string snippet = HelpSnippet("logging.html", c.snippet);
  ASSERT_FALSE(snippet.empty()) << "logging.html shows the " << c.snippet << " lines";
  std::string output;
  ASSERT_TRUE(RunPython(snippet + c.print, output)) << output;
  const Table t = ReadTable(output);
  EXPECT_EQ(t.names, (std::vector<std::string>{"Sample", "Gyro", "Ain1", "Temp"}));
  ASSERT_EQ(t.rows.size(), 256u) << output.substr(0, 400);
  const ProgramState& s = box.p.state;
  for (size_t k = 0; k < 256; ++k) {
    ASSERT_EQ(t.rows[k].size(), 4u) << k;
    EXPECT_EQ(t.rows[k][0], static_cast<double>(k + 1));
    // Seven significant digits, as the log writes its values.
    EXPECT_NEAR(t.rows[k][1], s.ValueBuf[k], 1e-6 * std::max(1.0, std::fabs(t.rows[k][1]))) << k;
    EXPECT_NEAR(t.rows[k][2], 1.25, 0.05) << "the bench's Ain1";
    EXPECT_NEAR(t.rows[k][3], 25.0, 1.0) << "the bench's temperature";
  }
}

INSTANTIATE_TEST_SUITE_P(NumpyAndPandas, LogReadTest,
                         testing::Values(LogCase{"Numpy", "log-numpy", kPrintLogNumpy, "noise=2"},
                                         LogCase{"Pandas", "log-pandas", kPrintLogPandas,
                                                 "noise=2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What Python's json module makes of the batch's JSON line: "ok" and the members asked for, or
// the parser's complaint.
std::string JsonRead(const std::string& line, const std::string& members) {
  WriteFile("line.json", line);
  std::string output;
  RunPython(
      "import json\n"
      "obj = json.loads(open('line.json', 'rb').read().decode('utf-8'))\n"
      "for key in '" +
          members +
          "'.split():\n"
          "    print(key, ascii(obj.get(key, 'absent')))\n",
      output);
  return output;
}

// A log in a folder whose name is not UTF-8 (a Latin-1 e acute): the JSON line stays JSON, the
// byte that no UTF-8 reader could take given as U+FFFD, the rest of the path as it is.
TEST(BatchJsonRead, FolderNameThatIsNotUtf8) {
  SKIP_WITHOUT_PYTHON();
  TempWorkingDir dir("ze_json_caf\xe9");
  batchtest::Box box;
  ASSERT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "16", "--log",
                       "run", "--json"}),
            0)
      << box.err.str();
  const std::string line = box.out.str();
  ASSERT_NE(line.find("caf"), std::string::npos) << line;
  const std::string read = JsonRead(line, "file completed");
  EXPECT_NE(read.find("file '"), std::string::npos) << read;
  EXPECT_NE(read.find("ze_json_caf\\ufffd"), std::string::npos) << read;
  EXPECT_NE(read.find("/run_1.txt'"), std::string::npos) << read;
  EXPECT_NE(read.find("completed True"), std::string::npos) << read;
}

// A silent board: the run took its samples but they are no measurement, and the JSON says so.
TEST(BatchJsonRead, SilentBoardIsNotCompleted) {
  SKIP_WITHOUT_PYTHON();
  for (const char* link : {"parallel", "usb"}) {
    for (const char* action : {"--plot", "--log", "--self-test"}) {
      SCOPED_TRACE(std::string(link) + " " + action);
      TempWorkingDir dir("ze_json");
      batchtest::Box box("board=off");
      std::vector<std::string> args = {"--device",  "QV7730", "--interface", link,
                                       "--samples", "256",    action};
      if (std::string(action) == "--log") args.push_back("silent");
      args.push_back("--json");
      EXPECT_EQ(box.Batch(args), 1) << box.err.str();
      const std::string read = JsonRead(box.out.str(), "completed error temperature_c");
      EXPECT_NE(read.find("completed False"), std::string::npos) << read;
      EXPECT_NE(read.find("error 'no answer from the QV7730 board on "), std::string::npos) << read;
      EXPECT_NE(read.find("temperature_c None"), std::string::npos) << read;
    }
  }
  // The same run on a board that answers, with a grounded input and no noise: a measurement.
  TempWorkingDir dir("ze_json");
  batchtest::Box box("aux2_v=0");
  EXPECT_EQ(box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "256",
                       "--input", "3", "--plot", "--json"}),
            0)
      << box.err.str();
  const std::string read = JsonRead(box.out.str(), "completed error average");
  EXPECT_NE(read.find("completed True"), std::string::npos) << read;
  EXPECT_NE(read.find("error 'absent'"), std::string::npos) << read;
  EXPECT_NE(read.find("average 0.0"), std::string::npos) << read;
}

// The card drops during the run: the JSON line says the run is no measurement and why, in the
// words the program said it.
TEST(BatchJsonRead, FailedRunSaysWhy) {
  SKIP_WITHOUT_PYTHON();
  TempWorkingDir dir("ze_json");
  batchtest::Box box({}, "usb_unplug=300");
  EXPECT_EQ(box.Batch({"--device", "QV7730", "--interface", "usb", "--samples", "2048", "--plot",
                       "--json"}),
            1);
  const std::string read = JsonRead(box.out.str(), "completed error");
  EXPECT_NE(read.find("completed False"), std::string::npos) << read;
  const size_t error = read.find("error 'Zephrin Evaluation: ");
  ASSERT_NE(error, std::string::npos) << read << "\n" << box.err.str();
  // The message as standard error shows it, on one line.
  const std::string said = read.substr(error + 7, read.find('\n', error) - error - 8);
  std::string err_one_line;
  for (const char c : box.err.str()) err_one_line += c == '\n' ? ' ' : c;
  EXPECT_NE(err_one_line.find(said.substr(0, 40)), std::string::npos) << said;
}

}  // namespace
