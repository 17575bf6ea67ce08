#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "devices/device_fixture.h"
#include "forms/windows.h"
#include "temp_working_dir.h"
#include "toolkit/form.h"
#include "ui/frm_log_setup.h"
#include "ui/mdi_analyzer.h"

namespace logtest {

// Each test runs in a fresh temporary directory as its working directory, where the log files
// go; the old directory is back afterwards.
class InTempDir : public testing::Test {
 protected:
  void SetUp() override { workdir_.emplace("ze_log"); }
  void TearDown() override { workdir_.reset(); }

  // The files of the directory, by name.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  std::optional<TempWorkingDir> workdir_;
  const std::filesystem::path& dir() const { return workdir_->path(); }
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tab-separated log as a tool reads it: CR LF lines, the header (everything up to and with
// the "Sample" units line) apart from the rows, each row split at its tabs.
struct Tsv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool lines_end_in_crlf = true;
};

inline Tsv ReadTsv(const std::string& text) {
  Tsv t;
  bool in_header = true;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      t.lines_end_in_crlf = false;
      end = text.size();
    }
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
      t.lines_end_in_crlf = false;
    }
    if (in_header) {
      t.header.push_back(line);
      if (line.rfind("Sample\t", 0) == 0) in_header = false;
      continue;
    }
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    t.rows.push_back(fields);
  }
  return t;
}

// The dialog answered as a user would: the input boxes named ticked and the others cleared,
// the temperature box as `temperature`, then OK.
inline void Configure(devtest::DeviceBench& b, const std::vector<int>& inputs, bool temperature,
                      bool plot = true) {
  b.app.on_modal = [&b, inputs, temperature, plot](tk::Form& form) {
    ASSERT_EQ(form.name(), "frmLogSetup");
    ui::frmLogSetup& d = ui::Handlers(forms::WindowsOf(b.p).frmLogSetup());
    for (int i = 0; i < 4; ++i) {
      bool on = false;
      for (int k : inputs) on = on || k == i;
      d.chkInput(i).SetValue(on ? 1 : 0);
    }
    d.chkLogTemp.SetValue(temperature ? 1 : 0);
    d.chkPlotData.SetValue(plot ? 1 : 0);
    d.cmdOK.Click();
  };
  b.w().cmdSetupDlog.Click();
  b.app.on_modal = nullptr;
}

// Repeats `row(k)` for k = first..last.
template <class F>
std::string Rows(int first, int last, F row) {
  std::string s;
  for (int k = first; k <= last; ++k) s += row(k);
  return s;
}

}  // namespace logtest
