/*
 * Sets up the recording window's controls and places them. The constructor fills in the captions
 * and puts the rows inside the frame once, then calls Layout. Layout moves only the frame, the
 * chart and the range label, so it can run again for another size.
 */
#include "forms/frm_record_design.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace forms {

namespace {

constexpr float kMargin = 120;
constexpr float kLabelHeight = 255;
constexpr float kRowStep = 330;
constexpr float kFrameWidth = 3000;
constexpr float kNameWidth = 1200;
// Room the window's own title and border take from its outer height.
constexpr float kChrome = 420;

}  // namespace

frmRecordDesign::frmRecordDesign(tk::App& app)
    : tk::Form(app, "frmRecord", tk::FormKind::kMdiChild) {
  SetCaption("Recording");
  frameRecording.SetCaption("Recording");
  const struct {
    tk::Label& name;
    tk::Label& value;
    const char* caption;
  } rows[] = {{lblElapsedName, lblElapsed, "Elapsed"},
              {lblRowsName, lblRows, "Rows"},
              {lblSizeName, lblSize, "File size"},
              {lblFreeName, lblFree, "Free disk"},
              {lblLateName, lblLate, "Late samples"}};
  // Row 0 sits 300 twips down the frame and row 4 at 1620; a sixth row would also need the 5 in
  // Layout's frame height raised.
  for (size_t r = 0; r < std::size(rows); ++r) {
    const float top = 300 + kRowStep * static_cast<float>(r);
    rows[r].name.Move(120, top, kNameWidth, kLabelHeight);
    rows[r].name.SetCaption(rows[r].caption);
    rows[r].value.Move(120 + kNameWidth, top, kFrameWidth - kNameWidth - 240, kLabelHeight);
    rows[r].value.SetAlignment(tk::Align::kRight);
    rows[r].value.SetCaption("0");
  }
  picStrip.SetBackColor(tk::kWhite);
  Move(0, 0, 9600, 3600);
  Layout(9600, 3600);
}

frmRecordDesign::~frmRecordDesign() = default;

void frmRecordDesign::Layout(float width, float height) {
  // Below the smallest size nothing shrinks further, so the chart stays at least 2520 wide.
  const float w = std::max(width, kSmallestWidth);
  const float h = std::max(height, kSmallestHeight) - kChrome;
  // The frame keeps its width and the chart takes the rest: at 9600 the frame starts at 6360 and
  // the chart is 6120 wide.
  const float frame_left = w - kFrameWidth - kMargin - 120;
  frameRecording.Move(frame_left, kMargin / 2, kFrameWidth, 300 + kRowStep * 5 + 60);
  const float pic_width = frame_left - 2 * kMargin;
  const float pic_height = h - kMargin - kLabelHeight - 60;
  picStrip.Move(kMargin, kMargin, pic_width, pic_height);
  lblStripRange.Move(kMargin, kMargin + pic_height + 30, pic_width, kLabelHeight);
}

}  // namespace forms
