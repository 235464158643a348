// The plot window under the mouse: zoom with a dragged rectangle and the wheel, pan, reset by
// double-click and Display > Plot, the cursor's readout in the status bar; and the window
// exported as a PNG picture.
#include <sys/resource.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <csignal>

#include "app/commands.h"
#include "display/plot_view.h"
#include "gui/form_plot.h"
#include "gui/qt_drawing_surface.h"
#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiPlotTest : public DesktopTest {
    Q_OBJECT
  public:
    GuiPlotTest() : DesktopTest(kMessages | kFiles) {}

  private slots:
    void init() {
        Start();
        RunToEnd("mnuSimulate");
        NoMessages();
        QVERIFY(Plot()->isVisible());
        QVERIFY(View().Mapped());
    }

    void DraggedRectangleZoomsAndDoubleClickResets();
    void WheelZoomsAboutTheCursorAndMiddleButtonPans();
    void ReadoutFollowsThePointer();
    void PngIsTheWindowAndAFailedWriteKeepsTheOldFile();
    void PrintWithoutAPrinterAndCopySayWhatHappened();

  private:
    FormPlot* Plot() { return Main().Plot(); }
    const PlotView& View() { return State().plotView; }
    const PlotLimits& Limits() { return State().formOption.Limits; }
    PlotPoint DataAt(QPoint p) { return View().ToData({double(p.x()), double(p.y())}); }
    void Wheel(QPoint at, int angle) {
        QWheelEvent event(QPointF(at), Plot()->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Plot(), &event);
    }
};

void GuiPlotTest::DraggedRectangleZoomsAndDoubleClickResets() {
    QCOMPARE(View().Width(), Plot()->width());  // the view is sized like the window
    const DataRange own = View().Shown();
    const QPoint from(150, 120), to(400, 330);
    const PlotPoint a = DataAt(from), b = DataAt(to);
    QTest::mousePress(Plot(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Plot(), QPoint(300, 200));
    QTest::mouseMove(Plot(), to);
    QTest::mouseRelease(Plot(), Qt::LeftButton, {}, to);
    QVERIFY(View().Zoom().has_value());
    // Redrawn inside the dragged rectangle; the Option dialog's limits stay the plot's own.
    QCOMPARE(View().Shown().xmin, std::min(a.x, b.x));
    QCOMPARE(View().Shown().ymax, std::max(a.y, b.y));
    QCOMPARE(Limits().Xmin, own.xmin);
    QCOMPARE(Limits().Ymax, own.ymax);

    QTest::mouseDClick(Plot(), Qt::LeftButton, {}, QPoint(200, 200));
    QVERIFY(!View().Zoom().has_value());
    QCOMPARE(View().Shown(), own);

    // A click zooms nothing; Display > Plot resets as the double-click does.
    QTest::mouseClick(Plot(), Qt::LeftButton, {}, from);
    QVERIFY(!View().Zoom().has_value());
    Wheel(from, 120);
    QVERIFY(View().Zoom().has_value());
    Main().Dispatch("mnuPlot");
    QVERIFY(!View().Zoom().has_value());
    QCOMPARE(View().Shown(), own);
}

void GuiPlotTest::WheelZoomsAboutTheCursorAndMiddleButtonPans() {
    const DataRange own = View().Shown();
    const QPoint at(260, 190);
    Wheel(at, 120);
    QVERIFY(View().Zoom().has_value());
    const double width = View().Shown().xmax - View().Shown().xmin;
    QVERIFY(qAbs(width - PlotView::kWheelFactor * (own.xmax - own.xmin)) < 1e-9 * width);
    Wheel(at, 240);  // zoomed to zoomed: the point under the cursor stays there
    const PlotPoint under = DataAt(at);
    Wheel(at, 120);
    QVERIFY(qAbs(DataAt(at).x - under.x) < 1e-9);

    // A middle-button drag and a Shift+left drag move the data with the pointer.
    for (auto [button, modifier] : {std::pair{Qt::MiddleButton, Qt::NoModifier},
                                    std::pair{Qt::LeftButton, Qt::ShiftModifier}}) {
        const QPoint start(300, 250), end(340, 220);
        const PlotPoint grabbed = DataAt(start);
        QTest::mousePress(Plot(), button, modifier, start);
        QTest::mouseMove(Plot(), QPoint(320, 240));
        QTest::mouseMove(Plot(), end);
        QTest::mouseRelease(Plot(), button, modifier, end);
        QVERIFY(qAbs(DataAt(end).x - grabbed.x) < 1e-9);
        QVERIFY(qAbs(DataAt(end).y - grabbed.y) < 1e-9 * qAbs(own.ymax - own.ymin));
    }
}

void GuiPlotTest::ReadoutFollowsThePointer() {
    const QPoint at(222, 144);
    QTest::mouseMove(Plot(), at);
    QTRY_VERIFY(Main().StatusText().startsWith("E = "));
    QCOMPARE(Main().StatusText(),
             QString::fromStdString(View().Readout({double(at.x()), double(at.y())}, "current I")));
    QVERIFY(Main().StatusText().contains(" V   I = "));
    QVERIFY(Main().StatusText().endsWith(" µA"));  // the axis' unit
    // The value read is the curve's at the pointer's height: a pixel's worth of the axis.
    const PlotPoint p = DataAt(at);
    QVERIFY(qAbs(View().ValueAt({double(at.x()), double(at.y())}).y - p.y) <= 1e-12 * qAbs(p.y));
    // A crosshair over the frame carries the same readout.
    QVERIFY(Plot()->Crosshair().has_value());
    QCOMPARE(Plot()->CrosshairText(), Main().StatusText());
    // Leaving the plot shows the run's status again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Plot(), &leave);
    QVERIFY(Main().StatusText().startsWith("Simulate finished in "));
}

void GuiPlotTest::PngIsTheWindowAndAFailedWriteKeepsTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.png");
    files_->names = {path.toStdString()};
    {
        // The picture's size asked after the name: the window's at first; a width typed as
        // "2,5" is refused with the field focused, and 500 x 400 at 192 dpi goes through.
        int asked = 0;
        ModalBoxes answer([&](QWidget* box) {
            auto* dialog = qobject_cast<QDialog*>(box);
            if (!dialog || box->objectName() != "PictureSize") return;
            ++asked;
            auto* width = box->findChild<QLineEdit*>("Width");
            QCOMPARE(width->text(), QString::number(Plot()->width()));
            width->setText("2,5");
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(QApplication::focusWidget(), width);
            width->setText("500");
            box->findChild<QLineEdit*>("Height")->setText("400");
            box->findChild<QLineEdit*>("Resolution")->setText("192");
            dialog->accept();
        });
        Main().Dispatch("mnuExportPlot");
        QCOMPARE(asked, 1);
    }
    QCOMPARE(messages_->messages.size(), std::size_t{1});
    QVERIFY(messages_->messages[0].find("The width of the picture") != std::string::npos);
    messages_->messages.clear();
    QVERIFY(Main().StatusText().startsWith("Plot exported: "));
    QImage written;
    QVERIFY(written.load(path, "PNG"));
    QCOMPARE(written.size(), QSize(1000, 800));
    QCOMPARE(qRound(written.dotsPerMeterX() * 0.0254), 192);
    int curvePixels = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            if (written.pixelColor(x, y) == CurveColor(1)) ++curvePixels;
    QVERIFY(curvePixels > 50);

    // A file-size limit denies root too: the old file stays and the system's reason is told.
    const QString old = dir.filePath("old.png");
    QVERIFY(WriteText(old, "old picture"));
    files_->names = {old.toStdString()};
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 64;  // a plot's PNG has kilobytes
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        ModalBoxes accept([](QWidget* box) {
            if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->accept();
        });
        Main().Dispatch("mnuExportPlot");
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(messages_->messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(messages_->messages.back()),
             "Export Plot Error: cannot write " + old + ": File too large.");
    QFile kept(old);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old picture"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left
}

void GuiPlotTest::PrintWithoutAPrinterAndCopySayWhatHappened() {
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this computer has a printer");
    Main().Dispatch("mnuPrint");
    QCOMPARE(messages_->messages, std::vector<std::string>{kNoPrinterMessage});
    QCOMPARE(Main().StatusText(), QString("Nothing printed: no printer is set up"));
    Main().Dispatch("mnuCopyto");
    QCOMPARE(Main().StatusText(), QString("Plot copied to the clipboard"));
    // A command without words of its own says it finished; the last run's text is gone.
    Main().Dispatch("mnuFindPeak");
    QCOMPARE(Main().StatusText(), QString("Find Peak done"));
}

QTEST_MAIN(GuiPlotTest)
#include "gui_plot_test.moc"
