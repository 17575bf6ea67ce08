/*
 * Checks the toolkit's forms, controls, menus, pictures and message services without a screen.
 * Each test builds its own HeadlessApp, which keeps questions, messages and popups in lists and
 * lets hooks play the user. The dialog tests drive TestDialog, whose handlers append to one log,
 * so comparing the log proves which handlers ran, how often and in what order. The picture tests
 * instead read back the recorded drawing entries and what was copied into the background.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"

namespace {

// A dialog with a frame of options, a loose option, two check boxes, a text box and buttons;
// its handlers write what ran into `log`.
class TestDialog : public tk::Form {
 public:
  // The handlers capture this and are attached in the constructor body, when every control below
  // has already been built.
  explicit TestDialog(tk::App& app) : tk::Form(app, "dlg", tk::FormKind::kDialog) {
    opt.OnClick([this](int16_t i) { log.push_back("opt" + std::to_string(i)); });
    optLoose.on_click = [this] { log.push_back("loose"); };
    chkA.on_click = [this] {
      log.push_back("chkA=" + std::to_string(chkA.value()));
      // Like the self-test boxes: checking one clears the other, whose handler runs too.
      if (chkA.value() != 0) chkB.SetValue(0);
    };
    // The mutual clearing ends by itself: the box being cleared runs its handler with value 0,
    // which fails the test here and sets nothing further. Logging comes before the clearing, so
    // the box that was checked is logged ahead of the one it clears.
    chkB.on_click = [this] {
      log.push_back("chkB=" + std::to_string(chkB.value()));
      if (chkB.value() != 0) chkA.SetValue(0);
    };
    cmdOK.on_click = [this] {
      log.push_back("ok:" + txtUser.text());
      Hide();
    };
  }
  void Form_Load() override { log.push_back("load"); }
  void Form_Activate() override { log.push_back("activate"); }
  void Form_Resize() override { log.push_back("resize"); }
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    log.push_back("query" + std::to_string(mode));
    // Setting cancel keeps the form loaded, and Hide is what lets a pending ShowModal return.
    if (keep_open) {
      cancel = 1;
      Hide();
    }
  }
  void Form_Unload(int16_t&) override { log.push_back("unload"); }

  std::vector<std::string> log;
  bool keep_open = false;
  // The frame must stay declared before the option array, which takes it as its container during
  // member initialisation.
  tk::Frame frame{*this, "frame"};
  tk::ControlArray<tk::OptionButton> opt{frame, "opt", 0, 3};
  tk::OptionButton optLoose{*this, "optLoose"};
  tk::CheckBox chkA{*this, "chkA"};
  tk::CheckBox chkB{*this, "chkB"};
  tk::TextBox txtUser{*this, "txtUser"};
  tk::Button cmdOK{*this, "cmdOK"};
};

// A question is recorded and answered by the hook; without one the default button is taken, and
// an answer that names no button is Cancel, the last.
TEST(HeadlessQuestion, RecordedAndAnsweredByItsHook) {
  tk::HeadlessApp app;
  tk::Question q;
  q.text = "exists";
  q.buttons = {"Replace", "Use the next free name", "Cancel"};
  q.default_button = 1;
  EXPECT_EQ(app.Ask(q), 1);
  // With the hook in place the default no longer matters: 0 and 2 name buttons and come back as
  // they are, while 3 and -1 lie outside the three buttons and become 2.
  for (const int answer : {0, 2, 3, -1}) {
    app.on_question = [answer](const tk::Question&) { return answer; };
    EXPECT_EQ(app.Ask(q), answer == 0 ? 0 : 2) << answer;
  }
  // One question without a hook plus four from the loop; asking is recorded either way.
  ASSERT_EQ(app.questions.size(), 5u);
  EXPECT_EQ(app.questions[0].text, "exists");
  EXPECT_EQ(app.questions[0].title, tk::kAppTitle);
  EXPECT_TRUE(app.messages.empty());
}

TEST(ClickOnChange, CodeSettingAValueRunsTheHandlerOnlyWhenItChanges) {
  tk::HeadlessApp app;
  TestDialog d(app);
  d.chkA.SetValue(1);
  d.chkA.SetValue(1);  // no change, no click
  d.opt(2).SetValue(true);
  d.opt(2).SetValue(true);
  d.opt(2).SetValue(false);  // clearing from code runs nothing
  EXPECT_EQ(d.log, (std::vector<std::string>{"chkA=1", "opt2"}));
}

TEST(ClickOnChange, HandlersCascadeThroughTheRule) {
  tk::HeadlessApp app;
  TestDialog d(app);
  d.chkA.Click();  // user checks A
  d.chkB.Click();  // user checks B: B's handler clears A, whose handler runs for the cleared state
  EXPECT_EQ(d.chkA.value(), 0);
  EXPECT_EQ(d.chkB.value(), 1);
  // B logs its own 1 before clearing A, so chkA=0 comes last. A's handler then sees 0 and leaves B
  // checked.
  EXPECT_EQ(d.log, (std::vector<std::string>{"chkA=1", "chkB=1", "chkA=0"}));
}

TEST(OptionGroups, SelectingClearsOnlyTheSameContainer) {
  tk::HeadlessApp app;
  TestDialog d(app);
  d.optLoose.SetValue(true);
  d.opt(1).Click();
  // Selecting 3 clears 1 without running a handler for it, which is why the log holds no second
  // opt1.
  d.opt(3).Click();
  EXPECT_FALSE(d.opt(1).value());
  EXPECT_TRUE(d.opt(3).value());
  EXPECT_TRUE(d.optLoose.value()) << "an option in another container is another group";
  d.opt(3).Click();  // already selected: nothing runs
  EXPECT_EQ(d.log, (std::vector<std::string>{"loose", "opt1", "opt3"}));
}

TEST(ControlArray, NamesAndBounds) {
  tk::HeadlessApp app;
  TestDialog d(app);
  EXPECT_EQ(d.opt(2).FullName(), "opt(2)");
  EXPECT_EQ(d.txtUser.FullName(), "txtUser");
  // The array was built with 0 and 3, and 3 is a valid index elsewhere in these tests, so the
  // second number is the highest index and not a count.
  EXPECT_THROW(d.opt(4), std::out_of_range);
  EXPECT_THROW(d.opt(-1), std::out_of_range);
}

TEST(Forms, LoadShowResizeActivateInOrder) {
  tk::HeadlessApp app;
  TestDialog d(app);
  d.SetHeight(3000);  // before load: no event
  d.Load();
  d.Load();
  d.Show();
  d.SetHeight(3500);
  d.SetHeight(3500);
  d.Hide();
  d.Show();
  // The second Load adds nothing. The first resize and activate have come by the end of the first
  // Show, 3500 adds one resize, repeating 3500 adds none, and showing again after Hide brings only
  // activate.
  EXPECT_EQ(d.log, (std::vector<std::string>{"load", "resize", "activate", "resize", "activate"}));
}

TEST(Forms, ModalDialogAnsweredByHookReturnsWhenHidden) {
  tk::HeadlessApp app;
  TestDialog d(app);
  d.Load();
  // The hook runs inside ShowModal and stands for the user. The text has to be entered before the
  // click, because the OK handler reads it and then hides the dialog, which ends the modal call.
  // The cast holds because the only form shown modally here is a TestDialog.
  app.on_modal = [](tk::Form& f) {
    auto& dlg = static_cast<TestDialog&>(f);
    dlg.txtUser.SetTextFromUser("378");
    dlg.cmdOK.Click();
  };
  d.ShowModal();
  EXPECT_FALSE(d.visible());
  EXPECT_EQ(d.log.back(), "ok:378");
}

TEST(Forms, UnansweredModalIsClosedByItsCloseBox) {
  tk::HeadlessApp app;
  TestDialog d(app);
  d.Load();
  d.keep_open = true;  // closing hides instead of unloading
  bool unloaded = false;
  d.on_unloaded = [&](tk::Form&) { unloaded = true; };
  // No on_modal hook is set, so the close box answers: Form_QueryUnload gets mode 0, cancels the
  // unload and hides the dialog.
  d.ShowModal();
  EXPECT_FALSE(d.visible());
  EXPECT_FALSE(unloaded);
  EXPECT_EQ(d.log.back(), "query0");

  d.keep_open = false;
  EXPECT_TRUE(d.Unload());
  EXPECT_TRUE(unloaded);
  EXPECT_EQ(d.log.back(), "unload");
}

TEST(Services, MessageBoxesAndPopupsAreRecorded) {
  tk::HeadlessApp app;
  tk::Form f(app, "main", tk::FormKind::kMdiParent);
  tk::Menu top(f, "mnuDevice", "&Device");
  tk::Menu item(top, "mnuQV7730", "QV7730");
  int chosen = 0;
  item.on_click = [&] { ++chosen; };
  app.on_popup = [](tk::Form&, tk::Menu& m) { return tk::FindMenu(m, "mnuQV7730"); };
  f.PopupMenu(top);
  item.SetEnabled(false);
  f.PopupMenu(top);  // a disabled item does not run
  EXPECT_EQ(chosen, 1);
  // The popup is recorded even when the item picked from it is disabled.
  EXPECT_EQ(app.popups, (std::vector<std::string>{"mnuDevice", "mnuDevice"}));

  app.MsgBox("Please select an interface first");
  app.MsgBox("x", "Error");
  ASSERT_EQ(app.messages.size(), 2u);
  EXPECT_EQ(app.messages[0].title, "Zephrin Evaluation");
  EXPECT_EQ(app.messages[1].title, "Error");
}

TEST(Menus, AccessKeysAndShownCaptions) {
  tk::HeadlessApp app;
  tk::Form f(app, "main", tk::FormKind::kMdiParent);
  tk::Menu temp(f, "mnuReadTemp", "Read &Temp");
  tk::Menu plain(f, "mnuFFT", "FFT");
  // A doubled ampersand shows as a single one and marks no access key.
  tk::Menu amp(f, "mnuX", "A&&B");
  EXPECT_EQ(temp.ShownCaption(), "Read Temp");
  EXPECT_EQ(temp.AccessKey(), 'T');
  EXPECT_EQ(plain.AccessKey(), 0);
  EXPECT_EQ(amp.ShownCaption(), "A&B");
  EXPECT_EQ(amp.AccessKey(), 0);
  EXPECT_EQ(f.menus().size(), 3u);
}

TEST(Picture, DisplayListClearsBackToThePersistentPicture) {
  tk::HeadlessApp app;
  tk::Form f(app, "frmData", tk::FormKind::kMdiChild);
  tk::Picture pic(f, "pic1");
  pic.SetScaleWidth(1000);
  pic.SetDrawStyle(tk::DrawStyle::kDot);
  pic.DrawLine(0, 10, 1000, 10, tk::RGB(192, 192, 192));
  pic.SetDrawStyle(tk::DrawStyle::kSolid);
  pic.DrawCircle(5, 0, 20, tk::RGB(0, 0, 128));
  ASSERT_EQ(pic.ops().size(), 2u);
  // An entry keeps the style in force when it was drawn; the later switch to solid leaves it
  // dotted.
  EXPECT_EQ(pic.ops()[0].style, tk::DrawStyle::kDot);
  EXPECT_EQ(pic.ops()[1].kind, tk::DrawOp::Kind::kCircle);
  EXPECT_EQ(pic.ops()[1].color, tk::RGB(0, 0, 128));

  const auto epoch = pic.epoch();
  // The copy must come before Cls, which empties the current entries; only the line drawn
  // afterwards is then left in ops.
  pic.CopyImageToBackground();
  pic.Cls();
  pic.DrawLine(0, 0, 1, 1);
  EXPECT_EQ(pic.background().size(), 2u) << "a clear keeps the persistent picture";
  EXPECT_EQ(pic.ops().size(), 1u);
  EXPECT_GT(pic.epoch(), epoch);
}

// Each copy into the background keeps the extents its entries are in and the size its image had,
// whatever scale and size the picture takes afterwards.
TEST(Picture, BackgroundPartsKeepTheScaleAndSizeTheyWereCopiedAt) {
  tk::HeadlessApp app;
  tk::Form f(app, "frmData", tk::FormKind::kMdiChild);
  tk::Picture pic(f, "pic1");
  pic.Move(120, 120, 3000, 1500);
  pic.SetScaleWidth(1000);
  pic.DrawLine(0, 10, 1000, 10);
  pic.DrawLine(0, 20, 1000, 20);
  pic.CopyImageToBackground();
  pic.Move(120, 120, 6000, 2400);
  pic.SetScaleWidth(500);
  pic.SetScaleHeight(800);
  pic.DrawLine(0, 30, 500, 30);
  pic.CopyImageToBackground();
  // Changed after the last copy, so the second part must still report 500.
  pic.SetScaleWidth(250);

  ASSERT_EQ(pic.background().size(), 3u);
  ASSERT_EQ(pic.background_parts().size(), 2u);
  const tk::BackgroundPart& first = pic.background_parts()[0];
  // The end is one past the part's last background entry: the first part holds entries 0 and 1,
  // the second only entry 2. The second copy therefore adds just the new line, not the first two
  // again.
  EXPECT_EQ(first.end, 2u);
  EXPECT_EQ(first.scale_width, 1000);
  EXPECT_EQ(first.scale_height, 1500) << "extents never set follow the size";
  EXPECT_EQ(first.width, 3000);
  EXPECT_EQ(first.height, 1500);
  const tk::BackgroundPart& second = pic.background_parts()[1];
  EXPECT_EQ(second.end, 3u);
  EXPECT_EQ(second.scale_width, 500);
  EXPECT_EQ(second.scale_height, 800);
  EXPECT_EQ(second.width, 6000);
  EXPECT_EQ(second.height, 2400);
}

TEST(Headless, MainWindowClientAreaLeavesOutTheStrip) {
  tk::HeadlessApp app;
  tk::Form f(app, "main", tk::FormKind::kMdiParent);
  tk::Frame strip(f, "Picture1");
  strip.SetAlignTop(true);
  strip.SetHeight(1720);
  f.Move(0, 0, 12000, 9000);
  // The strip lies along the top, so it takes height only; the width loses just the two borders.
  EXPECT_FLOAT_EQ(f.client_width(), 12000 - 2 * tk::HeadlessApp::kBorder);
  EXPECT_FLOAT_EQ(f.client_height(), 9000 - tk::HeadlessApp::kCaption - tk::HeadlessApp::kMenuBar -
                                         2 * tk::HeadlessApp::kBorder - 1720);
}

}  // namespace
