// Print and help on the Qt backend (offscreen): PDF pages, the help window, F1 in the menus.

#include <gtest/gtest.h>
#include <sys/stat.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest/QTest>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/statistics.h"
#include "core/channels.h"
#include "core/fake_clock.h"
#include "core/program.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "plots/statistics_panel.h"
#include "plots/time_plot.h"
#include "program/qt_program_fixture.h"
#include "program_rig.h"
#include "toolkit/qt/help_window.h"
#include "toolkit_qt/box_closer.h"
#include "toolkit_qt/qt_test_env.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_log_setup.h"
#include "ui/frm_noise.h"
#include "ui/frm_port.h"
#include "ui/frm_usb_debug.h"
#include "ui/frm_usb_select.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_export.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"
#include "ui/version.h"

namespace {

using tk::qt::HelpWindow;

tk::qt::QtApp& app() { return TestApp(); }

HelpWindow* FindHelpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* h = dynamic_cast<HelpWindow*>(w)) return h;
  }
  return nullptr;
}

// Copies the project's help topics into `folder`.
void CopyHelp(const QString& folder) {
  QDir().mkpath(folder);
  const QDir source(QStringLiteral(ZE_SOURCE_HELP_DIR));
  for (const QString& f : source.entryList(QDir::Files)) {
    ASSERT_TRUE(QFile::copy(source.filePath(f), QDir(folder).filePath(f))) << f.toStdString();
  }
}

class QtPrintHelpTest : public QtProgramTest {
 protected:
  void SetUp() override {
    QtProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(closer_.texts.empty()) << closer_.texts[0];
  }
  void TearDown() override {
    app().SetPrinterDialogHook(nullptr);
    if (HelpWindow* h = FindHelpWindow()) h->close();
    QtProgramTest::TearDown();
  }

  // Prints through the main window's command into a PDF; its page count, -1 without a file.
  int PrintToPdfPages() {
    const QString pdf = dir_.filePath(QStringLiteral("plots.pdf"));
    QFile::remove(pdf);
    app().SetPrinterDialogHook([pdf](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    main_window().mnuPrint.Click();
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(f.readAll().count("/Type /Page\n"));
  }
};

TEST_F(QtPrintHelpTest, PrintsOnePdfPagePerVisiblePlotWindow) {
  struct Case {
    const char* spectrum;
    int pages;
  };
  const Case cases[] = {{"off", 1}, {"on", 2}, {"off", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spectrum);
    if (std::string(c.spectrum) == "on") {
      main_window().mnuFFTon.Click();
    } else {
      main_window().mnuFFToff.Click();
    }
    Pump();
    EXPECT_EQ(PrintToPdfPages(), c.pages);
    EXPECT_TRUE(closer_.texts.empty());
  }
}

// Runs a command line tool and gives its standard output; empty if it did not run.
QString ToolOutput(const QString& tool, const QStringList& args) {
  QProcess process;
  process.start(tool, args);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The images pdfimages (poppler-utils) lists in a PDF: width and height of each.
std::vector<QSize> PdfImages(const QString& pdf) {
  const QString list = ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  EXPECT_TRUE(list.startsWith(QStringLiteral("page")))
      << "pdfimages -list gave: " << list.toStdString();
  std::vector<QSize> sizes;
  const QStringList lines = list.split('\n', Qt::SkipEmptyParts);
  for (qsizetype i = 2; i < lines.size(); ++i) {  // two header lines
    const QStringList cols = lines[i].simplified().split(' ');
    if (cols.size() > 4) sizes.emplace_back(cols[3].toInt(), cols[4].toInt());
  }
  return sizes;
}

// A full 32768-sample trace with its statistics, printed: every frame, label, tick, grid line
// and trace segment reaches the PDF as vector paths and text, not as a picture of the window.
TEST_F(QtPrintHelpTest, PrintedTimePlotIsVectorsAndText) {
  ui::mdiAnalyzer& w = main_window();
  w.PlotLength(32768);
  ProgramState& s = p_->state;
  const ChannelInfo& channel = s.ChannelTable[static_cast<size_t>(s.InputSelect)];
  for (int32_t i = 1; i <= 32768; ++i) {
    const int32_t code =
        2048 + static_cast<int32_t>(std::lround(900 * std::sin(i * 0.0021) + (i % 7) * 9));
    s.CodeBuf[static_cast<size_t>(i)] = code;
    s.ValueBuf[static_cast<size_t>(i - 1)] =
        static_cast<float>(code - channel.offset) * channel.scale;
  }
  s.PlotCount = 32768;
  ReplotSamples(*p_);
  int32_t n = 32768;
  UpdateStatistics(*p_, n);
  Pump();
  ui::frmData& data = ui::Handlers(forms::WindowsOf(*p_).frmData());
  const std::string average = data.lblAverage.caption();
  const std::string rms = data.lblRMS.caption();
  ASSERT_GT(data.pic1.ops().size(), 32768u);

  ASSERT_EQ(PrintToPdfPages(), 1);
  EXPECT_TRUE(closer_.texts.empty());
  const QString pdf = dir_.filePath(QStringLiteral("plots.pdf"));
  const qint64 bytes = QFileInfo(pdf).size();
  RecordProperty("pdf_bytes", static_cast<int>(bytes));
  std::printf("32768-sample time plot page: %lld bytes\n", static_cast<long long>(bytes));
  EXPECT_LT(bytes, 1000000);

  // The largest picture a page may hold is the size of the stop button's face (27 x 27).
  for (const QSize& size : PdfImages(pdf)) {
    EXPECT_LE(size.width(), 27) << size.width() << " x " << size.height();
    EXPECT_LE(size.height(), 27) << size.width() << " x " << size.height();
  }
  const QString text = ToolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  std::vector<std::string> expected = {"Statistics", average, rms, "32768", "16384", "8192"};
  for (int i = 0; i <= 8; ++i) expected.push_back(data.lblYscale(i).caption());
  for (const std::string& e : expected) {
    EXPECT_TRUE(text.contains(QString::fromStdString(e))) << e << " in\n" << text.toStdString();
  }
}

// The printer dialog's file output proposes the working directory and a name from the device and
// the date, where the logs and the settings are.
TEST_F(QtPrintHelpTest, PrintToFileProposesTheDeviceAndDateInTheWorkingDirectory) {
  QString proposed;
  bool seen = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // Choosing the file output (the last printer) keeps the proposal.
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
      printers->setCurrentIndex(printers->count() - 1);
    }
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
      proposed = name->text();
    }
    seen = true;
    dialog->reject();
  });
  poll.start();
  main_window().mnuPrint.Click();
  poll.stop();
  ASSERT_TRUE(seen) << "the printer dialog came up";
  const QString expected =
      QDir(dir_.path())
          .absoluteFilePath(QStringLiteral("QV7730-") + QDate::currentDate().toString(Qt::ISODate) +
                            ".pdf");
  EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(expected).absolutePath());
  EXPECT_EQ(QFileInfo(proposed).fileName(), QFileInfo(expected).fileName());
  EXPECT_EQ(closer_.texts, std::vector<std::string>{"Error Printing"});
}

// Ctrl+S in the time plot window saves its picture: an SVG of paths and text, or a PNG of the
// window's size, with the samples beside it.
TEST_F(QtPrintHelpTest, CtrlSSavesTheTimePlotAsSvgOrPng) {
  ui::mdiAnalyzer& w = main_window();
  w.PlotLength(2048);
  ProgramState& s = p_->state;
  for (int32_t i = 1; i <= 2048; ++i) {
    s.CodeBuf[static_cast<size_t>(i)] = 2048 + static_cast<int32_t>(600 * std::sin(i * 0.01));
  }
  s.PlotCount = 2048;
  ReplotSamples(*p_);
  Pump();
  ui::frmData& data = ui::Handlers(forms::WindowsOf(*p_).frmData());
  QWidget* window = app().FormWidget(data);
  ASSERT_NE(window, nullptr);
  // The second save writes plot.txt again: replacing it is what the test means.
  app().SetQuestionHook([](const tk::Question&) { return 0; });
  for (const char* name : {"plot.svg", "plot.png"}) {
    SCOPED_TRACE(name);
    const QString path = dir_.filePath(QString::fromLatin1(name));
    app().SetSaveDialogHook([&](const QString&) { return path; });
    QApplication::setActiveWindow(app().FormWidget(main_window()));
    window->setFocus();
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    Pump();
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("plot.txt"))));
    EXPECT_TRUE(closer_.texts.empty()) << closer_.texts[0];
    if (QFileInfo(path).suffix() == QStringLiteral("png")) {
      EXPECT_EQ(QImage(path).size(), app().ClientWidget(data)->size());
      continue;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&f);
    int paths = 0;
    QStringList texts;
    while (!svg.atEnd()) {
      if (svg.readNext() != QXmlStreamReader::StartElement) continue;
      if (svg.name() == QStringLiteral("path") || svg.name() == QStringLiteral("polyline")) {
        ++paths;
      }
      if (svg.name() == QStringLiteral("text")) texts << svg.readElementText();
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_GT(paths, 10);
    const QString all = texts.join(QLatin1Char(' '));
    for (const char* label : {"Statistics", "2048", "1024", "Average"}) {
      EXPECT_TRUE(all.contains(QString::fromLatin1(label))) << label << " in " << all.toStdString();
    }
  }
}

// A FIFO named as the print file: the window thread never opens it (it would wait there for a
// reader for good, deaf to SIGTERM); the print is refused with the file and the reason.
TEST_F(QtPrintHelpTest, PrintToAFifoIsRefusedWithoutBlocking) {
  const QString fifo = dir_.filePath(QStringLiteral("plots.pdf"));
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
  app().SetPrinterDialogHook([fifo](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fifo);
    return true;
  });
  main_window().mnuPrint.Click();
  ASSERT_EQ(closer_.texts.size(), 1u);
  EXPECT_EQ(closer_.texts[0].rfind("Error Printing", 0), 0u) << closer_.texts[0];
  EXPECT_NE(closer_.texts[0].find(fifo.toStdString() + ": It is a named pipe (FIFO)"),
            std::string::npos)
      << closer_.texts[0];
}

// The printed file as pdfinfo reads it: the program and its version as Creator, the page size
// from the locale's paper settings, and a caption line naming the window, the device and the
// date under each window.
TEST_F(QtPrintHelpTest, PrintedPdfNamesItsProgramPaperAndContents) {
  const QString pdf = dir_.filePath(QStringLiteral("plots.pdf"));
  ASSERT_EQ(PrintToPdfPages(), 1);
  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_FALSE(info.isEmpty()) << "pdfinfo (poppler-utils) did not run";
  EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Zephrin Evaluation ") +
                            QString::fromStdString(ui::VersionText()) + QLatin1Char('\n')))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << "the C locale's paper\n"
                                                     << info.toStdString();
  const std::string device = p_->state.DeviceModel;
  const QString text = ToolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  const std::string caption = ui::Handlers(forms::WindowsOf(*p_).frmData()).caption();
  for (const std::string& e :
       {caption, device, QDate::currentDate().toString(Qt::ISODate).toStdString()}) {
    EXPECT_TRUE(text.contains(QString::fromStdString(e))) << e << " in\n" << text.toStdString();
  }
}

// LC_PAPER of a Letter country gives a Letter page. The locale is compiled into a folder of the
// test's own (LOCPATH), as the machine may have none installed.
TEST(LocalePaper, LetterLocaleGivesLetterPaper) {
  QTemporaryDir locales;
  ASSERT_TRUE(locales.isValid());
  QProcess make;
  make.start(QStringLiteral("localedef"),
             {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
              QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("en_US.UTF-8"))});
  if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit ||
      !QFileInfo::exists(locales.filePath(QStringLiteral("en_US.UTF-8")))) {
    GTEST_SKIP() << "localedef could not compile en_US.UTF-8 here";
  }
  const QByteArray old_locpath = qgetenv("LOCPATH");
  const QByteArray old_paper = qgetenv("LC_PAPER");
  const QByteArray old_all = qgetenv("LC_ALL");
  qputenv("LOCPATH", locales.path().toLocal8Bit());
  qputenv("LC_PAPER", "en_US.UTF-8");
  qunsetenv("LC_ALL");
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // glibc keeps the LOCPATH list newlocale parsed for the life of the process.
  __lsan_disable();
#endif
#endif
  const QPageSize letter = tk::qt::QtApp::LocalePaperSize();
  qputenv("LC_PAPER", "C");
  const QPageSize c_paper = tk::qt::QtApp::LocalePaperSize();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  __lsan_enable();
#endif
#endif
  auto restore = [](const char* name, const QByteArray& value) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  };
  restore("LOCPATH", old_locpath);
  restore("LC_PAPER", old_paper);
  restore("LC_ALL", old_all);
  EXPECT_EQ(letter.id(), QPageSize::Letter) << letter.name().toStdString();
  EXPECT_EQ(c_paper.id(), QPageSize::A4) << c_paper.name().toStdString();
}

// A model name from the settings file with "../" in it proposes a print file in the working
// folder.
TEST(PrintFileName, StaysInTheWorkingFolder) {
  for (const char* model : {"../../tmp/evil", "..", "a/b", ""}) {
    const QFileInfo proposed(tk::qt::QtApp::PrintFileFor(model));
    EXPECT_EQ(proposed.absolutePath(), QDir::current().absolutePath()) << model;
    EXPECT_FALSE(proposed.fileName().startsWith(QLatin1Char('.'))) << model;
  }
}

// A saved picture as viewers read it: the SVG's size is the window's at the screen's logical
// resolution (a 1584-pixel window is 1584 CSS pixels wide, not 558.8 mm at 72 dpi), and both
// pictures carry the window's caption, the device, the unit, the date and the program.
TEST_F(QtPrintHelpTest, SavedPicturesHaveTheScreensSizeAndSayWhatTheyShow) {
  ui::frmData& data = ui::Handlers(forms::WindowsOf(*p_).frmData());
  QWidget* client = app().ClientWidget(data);
  ASSERT_NE(client, nullptr);
  const double dpi = client->screen()->logicalDotsPerInchX();
  const std::string caption = data.caption();
  const std::string device = p_->state.DeviceModel;
  const std::string unit = SelectedChannel(p_->state)->units;
  const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
  const std::string program = "Zephrin Evaluation " + ui::VersionText();
  app().SetQuestionHook([](const tk::Question&) { return 0; });
  for (const char* name : {"shown.svg", "shown.png"}) {
    SCOPED_TRACE(name);
    const QString path = dir_.filePath(QString::fromLatin1(name));
    app().SetSaveDialogHook([&](const QString&) { return path; });
    ui::SavePlotWindow(*p_, false);
    ASSERT_TRUE(QFileInfo::exists(path));
    std::string description;
    if (QFileInfo(path).suffix() == QStringLiteral("png")) {
      const QImage png(path);
      EXPECT_EQ(png.text(QStringLiteral("Title")).toStdString(), caption);
      EXPECT_EQ(png.text(QStringLiteral("Software")).toStdString(), program);
      EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, dpi, 0.5);
      description = png.text(QStringLiteral("Description")).toStdString();
    } else {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      QXmlStreamReader svg(&f);
      std::string title;
      while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement) continue;
        if (svg.name() == QStringLiteral("svg")) {
          const QString width = svg.attributes().value(QStringLiteral("width")).toString();
          ASSERT_TRUE(width.endsWith(QStringLiteral("mm"))) << width.toStdString();
          EXPECT_NEAR(width.chopped(2).toDouble() / 25.4 * dpi, client->width(), 1.0)
              << width.toStdString() << " for " << client->width() << " px at " << dpi << " dpi";
        }
        if (svg.name() == QStringLiteral("title")) title = svg.readElementText().toStdString();
        if (svg.name() == QStringLiteral("desc")) {
          description = svg.readElementText().toStdString();
        }
      }
      EXPECT_EQ(title, caption);
    }
    for (const std::string& e : {device, unit, today, program}) {
      EXPECT_NE(description.find(e), std::string::npos) << e << " in " << description;
    }
  }
}

TEST_F(QtPrintHelpTest, CancelledPrinterDialogShowsErrorPrinting) {
  app().SetPrinterDialogHook([](QPrinter&) { return false; });
  main_window().mnuPrint.Click();
  EXPECT_EQ(closer_.texts, std::vector<std::string>{"Error Printing"});
}

TEST_F(QtPrintHelpTest, HelpCommandOpensTheContentsWithTheSearchBox) {
  main_window().mnuHelp.Click();
  Pump();
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->CurrentTopic(), "index.html");
  EXPECT_EQ(help->book().folder, QCoreApplication::applicationDirPath() + "/help");
  EXPECT_TRUE(help->search_box()->isEnabled());
  // Every topic of the contents is listed, the contents page first and selected.
  QListWidget* list = help->topic_list();
  ASSERT_GT(list->count(), 10);
  EXPECT_EQ(list->count(), static_cast<int>(help->book().topics.size()));
  EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), "index.html");
  EXPECT_EQ(list->currentRow(), 0);

  // The search narrows the list; choosing a found topic opens it.
  help->search_box()->setText(QStringLiteral("udev plugdev"));
  ASSERT_GE(list->count(), 1);
  std::vector<std::string> found;
  for (int i = 0; i < list->count(); ++i) {
    found.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
  }
  EXPECT_NE(std::find(found.begin(), found.end(), "usb-adapter.html"), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), "spectrum.html"), found.end());
  list->setCurrentRow(0);
  EXPECT_EQ(help->CurrentTopic().toStdString(), found[0]);
  help->search_box()->setText(QStringLiteral("no-such-word-anywhere"));
  EXPECT_EQ(list->count(), 0);
}

// The context numbers the menu items carry, each with the topic that answers it.
struct ContextTopic {
  int32_t context;
  const char* topic;
};
const ContextTopic kContextTopics[] = {
    {14, "interface.html"}, {4, "parallel-port.html"}, {15, "usb-adapter.html"},
    {16, "devices.html"},   {3, "plot-scaling.html"},  {8, "temperature.html"},
    {10, "self-test.html"}, {17, "printing.html"},
};

TEST_F(QtPrintHelpTest, ContextNumbersOpenTheirTopics) {
  const std::string file =
      (QCoreApplication::applicationDirPath() + "/ZephrinEval.HLP").toStdString();
  for (const ContextTopic& c : kContextTopics) {
    SCOPED_TRACE(c.context);
    app().ShowHelp(file, tk::qt::kHelpContext, c.context);
    HelpWindow* help = FindHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->CurrentTopic().toStdString(), c.topic);
    EXPECT_TRUE(help->browser()->toPlainText().size() > 200);
    const QListWidgetItem* selected = help->topic_list()->currentItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->data(Qt::UserRole).toString().toStdString(), c.topic);
  }
  // A number no topic answers opens the contents.
  app().ShowHelp(file, tk::qt::kHelpContext, 9999);
  EXPECT_EQ(FindHelpWindow()->CurrentTopic(), "index.html");
}

// F1 on a highlighted menu item: the item's topic, else its parent's, else the contents.
TEST_F(QtPrintHelpTest, F1OnAHighlightedMenuItemOpensItsTopic) {
  ui::mdiAnalyzer& w = main_window();
  QMenuBar* bar = app().FormWidget(w)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  struct Case {
    tk::Menu* menu;  // open this menu of the bar (null: highlight `item` on the bar itself)
    tk::Menu* item;  // highlighted (null: none)
    const char* topic;
  };
  const Case cases[] = {
      {&w.mnuInterface, &w.mnuPort, "parallel-port.html"},
      {&w.mnuInterface, &w.mnuUSB, "usb-adapter.html"},
      {&w.mnuInterface, nullptr, "interface.html"},
      {&w.mnuDevice, w.DeviceItem("QV7790"), "devices.html"},  // no context of its own: its menu's
      {&w.mnuFFT, &w.mnuFFTon, "index.html"},                  // none up the tree: the contents
      {nullptr, &w.mnuReadTemp, "temperature.html"},
      {nullptr, &w.mnuTest, "self-test.html"},
      {nullptr, &w.mnuPrint, "printing.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item != nullptr ? c.item->name() : c.menu->name());
    if (HelpWindow* h = FindHelpWindow()) h->ShowTopic(QStringLiteral("files.html"));
    QObject* target = bar;
    if (c.menu != nullptr) {
      auto* menu = qobject_cast<QMenu*>(app().MenuAction(*c.menu)->menu());
      ASSERT_NE(menu, nullptr);
      menu->popup(QPoint(10, 10));
      Pump();
      if (c.item != nullptr) menu->setActiveAction(app().MenuAction(*c.item));
      target = menu;
    } else {
      bar->setActiveAction(app().MenuAction(*c.item));
    }
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(target, &f1);
    Pump();
    HelpWindow* help = FindHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentTopic().toStdString(), c.topic);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus close";
  }
}

// F1 typed while a menu bar title is highlighted, its menu closed: that title's topic, though the
// window's own F1 (which the key reaches first) would answer with the contents. The same with the
// keyboard on the bar and with the focus left in the window; a submenu item keeps its own topic.
struct BarItemTopic {
  const char* item;  // the menu bar title highlighted (its menu closed), or the item in its menu
  const char* menu;  // the open menu holding `item`, or null for a title on the bar
  const char* topic;
  bool focus_on_bar = true;  // else the focus stays on a box of the window
};
void PrintTo(const BarItemTopic& c, std::ostream* os) {
  *os << c.item << (c.focus_on_bar ? "" : " focus in window");
}

class F1OnTheMenuBarTest : public QtPrintHelpTest,
                           public testing::WithParamInterface<BarItemTopic> {};

TEST_P(F1OnTheMenuBarTest, OpensTheHighlightedItemsTopic) {
  const BarItemTopic& c = GetParam();
  QWidget* main = app().FormWidget(main_window());
  auto* bar = main->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  if (HelpWindow* h = FindHelpWindow()) h->ShowTopic(QStringLiteral("files.html"));
  QApplication::setActiveWindow(main);
  if (c.focus_on_bar) {
    bar->setFocus(Qt::MenuBarFocusReason);  // as Alt leaves it
  } else {
    app().ControlWidget(main_window().txtLoopDelay)->setFocus();
  }
  QWidget* target = bar;
  QAction* title = nullptr;
  for (QAction* a : bar->actions()) {
    if (a->objectName() == QLatin1String(c.menu != nullptr ? c.menu : c.item)) title = a;
  }
  ASSERT_NE(title, nullptr);
  if (c.menu == nullptr) {
    QMouseEvent hover(QEvent::MouseMove, QPointF(bar->actionGeometry(title).center()),
                      bar->mapToGlobal(QPointF(bar->actionGeometry(title).center())), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &hover);
    ASSERT_EQ(bar->activeAction(), title);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "highlighted, not opened";
  } else {
    QMenu* menu = title->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(10, 10));
    Pump();
    for (QAction* a : menu->actions()) {
      if (a->objectName() == QLatin1String(c.item)) menu->setActiveAction(a);
    }
    ASSERT_NE(menu->activeAction(), nullptr);
    target = menu;
  }
  if (c.menu == nullptr) ASSERT_EQ(bar->hasFocus(), c.focus_on_bar);
  QTest::keyClick(target == bar ? QApplication::focusWidget() : target, Qt::Key_F1);
  Pump();
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->CurrentTopic().toStdString(), c.topic);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus close";
}

INSTANTIATE_TEST_SUITE_P(Items, F1OnTheMenuBarTest,
                         testing::Values(BarItemTopic{"mnuInterface", nullptr, "interface.html"},
                                         BarItemTopic{"mnuDevice", nullptr, "devices.html"},
                                         BarItemTopic{"mnuReadTemp", nullptr, "temperature.html"},
                                         BarItemTopic{"mnuTest", nullptr, "self-test.html"},
                                         BarItemTopic{"mnuPrint", nullptr, "printing.html"},
                                         BarItemTopic{"mnuReadTemp", nullptr, "temperature.html",
                                                      false},
                                         BarItemTopic{"mnuUSB", "mnuInterface", "usb-adapter.html"},
                                         BarItemTopic{"mnuFFT", nullptr, "spectrum.html"}),
                         [](const testing::TestParamInfo<BarItemTopic>& info) {
                           return std::string(info.param.item) +
                                  (info.param.focus_on_bar ? "" : "FocusInWindow");
                         });

// F1 anywhere else: the topic of the window with the focus (the time plot's is plot scaling, a
// dialog's its own), the contents where the window has none.
TEST_F(QtPrintHelpTest, F1OpensTheFocusedWindowsTopic) {
  ui::mdiAnalyzer& w = main_window();
  QWidget* main = app().FormWidget(w);
  QApplication::setActiveWindow(main);
  struct Case {
    QWidget* focus;
    const char* topic;
  };
  const Case cases[] = {
      {app().FormWidget(forms::WindowsOf(*p_).frmData()), "plot-scaling.html"},
      {app().ControlWidget(w.txtLoopDelay), "index.html"},
  };
  for (const Case& c : cases) {
    if (HelpWindow* h = FindHelpWindow()) h->ShowTopic(QStringLiteral("files.html"));
    QApplication::setActiveWindow(main);
    c.focus->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    Pump();
    HelpWindow* help = FindHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->CurrentTopic().toStdString(), c.topic) << c.focus->objectName().toStdString();
  }
}

// The same in a right-click pop-up: the time plot's "Plot Y Scale" menu carries its own topic.
TEST_F(QtPrintHelpTest, F1InAPopUpMenuOpensItsTopic) {
  ui::mdiAnalyzer& w = main_window();
  if (HelpWindow* h = FindHelpWindow()) h->ShowTopic(QStringLiteral("files.html"));
  bool sent = false;
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (popup == nullptr) return;
    for (QAction* a : popup->actions()) {
      if (a->objectName() == QStringLiteral("mnuScaleHalf")) popup->setActiveAction(a);
    }
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(popup, &f1);
    sent = true;
  });
  tk::Menu* chosen = app().PopupMenu(w, w.mnuDataYScale);
  ASSERT_TRUE(sent) << "the pop-up was up";
  EXPECT_EQ(chosen, nullptr) << "F1 closes the pop-up without choosing";
  Pump();
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->CurrentTopic().toStdString(), "plot-scaling.html");
}

TEST(HelpWindowTest, MissingHelpFolderSaysWhereItLooked) {
  QTemporaryDir dir;
  const QString nowhere = dir.filePath(QStringLiteral("not-installed/help"));
  HelpWindow help;
  help.Open({nowhere});
  EXPECT_TRUE(help.book().folder.isEmpty());
  EXPECT_EQ(help.CurrentTopic(), QString());
  EXPECT_EQ(help.topic_list()->count(), 0);
  EXPECT_FALSE(help.search_box()->isEnabled());
  const QString shown = help.browser()->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("not found"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(nowhere)) << shown.toStdString();
  // Nothing to show for the commands either, and no crash.
  EXPECT_FALSE(help.ShowContext(4));
  help.ShowContents();
  EXPECT_EQ(help.CurrentTopic(), QString());

  // Installed afterwards: the next opening finds it.
  CopyHelp(nowhere);
  help.Open({nowhere});
  EXPECT_EQ(help.book().folder, nowhere);
  EXPECT_TRUE(help.ShowContext(4));
  EXPECT_EQ(help.CurrentTopic(), "parallel-port.html");
}

// The program's help file names its folder; the topics are found beside the program (a build)
// or in the data folder of the prefix the program is installed in, wherever that was moved.
TEST(HelpWindowTest, HelpFileMapsToTheBuildOrInstalledHelpFolder) {
  QTemporaryDir root;
  const QString bin = root.filePath(QStringLiteral("bin"));
  QDir().mkpath(bin);
  const QString hlp = bin + QStringLiteral("/ZephrinEval.hlp");
  const QString installed =
      QDir::cleanPath(bin + QStringLiteral("/") + QStringLiteral(ZE_TEST_HELP_FROM_BIN));
  const QString beside = bin + QStringLiteral("/help");

  const QStringList folders = tk::qt::HelpFolders(hlp);
  ASSERT_GE(folders.size(), 2);
  EXPECT_EQ(folders[0], beside);
  EXPECT_EQ(folders[1], installed);

  CopyHelp(installed);
  EXPECT_EQ(tk::qt::HelpBook::Load(folders).folder, installed);
  CopyHelp(beside);
  EXPECT_EQ(tk::qt::HelpBook::Load(folders).folder, beside) << "the build's own help first";
}

// The project's topics: each declares the contexts it answers once, and every topic is in the
// contents with a title.
TEST(HelpWindowTest, ProjectHelpBookIsComplete) {
  const tk::qt::HelpBook book = tk::qt::HelpBook::Load({QStringLiteral(ZE_SOURCE_HELP_DIR)});
  ASSERT_FALSE(book.folder.isEmpty());
  for (const ContextTopic& c : kContextTopics) {
    auto it = book.contexts.find(c.context);
    ASSERT_NE(it, book.contexts.end()) << c.context;
    EXPECT_EQ(it->second.toStdString(), c.topic);
  }
  EXPECT_EQ(book.contexts.size(), std::size(kContextTopics));
  const QStringList files =
      QDir(QStringLiteral(ZE_SOURCE_HELP_DIR)).entryList({QStringLiteral("*.html")}, QDir::Files);
  EXPECT_EQ(book.topics.size(), static_cast<size_t>(files.size())) << "a topic not in the contents";
  for (const tk::qt::HelpTopic& t : book.topics) {
    EXPECT_FALSE(t.title.isEmpty()) << t.file.toStdString();
    EXPECT_GT(t.text.size(), 300) << t.file.toStdString();
  }
}

// The desktop entry and the icon the windows carry.
TEST(DesktopTest, WindowsBelongToTheDesktopEntryAndCarryTheIcon) {
  tk::qt::UseDesktopIdentity();
  EXPECT_EQ(QGuiApplication::desktopFileName(), "zephrin-eval");
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
  // A help window opened now shows it as well.
  app().ShowHelp("/nowhere/ZephrinEval.hlp", tk::qt::kHelpFinder, 0);
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowIcon().cacheKey(), icon.cacheKey());
  help->close();
}

// F1 in a dialog: its own topic, the viewer over the dialog (the dialog's own window, so that the
// modal dialog does not block it), and a window of its own again once the dialog has gone.
struct DialogTopic {
  const char* name;
  std::function<tk::Form&(Program&)> form;
  const char* topic;
};
void PrintTo(const DialogTopic& c, std::ostream* os) { *os << c.name; }

class F1InADialogTest : public QtPrintHelpTest, public testing::WithParamInterface<DialogTopic> {};

TEST_P(F1InADialogTest, OpensItsTopicAboveIt) {
  tk::Form& form = GetParam().form(*p_);
  if (HelpWindow* h = FindHelpWindow()) h->ShowTopic(QStringLiteral("files.html"));
  QString topic;
  bool over_dialog = false;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = app().FormWidget(form);
    QApplication::setActiveWindow(dialog);
    QWidget* focus = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
    QTest::keyClick(focus, Qt::Key_F1);
    Pump();
    if (HelpWindow* help = FindHelpWindow()) {
      topic = help->CurrentTopic();
      over_dialog = help->parentWidget() == dialog && help->isWindow();
      shown = help->isVisible();
    }
    QApplication::setActiveWindow(dialog);  // back from the viewer, as the user goes
    QTest::keyClick(dialog, Qt::Key_Escape);
    if (form.visible()) form.Hide();  // never a test left waiting on its dialog
  });
  form.ShowModal();
  Pump();
  EXPECT_EQ(topic.toStdString(), GetParam().topic);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(over_dialog);
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->parentWidget(), nullptr) << "its own window once the dialog is gone";
  EXPECT_TRUE(help->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, F1InADialogTest,
    testing::Values(
        DialogTopic{"frmPort",
                    [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmPort(); },
                    "parallel-port.html"},
        DialogTopic{"frmLogSetup",
                    [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmLogSetup(); },
                    "logging.html"},
        DialogTopic{"frmUSBselect",
                    [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmUSBselect(); },
                    "usb-adapter.html"},
        DialogTopic{"frmUSBdebug",
                    [](Program& p) -> tk::Form& { return forms::WindowsOf(p).frmUSBdebug(); },
                    "debug-console.html"}),
    [](const testing::TestParamInfo<DialogTopic>& info) { return std::string(info.param.name); });

// F1 with the focus on the spectrum: the spectrum's topic.
TEST_F(QtPrintHelpTest, F1InTheSpectrumWindowOpensItsTopic) {
  main_window().mnuFFTon.Click();
  Pump();
  QApplication::setActiveWindow(app().FormWidget(main_window()));
  app().ControlWidget(ui::Handlers(forms::WindowsOf(*p_).frmFFT()).pic1)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  Pump();
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->CurrentTopic().toStdString(), "spectrum.html");
}

// F1 with the focus on a noise plot: the topic that says how to read it.
struct NoiseTopic {
  const char* name;
  void (*show)(Program& p, ui::NoiseInput input);
  tk::Picture& (*picture)(Program& p);
  const char* topic;
};

class F1InANoiseWindowTest : public QtPrintHelpTest,
                             public testing::WithParamInterface<NoiseTopic> {};

TEST_P(F1InANoiseWindowTest, OpensItsTopic) {
  ui::NoiseInput input;
  for (int i = 0; i < 4096; ++i) input.values.push_back(static_cast<float>((i * 7919) % 101));
  input.period_s = 0.01;
  input.source = "test";
  GetParam().show(*p_, std::move(input));
  Pump();
  QApplication::setActiveWindow(app().FormWidget(main_window()));
  app().ControlWidget(GetParam().picture(*p_))->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  Pump();
  HelpWindow* help = FindHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->CurrentTopic().toStdString(), GetParam().topic);
}

INSTANTIATE_TEST_SUITE_P(Windows, F1InANoiseWindowTest,
                         testing::Values(NoiseTopic{"frmDensity", &ui::ShowNoiseDensity,
                                                    [](Program& p) -> tk::Picture& {
                                                      return forms::WindowsOf(p).frmDensity().pic1;
                                                    },
                                                    "noise-density.html"},
                                         NoiseTopic{"frmAllan", &ui::ShowAllanDeviation,
                                                    [](Program& p) -> tk::Picture& {
                                                      return forms::WindowsOf(p).frmAllan().pic1;
                                                    },
                                                    "allan-deviation.html"}),
                         [](const testing::TestParamInfo<NoiseTopic>& info) {
                           return std::string(info.param.name);
                         });

// An SVG keeps no clipping of its own: drawing that lies outside the time plot's picture (here a
// red cross far past its scale) must end at the picture's edge, as on the screen, and never reach
// the labels around it.
TEST_F(QtPrintHelpTest, SvgHasNoDrawingOutsideThePlotsPicture) {
  ui::frmData& data = ui::Handlers(forms::WindowsOf(*p_).frmData());
  tk::Picture& pic = data.pic1;
  const float w = pic.scale_width(), h = pic.scale_height();
  const tk::Rgb red = tk::RGB(255, 0, 0);
  pic.DrawLine(-w, -h, 2 * w, 2 * h, red);
  pic.DrawLine(-w, 2 * h, 2 * w, -h, red);
  pic.DrawLine(-w, h / 2, 2 * w, h / 2, red);
  Pump();
  QWidget* client = app().ClientWidget(data);
  QWidget* picture = app().ControlWidget(pic);
  ASSERT_NE(client, nullptr);
  ASSERT_NE(picture, nullptr);
  const QRect area(picture->mapTo(client, QPoint(0, 0)), picture->size());
  const std::string svg = app().FormImage(data, tk::ImageFormat::kSvg);
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  ASSERT_TRUE(renderer.isValid());
  QImage image(client->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    renderer.render(&painter);
  }
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < 200 || c.green() > 80 || c.blue() > 80) continue;
      // A pixel of slack for the stroke's antialiased edge at the cut.
      (area.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, area.width());  // the cross is there
  EXPECT_EQ(outside, 0) << "red pixels outside the picture " << area.x() << "," << area.y() << " "
                        << area.width() << "x" << area.height();
}

}  // namespace
