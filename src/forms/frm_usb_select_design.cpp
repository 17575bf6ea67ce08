#include "forms/frm_usb_select_design.h"

#include <string>

#include "core/state.h"

namespace forms {

namespace {

// Geometry in twips. A row's option sits at the row's top; its fields are a little taller and
// are raised so that the texts share one line.
constexpr float kRow0 = 560;
constexpr float kRowStep = 380;
constexpr float kOptionHeight = 255;
constexpr float kFieldHeight = 285;
constexpr float kFieldRaise = 15;
constexpr float kButtonHeight = 375;

float Row(int i) { return kRow0 + kRowStep * static_cast<float>(i); }

}  // namespace

frmUSBselectDesign::frmUSBselectDesign(tk::App& app)
    : tk::Form(app, "frmUSBselect", tk::FormKind::kDialog) {
  SetCaption("USB SPI Card Selection");
  SetHelpContext(15);  // F1: the USB adapter's topic, as its menu item's
  frameBufferSetup.SetCaption("Adaptor List");
  Label2.SetCaption("Device");
  Label6.SetCaption("Rev");
  Label7.SetCaption("Speed");
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    optUsbPort(slot).SetCaption("EzUsb" + std::to_string(slot));
  }
  optUsbPort(kNoneOption).SetCaption("None");
  cmdFindEzUsb.SetCaption("Search");
  cmdDebugUsb.SetCaption("Debug");
  cmdOK.SetCaption("OK");
  // The slot fields only show what the search found; each is named by its row and column.
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    const std::string row = optUsbPort(slot).caption() + " ";
    txtDescript0(slot).SetAccessibleName(row + Label2.caption());
    txtDriverRev(slot).SetAccessibleName(row + Label6.caption());
    txtSpeed(slot).SetAccessibleName(row + Label7.caption());
    for (tk::TextBox* f : {&txtDescript0(slot), &txtDriverRev(slot), &txtSpeed(slot)}) {
      f->SetReadOnly(true);
    }
  }
  LayOut();
}

frmUSBselectDesign::~frmUSBselectDesign() = default;

void frmUSBselectDesign::LayOut() {
  Move(0, 0, 6600, 4200);
  frameBufferSetup.Move(120, 60, 6240, 2520);
  constexpr float kDescLeft = 1320, kDescWidth = 2760;
  constexpr float kRevLeft = 4200, kSpeedLeft = 5100, kNumberWidth = 780;
  // The column heads sit clear of the frame's top edge, which the style draws below its title.
  Label2.Move(kDescLeft, 290, kDescWidth, kOptionHeight);
  Label6.Move(kRevLeft, 290, kNumberWidth, kOptionHeight);
  Label7.Move(kSpeedLeft, 290, kNumberWidth, kOptionHeight);
  for (int i = 0; i <= kNoneOption; ++i) optUsbPort(i).Move(180, Row(i), 1080, kOptionHeight);
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    const float top = Row(slot) - kFieldRaise;
    txtDescript0(slot).Move(kDescLeft, top, kDescWidth, kFieldHeight);
    txtDriverRev(slot).Move(kRevLeft, top, kNumberWidth, kFieldHeight);
    txtSpeed(slot).Move(kSpeedLeft, top, kNumberWidth, kFieldHeight);
  }
  // Two lines: the permission hint is long.
  lblScanStatus.Move(120, 2660, 6240, 480);
  cmdFindEzUsb.Move(120, 3240, 1200, kButtonHeight);
  cmdDebugUsb.Move(1440, 3240, 1200, kButtonHeight);
  cmdOK.Move(5160, 3240, 1200, kButtonHeight);
}

}  // namespace forms
