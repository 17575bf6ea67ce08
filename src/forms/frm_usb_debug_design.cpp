/*
 * Fills in and places the controls of the USB SPI card set-up dialog. The constructor sets the
 * captions and starting texts first, then builds the accessible names from those captions, and
 * calls LayOut last. LayOut works in twips, with each control placed relative to the frame that
 * holds it, so moving a frame carries its contents along. The control arrays do not share one
 * base: slots count from 0, channels and words from 1, static bits from 2.
 */
#include "forms/frm_usb_debug_design.h"

#include <string>
#include <utility>

#include "core/state.h"

namespace forms {

namespace {

constexpr float kOptionHeight = 255;
constexpr float kFieldHeight = 285;
// Half the difference between a field's height and an option's, (285 - 255) / 2, so a field raised
// by this much is centred on the option or label beside it.
constexpr float kFieldRaise = 15;
constexpr float kButtonHeight = 375;
const tk::Rgb kLineColor = tk::RGB(128, 128, 128);

}  // namespace

frmUSBdebugDesign::frmUSBdebugDesign(tk::App& app)
    : tk::Form(app, "frmUSBdebug", tk::FormKind::kDialog) {
  SetCaption("USB SPI Card Setup");
  SetHelpContext(21);  // F1: the debug console's topic

  frameBufferSetup.SetCaption("Buffer Select");
  Label2.SetCaption("Device");
  Label3.SetCaption("Descriptor0");
  Label4.SetCaption("Descriptor1");
  Label6.SetCaption("Rev");
  Label7.SetCaption("Speed");
  // The slot arrays run from 0 to 3 and option 4 is the "None" choice, so kUsbSlots must not go
  // past 4 without widening the arrays and moving kNoneOption.
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    optUsbPort(slot).SetCaption("EzUsb" + std::to_string(slot));
  }
  optUsbPort(kNoneOption).SetCaption("None");
  cmdFindEzUsb.SetCaption("Search");

  frameSPIsetup.SetCaption("SPI Setup");
  frameSpiStatic.SetCaption("Static Bits");
  // The loop takes its bounds from the array, so the captions follow the control indexes: CS2 to
  // CS5.
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) {
    chkStaticBits(i).SetCaption("CS" + std::to_string(i));
  }
  cmdReadBits.SetCaption("Read");
  cmdSetSpiBits.SetCaption("Set Bits");
  frameSpiChan.SetCaption("Csel Channel");
  for (int i = optSpiChan.first(); i <= optSpiChan.last(); ++i) {
    optSpiChan(i).SetCaption("Chan" + std::to_string(i));
  }
  Label8.SetCaption("Data Input Polarity");
  cmdPolarity.SetCaption("Pos");
  Label5.SetCaption("Delay between words (uS)");
  txtLoopDelay.SetText("10");
  cmdReadDelay.SetCaption("Read");

  frameManual.SetCaption("Manual Setup");
  lblNumWords.SetCaption("# Words to Write");
  txtNumWords.SetText("1");
  Label1.SetCaption("Write (hex)");
  for (int k = 1; k <= kWordFields; ++k) txtWriteSpi(k).SetText("0");
  lblRead.SetCaption("Readback");
  cmdWriteSpi.SetCaption("Write");
  cmdLoop.SetCaption("Loop");

  cmdExit.SetCaption("OK");

  // For screen readers: each slot field by its row and column, each word by its number; what
  // the search found and the words read back are shown, not edited.
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    // Reads back the captions set above, so this loop has to come after them; slot 0's first field
    // becomes "EzUsb0 Device".
    const std::string row = optUsbPort(slot).caption() + " ";
    const std::pair<tk::TextBox*, const tk::Label*> columns[] = {{&txtUsbPort(slot), &Label2},
                                                                 {&txtDescript0(slot), &Label3},
                                                                 {&txtDescript1(slot), &Label4},
                                                                 {&txtDriverRev(slot), &Label6},
                                                                 {&txtSpeed(slot), &Label7}};
    for (const auto& [field, head] : columns) {
      field->SetAccessibleName(row + head->caption());
      field->SetReadOnly(true);
    }
  }
  for (int k = 1; k <= kWordFields; ++k) {
    txtWriteSpi(k).SetAccessibleName("Write word " + std::to_string(k));
    txtReadSpi(k).SetAccessibleName("Readback word " + std::to_string(k));
    txtReadSpi(k).SetReadOnly(true);
  }
  txtLoopDelay.SetAccessibleName(Label5.caption());

  LayOut();
}

frmUSBdebugDesign::~frmUSBdebugDesign() = default;

void frmUSBdebugDesign::LayOut() {
  // The three frames share a left edge of 120 and a right edge of 9000. Their heights are fixed,
  // so making one taller means moving down everything below it.
  Move(0, 0, 9240, 8880);

  // Buffer Select: one row per slot, the "None" row with the Search button last.
  frameBufferSetup.Move(120, 60, 8880, 2520);
  struct Column {
    float left, width;
  };
  constexpr Column kDevice{1320, 1260}, kDesc0{2700, 2700}, kDesc1{5520, 1560}, kRev{7200, 660},
      kSpeed{7980, 660};
  Label2.Move(kDevice.left, 290, kDevice.width, kOptionHeight);
  Label3.Move(kDesc0.left, 290, kDesc0.width, kOptionHeight);
  Label4.Move(kDesc1.left, 290, kDesc1.width, kOptionHeight);
  Label6.Move(kRev.left, 290, kRev.width, kOptionHeight);
  Label7.Move(kSpeed.left, 290, kSpeed.width, kOptionHeight);
  // Top of an option's row inside the frame: slot 0 at 560, slot 3 at 1700, "None" at 2080.
  auto row = [](int i) { return 560 + 380.0f * static_cast<float>(i); };
  // Runs up to and including kNoneOption, since "None" has an option but no fields.
  for (int i = 0; i <= kNoneOption; ++i) optUsbPort(i).Move(180, row(i), 1080, kOptionHeight);
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    const float top = row(slot) - kFieldRaise;
    txtUsbPort(slot).Move(kDevice.left, top, kDevice.width, kFieldHeight);
    txtDescript0(slot).Move(kDesc0.left, top, kDesc0.width, kFieldHeight);
    txtDescript1(slot).Move(kDesc1.left, top, kDesc1.width, kFieldHeight);
    txtDriverRev(slot).Move(kRev.left, top, kRev.width, kFieldHeight);
    txtSpeed(slot).Move(kSpeed.left, top, kSpeed.width, kFieldHeight);
  }
  // The button's right edge meets the Speed column's at 8640. Raising it by 60, half of 375 - 255,
  // centres it on the "None" option.
  cmdFindEzUsb.Move(kSpeed.left + kSpeed.width - 1200, row(kNoneOption) - 60, 1200, kButtonHeight);

  // SPI Setup: the static bits and the channel in frames of their own, polarity and delay right.
  frameSPIsetup.Move(120, 2640, 8880, 1980);
  frameSpiStatic.Move(120, 240, 2520, 1560);
  for (int i = chkStaticBits.first(); i <= chkStaticBits.last(); ++i) {
    // Counting from 0 gives column k % 2 and line k / 2: CS5 has k = 3, so it lands at 1320, 660.
    const int k = i - chkStaticBits.first();  // CS2 CS3 on the first line, CS4 CS5 below
    chkStaticBits(i).Move(180 + 1140.0f * static_cast<float>(k % 2),
                          300 + 360.0f * static_cast<float>(k / 2), 1000, kOptionHeight);
  }
  cmdReadBits.Move(180, 1020, 1000, kButtonHeight);
  cmdSetSpiBits.Move(1320, 1020, 1020, kButtonHeight);
  frameSpiChan.Move(2760, 240, 1560, 1560);
  for (int i = optSpiChan.first(); i <= optSpiChan.last(); ++i) {
    // Channels count from 1, hence i - 1: Chan1 is at 300 and Chan4 at 1200, which still ends
    // inside the frame's 1560.
    optSpiChan(i).Move(180, 300 + 300.0f * static_cast<float>(i - 1), 1200, kOptionHeight);
  }
  // Equal x values make this a vertical rule, in the gap between the channel frame's right edge at
  // 4320 and the labels at 4560.
  Line3.SetEnds(4440, 300, 4440, 1740);
  Line3.SetColor(kLineColor);
  Label8.Move(4560, 420, 2160, kOptionHeight);
  cmdPolarity.Move(6780, 360, 900, kButtonHeight);
  Label5.Move(4560, 1080, 2160, kOptionHeight);
  txtLoopDelay.Move(6780, 1080 - kFieldRaise, 900, kFieldHeight);
  cmdReadDelay.Move(7800, 1020, 900, kButtonHeight);

  // Manual Setup: the count and the buttons, then 16 words to write and 16 read back, each as
  // two rows of eight, word 1 at the top left.
  frameManual.Move(120, 4740, 8880, 2940);
  lblNumWords.Move(180, 360, 1500, kOptionHeight);
  txtNumWords.Move(1740, 360 - kFieldRaise, 600, kFieldHeight);
  cmdWriteSpi.Move(6480, 300, 1000, kButtonHeight);
  cmdLoop.Move(7620, 300, 1000, kButtonHeight);
  Line1.SetEnds(180, 780, 8700, 780);
  Line1.SetColor(kLineColor);
  // Shared by both word arrays so that a word and its readback stand in the same column. Word 9
  // has i = 8 and starts the second row at the left; word 16 ends at 8490, short of the rules' end
  // at 8700. The two rows take 625 twips from `top`, so the write block ends at 1765, above the
  // rule at 1860.
  auto grid = [](tk::ControlArray<tk::TextBox>& fields, float top) {
    for (int k = 1; k <= kWordFields; ++k) {
      const int i = k - 1;
      fields(k).Move(180 + 1050.0f * static_cast<float>(i % 8),
                     top + 340.0f * static_cast<float>(i / 8), 960, kFieldHeight);
    }
  };
  Label1.Move(180, 860, 1500, kOptionHeight);
  grid(txtWriteSpi, 1140);
  Line2.SetEnds(180, 1860, 8700, 1860);
  Line2.SetColor(kLineColor);
  lblRead.Move(180, 1940, 1500, kOptionHeight);
  grid(txtReadSpi, 2220);

  lblScanStatus.Move(120, 7800, 7440, 480);
  // Ends at 9000, in line with the frames' right edge; the status label stops at 7560 to leave it
  // room.
  cmdExit.Move(7800, 7800, 1200, kButtonHeight);
}

}  // namespace forms
