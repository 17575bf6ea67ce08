// The Qt backend's two hot paths during a sweep, each against the bare Qt work it wraps:
//  - the yield a sweep makes several times per sample (QtApp::DoEvents) against one bare
//    QCoreApplication::processEvents() with nothing pending;
//  - one sample's drawing (Picture::DrawLine + DrawCircle on a shown picture, painted into the
//    backing image by the coalesced repaint) against QPainter::drawLine + drawEllipse on a QImage
//    of the same size. The repaint runs every N samples here (FlushPainting, the body of the
//    repaint timer), so its cost (painter set-up, pen choice, the drawing itself) is inside the
//    measured time, amortised over N samples; N = 16..1024 covers sweeps from 1 kHz to 60 kHz at
//    the 60 Hz repaint cap. The blit of the image to the screen happens once per frame, whatever
//    the number of samples, and is left out of both sides.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtGlobal>
#include <cmath>
#include <memory>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"
#include "toolkit/qt/qt_app.h"

namespace {

tk::qt::QtApp* g_app = nullptr;

// A plot window like the time plot: a picture of 640 x 300 pixels with twip extents.
class PlotForm : public tk::Form {
 public:
  explicit PlotForm(tk::App& app) : Form(app, "frmData", tk::FormKind::kMdiChild) {
    SetCaption("Time Plot");
    Move(0, 0, 10200, 5400);
    pic1.Move(120, 120, 9600, 4500);
  }
  tk::Picture pic1{*this, "pic1"};
};

class MainForm : public tk::Form {
 public:
  explicit MainForm(tk::App& app) : Form(app, "mdiBench", tk::FormKind::kMdiParent) {
    Move(0, 0, 12000, 9000);
    strip.SetAlignTop(true);
    strip.SetBorder(false);
    strip.SetHeight(1720);
    cmd.SetCaption("Plot Data");
  }
  tk::Frame strip{*this, "Picture1"};
  tk::Button cmd{strip, "cmdSingleSweep"};
};

struct Windows {
  MainForm main{*g_app};
  PlotForm plot{*g_app};
  Windows() {
    main.Load();
    main.Show();
    plot.Load();
    plot.Show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  ~Windows() {
    plot.Unload();
    main.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// One trace: y of each sample in twips, a noisy sine across the picture.
constexpr int kSamples = 4096;
std::vector<float> TraceY(float height) {
  std::vector<float> y(kSamples);
  uint32_t seed = 1;
  for (int i = 0; i < kSamples; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    y[i] = height / 2 + height * 0.35f * std::sin(i * 0.02f) + height * 0.05f * noise;
  }
  return y;
}

void BM_QtDoEvents(benchmark::State& state) {
  Windows w;
  for (auto _ : state) g_app->DoEvents();
}
BENCHMARK(BM_QtDoEvents);

void BM_BareProcessEvents(benchmark::State& state) {
  Windows w;
  for (auto _ : state) QCoreApplication::processEvents();
}
BENCHMARK(BM_BareProcessEvents);

void BM_PictureLineCircle(benchmark::State& state) {
  Windows w;
  tk::Picture& pic = w.plot.pic1;
  const int64_t flush_every = state.range(0);
  const float width = pic.scale_width(), height = pic.scale_height();
  const std::vector<float> y = TraceY(height);
  const float step = width / kSamples;
  pic.SetForeColor(tk::RGB(0, 0, 128));
  g_app->FlushPainting();
  int i = 0;
  int64_t since_flush = 0;
  float prev_y = y[0];
  for (auto _ : state) {
    const float x = i * step;
    pic.DrawLine(x, prev_y, x + step, y[i]);
    pic.DrawCircle(x, 0, 20);
    prev_y = y[i];
    if (++since_flush == flush_every) {
      g_app->FlushPainting();
      since_flush = 0;
    }
    if (++i == kSamples) {
      // A new trace: the sweep clears the picture. Not part of the per-sample cost.
      state.PauseTiming();
      g_app->FlushPainting();
      pic.Cls();
      g_app->FlushPainting();
      since_flush = 0;
      i = 0;
      state.ResumeTiming();
    }
  }
  g_app->FlushPainting();
  const QImage* image = g_app->PictureImage(pic);
  state.counters["image_w"] = image != nullptr ? image->width() : 0;
  state.counters["image_h"] = image != nullptr ? image->height() : 0;
}
BENCHMARK(BM_PictureLineCircle)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);

void BM_BareQPainterLineEllipse(benchmark::State& state) {
  Windows w;  // the same windows exist, so the image size matches the backing image
  g_app->FlushPainting();
  const QImage* backing = g_app->PictureImage(w.plot.pic1);
  QImage image(backing->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  const double sx = image.width() / w.plot.pic1.scale_width();
  const double sy = image.height() / w.plot.pic1.scale_height();
  const std::vector<float> y = TraceY(w.plot.pic1.scale_height());
  const double step = w.plot.pic1.scale_width() / kSamples;
  QPainter painter(&image);
  // The pen and half-pixel offset the picture paints with, so only the wrapping differs.
  painter.translate(0.5, 0.5);
  painter.setPen(QPen(QColor(0, 0, 128), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  int i = 0;
  float prev_y = y[0];
  for (auto _ : state) {
    const double x = i * step;
    painter.drawLine(QPointF(x * sx, prev_y * sy), QPointF((x + step) * sx, y[i] * sy));
    painter.drawEllipse(QPointF(x * sx, 0), 20 * sx, 20 * sx);
    prev_y = y[i];
    if (++i == kSamples) {
      state.PauseTiming();
      image.fill(Qt::white);
      i = 0;
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_BareQPainterLineEllipse);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  benchmark::Initialize(&argc, argv);
  tk::qt::QtApp app(argc, argv);
  g_app = &app;
  benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_app = nullptr;
  return 0;
}
