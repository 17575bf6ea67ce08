#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineF>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <QTransform>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/picture.h"

class QPainter;

namespace tk::qt {

class Backend;

// Small circles in a thin solid pen, stamped into a 32-bit image from pixel patterns that
// QPainter::drawEllipse drew once. The centre is snapped to 1/kSubpixels of a device pixel first,
// so a stamp is exactly what drawEllipse paints at the snapped centre (an aliased thin stroke is
// the same pattern at every whole-pixel offset); a sweep's progress marks then cost a few pixel
// stores each instead of a path stroke. The patterns are kept per radius, scale, colour and
// sub-pixel position in a table sized on first use.
class CircleStamps {
 public:
  static constexpr int kSubpixels = 16;
  static constexpr double kMaxRadiusPx = 6;  // larger circles are stroked as before

  // Whether circles drawn with `pen` through `device` (the painter's device transform) can be
  // stamped: no rotation, the same scale both ways, an opaque solid pen at most one device pixel
  // wide (the pens QPainter strokes pixel by pixel).
  static bool Stampable(const QTransform& device, const QPen& pen);
  // Stamps the circle of `radius` (logical units) at `centre` (logical units, mapped by `device`
  // into `image`'s pixels), clipped to the image; false when it cannot (radius above
  // kMaxRadiusPx, a centre far off the image, a pattern that is not plain pixels): the caller
  // strokes that circle. `image` is RGB32 or ARGB32 and Stampable(device, pen) holds; a painter
  // open on the image must paint plain opaque pixels (OpPainter checks that).
  bool Paint(QImage& image, const QTransform& device, const QPen& pen, QPointF centre,
             double radius);
  // Patterns drawn so far (each once); tests read it to see that stamps are reused.
  int64_t patterns_drawn() const { return patterns_drawn_; }

 private:
  static constexpr int kSlots = 512;  // power of two
  static constexpr int kMargin = static_cast<int>(kMaxRadiusPx) + 3;
  static constexpr int kMaxPixels = 96;
  struct Key {
    double radius = 0;
    double scale = 0;
    Rgb color = 0;
    uint8_t qx = 0, qy = 0;
    bool operator==(const Key&) const = default;
  };
  struct Stamp {
    Key key;
    bool used = false;
    bool usable = false;
    int16_t count = 0;
    int8_t left = 0, top = 0, right = 0, bottom = 0;  // bounds of the offsets
    uint32_t value = 0;
    std::array<std::array<int8_t, 2>, kMaxPixels> at{};  // pixel offsets from the snapped pixel
  };
  static size_t Hash(const Key& k);
  Stamp& Find(const Key& key, const QPen& pen);
  void Draw(Stamp& stamp, const QPen& pen);

  std::vector<Stamp> slots_;
  int used_ = 0;
  QImage scratch_;
  int64_t patterns_drawn_ = 0;
};

// Paints display-list entries on a painter whose units are logical pixels of the picture's inner
// area: x_px = x * sx, y_px = y * sy. Keeps the last few pens so a trace that alternates two
// colours does not build a pen per entry. Given the image the painter paints on and a stamp
// table, small thin circles are stamped (CircleStamps) rather than stroked; the painter's
// transform, clip and composition are read once, so they must not change while it paints.
class OpPainter {
 public:
  // `pen_scale`: device pixels per logical pixel when the painter paints in device pixels; pen
  // widths become whole device pixels (at least one).
  OpPainter(QPainter& painter, double sx, double sy, QImage* image = nullptr,
            CircleStamps* stamps = nullptr, double pen_scale = 1.0);
  void Paint(const DrawOp& op);
  // The area, in painter units before its transform, that the entries painted so far may have
  // touched; `everywhere` when an entry had a coordinate that is not a number.
  QRectF touched() const;
  bool everywhere() const { return everywhere_; }

 private:
  struct CachedPen {
    Rgb color;
    int16_t width;
    DrawStyle style;
    QPen pen;
    bool stamp = false;  // circles in this pen are stamped
  };
  const CachedPen& PenFor(const DrawOp& op);
  void Touch(double x1, double y1, double x2, double y2, double margin);

  QPainter& painter_;
  double sx_, sy_;
  double pen_scale_ = 1.0;
  QImage* image_ = nullptr;
  CircleStamps* stamps_ = nullptr;  // null: every circle is stroked
  QTransform device_;
  std::array<CachedPen, 4> pens_{};
  int pen_count_ = 0;
  int next_slot_ = 0;
  const QPen* current_ = nullptr;
  double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  bool touched_any_ = false;
  bool everywhere_ = false;
};

QColor ToQColor(Rgb c);

// Draws a button picture (polygons and texts in the icon's own extents) scaled to fit `target`,
// centred, keeping its proportions.
void PaintIcon(QPainter& painter, const Icon& icon, const QRectF& target);

// A picture area: paints the model's display list into a backing image. New entries are painted
// incrementally; a new epoch, scale or size starts over from the background, whose parts keep the
// pixel scale and size they were drawn at. Repaints are coalesced by a single-shot timer to at
// most one per kFrameMs.
class PictureWidget : public QFrame {
 public:
  static constexpr int kFrameMs = 16;  // about 60 repaints a second at most

  PictureWidget(Backend& backend, const Picture& picture, QWidget* parent);
  ~PictureWidget() override;

  // The model is gone: paint nothing more.
  void Detach() { picture_ = nullptr; }
  // O(1): notes that the display list changed and arms the repaint timer if it is not armed.
  void MarkDirty() {
    if (picture_ != nullptr && picture_->background_parts().size() > parts_.size()) {
      NoteBackgroundParts();
    }
    if (dirty_) return;
    dirty_ = true;
    ArmTimer();
  }
  // The scale changed: the next flush repaints everything.
  void MarkFullRepaint() {
    full_ = true;
    MarkDirty();
  }
  bool dirty() const { return dirty_; }
  // Paints what is pending into the backing image now and schedules a widget update.
  void Flush();
  const QImage& image() const { return image_; }
  const CircleStamps& stamps() const { return stamps_; }
  // While printing, paintEvent paints the display list as vectors on the (printer's) painter.
  void SetVectorPaint(bool on) { vector_paint_ = on; }
  // A point of the widget in the picture's scale units.
  QPointF ToScale(QPointF widget_px) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where a background part is painted: the inner area's size in device pixels when it was
  // copied, and the pixel ratio then; none yet when the copy came before this widget saw it.
  struct PartPixels {
    QSizeF device;
    qreal dpr = 0;
  };
  void ArmTimer();
  // Keeps the pixel size of each part copied since the last call: the inner area's now, which is
  // the size the part's image was drawn at.
  void NoteBackgroundParts();
  // The part's image size in device pixels now, for an image of `want` device pixels.
  QSizeF PartDeviceSize(size_t part, QSize want, qreal dpr);
  QSize WantedSize() const;
  // Paints the background parts, each at its own scale and clipped to its own image, on a painter
  // in device pixels (vector: false) or in logical pixels.
  void PaintBackground(QPainter& painter, QSize want, qreal dpr, bool vector);
  void PaintAll(QPainter& painter, double sx, double sy, QSize want, qreal dpr);

  // After a clear, the entries the new list shares with the one painted before (a redraw that
  // changed only what lies on top, such as a cursor): how many, when the painting state is the
  // same; else 0.
  size_t SharedPrefix(const std::vector<DrawOp>& ops, QSize want) const;

  Backend& backend_;
  const Picture* picture_;
  QImage image_;
  // The entries painted into image_ since its last full paint (kept for SharedPrefix), and the
  // image as it stood after the first `prefix_ops_` of them, a redraw's shared part.
  std::vector<DrawOp> painted_list_;
  QImage prefix_image_;
  size_t prefix_ops_ = 0;
  size_t prefix_background_ = 0;  // background entries under it
  CircleStamps stamps_;
  QTimer timer_;
  std::vector<PartPixels> parts_;
  uint64_t painted_epoch_ = 0;
  size_t painted_ops_ = 0;
  float painted_scale_w_ = 0, painted_scale_h_ = 0;
  Rgb painted_back_ = kWhite;
  bool dirty_ = false;
  bool full_ = true;
  bool vector_paint_ = false;
  int64_t last_flush_ns_ = 0;
};

// A button; with an icon it paints the icon over the button face instead of a caption.
class IconButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  void SetIcon(Icon icon) {
    icon_ = std::move(icon);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Icon icon_;
};

// Check box and option button whose state only the model changes: a click asks the model, and
// the view mirrors the model's value afterwards.
class ModelCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {}
};

class ModelRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

// A frame: a group box with its caption, or a plain area when it has no border.
class FrameWidget : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  void SetBorder(bool border) {
    border_ = border;
    update();
  }
  // While printing: the border and caption as lines and text, not the style's border pictures.
  void SetVectorPaint(bool on) { vector_paint_ = on; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool border_ = true;
  bool vector_paint_ = false;
};

// A line shape; the widget covers the line's bounding box.
class LineWidget : public QWidget {
 public:
  explicit LineWidget(QWidget* parent);
  void SetLine(QLineF local, QColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineF line_;
  QColor color_ = Qt::black;
};

// Holds one strip of the main window: as wide as the window, and where the window is narrower
// than the strip's controls (a large scale on a small screen) it scrolls sideways instead of
// cutting the last frames off. Follows the strip's visibility and height.
class StripArea : public QScrollArea {
 public:
  StripArea(QWidget* strip, QWidget* parent);
  // Lays the strip out for the current width; the scroll bar's room is added when it shows.
  void Fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> strip_;
  bool fitting_ = false;
};

// What the binder hears from a window: its close box and its state changes.
struct WindowHooks {
  std::function<void()> on_close;
  std::function<void()> on_state;
  std::function<void()> on_escape;  // a dialog's Escape; the close box's on_close when unset
};

class MainWindow : public QMainWindow {
 public:
  WindowHooks hooks;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
};

class SubWindow : public QMdiSubWindow {
 public:
  WindowHooks hooks;
  // Tab and Shift+Tab leave the child window for the main window's controls (true: done);
  // Ctrl+Tab goes on to the next child, as the MDI area does.
  std::function<bool(bool next)> leave_focus;

 protected:
  bool focusNextPrevChild(bool next) override {
    if (leave_focus && leave_focus(next)) return true;
    return QMdiSubWindow::focusNextPrevChild(next);
  }
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
};

class Dialog : public QDialog {
 public:
  using QDialog::QDialog;
  WindowHooks hooks;
  // Whether `focus`, the dialog's focused widget, is a control that handles its own keys (Return
  // then presses no default button).
  std::function<bool(const QWidget* focus)> focus_takes_return;
  // The button Return presses, or none; asked at each press, since a design may caption its
  // buttons after the dialog was first bound.
  std::function<QPushButton*()> default_button;
  // Escape: the form's own handling decides, which by default is the close box's.
  void reject() override {
    if (hooks.on_escape) {
      hooks.on_escape();
    } else if (hooks.on_close) {
      hooks.on_close();
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace tk::qt
