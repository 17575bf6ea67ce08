#include "toolkit/qt/widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit/qt/backend.h"

namespace tk::qt {

QColor ToQColor(Rgb c) { return QColor(Red(c), Green(c), Blue(c)); }

bool CircleStamps::Stampable(const QTransform& device, const QPen& pen) {
  if (device.type() > QTransform::TxScale) return false;
  const double scale = device.m11();
  if (!(scale > 0) || device.m22() != scale) return false;
  if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern ||
      pen.color().alpha() != 255) {
    return false;
  }
  // Thin pens are what QPainter draws pixel by pixel without blending; wider ones are filled
  // outlines whose pattern is not the same at every pixel offset.
  return pen.isCosmetic() ? pen.widthF() <= 1 : pen.widthF() * scale <= 1;
}

size_t CircleStamps::Hash(const Key& k) {
  uint64_t r, s;
  std::memcpy(&r, &k.radius, sizeof r);
  std::memcpy(&s, &k.scale, sizeof s);
  uint64_t h = r * 0x9E3779B97F4A7C15ull;
  h ^= (s + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= (static_cast<uint64_t>(k.color) << 16 | static_cast<uint64_t>(k.qx) << 8 | k.qy) *
       0x165667B19E3779F9ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

CircleStamps::Stamp& CircleStamps::Find(const Key& key, const QPen& pen) {
  if (slots_.empty()) slots_.resize(kSlots);
  if (used_ >= kSlots * 3 / 4) {
    // Full of patterns that are mostly no longer drawn: start again.
    for (Stamp& st : slots_) st.used = false;
    used_ = 0;
  }
  size_t i = Hash(key) & (kSlots - 1);
  while (slots_[i].used) {
    if (slots_[i].key == key) return slots_[i];
    i = (i + 1) & (kSlots - 1);
  }
  Stamp& st = slots_[i];
  st.used = true;
  st.key = key;
  ++used_;
  Draw(st, pen);
  return st;
}

void CircleStamps::Draw(Stamp& st, const QPen& pen) {
  ++patterns_drawn_;
  constexpr int kSize = 2 * kMargin + 1;
  if (scratch_.isNull()) scratch_ = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  scratch_.fill(Qt::transparent);
  {
    QPainter p(&scratch_);
    p.setTransform(QTransform(st.key.scale, 0, 0, st.key.scale,
                              kMargin + static_cast<double>(st.key.qx) / kSubpixels,
                              kMargin + static_cast<double>(st.key.qy) / kSubpixels));
    p.setPen(pen);
    p.drawEllipse(QPointF(0, 0), st.key.radius, st.key.radius);
  }
  st.usable = true;
  st.count = 0;
  st.left = st.top = kMargin;
  st.right = st.bottom = -kMargin;
  for (int y = 0; y < kSize && st.usable; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
    for (int x = 0; x < kSize; ++x) {
      const QRgb v = line[x];
      if (qAlpha(v) == 0) continue;
      // Blended edges or a pattern too big are stroked instead.
      if (qAlpha(v) != 255 || st.count == kMaxPixels || (st.count > 0 && v != st.value)) {
        st.usable = false;
        break;
      }
      const auto dx = static_cast<int8_t>(x - kMargin), dy = static_cast<int8_t>(y - kMargin);
      st.value = v;
      st.at[static_cast<size_t>(st.count++)] = {dx, dy};
      st.left = std::min(st.left, dx);
      st.right = std::max(st.right, dx);
      st.top = std::min(st.top, dy);
      st.bottom = std::max(st.bottom, dy);
    }
  }
}

bool CircleStamps::Paint(QImage& image, const QTransform& device, const QPen& pen, QPointF centre,
                         double radius) {
  radius = std::abs(radius);
  if (!(radius * device.m11() <= kMaxRadiusPx)) return false;
  const QPointF d = device.map(centre);
  // Far off the image (or not a number): not worth a pattern; the stroke clips it.
  constexpr double kFar = 1 << 20;
  if (!(std::abs(d.x()) < kFar && std::abs(d.y()) < kFar)) return false;
  double fx = std::floor(d.x()), fy = std::floor(d.y());
  auto qx = static_cast<int>(std::lround((d.x() - fx) * kSubpixels));
  auto qy = static_cast<int>(std::lround((d.y() - fy) * kSubpixels));
  if (qx == kSubpixels) {
    qx = 0;
    fx += 1;
  }
  if (qy == kSubpixels) {
    qy = 0;
    fy += 1;
  }
  const Key key{radius, device.m11(), pen.color().rgba(), static_cast<uint8_t>(qx),
                static_cast<uint8_t>(qy)};
  const Stamp& st = Find(key, pen);
  if (!st.usable) return false;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const int w = image.width(), h = image.height();
  if (st.count == 0 || ix + st.right < 0 || ix + st.left >= w || iy + st.bottom < 0 ||
      iy + st.top >= h) {
    return true;  // nothing of it on the image
  }
  const bool inside =
      ix + st.left >= 0 && ix + st.right < w && iy + st.top >= 0 && iy + st.bottom < h;
  uchar* bits = image.bits();
  const qsizetype bpl = image.bytesPerLine();
  for (int i = 0; i < st.count; ++i) {
    const int x = ix + st.at[static_cast<size_t>(i)][0];
    const int y = iy + st.at[static_cast<size_t>(i)][1];
    if (!inside && (x < 0 || x >= w || y < 0 || y >= h)) continue;
    reinterpret_cast<QRgb*>(bits + y * bpl)[x] = st.value;
  }
  return true;
}

OpPainter::OpPainter(QPainter& painter, double sx, double sy, QImage* image, CircleStamps* stamps,
                     double pen_scale)
    : painter_(painter), sx_(sx), sy_(sy), pen_scale_(pen_scale) {
  // Stamps go straight into the image's pixels, so only where the painter would have put plain
  // opaque pixels there too.
  const bool plain_image =
      image != nullptr && painter.device() == image &&
      (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
       image->format() == QImage::Format_ARGB32_Premultiplied);
  if (stamps != nullptr && plain_image && !painter.hasClipping() &&
      painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
      painter.opacity() == 1.0 && !painter.testRenderHint(QPainter::Antialiasing)) {
    image_ = image;
    stamps_ = stamps;
    device_ = painter.deviceTransform();
  }
}

const OpPainter::CachedPen& OpPainter::PenFor(const DrawOp& op) {
  for (int i = 0; i < pen_count_; ++i) {
    const CachedPen& p = pens_[i];
    if (p.color == op.color && p.width == op.width_px && p.style == op.style) return p;
  }
  const int slot = pen_count_ < static_cast<int>(pens_.size()) ? pen_count_++ : next_slot_;
  next_slot_ = (slot + 1) % static_cast<int>(pens_.size());
  const int width = static_cast<int>(std::lround((op.width_px < 1 ? 1 : op.width_px) * pen_scale_));
  QPen pen(ToQColor(op.color), std::max(1, width),
           op.style == DrawStyle::kDot ? Qt::DotLine : Qt::SolidLine,
           op.width_px > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  const bool stamp = stamps_ != nullptr && CircleStamps::Stampable(device_, pen);
  pens_[slot] = {op.color, op.width_px, op.style, pen, stamp};
  if (current_ == &pens_[slot].pen) current_ = nullptr;
  return pens_[slot];
}

void OpPainter::Touch(double x1, double y1, double x2, double y2, double margin) {
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
    everywhere_ = true;
    return;
  }
  const double l = std::min(x1, x2) - margin, r = std::max(x1, x2) + margin;
  const double t = std::min(y1, y2) - margin, b = std::max(y1, y2) + margin;
  if (!touched_any_) {
    left_ = l;
    top_ = t;
    right_ = r;
    bottom_ = b;
    touched_any_ = true;
    return;
  }
  left_ = std::min(left_, l);
  top_ = std::min(top_, t);
  right_ = std::max(right_, r);
  bottom_ = std::max(bottom_, b);
}

QRectF OpPainter::touched() const {
  return touched_any_ ? QRectF(QPointF(left_, top_), QPointF(right_, bottom_)) : QRectF();
}

void OpPainter::Paint(const DrawOp& op) {
  const CachedPen& cached = PenFor(op);
  const double margin = cached.width / 2.0 + 1;
  const QPointF p1(op.x1 * sx_, op.y1 * sy_);
  if (op.kind == DrawOp::Kind::kCircle) {
    const double r = std::abs(op.x2 * sx_);  // the radius is in x units
    Touch(p1.x() - r, p1.y() - r, p1.x() + r, p1.y() + r, margin);
    if (cached.stamp && stamps_->Paint(*image_, device_, cached.pen, p1, r)) return;
  }
  if (&cached.pen != current_) {
    painter_.setPen(cached.pen);
    current_ = &cached.pen;
  }
  if (op.kind == DrawOp::Kind::kLine) {
    const QPointF p2(op.x2 * sx_, op.y2 * sy_);
    Touch(p1.x(), p1.y(), p2.x(), p2.y(), margin);
    painter_.drawLine(p1, p2);
  } else {
    const double r = std::abs(op.x2 * sx_);
    painter_.drawEllipse(p1, r, r);
  }
}

void PaintIcon(QPainter& painter, const Icon& icon, const QRectF& target) {
  if (icon.width <= 0 || icon.height <= 0 || target.isEmpty()) return;
  const double s = std::min(target.width() / icon.width, target.height() / icon.height);
  const QPointF origin(target.center().x() - icon.width * s / 2,
                       target.center().y() - icon.height * s / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Icon::Polygon& poly : icon.polygons) {
    QPolygonF q;
    q.reserve(static_cast<qsizetype>(poly.points.size()));
    for (const Icon::Point& p : poly.points) q << origin + QPointF(p.x * s, p.y * s);
    painter.setBrush(ToQColor(poly.fill));
    painter.setPen(QPen(ToQColor(poly.outline), 1.0));
    painter.drawPolygon(q);
  }
  for (const Icon::Text& t : icon.texts) {
    QFont font = painter.font();
    font.setBold(t.bold);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(t.height * s))));
    painter.setFont(font);
    painter.setPen(ToQColor(t.color));
    const QPointF c = origin + QPointF(t.x * s, t.y * s);
    const double w = icon.width * s, h = t.height * s * 2;
    painter.drawText(QRectF(c.x() - w, c.y() - h / 2, 2 * w, h), Qt::AlignCenter,
                     QString::fromStdString(t.text));
  }
  painter.restore();
}

PictureWidget::PictureWidget(Backend& backend, const Picture& picture, QWidget* parent)
    : QFrame(parent), backend_(backend), picture_(&picture) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A picture that answers keys (zoom and pan, the cursors' arrow keys) takes the focus when
  // clicked.
  if (picture.on_key_down) setFocusPolicy(Qt::ClickFocus);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Flush(); });
  backend_.pictures.push_back(this);
}

PictureWidget::~PictureWidget() {
  auto& v = backend_.pictures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void PictureWidget::ArmTimer() {
  const int64_t since_ms = (backend_.NowNs() - last_flush_ns_) / 1000000;
  timer_.start(since_ms >= kFrameMs ? 0 : static_cast<int>(kFrameMs - since_ms));
}

QSize PictureWidget::WantedSize() const {
  const QRect inner = contentsRect();
  const qreal dpr = devicePixelRatioF();
  return {static_cast<int>(std::lround(inner.width() * dpr)),
          static_cast<int>(std::lround(inner.height() * dpr))};
}

void PictureWidget::NoteBackgroundParts() {
  const auto& parts = picture_->background_parts();
  const QSize want = WantedSize();
  while (parts_.size() < parts.size()) {
    const BackgroundPart& part = parts[parts_.size()];
    // The model tells its views at once, so the newest part was drawn at this widget's size and
    // the picture's scale, unless it was copied before the widget was placed.
    const bool newest = parts_.size() + 1 == parts.size();
    const bool as_now = newest && part.width == picture_->width() &&
                        part.height == picture_->height() &&
                        part.scale_width == picture_->scale_width() &&
                        part.scale_height == picture_->scale_height();
    if (as_now && want.width() > 0 && want.height() > 0) {
      parts_.push_back({QSizeF(want), devicePixelRatioF()});
    } else {
      parts_.push_back({});
    }
  }
}

QSizeF PictureWidget::PartDeviceSize(size_t i, QSize want, qreal dpr) {
  if (parts_.size() < picture_->background_parts().size()) NoteBackgroundParts();
  PartPixels& pixels = parts_[i];
  if (!(pixels.dpr > 0)) {
    // Copied before this widget saw it: as large as the picture was then, at today's pixels per
    // unit of its size.
    const BackgroundPart& part = picture_->background_parts()[i];
    const double w = picture_->width() > 0 ? part.width / picture_->width() : 1;
    const double h = picture_->height() > 0 ? part.height / picture_->height() : 1;
    pixels = {QSizeF(want.width() * w, want.height() * h), dpr};
  }
  return pixels.device * (dpr / pixels.dpr);
}

namespace {

bool SameOp(const DrawOp& a, const DrawOp& b) {
  return a.kind == b.kind && a.style == b.style && a.width_px == b.width_px && a.color == b.color &&
         a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// A shared part worth keeping an image of: most of the list, not the grid before a new trace.
constexpr size_t kPrefixLeast = 64;

}  // namespace

size_t PictureWidget::SharedPrefix(const std::vector<DrawOp>& ops, QSize want) const {
  const Picture& pic = *picture_;
  if (image_.size() != want || pic.scale_width() != painted_scale_w_ ||
      pic.scale_height() != painted_scale_h_ || pic.back_color() != painted_back_ ||
      pic.background().size() != prefix_background_) {
    return 0;
  }
  const size_t n = std::min(ops.size(), painted_list_.size());
  size_t i = 0;
  while (i < n && SameOp(ops[i], painted_list_[i])) ++i;
  return i;
}

void PictureWidget::Flush() {
  dirty_ = false;
  timer_.stop();
  if (picture_ == nullptr) return;
  last_flush_ns_ = backend_.NowNs();
  const QRect inner = contentsRect();
  const qreal dpr = devicePixelRatioF();
  const QSize want = WantedSize();
  if (want.width() <= 0 || want.height() <= 0) {
    image_ = QImage();
    full_ = true;
    return;
  }
  const Picture& pic = *picture_;
  const auto& ops = pic.ops();
  if (pic.epoch() != painted_epoch_ || pic.scale_width() != painted_scale_w_ ||
      pic.scale_height() != painted_scale_h_ || pic.back_color() != painted_back_ ||
      ops.size() < painted_ops_ || image_.size() != want) {
    full_ = true;
  }
  // A full repaint of a list that starts as the last one did: from the image of that start
  // when there is one, else an image of it is kept on the way for the next redraw.
  size_t keep_at = 0;  // where to keep an image of the list on the way
  if (full_) {
    const size_t shared = SharedPrefix(ops, want);
    if (prefix_ops_ == 0 || prefix_ops_ > shared || prefix_image_.size() != want) {
      prefix_image_ = QImage();
      prefix_ops_ = 0;
      // Under the overlay the program marked; else the part shared with the last list, when
      // it is most of it (a redraw, not the grid before a new trace).
      if (pic.overlay_from() > 0 && pic.overlay_from() <= ops.size()) {
        keep_at = pic.overlay_from();
      } else if (shared >= kPrefixLeast && 2 * shared >= ops.size()) {
        keep_at = shared;
      }
    }
  }
  if (image_.size() != want) image_ = QImage(want, QImage::Format_RGB32);
  // Painted in device pixels, so at a fractional scale every line still covers whole pixels (a
  // one-pixel line at 1.5 would otherwise fall on pixel edges: dotted, or gone).
  const double sx = pic.scale_width() != 0 ? want.width() / pic.scale_width() : 0;
  const double sy = pic.scale_height() != 0 ? want.height() / pic.scale_height() : 0;
  image_.setDevicePixelRatio(1.0);
  QPainter painter(&image_);
  // Scale coordinate n falls in pixel n, as on the window system the pictures come from; Qt puts
  // an aliased line at y = 49.0 on the edge between rows 48 and 49 otherwise.
  painter.translate(0.5, 0.5);
  size_t from = painted_ops_;
  const bool full = full_;
  if (full_) {
    from = 0;
    if (prefix_ops_ > 0) {
      // The shared start as it was painted: the same pixels, without painting it again.
      painter.end();
      image_ = prefix_image_.copy();
      image_.setDevicePixelRatio(1.0);
      painter.begin(&image_);
      painter.translate(0.5, 0.5);
      from = prefix_ops_;
    } else {
      image_.fill(ToQColor(pic.back_color()));
      PaintBackground(painter, want, dpr, false);
    }
    full_ = false;
    painted_epoch_ = pic.epoch();
    painted_scale_w_ = pic.scale_width();
    painted_scale_h_ = pic.scale_height();
    painted_back_ = pic.back_color();
    prefix_background_ = pic.background().size();
    painted_list_.assign(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(from));
  }
  size_t i = from;
  if (keep_at > 0) {
    {
      OpPainter op_painter(painter, sx, sy, &image_, &stamps_, dpr);
      for (; i < keep_at; ++i) op_painter.Paint(ops[i]);
    }
    painter.end();
    prefix_image_ = image_.copy();
    prefix_ops_ = keep_at;
    painter.begin(&image_);  // a painter begun again: its pen and transform anew
    painter.translate(0.5, 0.5);
  }
  OpPainter op_painter(painter, sx, sy, &image_, &stamps_, dpr);
  for (; i < ops.size(); ++i) op_painter.Paint(ops[i]);
  painted_list_.insert(painted_list_.end(), ops.begin() + static_cast<std::ptrdiff_t>(from),
                       ops.end());
  painted_ops_ = ops.size();
  painter.end();
  image_.setDevicePixelRatio(dpr);
  if (full || op_painter.everywhere()) {
    update(inner);
    return;
  }
  // Only what the new entries touched goes to the screen again (device pixels to the widget's).
  const QRectF device = op_painter.touched().translated(0.5, 0.5);
  const QRectF touched =
      QRectF(device.topLeft() / dpr, device.size() / dpr).translated(QPointF(inner.topLeft())) &
      QRectF(inner);
  if (!touched.isEmpty()) update(touched.toAlignedRect().adjusted(-1, -1, 1, 1) & inner);
}

namespace {

// Paints display-list entries on a vector device (a printer's page, an SVG file) so that a
// 32768-sample trace stays a small file: a run of line segments in one pen, each starting within
// a unit of where the last ended, becomes one polyline through every segment's ends, and a circle
// within a quarter of its pen's width of the last circle drawn in the same pen and radius (a
// sweep's progress marks, a fraction of a pixel apart) adds no ink that shows and is left out. The
// circles that come between the segments of a polyline are drawn after it, on top.
//
// The geometry is cut to the painter's clip here: an SVG file keeps no clipping, so a trace drawn
// at an older, larger size would otherwise run over the labels beside the picture.
class VectorOpPainter {
 public:
  VectorOpPainter(QPainter& painter, double sx, double sy)
      : painter_(painter),
        sx_(sx),
        sy_(sy),
        clip_(painter.hasClipping() ? painter.clipBoundingRect() : QRectF()) {}
  ~VectorOpPainter() { Flush(); }

  void Paint(const DrawOp& op) {
    QPointF p1(op.x1 * sx_, op.y1 * sy_);
    if (op.kind == DrawOp::Kind::kCircle) {
      if (!clip_.isNull() && !clip_.contains(p1)) return;
      const double r = std::abs(op.x2 * sx_);
      if (have_circle_ && SamePen(op, circle_op_) && r == circle_r_) {
        const QPointF d = p1 - circle_at_;
        const double near = std::max<int16_t>(op.width_px, 1) / 4.0;
        if (d.x() * d.x() + d.y() * d.y() < near * near) return;
      }
      if (!circles_.empty() && !SamePen(op, circle_op_)) Flush();
      have_circle_ = true;
      circle_op_ = op;
      circle_at_ = p1;
      circle_r_ = r;
      circles_.push_back(QRectF(p1.x() - r, p1.y() - r, 2 * r, 2 * r));
      return;
    }
    QPointF p2(op.x2 * sx_, op.y2 * sy_);
    if (!clip_.isNull() && !ClipSegment(clip_, p1, p2)) return;
    // A trace's next segment starts at the previous end with its height rounded to a whole
    // unit: within a unit it continues the polyline, through its own start point.
    if (line_.isEmpty() || !SamePen(op, line_op_) ||
        !(std::abs(line_.back().x() - p1.x()) <= std::abs(sx_) &&
          std::abs(line_.back().y() - p1.y()) <= std::abs(sy_))) {
      Flush();
      line_op_ = op;
    }
    if (line_.isEmpty() || line_.back() != p1) line_.push_back(p1);
    line_.push_back(p2);
  }

  void Flush() {
    if (!line_.isEmpty()) {
      SetPen(line_op_);
      painter_.drawPolyline(line_);
      line_.clear();
    }
    if (!circles_.empty()) {
      SetPen(circle_op_);
      for (const QRectF& c : circles_) painter_.drawEllipse(c);
      circles_.clear();
    }
  }

 private:
  static bool SamePen(const DrawOp& a, const DrawOp& b) {
    return a.color == b.color && a.width_px == b.width_px && a.style == b.style;
  }
  void SetPen(const DrawOp& op) {
    painter_.setPen(QPen(ToQColor(op.color), op.width_px < 1 ? 1 : op.width_px,
                         op.style == DrawStyle::kDot ? Qt::DotLine : Qt::SolidLine,
                         op.width_px > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin));
    painter_.setBrush(Qt::NoBrush);
  }

  // Cuts the segment to the rectangle (Liang-Barsky); false when none of it lies inside.
  static bool ClipSegment(const QRectF& r, QPointF& a, QPointF& b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      if (t0 > t1) return false;
    }
    // An end inside keeps its exact value, so a trace's segments still meet.
    const QPointF from = a;
    if (t0 > 0) a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
    if (t1 < 1) b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
    return true;
  }

  QPainter& painter_;
  double sx_, sy_;
  QRectF clip_;  // in the painter's units; null when the painter does not clip
  DrawOp line_op_{};
  QPolygonF line_;
  std::vector<QRectF> circles_;
  bool have_circle_ = false;
  DrawOp circle_op_{};
  QPointF circle_at_;
  double circle_r_ = 0;
};

}  // namespace

void PictureWidget::PaintBackground(QPainter& painter, QSize want, qreal dpr, bool vector) {
  const Picture& pic = *picture_;
  const auto& ops = pic.background();
  size_t from = 0;
  for (size_t i = 0; i < pic.background_parts().size(); ++i) {
    const BackgroundPart& part = pic.background_parts()[i];
    const size_t to = std::min(part.end, ops.size());
    if (to <= from) continue;
    const QSizeF device = PartDeviceSize(i, want, dpr);
    // In the painter's units: device pixels for the backing image, logical ones for a vector
    // device (where the image's own size is the inner area's).
    QSizeF size = vector ? device / dpr : device;
    if (vector && device == QSizeF(want)) size = QSizeF(contentsRect().size());
    // In single precision, as the drawing on top is scaled: the same entries at the same scale
    // land on the same pixels.
    const double sx =
        part.scale_width != 0 ? static_cast<float>(size.width()) / part.scale_width : 0;
    const double sy =
        part.scale_height != 0 ? static_cast<float>(size.height()) / part.scale_height : 0;
    // The image ends where it ended when it was copied; a picture grown since shows nothing of
    // what was drawn beyond it then.
    const bool clip = device.width() < want.width() || device.height() < want.height();
    painter.save();
    if (clip) {
      painter.setClipRect(QRectF(-0.5, -0.5, size.width(), size.height()), Qt::IntersectClip);
    }
    if (vector) {
      VectorOpPainter op_painter(painter, sx, sy);
      for (size_t k = from; k < to; ++k) op_painter.Paint(ops[k]);
    } else {
      OpPainter op_painter(painter, sx, sy, &image_, &stamps_, dpr);
      for (size_t k = from; k < to; ++k) op_painter.Paint(ops[k]);
    }
    painter.restore();
    from = to;
  }
}

void PictureWidget::PaintAll(QPainter& painter, double sx, double sy, QSize want, qreal dpr) {
  PaintBackground(painter, want, dpr, true);
  VectorOpPainter op_painter(painter, sx, sy);
  for (const DrawOp& op : picture_->ops()) op_painter.Paint(op);
}

QPointF PictureWidget::ToScale(QPointF p) const {
  const QRect inner = contentsRect();
  if (picture_ == nullptr || inner.width() <= 0 || inner.height() <= 0) return {};
  return {(p.x() - inner.left()) * picture_->scale_width() / inner.width(),
          (p.y() - inner.top()) * picture_->scale_height() / inner.height()};
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  const QRect inner = contentsRect();
  // New drawing repaints only inside the border; the style need not draw the border for it.
  if (!inner.contains(event->rect())) QFrame::paintEvent(event);
  QPainter painter(this);
  const QColor back = picture_ != nullptr ? ToQColor(picture_->back_color()) : QColor(Qt::white);
  if (vector_paint_ && picture_ != nullptr) {
    // Printing: the display list itself, at the printer's resolution.
    painter.setClipRect(inner);
    painter.fillRect(inner, back);
    painter.translate(QPointF(inner.topLeft()) + QPointF(0.5, 0.5));
    const double sx = picture_->scale_width() != 0 ? inner.width() / picture_->scale_width() : 0;
    const double sy = picture_->scale_height() != 0 ? inner.height() / picture_->scale_height() : 0;
    PaintAll(painter, sx, sy, WantedSize(), devicePixelRatioF());
    return;
  }
  if (dirty_ && image_.size() != WantedSize()) Flush();  // resized since the last flush
  if (image_.isNull()) {
    painter.fillRect(inner, back);
    return;
  }
  // The part of the image asked for, copied pixel for pixel (the image has the widget's pixel
  // ratio).
  const QRect part = event->rect() & inner;
  if (part.isEmpty()) return;
  const qreal dpr = image_.devicePixelRatio();
  const QPointF from = QPointF(part.topLeft() - inner.topLeft()) * dpr;
  painter.drawImage(QRectF(part), image_, QRectF(from, QSizeF(part.size()) * dpr));
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // A relayout moves the picture several times in a row (height, then width, then its drawing):
  // paint the image once, when the widget is next painted or the frame timer runs.
  MarkFullRepaint();
}

void IconButton::paintEvent(QPaintEvent* event) {
  if (icon_.empty()) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text.clear();
  opt.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, opt);
  QRectF target = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
  target.adjust(1, 1, -1, -1);
  if (isDown()) target.translate(1, 1);
  PaintIcon(painter, icon_, target);
}

void FrameWidget::paintEvent(QPaintEvent* event) {
  if (!border_) return;
  if (!vector_paint_) {
    QGroupBox::paintEvent(event);
    return;
  }
  // The group box's own geometry (where the style puts the caption and the border), drawn as a
  // rectangle broken by the caption.
  QPainter painter(this);
  QStyleOptionGroupBox opt;
  initStyleOption(&opt);
  const QRect text =
      style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
  const QRect frame =
      style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, this);
  const QColor line = palette().color(QPalette::Dark);
  painter.setPen(QPen(line, 1));
  const QRectF box = QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5);
  if (title().isEmpty()) {
    painter.drawRect(box);
  } else {
    const double gap_left = text.left() - 2, gap_right = text.right() + 3;
    painter.drawLine(QPointF(box.left(), box.top()), QPointF(gap_left, box.top()));
    painter.drawLine(QPointF(gap_right, box.top()), QPointF(box.right(), box.top()));
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.drawLine(box.bottomRight(), box.bottomLeft());
    painter.drawLine(box.bottomLeft(), box.topLeft());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, title());
  }
}

StripArea::StripArea(QWidget* strip, QWidget* parent) : QScrollArea(parent), strip_(strip) {
  setObjectName(strip->objectName() + QStringLiteral("_area"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls; it scrolls to the one it reaches
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setWidget(strip);
  strip->installEventFilter(this);
  setVisible(!strip->isHidden());
  Fit();
}

void StripArea::Fit() {
  if (strip_ == nullptr || fitting_) return;
  fitting_ = true;
  // As wide as its controls reach, so a narrower window scrolls rather than squeezes it.
  int needed = 0;
  for (QWidget* child : strip_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isHidden()) needed = std::max(needed, child->geometry().right() + 1);
  }
  strip_->setMinimumWidth(needed);
  const int bar = needed > width() ? horizontalScrollBar()->sizeHint().height() : 0;
  setFixedHeight(strip_->maximumHeight() < QWIDGETSIZE_MAX ? strip_->maximumHeight() + bar
                                                           : strip_->height() + bar);
  fitting_ = false;
}

bool StripArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == strip_) {
    switch (event->type()) {
      case QEvent::ShowToParent:
        setVisible(true);
        break;
      case QEvent::HideToParent:
        setVisible(false);
        break;
      case QEvent::LayoutRequest:
      case QEvent::Resize:
        Fit();
        break;
      default:
        break;
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

void StripArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  Fit();
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::SetLine(QLineF local, QColor color) {
  line_ = local;
  color_ = color;
  update();
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QTransform device = painter.deviceTransform();
  const bool axis_aligned = line_.p1().x() == line_.p2().x() || line_.p1().y() == line_.p2().y();
  if (!axis_aligned || !device.isInvertible() || device.type() > QTransform::TxScale) {
    painter.setPen(QPen(color_, 1));
    painter.drawLine(line_);
    return;
  }
  // Ticks and borders: whole device pixels, a logical pixel wide rounded to whole device pixels,
  // inside the widget's device pixels (which at a fractional scale may start mid-pixel).
  const int width = std::max(1, static_cast<int>(std::lround(device.m11())));
  const QRectF box = device.mapRect(QRectF(rect()));
  const QPointF a = device.map(line_.p1()), b = device.map(line_.p2());
  auto span = [width](double from, double to, double lo, double hi) {
    double start = std::floor(std::min(from, to));
    double end = std::floor(std::max(from, to)) + width;
    start = std::max(start, std::ceil(lo));
    end = std::max(start + 1, std::min(end, std::floor(hi)));
    return std::pair<double, double>(start, end);
  };
  auto [x0, x1] = span(a.x(), b.x(), box.left(), box.right());
  auto [y0, y1] = span(a.y(), b.y(), box.top(), box.bottom());
  if (a.y() == b.y()) y1 = std::max(y0 + 1, std::min(y0 + width, std::floor(box.bottom())));
  if (a.x() == b.x()) x1 = std::max(x0 + 1, std::min(x0 + width, std::floor(box.right())));
  painter.fillRect(device.inverted().mapRect(QRectF(x0, y0, x1 - x0, y1 - y0)), color_);
}

namespace {
void CloseToModel(QCloseEvent* event, const WindowHooks& hooks) {
  // The model decides: it hides or unloads the form, or a handler cancels.
  event->ignore();
  if (hooks.on_close) hooks.on_close();
}
}  // namespace

void MainWindow::closeEvent(QCloseEvent* event) { CloseToModel(event, hooks); }
void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && hooks.on_state) hooks.on_state();
}

void SubWindow::closeEvent(QCloseEvent* event) { CloseToModel(event, hooks); }
void SubWindow::changeEvent(QEvent* event) {
  QMdiSubWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && hooks.on_state) hooks.on_state();
}

void Dialog::closeEvent(QCloseEvent* event) { CloseToModel(event, hooks); }

void Dialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
      button->click();  // the focused button, as the desktop does
      return;
    }
    // A text box with a key handler has had the key already (its KeyDown may press OK itself).
    // The dialog's own focus widget: a message box the handler showed has since taken and given
    // back the application's focus, which may not have come back yet.
    if (focus_takes_return && focus_takes_return(focusWidget())) return;
    QPushButton* ok = default_button ? default_button() : nullptr;
    if (ok != nullptr && ok->isVisible() && ok->isEnabled()) ok->click();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape: reject(), the close box
}
void Dialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && hooks.on_state) hooks.on_state();
}

}  // namespace tk::qt
