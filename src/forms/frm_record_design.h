#pragma once

#include "toolkit/app.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"

namespace forms {

// The recording window's design, a child of the main window: the strip chart of the whole
// recording so far and, beside it, how far it has come. ui::frmRecord adds the handlers.
class frmRecordDesign : public tk::Form {
 public:
  ~frmRecordDesign() override;

  tk::Picture picStrip{*this, "picStrip"};
  tk::Label lblStripRange{*this, "lblStripRange"};  // the chart's value range, under it

  tk::Frame frameRecording{*this, "frameRecording"};  // captioned with the file's name
  tk::Label lblElapsedName{frameRecording, "lblElapsedName"};
  tk::Label lblElapsed{frameRecording, "lblElapsed"};
  tk::Label lblRowsName{frameRecording, "lblRowsName"};
  tk::Label lblRows{frameRecording, "lblRows"};
  tk::Label lblSizeName{frameRecording, "lblSizeName"};
  tk::Label lblSize{frameRecording, "lblSize"};
  tk::Label lblFreeName{frameRecording, "lblFreeName"};
  tk::Label lblFree{frameRecording, "lblFree"};
  tk::Label lblLateName{frameRecording, "lblLateName"};
  tk::Label lblLate{frameRecording, "lblLate"};

  // Places the chart and the frame for an inner size of `width` x `height` twips.
  void Layout(float width, float height);

  static constexpr float kSmallestWidth = 6000;
  static constexpr float kSmallestHeight = 2600;

 protected:
  explicit frmRecordDesign(tk::App& app);
};

}  // namespace forms
