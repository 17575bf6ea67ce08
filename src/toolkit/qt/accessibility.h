#pragma once

class QWidget;

namespace tk::qt {

// What screen readers are told beyond Qt's own defaults: an option button is a radio button
// (the model groups them, so Qt would call them check boxes), every top-level window is a
// window, and pop-up menus are on the application's tree while they are shown (Qt leaves
// pop-ups out of it). Installed once, when the backend starts.
void InstallAccessibility();

// Whether accessible descriptions carry the controls' and windows' names ("cmdSingleSweep"), for
// GUI test drivers that find widgets by them: ZEPHRIN_CONTROL_NAMES set to anything but "" or
// "0". Otherwise a description is the control's sentence for people, or empty (the tooltip).
bool ControlNamesInDescriptions();

// Gives each text box and combo box in `container` (its direct children) its caption label as
// Qt buddy, so it is announced by that label's text: the label just left of it on the same
// row, else the one just above it.
void LinkCaptionLabels(QWidget* container);

}  // namespace tk::qt
