// A look at the Qt backend without the rest of the program: a main window with its set-up strip
// and menus, and a time-plot window with a grid and a trace. For a screenshot, run it under
//   xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'CMD & sleep 2; import -window root OUT; kill $!'
// with CMD the demo and OUT the PNG to write.

#include <cmath>
#include <string>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/picture.h"
#include "toolkit/qt/qt_app.h"

namespace {

tk::Icon StopIcon() {
  tk::Icon icon;
  icon.width = icon.height = 27;
  tk::Icon::Polygon octagon{{}, tk::RGB(255, 0, 0), tk::RGB(128, 0, 0)};
  for (int i = 0; i < 8; ++i) {
    // The half step turns the octagon so that it rests on a flat side. Corners fall at 22.5, 67.5,
    // 112.5 degrees and so on, whereas whole steps from 0 would put a corner at the top, bottom,
    // left and right.
    const double a = (i + 0.5) * 3.14159265 / 4;
    octagon.points.push_back({13.5f + 13 * static_cast<float>(std::cos(a)),
                              13.5f + 13 * static_cast<float>(std::sin(a))});
  }
  // push_back copies the polygon, so its points have to be complete by now.
  icon.polygons.push_back(octagon);
  icon.texts.push_back({"STOP", 13.5f, 13.5f, 8, tk::kWhite, true});
  return icon;
}

// The main window, filled with fixed sample values. The constructor body only positions and labels
// controls, since the member initialisers at the end of the class have already created them. Exit
// is the one item given a handler here.
class Main : public tk::Form {
 public:
  explicit Main(tk::App& app) : Form(app, "mdiAnalyzer", tk::FormKind::kMdiParent) {
    SetCaption("QV 2410 / 2450 / 7720 / 7730 / 7790  Evaluation Rev_4");
    Picture1.SetAlignTop(true);
    Picture1.SetBorder(false);
    Picture1.SetHeight(1720);
    frameSetup.SetCaption("Program Setup");
    // The strip is laid out by hand from left to right with 60 units between the first three
    // frames: this one ends at 60 + 2900 = 2960 and the next starts at 3020. Widening a frame
    // means moving everything to its right.
    frameSetup.Move(60, 0, 2900, 1680);
    Place(lblDevice, "Device", 120, 330, 900);
    Place(lblInterface, "Interface", 120, 750, 900);
    Place(lblPort, "Port", 120, 1170, 900);
    lblDevice.SetToolTip("Right Click to change the device");
    txtDevice.Move(1080, 300, 1680, 285);
    txtDevice.SetText("QV2410");
    txtInterface.Move(1080, 720, 1680, 285);
    txtInterface.SetText("Parallel");
    txtPort.Move(1080, 1140, 1680, 285);
    txtPort.SetText("378");
    frameADC.SetCaption("Part Setup");
    frameADC.Move(3020, 0, 2700, 1680);
    const char* inputs[] = {"X Accel", "Y Accel", "Temp", "Ref"};
    for (int i = 0; i < 4; ++i) {
      // Rows are 330 apart, so the tops are 270, 600, 930 and 1260. The check boxes beside them
      // repeat the first three values to stay level.
      optAdcIn(i).Move(120, 270 + 330.0f * i, 1300, 255);
      optAdcIn(i).SetCaption(inputs[i]);
    }
    optAdcIn(0).SetValue(true);
    ckSelfTestPos.SetCaption("ST Pos");
    ckSelfTestPos.Move(1500, 270, 1100, 255);
    ckSelfTestNeg.SetCaption("ST Neg");
    ckSelfTestNeg.Move(1500, 600, 1100, 255);
    ChkPowerdown.SetCaption("Power Down");
    ChkPowerdown.Move(1500, 930, 1300, 255);
    frameDataRead.SetCaption("Data Setup");
    frameDataRead.Move(5780, 0, 2800, 1680);
    chkContinuous.SetCaption("Continuous Loop");
    chkContinuous.Move(120, 270, 2400, 255);
    Place(DataLogLengthLBL, "Samples", 120, 700, 1000);
    DatalogLengthCBX.Move(1260, 660, 1400, 315);
    DatalogLengthCBX.SetItems({"256", "512", "1024", "2048", "4096", "8192", "16384", "32768"});
    // Matches the 2048 samples that Plot::Draw uses, but nothing links the two: changing this text
    // leaves the trace and its X labels as they are.
    DatalogLengthCBX.SetText("2048");
    Place(Label1, "Read Delay (mS)", 120, 1170, 1300);
    txtLoopDelay.Move(1560, 1140, 1100, 285);
    txtLoopDelay.SetText("0.0");
    cmdSingleSweep.SetCaption("Plot Data");
    cmdSingleSweep.Move(8700, 90, 1300, 435);
    cmdLogData.SetCaption("Log Data");
    cmdLogData.Move(8700, 600, 1300, 435);
    cmdStop.SetIcon(StopIcon());
    cmdStop.Move(9060, 1110, 570, 540);
    frmDataLog.SetCaption("Datalog Setup");
    frmDataLog.Move(10100, 0, 3000, 1680);
    cmdSetupDlog.SetCaption("Configure");
    cmdSetupDlog.Move(120, 270, 1300, 375);
    Place(FileNameLbL, "File Name", 120, 780, 1000);
    txtDlogFile.Move(1200, 750, 1650, 285);
    txtDlogFile.SetText("Datalog");
    Place(IndexLbl, "Index", 120, 1200, 1000);
    txtFileIndex.Move(1200, 1170, 600, 285);
    txtFileIndex.SetText("1");
    mnuDataScale.SetVisible(false);
    mnuFFToff.SetChecked(true);
    mnuExit.on_click = [this] { Unload(); };
  }
  static void Place(tk::Label& l, const char* caption, float left, float top, float width) {
    l.SetCaption(caption);
    l.Move(left, top, width, 255);
  }

  // Declaration order matters from here on. Each control takes its container by reference, so the
  // container must be declared first; members are destroyed in reverse, so children go before
  // their containers.
  tk::Frame Picture1{*this, "Picture1"};
  tk::Frame frameSetup{Picture1, "frameSetup"};
  tk::Label lblDevice{frameSetup, "lblDevice"};
  tk::TextBox txtDevice{frameSetup, "txtDevice"};
  tk::Label lblInterface{frameSetup, "lblInterface"};
  tk::TextBox txtInterface{frameSetup, "txtInterface"};
  tk::Label lblPort{frameSetup, "lblPort"};
  tk::TextBox txtPort{frameSetup, "txtPort"};
  tk::Frame frameADC{Picture1, "frameADC"};
  tk::ControlArray<tk::OptionButton> optAdcIn{frameADC, "optAdcIn", 0, 3};
  tk::CheckBox ckSelfTestPos{frameADC, "ckSelfTestPos"};
  tk::CheckBox ckSelfTestNeg{frameADC, "ckSelfTestNeg"};
  tk::CheckBox ChkPowerdown{frameADC, "ChkPowerdown"};
  tk::Frame frameDataRead{Picture1, "frameDataRead"};
  tk::CheckBox chkContinuous{frameDataRead, "chkContinuous"};
  tk::ComboBox DatalogLengthCBX{frameDataRead, "DatalogLengthCBX"};
  tk::Label DataLogLengthLBL{frameDataRead, "DataLogLengthLBL"};
  tk::TextBox txtLoopDelay{frameDataRead, "txtLoopDelay"};
  tk::Label Label1{frameDataRead, "Label1"};
  tk::Button cmdSingleSweep{Picture1, "cmdSingleSweep"};
  tk::Button cmdLogData{Picture1, "cmdLogData"};
  tk::Button cmdStop{Picture1, "cmdStop"};
  tk::Frame frmDataLog{Picture1, "frmDataLog"};
  tk::Button cmdSetupDlog{frmDataLog, "cmdSetupDlog"};
  tk::Label FileNameLbL{frmDataLog, "FileNameLbL"};
  tk::TextBox txtDlogFile{frmDataLog, "txtDlogFile"};
  tk::Label IndexLbl{frmDataLog, "IndexLbl"};
  tk::TextBox txtFileIndex{frmDataLog, "txtFileIndex"};
  tk::Menu mnuInterface{*this, "mnuInterface", "&Interface"};
  tk::Menu mnuPort{mnuInterface, "mnuPort", "Parallel Port"};
  tk::Menu mnuUSB{mnuInterface, "mnuUSB", "USB"};
  tk::Menu mnuDevice{*this, "mnuDevice", "&Device"};
  tk::Menu mnuQV2410{mnuDevice, "mnuQV2410", "QV2410"};
  tk::Menu mnuDataScale{*this, "mnuDataScale", "Plot Scaling"};
  tk::Menu mnuScaleFull{mnuDataScale, "mnuScaleFull", "Full"};
  tk::Menu mnuReadTemp{*this, "mnuReadTemp", "Read &Temp"};
  tk::Menu mnuTest{*this, "mnuTest", "&Run Test"};
  tk::Menu mnuFFT{*this, "mnuFFT", "FFT"};
  tk::Menu mnuFFTon{mnuFFT, "mnuFFTon", "FFT On"};
  tk::Menu mnuFFToff{mnuFFT, "mnuFFToff", "FFT Off"};
  tk::Menu mnuPrint{*this, "mnuPrint", "&Print"};
  tk::Menu mnuHelp{*this, "mnuHelp", "&Help"};
  tk::Menu mnuExit{*this, "mnuExit", "Exit"};
};

// The time-plot child window. Form_Resize lays out the picture, ticks and labels for the current
// size and then calls Draw, so the trace is always computed for the size just set.
class Plot : public tk::Form {
 public:
  explicit Plot(tk::App& app) : Form(app, "frmData", tk::FormKind::kMdiChild) {
    SetCaption("Time Plot: X Accel (g)");
  }
  void Form_Resize() override {
    const float w = scale_width(), h = scale_height();
    // The margins are 1080 left and 420 right, 240 above and 860 below, which leaves room for the
    // ticks and labels.
    const float pw = w - 1500, ph = h - 1100;
    // Below 2100 wide or 1700 high the previous layout and trace stay, which also keeps negative
    // sizes out of Move.
    if (pw < 600 || ph < 600) return;
    pic1.Move(1080, 240, pw, ph);
    for (int i = 0; i <= 8; ++i) {
      const float y = 240 + ph * i / 8;
      LineY(i).SetEnds(960, y, 1060, y);
      // Ticks run from the top down but labels are indexed from the bottom up. For i = 0 label 8
      // reads 2000.000 at the top edge, for i = 4 label 4 reads 0.000, and for i = 8 label 0 reads
      // -2000.000.
      lblYscale(8 - i).Move(0, y - 120, 900, 255);
      lblYscale(8 - i).SetAlignment(tk::Align::kRight);
      lblYscale(8 - i).SetCaption(std::to_string(-2000 + 500 * (8 - i)) + ".000");
    }
    for (int i = 0; i <= 4; ++i) {
      const float x = 1080 + pw * i / 4;
      LineX(i).SetEnds(x, 250 + ph, x, 350 + ph);
      lblPlotX(i).Move(x - 450, 400 + ph, 900, 255);
      lblPlotX(i).SetAlignment(tk::Align::kCenter);
      // Integer arithmetic that stays exact with four divisions: 0, 512, 1024, 1536, 2048.
      lblPlotX(i).SetCaption(std::to_string(2048 * i / 4));
    }
    Draw();
  }
  void Draw() {
    const float w = pic1.scale_width(), h = pic1.scale_height();
    pic1.Cls();
    pic1.SetDrawStyle(tk::DrawStyle::kDot);
    // Only the seven inner lines are drawn in each direction. The grid comes before the trace so
    // that the trace lies over it.
    for (int i = 1; i < 8; ++i) pic1.DrawLine(0, h * i / 8, w, h * i / 8, tk::RGB(192, 192, 192));
    for (int i = 1; i < 8; ++i) pic1.DrawLine(w * i / 8, 0, w * i / 8, h, tk::RGB(192, 192, 192));
    // The style stays set on the picture, so without this the trace would be dotted too.
    pic1.SetDrawStyle(tk::DrawStyle::kSolid);
    const int n = 2048;
    const float step = w / n;
    float prev = h / 2;
    for (int k = 0; k < n; ++k) {
      const float x = k * step;
      // Y grows downwards, hence the minus sign for the main wave. Its amplitude decays from 0.3 h
      // to about 0.15 h at the last sample; with the 0.02 h ripple the trace stays between 0.18 h
      // and 0.82 h.
      const float y = h / 2 - h * 0.3f * std::sin(k * 0.03f) * std::exp(-k / 3000.0f) +
                      h * 0.02f * std::sin(k * 1.7f);
      pic1.DrawLine(x, prev, x + step, y, tk::RGB(0, 0, 128));
      // One mark every 64 samples gives 32 circles, centred on the top edge.
      if (k % 64 == 0) pic1.DrawCircle(x, 0, 20, tk::kBlack);
      prev = y;
    }
  }
  tk::Picture pic1{*this, "pic1"};
  // Both bounds are inclusive, so 0 to 8 holds nine elements. They must agree with the loops in
  // Form_Resize.
  tk::ControlArray<tk::Line> LineY{*this, "LineY", 0, 8};
  tk::ControlArray<tk::Label> lblYscale{*this, "lblYscale", 0, 8};
  tk::ControlArray<tk::Line> LineX{*this, "LineX", 0, 4};
  tk::ControlArray<tk::Label> lblPlotX{*this, "lblPlotX", 0, 4};
};

}  // namespace

int main(int argc, char** argv) {
  tk::qt::QtApp app(argc, argv);
  app.CloseOnSignals();
  Main main(app);
  main.Load();
  main.Move(50, 50, app.ScreenWidth() - 100, app.ScreenHeight() - 500);
  Plot plot(app);
  plot.Load();
  plot.Move(0, 0, main.client_width(), main.client_height());
  plot.Show();
  main.Show();
  // Fits the plot again, because the client size read before the main window was shown may no
  // longer hold.
  plot.Move(0, 0, main.client_width(), main.client_height());
  main.on_unloaded = [&](tk::Form&) { plot.Unload(); };
  if (argc > 1 && std::string(argv[1]) == "msgbox") {
    // Tabs separate the three columns. Change is the average less the first Gyro row: 2301.07 -
    // 2048.51 = 252.56. The Gyro rows leave that column empty.
    app.MsgBox(
        "Self Test Results\r\n\r\nPhase\tAverage\tChange\r\nGyro\t2048.51\t\r\n"
        "Self Test Pos\t2301.07\t252.56\r\nSelf Test Neg\t1794.88\t-253.63\r\n"
        "Gyro\t2047.93\t",
        "Self Test");
  }
  return app.Exec();
}
