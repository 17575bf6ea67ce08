#include "forms/mdi_analyzer_design.h"

#include <cmath>
#include <vector>

#include "core/models.h"

namespace forms {

namespace {

// Strip geometry in twips. Rows are 400 apart; a row's first line sits below the frame title.
constexpr float kStripHeight = 1720;
constexpr float kFrameTop = 60;
constexpr float kFrameHeight = 1600;
constexpr float kGap = 80;
constexpr float kRow0 = 380;
constexpr float kRowStep = 400;
constexpr float kLabelHeight = 255;
constexpr float kTextHeight = 285;
constexpr float kComboHeight = 315;
constexpr float kButtonHeight = 420;
// A label's text sits at its top, a field's text in its middle: raising the field by this much
// puts both on one line.
constexpr float kTextRaise = 45;

float Row(int i) { return kRow0 + kRowStep * static_cast<float>(i); }

// The stop button's face: a red octagon with a white rim and white STOP letters, on a 27 x 27
// grid.
tk::Icon StopIcon() {
  constexpr float kSide = 27;
  const tk::Rgb red = tk::RGB(204, 0, 0);
  auto octagon = [&](float inset) {
    // A regular octagon in a square: each corner cut is side / (2 + sqrt 2) of the square.
    const float s = kSide - 2 * inset;
    const float cut = s / (2.0f + std::sqrt(2.0f));
    const float a = inset, b = inset + cut, c = inset + s - cut, d = inset + s;
    return std::vector<tk::Icon::Point>{{b, a}, {c, a}, {d, b}, {d, c},
                                        {c, d}, {b, d}, {a, c}, {a, b}};
  };
  tk::Icon icon;
  icon.width = kSide;
  icon.height = kSide;
  icon.polygons.push_back({octagon(0.5f), tk::kWhite, red});
  icon.polygons.push_back({octagon(2.0f), red, red});
  icon.texts.push_back({"STOP", kSide / 2, kSide / 2, 7.5f, tk::kWhite, true});
  return icon;
}

}  // namespace

mdiAnalyzerDesign::mdiAnalyzerDesign(tk::App& app)
    : tk::Form(app, "mdiAnalyzer", tk::FormKind::kMdiParent) {
  SetCaption("QV 2410 / 2450 / 7720 / 7730 / 7790  Evaluation");
  Picture1.SetBorder(false);
  Picture1.SetAlignTop(true);
  Picture1.Move(0, 0, 12600, kStripHeight);

  // Program Setup: three label and field rows.
  float left = kGap;
  frameSetup.SetCaption("Program Setup");
  frameSetup.Move(left, kFrameTop, 2580, kFrameHeight);
  const struct {
    tk::Label& label;
    tk::TextBox& text;
  } setup_rows[] = {{lblDevice, txtDevice}, {lblInterface, txtInterface}, {lblPort, txtPort}};
  for (int i = 0; i < 3; ++i) {
    setup_rows[i].label.Move(150, Row(i), 900, kLabelHeight);
    setup_rows[i].text.Move(1080, Row(i) - kTextRaise, 1350, kTextHeight);
  }
  left += frameSetup.width() + kGap;

  // Part Setup: the inputs on the left, the chip controls on the right. The device setups move
  // them; the design tops leave room for four inputs.
  frameADC.SetCaption("Part Setup");
  frameADC.Move(left, kFrameTop, 3000, kFrameHeight);
  for (int i = 0; i < 4; ++i) optAdcIn(i).Move(150, 320 + 300.0f * i, 1300, kLabelHeight);
  ckSelfTestPos.Move(1560, 480, 1320, kLabelHeight);
  ckSelfTestNeg.Move(1560, 800, 1320, kLabelHeight);
  ChkPowerdown.Move(1560, 1120, 1320, kLabelHeight);
  left += frameADC.width() + kGap;

  // Data Setup.
  frameDataRead.SetCaption("Data Setup");
  frameDataRead.Move(left, kFrameTop, 2760, kFrameHeight);
  chkContinuous.Move(150, Row(0), 2400, kLabelHeight);
  DataLogLengthLBL.Move(150, Row(1), 1500, kLabelHeight);
  DatalogLengthCBX.Move(1740, Row(1) - kTextRaise - 15, 900, kComboHeight);
  Label1.Move(150, Row(2), 1500, kLabelHeight);
  txtLoopDelay.Move(1740, Row(2) - kTextRaise, 900, kTextHeight);
  left += frameDataRead.width() + kGap;

  // The run buttons, one column.
  constexpr float kColumnWidth = 1260;
  cmdSingleSweep.Move(left, 120, kColumnWidth, kButtonHeight);
  cmdLogData.Move(left, 120 + kButtonHeight + 90, kColumnWidth, kButtonHeight);
  constexpr float kStopSide = 540;
  cmdStop.Move(left + (kColumnWidth - kStopSide) / 2, 1110, kStopSide, kStopSide);
  left += kColumnWidth + kGap;

  // Datalog Setup.
  frmDataLog.SetCaption("Datalog Setup");
  frmDataLog.Move(left, kFrameTop, 2520, kFrameHeight);
  cmdSetupDlog.Move(150, Row(0) - 60, 1260, 375);
  cmdRecord.Move(1500, Row(0) - 60, 870, 375);
  FileNameLbL.Move(150, Row(1) + 20, 1500, kLabelHeight);
  txtDlogFile.Move(150, Row(2), 1500, kTextHeight);
  txtFileIndex.Move(1740, Row(2), 600, kTextHeight);
  left += frmDataLog.width() + kGap;

  Picture1.SetWidth(left);

  lblDevice.SetCaption("Device");
  lblDevice.SetToolTip("Right Click to change the device");
  lblInterface.SetCaption("Interface");
  lblInterface.SetToolTip("Right Click to change the Interface");
  lblPort.SetCaption("Port");
  lblPort.SetToolTip("Right Click to change the Port");

  ckSelfTestPos.SetCaption("ST Pos");
  ckSelfTestNeg.SetCaption("ST Neg");

  chkContinuous.SetCaption("Continuous Loop");
  DatalogLengthCBX.SetItems({"256", "512", "1024", "2048", "4096", "8192", "16384", "32768"});
  DataLogLengthLBL.SetCaption("Samples");
  txtLoopDelay.SetText("0.0");
  Label1.SetCaption("Read Delay (mS)");

  cmdSingleSweep.SetCaption("Plot Data");
  cmdLogData.SetCaption("Log Data");
  cmdStop.SetIcon(StopIcon());

  cmdSetupDlog.SetCaption("Configure");
  cmdRecord.SetCaption("Record");
  cmdRecord.SetToolTip("Record the inputs set up here until Stop, into <File Name>_<index>.tsv");
  FileNameLbL.SetCaption("File Name");
  txtDlogFile.SetText("Datalog");

  // For screen readers: the three set-up fields only show what the menus chose, and the index
  // box sits under the file name's caption with none of its own.
  for (tk::TextBox* shown : {&txtDevice, &txtInterface, &txtPort}) shown->SetReadOnly(true);
  txtFileIndex.SetAccessibleName("File Index");
  txtFileIndex.SetDescription("The number after the file name; it goes up after each log.");
  txtLoopDelay.SetDescription("The wait between two reads, in milliseconds.");

  for (const Model& m : Models()) {
    device_items_.push_back(std::make_unique<tk::Menu>(mnuDevice, DeviceItemName(m.name), m.name));
  }

  for (tk::Menu* m : {&mnuDataScale, &mnuEzUsb, &mnuPortAddress, &mnuSampleRate, &mnuAux,
                      &mnuFFTXscale, &mnuFFTYscale}) {
    m->SetVisible(false);
  }
  mnuScaleFull.SetChecked(true);

  mnuInterface.SetHelpContext(14);
  mnuPort.SetHelpContext(4);
  mnuUSB.SetHelpContext(15);
  mnuDevice.SetHelpContext(16);
  mnuDataScale.SetHelpContext(3);
  mnuDataYScale.SetHelpContext(3);
  mnuReadTemp.SetHelpContext(8);
  mnuTest.SetHelpContext(10);
  mnuPrint.SetHelpContext(17);
  // The desktop's usual keys for printing and quitting.
  mnuPrint.SetShortcut("Ctrl+P");
  mnuExit.SetShortcut("Ctrl+Q");
  mnuOpen.SetShortcut("Ctrl+O");
}

mdiAnalyzerDesign::~mdiAnalyzerDesign() = default;

tk::Menu* mdiAnalyzerDesign::DeviceItem(std::string_view model) {
  const std::string name = DeviceItemName(model);
  for (tk::Menu* item : mnuDevice.items()) {
    if (item->name() == name) return item;
  }
  return nullptr;
}

}  // namespace forms
