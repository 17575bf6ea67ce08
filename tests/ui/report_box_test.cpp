// How the Qt message box lays out the self-test report's tab columns: each field goes to the
// table column of the tab stop it starts at, so the headings sit over their columns.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/state.h"
#include "devices/self_test_run.h"
#include "toolkit/qt/qt_util.h"

namespace {

// The cells of each table row as (first column, text).
struct Cell {
  int column;
  std::string text;
};

std::vector<std::vector<Cell>> Cells(const std::string& html) {
  std::vector<std::vector<Cell>> rows;
  const std::regex tr("<tr>(.*?)</tr>");
  const std::regex td("<td( colspan=\"(\\d+)\")?[^>]*>(.*?)</td>");
  for (auto r = std::sregex_iterator(html.begin(), html.end(), tr); r != std::sregex_iterator();
       ++r) {
    const std::string row = (*r)[1];
    std::vector<Cell> cells;
    int column = 0;
    for (auto d = std::sregex_iterator(row.begin(), row.end(), td); d != std::sregex_iterator();
         ++d) {
      cells.push_back({column, (*d)[3]});
      column += (*d)[2].matched ? std::stoi((*d)[2]) : 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

int ColumnOf(const std::vector<Cell>& row, const std::string& text) {
  for (const Cell& c : row) {
    if (c.text == text) return c.column;
  }
  return -1;
}

TEST(ReportBox, HeadingsSitOverTheirColumns) {
  ProgramState s;
  s.ChannelTable[0] = {static_cast<float>(1 / 10.2375), 2048, "Dgr/S", "Gyro"};
  s.TestAverage = {0, 20.0f, 70.0f, -30.0f, 19.996f};
  s.DeviceModel = "QV7730";
  bool rich = false;
  const auto rows = Cells(tk::qt::MessageText(SelfTestReport(s), &rich).toStdString());
  ASSERT_TRUE(rich);
  ASSERT_EQ(rows.size(), 6u);
  const int values = ColumnOf(rows[2], "20.00");
  const int codes = ColumnOf(rows[2], "2252.8");
  ASSERT_GT(values, 0);
  ASSERT_GT(codes, values);
  EXPECT_EQ(ColumnOf(rows[0], " dgr/s"), values);
  EXPECT_EQ(ColumnOf(rows[0], "  Lsb"), codes);
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 3u) << r;
    EXPECT_EQ(rows[r][0].column, 0) << r;
    EXPECT_EQ(rows[r][1].column, values) << r;
    EXPECT_EQ(rows[r][2].column, codes) << r;
  }

  s.ChannelTable[0] = {1.0f / 820, 2048, "G", "X accel"};
  s.ChannelTable[1] = {1.0f / 820, 2048, "G", "Y accel"};
  s.TestAverage = {0, 0.25f, 0.75f, -2.497561f, -0.1f};
  s.DeviceModel = "QV2410";
  const auto accel = Cells(tk::qt::MessageText(SelfTestReport(s), &rich).toStdString());
  ASSERT_GE(accel.size(), 6u);
  EXPECT_EQ(ColumnOf(accel[0], "    G"), ColumnOf(accel[2], "0.250"));
  EXPECT_EQ(ColumnOf(accel[0], "  Lsb"), ColumnOf(accel[2], "2253.0"));
  EXPECT_EQ(ColumnOf(accel[4], "0.500"), ColumnOf(accel[2], "0.250")) << "Self Test =";
}

// Short fields a tab apart keep one column each, and a line without tabs spans the table.
TEST(ReportBox, OtherTabbedTexts) {
  bool rich = false;
  const auto rows =
      Cells(tk::qt::MessageText("a\tb\tc\r\nlonger line\r\nd\te", &rich).toStdString());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(ColumnOf(rows[0], "b"), 1);
  EXPECT_EQ(ColumnOf(rows[0], "c"), 2);
  EXPECT_EQ(ColumnOf(rows[1], "longer line"), 0);
  EXPECT_EQ(ColumnOf(rows[2], "e"), 1);
  tk::qt::MessageText("no tabs", &rich);
  EXPECT_FALSE(rich);
}

}  // namespace
