/*
 * Turns drawing calls into display-list entries, each taking the pen style and width in force at
 * that moment, and notifies the view. Plain drawing only appends, so a view can paint just the new
 * entries; clearing, recolouring and copying to the background raise epoch_, which tells it to
 * start over.
 */
#include "toolkit/picture.h"

namespace tk {

namespace {
// Enough for the longest sweep plus its grid, so plotting a run never reallocates.
constexpr size_t kReservedOps = 2 * 65540 + 64;
}  // namespace

Picture::Picture(Container& parent, std::string name, int index)
    : Control(parent, Kind::kPicture, std::move(name), index) {
  ops_.reserve(kReservedOps);
}

void Picture::SetScaleWidth(float w) {
  if (w == scale_width_) return;
  scale_width_ = w;
  Notify(Prop::kGeometry);
}

void Picture::SetScaleHeight(float h) {
  if (h == scale_height_) return;
  scale_height_ = h;
  Notify(Prop::kGeometry);
}

void Picture::SetBackColor(Rgb c) {
  back_color_ = c;
  ++epoch_;
  Notify(Prop::kDrawing);
}

void Picture::Cls() {
  ops_.clear();
  overlay_from_ = 0;
  ++epoch_;
  Notify(Prop::kDrawing);
}

void Picture::DrawLine(float x1, float y1, float x2, float y2, Rgb color) {
  ops_.push_back({DrawOp::Kind::kLine, draw_style_, draw_width_, color, x1, y1, x2, y2});
  Notify(Prop::kDrawing);
}

void Picture::DrawCircle(float x, float y, float radius, Rgb color) {
  ops_.push_back({DrawOp::Kind::kCircle, draw_style_, draw_width_, color, x, y, radius, 0});
  Notify(Prop::kDrawing);
}

void Picture::CopyImageToBackground() {
  background_.insert(background_.end(), ops_.begin(), ops_.end());
  // Recorded after the insert, so end is the running total: copies of 10 and then 5 entries give
  // ends 10 and 15.
  background_parts_.push_back(
      {background_.size(), scale_width(), scale_height(), width(), height()});
  ops_.clear();
  overlay_from_ = 0;
  ++epoch_;
  Notify(Prop::kDrawing);
}

}  // namespace tk
