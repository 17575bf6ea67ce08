// "Record" in the main window on the headless toolkit over the simulated bench: until Stop, its
// window's readouts and strip chart, the question when the file exists, and the question a
// close asks while it goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/device_fixture.h"
#include "devices/log_fixture.h"
#include "forms/windows.h"
#include "ui/frm_record.h"
#include "ui/mdi_analyzer.h"

namespace {

namespace fs = std::filesystem;

int Rows(const std::string& text) {
  int rows = 0;
  size_t at = text.find('\n');  // after the names line
  while (at != std::string::npos && at + 1 < text.size()) {
    if (text[at + 1] != '#') ++rows;
    at = text.find('\n', at + 1);
  }
  return rows;
}

std::string Footer(const std::string& text, const std::string& key) {
  const size_t at = text.rfind("\n# " + key + ": ");
  if (at == std::string::npos) return "(none)";
  const size_t from = at + 4 + key.size() + 1;
  return text.substr(from, text.find('\n', from) - from);
}

class RecordWindowTest : public logtest::InTempDir {
 protected:
  RecordWindowTest() {
    b.Start("QV7730", 1);
    b.w().txtLoopDelay.SetText("10");  // 100 rows a second
  }
  // Presses Stop at the `n`th yield of the recording, and notes what the window showed then.
  void StopAtYield(int n) {
    b.app.on_yield = [this, n] {
      if (++yields_ != n) return;
      record_enabled_ = b.w().cmdRecord.enabled();
      log_enabled_ = b.w().cmdLogData.enabled();
      b.w().cmdStop.Click();
    };
  }

  devtest::DeviceBench b{"rate_offset=20,bus_timing=on"};
  int yields_ = 0;
  bool record_enabled_ = true;
  bool log_enabled_ = true;
};

// Until Stop: the file has every row the window counted and its footer, the run commands are
// off while it goes and on again after, the index advances, the chart drew the rows.
TEST_F(RecordWindowTest, RecordsUntilStop) {
  StopAtYield(500);
  b.w().cmdRecord.Click();
  b.app.on_yield = nullptr;
  const std::string text = logtest::ReadFile(dir() / "Datalog_1.tsv");
  EXPECT_EQ(Footer(text, "ended"), "stop");
  EXPECT_EQ(Footer(text, "rate_measured_hz"), "100");
  EXPECT_EQ(Footer(text, "rows"), std::to_string(Rows(text)));
  EXPECT_GT(Rows(text), 100);
  EXPECT_FALSE(record_enabled_);
  EXPECT_FALSE(log_enabled_);
  EXPECT_TRUE(b.w().cmdRecord.enabled());
  EXPECT_EQ(b.w().txtFileIndex.text(), "2");

  ASSERT_TRUE(b.p.windows->IsLoaded("frmRecord"));
  ui::frmRecord& r = ui::Handlers(forms::WindowsOf(b.p).frmRecord());
  EXPECT_TRUE(r.visible());
  EXPECT_EQ(r.frameRecording.caption(), "Datalog_1.tsv");
  EXPECT_EQ(r.lblRows.caption(), std::to_string(Rows(text)));
  EXPECT_EQ(r.lblLate.caption(), "0");
  EXPECT_EQ(r.strip().samples(), Rows(text));
  // The range line under the chart counts every row too, not those of its last redraw.
  EXPECT_NE(r.lblStripRange.caption().find(", all " + std::to_string(Rows(text)) + " rows"),
            std::string::npos)
      << r.lblStripRange.caption();
  EXPECT_GT(r.picStrip.ops().size(), 50u) << "a column a pixel";
  EXPECT_TRUE(b.app.messages.empty()) << b.app.messages[0].text;
}

struct ExistsCase {
  int answer;           // Replace, the next free index, Cancel
  const char* written;  // the file recorded into; "" for none
  const char* index_after;
};
void PrintTo(const ExistsCase& c, std::ostream* os) { *os << "answer " << c.answer; }

class RecordExistsTest : public RecordWindowTest, public testing::WithParamInterface<ExistsCase> {};

// An existing file of the name is never replaced unasked: Replace, the next free index (the
// default) or Cancel, as for a log.
TEST_P(RecordExistsTest, AsksFirst) {
  const ExistsCase& c = GetParam();
  std::ofstream(dir() / "Datalog_1.tsv") << "yesterday\n";
  std::ofstream(dir() / "Datalog_2.tsv") << "yesterday\n";
  b.app.on_question = [&](const tk::Question& q) {
    EXPECT_EQ(q.buttons[0], "Replace");
    EXPECT_EQ(q.default_button, 1);
    EXPECT_NE(q.text.find("Datalog_3.tsv (file index 3)"), std::string::npos) << q.text;
    return c.answer;
  };
  StopAtYield(50);
  b.w().cmdRecord.Click();
  b.app.on_yield = nullptr;
  EXPECT_EQ(b.app.questions.size(), 1u);
  for (const char* name : {"Datalog_1.tsv", "Datalog_2.tsv", "Datalog_3.tsv"}) {
    const fs::path path = dir() / name;
    if (std::string(name) == c.written) {
      EXPECT_EQ(Footer(logtest::ReadFile(path), "ended"), "stop") << name;
    } else if (std::string(name) != "Datalog_3.tsv") {
      EXPECT_EQ(logtest::ReadFile(path), "yesterday\n") << name;
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
  EXPECT_EQ(b.w().txtFileIndex.text(), c.index_after);
}

INSTANTIATE_TEST_SUITE_P(Answers, RecordExistsTest,
                         testing::Values(ExistsCase{0, "Datalog_1.tsv", "2"},
                                         ExistsCase{1, "Datalog_3.tsv", "4"},
                                         ExistsCase{2, "", "1"}));

class RecordCloseTest : public RecordWindowTest, public testing::WithParamInterface<int> {};

// Closing the main window while a recording goes asks: "Stop and keep" ends the program with
// the file's footer written; "Go on recording" keeps both going.
TEST_P(RecordCloseTest, AsksStopAndKeepOrGoOn) {
  const int answer = GetParam();
  b.app.on_question = [&](const tk::Question& q) {
    EXPECT_EQ(q.buttons[0], "Stop and keep");
    EXPECT_EQ(q.buttons[1], "Go on recording");
    EXPECT_EQ(q.buttons[2], "");
    EXPECT_NE(q.text.find("Datalog_1.tsv"), std::string::npos) << q.text;
    return answer;
  };
  b.app.on_yield = [this] {
    ++yields_;
    if (yields_ == 100) b.w().UserClose();
    if (yields_ == 300) b.w().cmdStop.Click();
  };
  b.w().cmdRecord.Click();
  b.app.on_yield = nullptr;
  EXPECT_EQ(b.app.questions.size(), 1u);
  const std::string text = logtest::ReadFile(dir() / "Datalog_1.tsv");
  EXPECT_EQ(Footer(text, "ended"), "stop");
  EXPECT_EQ(Footer(text, "rows"), std::to_string(Rows(text)));
  EXPECT_EQ(b.p.windows->IsLoaded("mdiAnalyzer"), answer == 1);
  if (answer == 1) EXPECT_GT(Rows(text), 120) << "went on to the Stop";
  if (answer == 0) EXPECT_LT(Rows(text), 80) << "stopped at the close";
}

INSTANTIATE_TEST_SUITE_P(Answers, RecordCloseTest, testing::Values(0, 1));

}  // namespace
