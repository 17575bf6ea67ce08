// The table of control kinds: each kind's widget, how it is placed, and where a mouse press on it
// stops.
#include "toolkit/qt/control_kinds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QTest>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"
#include "toolkit/qt/widgets.h"
#include "toolkit_qt/qt_test_env.h"

namespace {

constexpr tk::Kind kAllKinds[] = {tk::Kind::kLabel,    tk::Kind::kTextBox,      tk::Kind::kButton,
                                  tk::Kind::kCheckBox, tk::Kind::kOptionButton, tk::Kind::kComboBox,
                                  tk::Kind::kFrame,    tk::Kind::kLine,         tk::Kind::kPicture};

// One control of every kind; the label, the picture and the inner frame sit in an outer frame
// that also hears mouse presses.
class EveryKindDialog : public tk::Form {
 public:
  explicit EveryKindDialog(tk::App& app) : Form(app, "frmKinds", tk::FormKind::kDialog) {
    SetCaption("Kinds");
    Move(1500, 1500, 9000, 6000);
    txt.Move(120, 120, 1200, 285);
    cmd.SetCaption("Go");
    cmd.Move(1500, 120, 1200, 375);
    chk.SetCaption("Check");
    chk.Move(2900, 120, 1200, 285);
    opt.SetCaption("Option");
    opt.Move(4300, 120, 1200, 285);
    cbo.Move(5700, 120, 1500, 315);
    lin.Move(120, 700, 1500, 15);
    fraOuter.SetCaption("Outer");
    fraOuter.Move(120, 1000, 8000, 4000);
    lbl.SetCaption("Label");
    lbl.Move(150, 300, 1500, 255);
    pic.Move(1800, 300, 1500, 1500);
    fraInner.SetCaption("Inner");
    fraInner.Move(3600, 300, 3000, 2000);
    for (tk::Control* c : std::vector<tk::Control*>{&fraOuter, &lbl, &pic, &fraInner}) {
      c->on_mouse_down = [this, c](int16_t, int16_t, float, float) { downs.push_back(c->name()); };
    }
  }
  tk::TextBox txt{*this, "txt"};
  tk::Button cmd{*this, "cmd"};
  tk::CheckBox chk{*this, "chk"};
  tk::OptionButton opt{*this, "opt"};
  tk::ComboBox cbo{*this, "cbo"};
  tk::Line lin{*this, "lin"};
  tk::Frame fraOuter{*this, "fraOuter"};
  tk::Label lbl{fraOuter, "lbl"};
  tk::Picture pic{fraOuter, "pic"};
  tk::Frame fraInner{fraOuter, "fraInner"};
  std::vector<std::string> downs;
};

class ControlKindsTest : public testing::Test {
 protected:
  void SetUp() override {
    form_.Load();
    form_.Show();
    Pump();
  }
  void TearDown() override {
    form_.Unload();
    Pump();
  }
  QWidget* W(const tk::Control& c) { return TestApp().ControlWidget(c); }

  EveryKindDialog form_{TestApp()};
};

TEST(ControlKindTable, EveryKindFindsItsOwnRowAndAnUnknownOneAPlainLabel) {
  for (tk::Kind kind : kAllKinds) {
    const tk::qt::ControlKind& row = tk::qt::KindOf(kind);
    EXPECT_EQ(row.kind, kind) << static_cast<int>(kind);
    EXPECT_NE(row.create, nullptr) << static_cast<int>(kind);
  }
  EXPECT_EQ(tk::qt::KindOf(static_cast<tk::Kind>(9)).kind, tk::Kind::kLabel);
  EXPECT_EQ(tk::qt::KindOf(static_cast<tk::Kind>(-1)).kind, tk::Kind::kLabel);
}

TEST_F(ControlKindsTest, EachKindGetsItsWidget) {
  EXPECT_NE(qobject_cast<QLabel*>(W(form_.lbl)), nullptr);
  EXPECT_NE(qobject_cast<QLineEdit*>(W(form_.txt)), nullptr);
  EXPECT_NE(dynamic_cast<tk::qt::IconButton*>(W(form_.cmd)), nullptr);
  EXPECT_NE(dynamic_cast<tk::qt::ModelCheckBox*>(W(form_.chk)), nullptr);
  EXPECT_NE(dynamic_cast<tk::qt::ModelRadioButton*>(W(form_.opt)), nullptr);
  auto* combo = qobject_cast<QComboBox*>(W(form_.cbo));
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_NE(dynamic_cast<tk::qt::FrameWidget*>(W(form_.fraOuter)), nullptr);
  EXPECT_NE(dynamic_cast<tk::qt::LineWidget*>(W(form_.lin)), nullptr);
  EXPECT_NE(dynamic_cast<tk::qt::PictureWidget*>(W(form_.pic)), nullptr);
  // The captions reached the widgets through the same rows.
  EXPECT_EQ(static_cast<QLabel*>(W(form_.lbl))->text(), QStringLiteral("Label"));
  EXPECT_EQ(static_cast<QPushButton*>(W(form_.cmd))->text(), QStringLiteral("Go"));
  EXPECT_EQ(static_cast<QGroupBox*>(W(form_.fraOuter))->title(), QStringLiteral("Outer"));
}

// 15 twips a pixel on the test screen. A line shape is placed by its ends, not by its box; a label
// wraps once it is two lines high and clips below that.
TEST_F(ControlKindsTest, ALineIsPlacedByItsEndsAndALabelWrapsFromTwoLinesHigh) {
  form_.lin.SetEnds(120, 600, 1500, 900);
  Pump();
  EXPECT_EQ(W(form_.lin)->geometry(), QRect(8, 40, 94, 22));
  form_.lin.SetEnds(1500, 900, 120, 600);  // the same line drawn the other way
  Pump();
  EXPECT_EQ(W(form_.lin)->geometry(), QRect(8, 40, 94, 22));
  form_.lin.SetEnds(120, 900, 1500, 600);  // rising
  Pump();
  EXPECT_EQ(W(form_.lin)->geometry(), QRect(8, 40, 94, 22));

  auto* label = static_cast<QLabel*>(W(form_.lbl));
  const int line_px = label->fontMetrics().height();
  form_.lbl.Move(150, 300, 1500, 2.0f * line_px * 15);
  Pump();
  EXPECT_TRUE(label->wordWrap());
  form_.lbl.Move(150, 300, 1500, (2.0f * line_px - 1) * 15);
  Pump();
  EXPECT_FALSE(label->wordWrap());
}

// A label, a picture and a frame do nothing with a press themselves: it reaches their own
// MouseDown and stops there, not reaching the frame around them as well.
TEST_F(ControlKindsTest, APressOnALabelPictureOrFrameStopsThere) {
  for (const tk::Control* c :
       std::vector<const tk::Control*>{&form_.lbl, &form_.pic, &form_.fraInner}) {
    form_.downs.clear();
    QWidget* w = W(*c);
    ASSERT_NE(w, nullptr);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    EXPECT_EQ(form_.downs, std::vector<std::string>{c->name()}) << c->name();
  }
}

}  // namespace
