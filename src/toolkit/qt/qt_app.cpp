#include "toolkit/qt/qt_app.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSvgGenerator>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/picture.h"
#include "toolkit/qt/backend.h"
#include "toolkit/qt/control_view.h"
#include "toolkit/qt/form_binding.h"
#include "toolkit/qt/help_window.h"
#include "toolkit/qt/menu_view.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

namespace {

// Signals that end the program the way the close box does.
constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Write end of the signal pipe; the handler only writes one byte to it.
int g_signal_fd = -1;

void OnSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  if (g_signal_fd >= 0) {
    [[maybe_unused]] ssize_t n = write(g_signal_fd, &byte, 1);
  }
  errno = saved;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// While the QApplication is made: the note to print when the platform plugin gives up, and the
// plugin's first warning before that, which names the reason (the fatal message lists plugins).
QtApp::DisplayFailureNote* g_display_note = nullptr;
QtMessageHandler g_previous_handler = nullptr;
std::string g_last_warning;

void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    // The first word of the platform plugin says why; what follows only repeats that it failed.
    const bool platform =
        context.category != nullptr && std::string_view(context.category).rfind("qt.qpa", 0) == 0;
    if (g_last_warning.empty() && platform) g_last_warning = message.trimmed().toStdString();
    if (g_previous_handler != nullptr) g_previous_handler(type, context, message);
    return;
  }
  std::string reason = g_last_warning;
  if (reason.empty()) reason = message.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
  const std::string line = (*g_display_note)(reason) + "\n";
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  // Nothing has started yet: no settings, no windows, no files to close.
  std::_Exit(1);
}

// Installs the start-up message handler for the life of the guard.
class DisplayFailureGuard {
 public:
  explicit DisplayFailureGuard(QtApp::DisplayFailureNote& note) : active_(bool(note)) {
    if (!active_) return;
    g_display_note = &note;
    g_last_warning.clear();
    g_previous_handler = qInstallMessageHandler(OnStartMessage);
  }
  ~DisplayFailureGuard() {
    if (!active_) return;
    qInstallMessageHandler(g_previous_handler);
    g_display_note = nullptr;
  }
  DisplayFailureGuard(const DisplayFailureGuard&) = delete;
  DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;

 private:
  bool active_;
};

}  // namespace

// Gives the help viewer back its own window when the dialog it sits over hides (the dialog may
// go for good then), keeping it on the screen if it was.
class HelpOwnerWatch : public QObject {
 public:
  explicit HelpOwnerWatch(QWidget* help) : QObject(help), help_(help) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && help_ != nullptr && watched == help_->parentWidget()) {
      watched->removeEventFilter(this);
      const bool shown = help_->isVisible();
      const QPoint at = help_->pos();
      help_->setParent(nullptr, Qt::Window);
      help_->move(at);
      if (shown) help_->show();
    }
    return false;
  }

 private:
  QPointer<QWidget> help_;
};

struct QtApp::Impl : Backend {
  Impl(int& argc, char** argv) : Backend(argc, argv) {}

  QWidget* DialogParent() const {
    if (QWidget* w = QApplication::activeWindow()) return w;
    return has_shell() ? const_cast<Impl*>(this)->Shell().window.data() : nullptr;
  }

  int64_t last_yield_ns = INT64_MIN / 2;
  bool busy = false;
  std::unique_ptr<QPrinter> printer;
  // A job the dialog sent to a file is painted into memory, for the program to write.
  QString print_file;
  std::unique_ptr<QBuffer> print_buffer;
  std::unique_ptr<QPdfWriter> pdf_writer;
  PrintedFile printed_file;
  DocumentInfo document_info;
  QPagedPaintDevice* PrintDevice() const {
    if (pdf_writer) return pdf_writer.get();
    return printer.get();
  }
  QPainter print_painter;
  std::function<bool(QPrinter&)> printer_hook;
  std::function<QString(const QString&)> save_hook;
  std::function<int(const Question&)> question_hook;
  std::unique_ptr<HelpWindow> help_window;
  HelpOwnerWatch* help_owner_watch = nullptr;  // a child of the help window
  QPointer<QLabel> announcer;                  // what Announce said last, on the main window
  int signal_fds[2] = {-1, -1};
  QSocketNotifier* signal_notifier = nullptr;
  // Message boxes raised while HoldMessages holds them, in order.
  struct HeldMessage {
    std::string text;
    std::string hint;
    std::string title;
  };
  bool holding_messages = false;
  std::vector<HeldMessage> held_messages;
};

// The guard is a temporary of the initializer, so it holds exactly while the QApplication is made.
QtApp::QtApp(int& argc, char** argv, DisplayFailureNote no_display)
    : impl_((DisplayFailureGuard(no_display), std::make_unique<Impl>(argc, argv))) {}

QtApp::~QtApp() {
  if (impl_->print_painter.isActive()) impl_->print_painter.end();
  delete impl_->signal_notifier;
  if (impl_->signal_fds[0] >= 0) {
    for (int sig : kCloseSignals) std::signal(sig, SIG_DFL);
    g_signal_fd = -1;
    close(impl_->signal_fds[0]);
    close(impl_->signal_fds[1]);
  }
}

int QtApp::Exec() {
  if (impl_->main_unloaded) return 0;
  QEventLoop loop;
  impl_->exec_loop = &loop;
  loop.exec();
  impl_->exec_loop = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}

void QtApp::CloseOnSignals() {
  Impl& d = *impl_;
  if (d.signal_fds[0] >= 0) return;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, d.signal_fds) != 0) return;
  g_signal_fd = d.signal_fds[0];
  d.signal_notifier = new QSocketNotifier(d.signal_fds[1], QSocketNotifier::Read);
  QObject::connect(d.signal_notifier, &QSocketNotifier::activated, d.signal_notifier, [this] {
    Impl& d = *impl_;
    char buf[64];
    while (read(d.signal_fds[1], buf, sizeof buf) > 0) {
    }
    // As the close box does: the main form's unload handlers decide.
    // A main window bound ahead of its load step is not there yet for the model.
    if (d.mdi_form != nullptr && !d.bound_ahead(*d.mdi_form)) {
      d.mdi_form->UserClose();
    } else if (d.exec_loop != nullptr) {
      d.exec_loop->quit();
    }
  });
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kCloseSignals) sigaction(sig, &sa, nullptr);
}

void QtApp::DoEvents() {
  // A sweep yields several times per sample; the window system needs far less than that.
  const int64_t now = impl_->NowNs();
  if (now - impl_->last_yield_ns < 1000000) return;
  impl_->last_yield_ns = now;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtApp::MsgBox(const std::string& text, const std::string& title) {
  MsgBoxWithHint(text, "", title);
}

void QtApp::HoldMessages(bool hold) {
  impl_->holding_messages = hold;
  if (hold) return;
  std::vector<Impl::HeldMessage> held;
  held.swap(impl_->held_messages);
  // The main window has just been shown: its layout is settled before a box comes over it, so
  // it is not seen half laid out behind the box.
  if (!held.empty()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  for (const Impl::HeldMessage& m : held) MsgBoxWithHint(m.text, m.hint, m.title);
}

void QtApp::MsgBoxWithHint(const std::string& text, const std::string& hint,
                           const std::string& title) {
  if (impl_->holding_messages) {
    impl_->held_messages.push_back({text, hint, title});
    return;
  }
  // On the heap: if the main window is unloaded while the box is up (a signal, a handler run from
  // a nested loop), the box goes with its parent and must not be deleted twice.
  QPointer<QMessageBox> box = new QMessageBox(impl_->DialogParent());
  box->setObjectName(QStringLiteral("MsgBox"));
  box->setWindowTitle(Q(title));
  bool rich = false;
  const QString shown = MessageText(text, &rich);
  box->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
  box->setText(shown);
  if (!hint.empty()) box->setInformativeText(Q(hint));
  box->setAccessibleDescription(PlainMessageText(hint.empty() ? text : text + "\n" + hint));
  box->setStandardButtons(QMessageBox::Ok);
  box->setDefaultButton(QMessageBox::Ok);
  box->setIcon(QMessageBox::NoIcon);
  box->exec();
  delete box.data();
}

int QtApp::Ask(const Question& question) {
  int last = static_cast<int>(question.buttons.size()) - 1;
  while (last > 0 && question.buttons[static_cast<size_t>(last)].empty()) --last;
  if (impl_->question_hook) {
    const int answer = impl_->question_hook(question);
    return answer >= 0 && answer <= last ? answer : last;
  }
  QPointer<QMessageBox> box = new QMessageBox(impl_->DialogParent());
  box->setObjectName(QStringLiteral("Question"));
  box->setWindowTitle(Q(question.title));
  bool rich = false;
  const QString shown = MessageText(question.text, &rich);
  box->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
  box->setText(shown);
  box->setAccessibleDescription(PlainMessageText(question.text));
  box->setIcon(QMessageBox::Question);
  std::vector<QPushButton*> buttons;
  for (int i = 0; i <= last; ++i) {
    buttons.push_back(
        box->addButton(Q(question.buttons[static_cast<size_t>(i)]),
                       i == last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  const int shown_default = question.default_button >= 0 && question.default_button <= last
                                ? question.default_button
                                : last;
  box->setDefaultButton(buttons[static_cast<size_t>(shown_default)]);
  box->setEscapeButton(buttons.back());
  box->exec();
  // Gone with its parent (the main window unloaded while it was up): as Cancel.
  if (box == nullptr) return last;
  const QAbstractButton* clicked = box->clickedButton();
  int answer = last;
  for (int i = 0; i <= last; ++i) {
    if (clicked == buttons[static_cast<size_t>(i)]) answer = i;
  }
  delete box.data();
  return answer;
}

void QtApp::SetBusy(bool busy) {
  if (busy == impl_->busy) return;
  impl_->busy = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

float QtApp::ScreenWidth() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? static_cast<float>(impl_->twips.Twips(s->geometry().width())) : 0.0f;
}

float QtApp::ScreenHeight() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? static_cast<float>(impl_->twips.Twips(s->geometry().height())) : 0.0f;
}

std::string QtApp::ShortDate() { return SystemShortDate(); }

std::string SystemShortDate() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

QString QtApp::PrintFileFor(const std::string& document) {
  // A model name from the settings file is not ours to trust: "../x" stays in this folder.
  QString part = Q(document);
  part.replace(QLatin1Char('/'), QLatin1Char('_'));
  part.replace(QChar(0), QLatin1Char('_'));
  while (part.startsWith(QLatin1Char('.'))) part.remove(0, 1);
  if (part.isEmpty()) part = QStringLiteral("plot");
  const QString name = part + QLatin1Char('-') + QDate::currentDate().toString(Qt::ISODate);
  return QDir::current().absoluteFilePath(name + QStringLiteral(".pdf"));
}

QPageSize QtApp::LocalePaperSize() {
  // The paper settings alone, from the environment, whatever the program's own locale is now.
  const locale_t paper = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (paper == static_cast<locale_t>(nullptr)) return QPageSize(QPageSize::A4);
  // glibc answers the height and width in millimetres as the pointer's value.
  const auto height =
      static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, paper)));
  const auto width =
      static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
  freelocale(paper);
  if (height <= 0 || width <= 0) return QPageSize(QPageSize::A4);
  const QPageSize::PageSizeId id =
      QPageSize::id(QSizeF(width, height), QPageSize::Millimeter, QPageSize::FuzzyMatch);
  if (id == QPageSize::Custom) return QPageSize(QSizeF(width, height), QPageSize::Millimeter);
  return QPageSize(id);
}

void QtApp::SetDocumentInfo(const DocumentInfo& info) { impl_->document_info = info; }

PrintedFile QtApp::TakePrintedFile() { return std::exchange(impl_->printed_file, PrintedFile{}); }

namespace {

// The caption line under a printed window and the pictures' description: what it shows, of
// which device, in which unit, when.
QString DescriptionOf(const DocumentInfo& info) {
  QStringList parts;
  for (const std::string* s : {&info.title, &info.device, &info.unit, &info.date}) {
    if (!s->empty()) parts << Q(*s);
  }
  QString text = parts.join(QStringLiteral(" | "));
  if (!info.creator.empty()) text += QStringLiteral(" | ") + Q(info.creator);
  return text;
}

}  // namespace

bool QtApp::ShowPrinterDialog(const std::string& document) {
  Impl& d = *impl_;
  if (d.print_painter.isActive()) d.print_painter.end();
  d.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  d.pdf_writer.reset();
  d.print_buffer.reset();
  d.print_file.clear();
  d.printed_file = {};
  d.printer->setPageSize(LocalePaperSize());
  // The plot windows are wide and low: landscape fills the page (the dialog can change it).
  d.printer->setPageOrientation(QPageLayout::Landscape);
  const QString file = PrintFileFor(document);
  d.printer->setDocName(QFileInfo(file).completeBaseName());
  d.printer->setCreator(Q(d.document_info.creator));
  bool ok = false;
  if (d.printer_hook) {
    ok = d.printer_hook(*d.printer);
  } else {
    QPointer<QPrintDialog> dialog = new QPrintDialog(d.printer.get(), d.DialogParent());
    // The file output proposes the working directory, where the logs and settings are, rather
    // than the home folder; the system printer stays the one chosen.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(file);
    ok = dialog->exec() == QDialog::Accepted && dialog != nullptr;
    delete dialog.data();
  }
  if (!ok) {
    d.printer.reset();
    return false;
  }
  if (d.printer->outputFormat() == QPrinter::PdfFormat && !d.printer->outputFileName().isEmpty()) {
    // Never opened here: a FIFO would block the window thread, a link would be written through.
    d.print_file = d.printer->outputFileName();
    d.printer->setOutputFileName(QString());
    d.print_buffer = std::make_unique<QBuffer>();
    d.print_buffer->open(QIODevice::WriteOnly);
    d.pdf_writer = std::make_unique<QPdfWriter>(d.print_buffer.get());
    d.pdf_writer->setResolution(d.printer->resolution());
    d.pdf_writer->setPageLayout(d.printer->pageLayout());
    d.pdf_writer->setCreator(Q(d.document_info.creator));
    d.pdf_writer->setTitle(d.document_info.title.empty()
                               ? QFileInfo(d.print_file).completeBaseName()
                               : Q(d.document_info.title));
  }
  return true;
}

bool QtApp::PrintForm(Form& form) {
  Impl& d = *impl_;
  if (!d.printer) return false;
  FormBinding& binding = d.Bind(form);
  if (binding.client() == nullptr) return false;
  QPagedPaintDevice* device = d.PrintDevice();
  if (!d.print_painter.isActive()) {
    if (!d.print_painter.begin(device)) {
      d.printer.reset();
      d.pdf_writer.reset();
      return false;
    }
  } else if (!device->newPage()) {
    return false;
  }
  QPainter& painter = d.print_painter;
  const QRectF page(QPointF(0, 0),
                    device->pageLayout().paintRectPixels(device->logicalDpiX()).size());
  // A caption line at the foot of the page says what the window shows, of which device, when.
  QFont font = painter.font();
  font.setPointSizeF(9);
  painter.setFont(font);
  const QFontMetricsF metrics(font, device);
  const double line = metrics.height() * 1.5;
  const QString caption = DescriptionOf(d.document_info);
  if (caption.isEmpty() || page.height() <= 2 * line) {
    RenderForm(form, painter, page);
    return true;
  }
  // Under the window as it came out on the page, room for the line kept below it.
  const QSizeF drawn = RenderForm(form, painter, page.adjusted(0, 0, 0, -line));
  painter.save();
  painter.setPen(Qt::black);
  painter.drawText(QRectF(page.left(), page.top() + drawn.height(), page.width(), line),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(caption, Qt::ElideRight, page.width()));
  painter.restore();
  return true;
}

bool QtApp::EndPrint() {
  Impl& d = *impl_;
  bool ok = true;
  if (d.print_painter.isActive()) ok = d.print_painter.end();
  if (d.pdf_writer) {
    d.pdf_writer.reset();  // the document is complete in the buffer once its writer goes
    if (ok) d.printed_file = {d.print_file.toStdString(), d.print_buffer->data().toStdString()};
    d.print_buffer.reset();
  }
  d.printer.reset();
  return ok;
}

namespace {

// A bound form's client area recorded as drawing commands: pictures from their display lists and
// frames as lines and text (QWidget::render onto a printer's painter renders into a bitmap, and
// some styles draw frames from pictures), so the recording plays back as vectors and text.
QPicture RecordClient(FormBinding& binding) {
  QPicture recording;
  QWidget* client = binding.client();
  std::vector<PictureWidget*> pictures;
  std::vector<FrameWidget*> frames;
  for (ControlView* v : binding.controls()) {
    if (v->picture() != nullptr) pictures.push_back(v->picture());
    if (auto* f = dynamic_cast<FrameWidget*>(v->widget())) frames.push_back(f);
  }
  for (PictureWidget* p : pictures) p->SetVectorPaint(true);
  for (FrameWidget* f : frames) f->SetVectorPaint(true);
  {
    QPainter recorder(&recording);
    client->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  for (PictureWidget* p : pictures) p->SetVectorPaint(false);
  for (FrameWidget* f : frames) f->SetVectorPaint(false);
  return recording;
}

// Plays a recording with `scale` device units of the painter per pixel of the window: playing
// back scales by the device's resolution over the recording's own, which is undone here.
void PlayRecording(QPainter& painter, const QPicture& recording, double scale) {
  const double played =
      static_cast<double>(painter.device()->logicalDpiX()) / recording.logicalDpiX();
  painter.scale(scale / played, scale / played);
  painter.drawPicture(0, 0, recording);
}

}  // namespace

QSizeF QtApp::RenderForm(Form& form, QPainter& painter, const QRectF& target) {
  FormBinding& binding = impl_->Bind(form);
  QWidget* client = binding.client();
  if (client == nullptr || client->width() <= 0 || client->height() <= 0) return {};
  // The window's size on paper as on the screen, made smaller if the page is too small.
  const double physical = painter.device()->logicalDpiX() / (impl_->twips.px_per_twip() * 1440.0);
  const double fit = std::min(target.width() / client->width(), target.height() / client->height());
  const QPicture recording = RecordClient(binding);
  painter.save();
  painter.translate(target.topLeft());
  const double scale = std::min(physical, fit);
  PlayRecording(painter, recording, scale);
  painter.restore();
  return QSizeF(client->width() * scale, client->height() * scale);
}

namespace {

// The logical resolution of the screen a widget is on: 96 unless the screen says otherwise.
int ScreenDpi(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 0.0;
  return dpi >= 24.0 && dpi <= 1200.0 ? static_cast<int>(std::lround(dpi)) : 96;
}

}  // namespace

std::string QtApp::FormImage(Form& form, ImageFormat format) {
  FormBinding* binding = impl_->Find(form);
  QWidget* client = binding != nullptr ? binding->client() : nullptr;
  if (client == nullptr || client->width() <= 0 || client->height() <= 0) return {};
  const QColor back = client->palette().color(QPalette::Window);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (format == ImageFormat::kPng) {
    FlushPainting();  // what the pictures show, pending drawing included
    QImage image(client->size(), QImage::Format_RGB32);
    image.fill(back);
    client->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The PNG's text chunks, under the keywords viewers know.
    const DocumentInfo& info = impl_->document_info;
    image.setText(QStringLiteral("Title"), Q(info.title.empty() ? form.caption() : info.title));
    image.setText(QStringLiteral("Description"), DescriptionOf(info));
    if (!info.creator.empty()) image.setText(QStringLiteral("Software"), Q(info.creator));
    if (!info.date.empty()) image.setText(QStringLiteral("Creation Time"), Q(info.date));
    const double dots_per_metre = ScreenDpi(client) / 0.0254;
    image.setDotsPerMeterX(static_cast<int>(std::lround(dots_per_metre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dots_per_metre)));
    if (!image.save(&buffer, "PNG")) return {};
  } else {
    const QPicture recording = RecordClient(*binding);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // One pixel of the window is one pixel of the screen: at Qt's default of 72 dpi a viewer
    // shows the picture a third larger with its text as small as before.
    svg.setResolution(ScreenDpi(client));
    svg.setSize(client->size());
    svg.setViewBox(QRect(QPoint(0, 0), client->size()));
    svg.setTitle(
        Q(impl_->document_info.title.empty() ? form.caption() : impl_->document_info.title));
    svg.setDescription(DescriptionOf(impl_->document_info));
    QPainter painter(&svg);
    painter.fillRect(QRect(QPoint(0, 0), client->size()), back);
    PlayRecording(painter, recording, 1.0);
    painter.end();
  }
  return buffer.data().toStdString();
}

std::string QtApp::ShowSaveDialog(const std::string& title, const std::string& proposed,
                                  const std::vector<std::string>& filters) {
  QStringList names;
  for (const std::string& f : filters) names << Q(f);
  QString chosen;
  QString filter = names.value(0);
  if (impl_->save_hook) {
    chosen = impl_->save_hook(Q(proposed));
  } else {
    QPointer<QFileDialog> dialog = new QFileDialog(impl_->DialogParent(), Q(title));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The program asks itself, naming every file the save writes, not only the picture.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters(names);
    const QFileInfo at(Q(proposed));
    dialog->setDirectory(at.absolutePath());
    dialog->selectFile(at.fileName());
    if (dialog->exec() == QDialog::Accepted && dialog != nullptr &&
        !dialog->selectedFiles().isEmpty()) {
      chosen = dialog->selectedFiles().front();
      filter = dialog->selectedNameFilter();
    }
    delete dialog.data();
  }
  if (chosen.isEmpty()) return {};
  // No extension typed: the chosen kind's, "(*.svg)" giving ".svg".
  if (QFileInfo(chosen).suffix().isEmpty()) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    const qsizetype end = filter.indexOf(QLatin1Char(')'), star);
    if (star >= 0 && end > star) chosen += filter.mid(star + 1, end - star - 1);
  }
  return chosen.toStdString();
}

std::string QtApp::ShowOpenDialog(const std::string& title, const std::string& folder,
                                  const std::vector<std::string>& filters) {
  QStringList names;
  for (const std::string& f : filters) names << Q(f);
  QPointer<QFileDialog> dialog = new QFileDialog(impl_->DialogParent(), Q(title), Q(folder));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters(names);
  QString chosen;
  if (dialog->exec() == QDialog::Accepted && dialog != nullptr &&
      !dialog->selectedFiles().isEmpty()) {
    chosen = dialog->selectedFiles().front();
  }
  delete dialog.data();
  return chosen.toStdString();
}

void QtApp::SetQuestionHook(std::function<int(const Question&)> hook) {
  impl_->question_hook = std::move(hook);
}

void QtApp::SetSaveDialogHook(std::function<QString(const QString& proposed)> hook) {
  impl_->save_hook = std::move(hook);
}

void QtApp::ShowHelp(const std::string& file, int32_t command, int32_t context) {
  // One viewer window for the program's life, gone before the QApplication; not modal, so the
  // caller carries on while it is up.
  Impl& d = *impl_;
  // It carries the application's icon (UseDesktopIdentity), as a top-level window of its own.
  const bool first = !d.help_window;
  if (first) d.help_window = std::make_unique<HelpWindow>();
  if (first && d.has_shell() && d.Shell().window->isVisible()) {
    // Over the main window, not at the screen's corner.
    QRect frame(QPoint(), d.help_window->size());
    frame.moveCenter(d.Shell().window->frameGeometry().center());
    d.help_window->move(frame.topLeft());
  }
  // Over a modal dialog the viewer is that dialog's own window, so the dialog does not block it
  // and the window manager keeps it above; it is a window of its own again once the dialog goes.
  HelpWindow* help = d.help_window.get();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == help) modal = nullptr;
  QWidget* owner = modal != nullptr ? modal->window() : nullptr;
  if (help->parentWidget() != owner) {
    const QPoint at = help->pos();
    help->setParent(owner, Qt::Window);
    help->move(at);
    if (owner != nullptr) {
      if (d.help_owner_watch == nullptr) {
        d.help_owner_watch = new HelpOwnerWatch(help);
      }
      owner->installEventFilter(d.help_owner_watch);
    }
  }
  help->Run(Q(file), command, context);
}

void QtApp::Announce(const std::string& text) {
  Impl& d = *impl_;
  if (!d.has_shell() || d.Shell().window == nullptr) return;
  QWidget* main = d.Shell().window;
  // A one-pixel label under the menu bar whose name is what was last said: screen readers hear
  // its name change and its alert, where Qt has no announcement of its own.
  if (d.announcer == nullptr) {
    d.announcer = new QLabel(main);
    d.announcer->setObjectName(QStringLiteral("Announcer"));
    d.announcer->setGeometry(0, 0, 1, 1);
    d.announcer->lower();
    d.announcer->show();
  }
  const QString said = Q(text);
  d.announcer->setText(said);
  d.announcer->setAccessibleName(said);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(main, said);
  QAccessible::updateAccessibility(&event);
#else
  QAccessibleEvent event(d.announcer.data(), QAccessible::Alert);
  QAccessible::updateAccessibility(&event);
#endif
}

void QtApp::ShowForm(Form& form) { impl_->Bind(form).Show(false); }

void QtApp::BindWhileWaiting(Form& form) { impl_->bind_while_waiting = &form; }

void QtApp::ShowModal(Form& form) {
  Impl& d = *impl_;
  FormBinding* main = d.mdi_form != nullptr ? d.Find(*d.mdi_form) : nullptr;
  // A dialog that the main window's load step opens (the card selection when the saved card does
  // not answer) waits for an answer, so it cannot be held like a message: the main window comes
  // up first, the messages held so far over it, then the dialog over it, and what the dialog
  // says is shown at once.
  if (d.holding_messages && form.kind() == FormKind::kDialog && main != nullptr &&
      main->top() != nullptr && (!main->top()->isVisible() || main->mapped_early())) {
    main->Show(false);
    HoldMessages(false);
    d.Bind(form).RunModal();
    d.holding_messages = true;
    return;
  }
  d.Bind(form).RunModal();
}

void QtApp::HideForm(Form& form) {
  if (FormBinding* b = impl_->Find(form)) b->Hide();
}

void QtApp::FormUnloaded(Form& form) { impl_->Dispose(form, true); }

void QtApp::FormGeometryChanged(Form& form) {
  Impl& d = *impl_;
  // A window bound ahead of its load step counts as bound here.
  const bool first = d.Find(form) == nullptr || d.bound_ahead(form);
  if (d.bound_ahead(form)) d.ClearBoundAhead();
  FormBinding& binding = d.Bind(form);
  binding.ApplyGeometry();
  // The start-up's main window, placed by the first step of its load: mapped at once, so the
  // window manager frames it while the load step fills it. It is painted at the next yield, which
  // is normally the end of start-up.
  if (first && d.holding_messages && form.kind() == FormKind::kMdiParent) binding.MapEarly();
}

Menu* QtApp::PopupMenu(Form& form, Menu& menu) { return PopupMenus(form, {&menu}); }

Menu* QtApp::PopupMenus(Form& form, const std::vector<Menu*>& menus) {
  if (menus.empty()) return nullptr;
  Menu& menu = *menus.front();
  FormBinding* binding = impl_->Find(form);
  QPointer<QMenu> owner = new QMenu(binding != nullptr ? binding->top() : nullptr);
  QMenu& popup = *owner;
  popup.setObjectName(Q(menu.name()));
  std::unordered_map<QAction*, Menu*> chosen_item;
  // Every action's menu item, submenus and the pop-up itself included, for F1.
  std::unordered_map<QAction*, Menu*> item_of{{popup.menuAction(), &menu}};
  auto* help_key = new MenuHelpKey(
      *this,
      [&item_of](QAction* a) -> Menu* {
        auto it = item_of.find(a);
        return it == item_of.end() ? nullptr : it->second;
      },
      &popup);
  popup.installEventFilter(help_key);
  std::function<void(QMenu&, Menu&)> fill = [&](QMenu& qmenu, Menu& m) {
    for (Menu* item : m.items()) {
      if (!item->visible()) continue;
      if (!item->items().empty()) {
        QMenu* sub = qmenu.addMenu(Q(item->caption()));
        sub->setObjectName(Q(item->name()));
        sub->menuAction()->setObjectName(Q(item->name()));
        sub->setEnabled(item->enabled());
        sub->installEventFilter(help_key);
        item_of[sub->menuAction()] = item;
        fill(*sub, *item);
        continue;
      }
      QAction* a = qmenu.addAction(Q(item->caption()));
      a->setObjectName(Q(item->name()));
      a->setEnabled(item->enabled());
      a->setCheckable(item->checked());
      a->setChecked(item->checked());
      chosen_item[a] = item;
      item_of[a] = item;
    }
  };
  if (menus.size() == 1) {
    fill(popup, menu);
  } else {
    for (Menu* m : menus) {
      if (m == nullptr) continue;
      QMenu* sub = popup.addMenu(Q(m->caption()));
      sub->setObjectName(Q(m->name()));
      sub->menuAction()->setObjectName(Q(m->name()));
      sub->installEventFilter(help_key);
      item_of[sub->menuAction()] = m;
      fill(*sub, *m);
    }
  }
  // From the keyboard the pointer may be anywhere: at the focused widget then.
  QPoint at = QCursor::pos();
  if (QWidget* focus = QApplication::focusWidget(); impl_->popup_at_focus && focus != nullptr) {
    at = focus->mapToGlobal(focus->rect().center());
  }
  QAction* chosen = popup.isEmpty() ? nullptr : popup.exec(at);
  if (owner == nullptr) return nullptr;  // went with its window while it was up
  delete owner.data();
  auto it = chosen_item.find(chosen);
  return it == chosen_item.end() ? nullptr : it->second;
}

void QtApp::SetFocus(Control& control) {
  auto* view = dynamic_cast<ControlView*>(control.view());
  if (view != nullptr && view->widget() != nullptr) view->widget()->setFocus(Qt::OtherFocusReason);
}

QWidget* QtApp::FormWidget(const Form& form) const {
  FormBinding* b = impl_->Find(form);
  return b != nullptr ? b->top() : nullptr;
}

QWidget* QtApp::ClientWidget(const Form& form) const {
  FormBinding* b = impl_->Find(form);
  return b != nullptr ? b->client() : nullptr;
}

QWidget* QtApp::ControlWidget(const Control& control) const {
  auto* view = dynamic_cast<ControlView*>(control.view());
  return view != nullptr ? view->widget() : nullptr;
}

QAction* QtApp::MenuAction(const Menu& menu) const {
  auto* view = dynamic_cast<MenuView*>(menu.view());
  return view != nullptr ? view->action() : nullptr;
}

void QtApp::FlushPainting() {
  for (PictureWidget* p : impl_->pictures) {
    if (p->dirty()) p->Flush();
  }
}

const QImage* QtApp::PictureImage(const Picture& picture) const {
  auto* view = dynamic_cast<ControlView*>(picture.view());
  if (view == nullptr || view->picture() == nullptr) return nullptr;
  return &view->picture()->image();
}

void QtApp::SetPrinterDialogHook(std::function<bool(QPrinter&)> hook) {
  impl_->printer_hook = std::move(hook);
}

void QtApp::SetClockForTest(std::function<int64_t()> now_ns) {
  impl_->clock = std::move(now_ns);
  impl_->last_yield_ns = INT64_MIN / 2;
}

}  // namespace tk::qt
