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
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

#include "toolkit/control.h"
#include "toolkit/picture.h"

class QPainter;

namespace tk::qt {

class Backend;

// Paints display-list entries on a painter whose units are logical pixels of the picture's inner
// area: x_px = x * sx, y_px = y * sy. Keeps the last few pens so a trace that alternates two
// colours does not build a pen per entry.
class OpPainter {
 public:
  OpPainter(QPainter& painter, double sx, double sy) : painter_(painter), sx_(sx), sy_(sy) {}
  void Paint(const DrawOp& op);

 private:
  struct CachedPen {
    Rgb color;
    int16_t width;
    DrawStyle style;
    QPen pen;
  };
  const QPen& PenFor(const DrawOp& op);

  QPainter& painter_;
  double sx_, sy_;
  std::array<CachedPen, 4> pens_{};
  int pen_count_ = 0;
  int next_slot_ = 0;
  const QPen* current_ = nullptr;
};

QColor ToQColor(Rgb c);

// Draws a button picture (polygons and texts in the icon's own extents) scaled to fit `target`,
// centred, keeping its proportions.
void PaintIcon(QPainter& painter, const Icon& icon, const QRectF& target);

// A picture area: paints the model's display list into a backing image. New entries are painted
// incrementally; a new epoch, scale or size starts over from the background. Repaints are
// coalesced by a single-shot timer to at most one per kFrameMs.
class PictureWidget : public QFrame {
 public:
  static constexpr int kFrameMs = 16;  // about 60 repaints a second at most

  PictureWidget(Backend& backend, const Picture& picture, QWidget* parent);
  ~PictureWidget() override;

  // The model is gone: paint nothing more.
  void Detach() { picture_ = nullptr; }
  // O(1): notes that the display list changed and arms the repaint timer if it is not armed.
  void MarkDirty() {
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
  // While printing, paintEvent paints the display list as vectors on the (printer's) painter.
  void SetVectorPaint(bool on) { vector_paint_ = on; }
  // A point of the widget in the picture's scale units.
  QPointF ToScale(QPointF widget_px) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArmTimer();
  void PaintAll(QPainter& painter, double sx, double sy);

  Backend& backend_;
  const Picture* picture_;
  QImage image_;
  QTimer timer_;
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool border_ = true;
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

// What the binder hears from a window: its close box and its state changes.
struct WindowHooks {
  std::function<void()> on_close;
  std::function<void()> on_state;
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
};

class Dialog : public QDialog {
 public:
  using QDialog::QDialog;
  WindowHooks hooks;
  // Escape does not close a form; only its close box or the program does.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace tk::qt
