#include "toolkit/qt/widgets.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "toolkit/qt/backend.h"

namespace tk::qt {

QColor ToQColor(Rgb c) { return QColor(Red(c), Green(c), Blue(c)); }

const QPen& OpPainter::PenFor(const DrawOp& op) {
  for (int i = 0; i < pen_count_; ++i) {
    const CachedPen& p = pens_[i];
    if (p.color == op.color && p.width == op.width_px && p.style == op.style) return p.pen;
  }
  const int slot = pen_count_ < static_cast<int>(pens_.size()) ? pen_count_++ : next_slot_;
  next_slot_ = (slot + 1) % static_cast<int>(pens_.size());
  QPen pen(ToQColor(op.color), op.width_px < 1 ? 1 : op.width_px,
           op.style == DrawStyle::kDot ? Qt::DotLine : Qt::SolidLine,
           op.width_px > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  pens_[slot] = {op.color, op.width_px, op.style, pen};
  if (current_ == &pens_[slot].pen) current_ = nullptr;
  return pens_[slot].pen;
}

void OpPainter::Paint(const DrawOp& op) {
  const QPen& pen = PenFor(op);
  if (&pen != current_) {
    painter_.setPen(pen);
    current_ = &pen;
  }
  if (op.kind == DrawOp::Kind::kLine) {
    painter_.drawLine(QPointF(op.x1 * sx_, op.y1 * sy_), QPointF(op.x2 * sx_, op.y2 * sy_));
  } else {
    const double r = std::abs(op.x2 * sx_);  // the radius is in x units
    painter_.drawEllipse(QPointF(op.x1 * sx_, op.y1 * sy_), r, r);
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

void PictureWidget::Flush() {
  dirty_ = false;
  timer_.stop();
  if (picture_ == nullptr) return;
  last_flush_ns_ = backend_.NowNs();
  const QRect inner = contentsRect();
  const qreal dpr = devicePixelRatioF();
  const QSize want(static_cast<int>(std::lround(inner.width() * dpr)),
                   static_cast<int>(std::lround(inner.height() * dpr)));
  if (want.width() <= 0 || want.height() <= 0) {
    image_ = QImage();
    full_ = true;
    return;
  }
  if (image_.size() != want) {
    image_ = QImage(want, QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    full_ = true;
  }
  const Picture& pic = *picture_;
  const auto& ops = pic.ops();
  if (pic.epoch() != painted_epoch_ || pic.scale_width() != painted_scale_w_ ||
      pic.scale_height() != painted_scale_h_ || pic.back_color() != painted_back_ ||
      ops.size() < painted_ops_) {
    full_ = true;
  }
  const double sx = pic.scale_width() != 0 ? inner.width() / pic.scale_width() : 0;
  const double sy = pic.scale_height() != 0 ? inner.height() / pic.scale_height() : 0;
  QPainter painter(&image_);
  // Scale coordinate n falls in pixel n, as on the window system the pictures come from; Qt puts
  // an aliased line at y = 49.0 on the edge between rows 48 and 49 otherwise.
  painter.translate(0.5, 0.5);
  OpPainter op_painter(painter, sx, sy);
  size_t from = painted_ops_;
  if (full_) {
    image_.fill(ToQColor(pic.back_color()));
    for (const DrawOp& op : pic.background()) op_painter.Paint(op);
    from = 0;
    full_ = false;
    painted_epoch_ = pic.epoch();
    painted_scale_w_ = pic.scale_width();
    painted_scale_h_ = pic.scale_height();
    painted_back_ = pic.back_color();
  }
  for (size_t i = from; i < ops.size(); ++i) op_painter.Paint(ops[i]);
  painted_ops_ = ops.size();
  update(inner);
}

void PictureWidget::PaintAll(QPainter& painter, double sx, double sy) {
  OpPainter op_painter(painter, sx, sy);
  for (const DrawOp& op : picture_->background()) op_painter.Paint(op);
  for (const DrawOp& op : picture_->ops()) op_painter.Paint(op);
}

QPointF PictureWidget::ToScale(QPointF p) const {
  const QRect inner = contentsRect();
  if (picture_ == nullptr || inner.width() <= 0 || inner.height() <= 0) return {};
  return {(p.x() - inner.left()) * picture_->scale_width() / inner.width(),
          (p.y() - inner.top()) * picture_->scale_height() / inner.height()};
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect inner = contentsRect();
  const QColor back = picture_ != nullptr ? ToQColor(picture_->back_color()) : QColor(Qt::white);
  if (vector_paint_ && picture_ != nullptr) {
    // Printing: the display list itself, at the printer's resolution.
    painter.setClipRect(inner);
    painter.fillRect(inner, back);
    painter.translate(QPointF(inner.topLeft()) + QPointF(0.5, 0.5));
    const double sx = picture_->scale_width() != 0 ? inner.width() / picture_->scale_width() : 0;
    const double sy = picture_->scale_height() != 0 ? inner.height() / picture_->scale_height() : 0;
    PaintAll(painter, sx, sy);
    return;
  }
  if (image_.isNull()) {
    painter.fillRect(inner, back);
    return;
  }
  painter.drawImage(inner.topLeft(), image_);
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  full_ = true;
  Flush();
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
  if (border_) QGroupBox::paintEvent(event);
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
  painter.setPen(QPen(color_, 1));
  painter.drawLine(line_);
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
void Dialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && hooks.on_state) hooks.on_state();
}

}  // namespace tk::qt
