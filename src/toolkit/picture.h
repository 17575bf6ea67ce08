#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/control.h"

namespace tk {

enum class DrawStyle : int16_t { kSolid = 0, kDot = 2 };

// One drawing operation in the picture's scale coordinates.
struct DrawOp {
  enum class Kind : uint8_t { kLine, kCircle };
  Kind kind;
  DrawStyle style;
  int16_t width_px;  // pen width in pixels
  Rgb color;
  float x1, y1;  // line start, or circle centre
  float x2, y2;  // line end; for a circle x2 is the radius (in x units) and y2 is unused
};

// One copy of the drawn image into the persistent picture. Its entries keep the scale the picture
// had when they were copied, and the image keeps the size it had then: a later scale or size puts
// it neither elsewhere nor larger (it stays at the top-left corner, clipped to the picture).
struct BackgroundPart {
  size_t end = 0;                           // background() from the previous part's end up to here
  float scale_width = 0, scale_height = 0;  // the extents its entries are in
  float width = 0, height = 0;              // the picture's size then, in its container's units
};

// A picture area with its own scale extents (default: its size in twips), origin top-left, y
// downwards. Drawing appends to a display list that tests read and the Qt view paints
// incrementally. Cls() empties it back to the persistent background picture.
class Picture : public Control {
 public:
  Picture(Container& parent, std::string name, int index = -1);

  // Coordinate extents; when never set they follow the picture's size in twips.
  float scale_width() const { return scale_width_ > 0 ? scale_width_ : width(); }
  float scale_height() const { return scale_height_ > 0 ? scale_height_ : height(); }
  void SetScaleWidth(float w);
  void SetScaleHeight(float h);

  int16_t draw_width() const { return draw_width_; }
  void SetDrawWidth(int16_t px) { draw_width_ = px < 1 ? 1 : px; }
  DrawStyle draw_style() const { return draw_style_; }
  void SetDrawStyle(DrawStyle s) { draw_style_ = s; }
  Rgb fore_color() const { return fore_color_; }
  void SetForeColor(Rgb c) { fore_color_ = c; }
  Rgb back_color() const { return back_color_; }
  void SetBackColor(Rgb c);

  void Cls();
  void DrawLine(float x1, float y1, float x2, float y2, Rgb color);
  void DrawLine(float x1, float y1, float x2, float y2) { DrawLine(x1, y1, x2, y2, fore_color_); }
  void DrawCircle(float x, float y, float radius, Rgb color);
  void DrawCircle(float x, float y, float radius) { DrawCircle(x, y, radius, fore_color_); }
  // Makes what is drawn now part of the persistent picture, which later clears keep.
  void CopyImageToBackground();
  // What is drawn from here to the next clear lies on top of the rest (cursors over traces): a
  // view may keep the image of the entries before it, for a redraw that changes only the top.
  void MarkOverlay() { overlay_from_ = ops_.size(); }
  size_t overlay_from() const { return overlay_from_; }

  // Drawn since the last clear, in order.
  const std::vector<DrawOp>& ops() const { return ops_; }
  // The persistent picture, painted under ops(), each part at its own scale.
  const std::vector<DrawOp>& background() const { return background_; }
  const std::vector<BackgroundPart>& background_parts() const { return background_parts_; }
  // Counts clears and background changes; a view that saw another value starts over.
  uint64_t epoch() const { return epoch_; }

 private:
  float scale_width_ = 0, scale_height_ = 0;
  int16_t draw_width_ = 1;
  DrawStyle draw_style_ = DrawStyle::kSolid;
  Rgb fore_color_ = kBlack;
  Rgb back_color_ = kWhite;
  std::vector<DrawOp> ops_;
  size_t overlay_from_ = 0;  // 0: no overlay marked
  std::vector<DrawOp> background_;
  std::vector<BackgroundPart> background_parts_;
  uint64_t epoch_ = 0;
};

}  // namespace tk
