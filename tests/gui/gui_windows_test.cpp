// The windows that only show what the core computed: Result text, plot image, platform glue.
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/program_state.h"
#include "display/text_output.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui/mdi_form1.h"
#include "gui/plot_export.h"
#include "gui/qt_platform.h"

using quelm::PrintItem;
using quelm::ResultText;
using namespace quelm::gui;

// The first test checks a plain conversion. The others build the real windows or pictures and read
// back what these hold: the text and scroll position of the Result window, the plot's image, the
// clipboard and the bytes of rendered files.
class GuiWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void FileFilterFromBars_data();
    void FileFilterFromBars();
    void ResultWindowFollowsTheTextModel();
    void ResultWindowReachesEveryLine();
    void PlotResizeMakesNewImageAndAsksForRedraw();
    void PlotImageGoesOntoTheClipboard();
    void PicturesAreDrawnForTheirSizeAndResolution();
};

void GuiWindowsTest::FileFilterFromBars_data() {
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QString>("qt");
    // The bars separate descriptions and patterns in turn. Each description is kept whole and its
    // pattern is added in parentheses, so a description that already names its pattern shows it
    // twice.
    QTest::newRow("two") << "CSV (*.csv)|*.csv|All Files (*.*)|*.*"
                         << "CSV (*.csv) (*.csv);;All Files (*.*) (*.*)";
    // Semicolons between patterns become blanks, because Qt separates the patterns inside the
    // parentheses that way.
    QTest::newRow("several patterns") << "Data|*.csv;*.txt"
                                      << "Data (*.csv *.txt)";
    // A description without a pattern matches every file.
    QTest::newRow("description only") << "Anything"
                                      << "Anything (*)";
    QTest::newRow("empty") << ""
                           << "";
}

void GuiWindowsTest::FileFilterFromBars() {
    QFETCH(QString, bars);
    QFETCH(QString, qt);
    QCOMPARE(QtFilter(bars.toStdString()), qt);
}

void GuiWindowsTest::ResultWindowFollowsTheTextModel() {
    quelm::ProgramState state;
    ResultText& text = state.resultText;
    // Printed before the window exists, so the window must fetch the text already in the model
    // when it is built.
    text.PrintResults({PrintItem::Text("before")});
    MDIForm1 main(state);
    main.show();
    FormResult* result = main.Result();
    // The columns are lined up with blanks, which works only in a font of fixed pitch. QFontInfo
    // tells about the font really used, not the one asked for.
    QVERIFY(QFontInfo(result->View()->font()).fixedPitch());
    QCOMPARE(result->Text(), QString("before"));

    // Printing alone does not bring up the window; ShowResults does.
    QVERIFY(!result->isVisibleTo(&main));
    text.ShowResults();
    QVERIFY(result->isVisibleTo(&main));

    text.PrintResults(
        {PrintItem::Text("Ep", ','), PrintItem::Number(-0.25, ','), PrintItem::Number(1.5)});
    const QStringList lines = result->Text().split('\n');
    QCOMPARE(lines.size(), 2);
    // Zones of 14 columns: the second and third items start at columns 14 and 28.
    QCOMPARE(lines[1].indexOf("-.25"), 14);
    // The zone starts at 28, but a non-negative number is printed with a blank in the place of its
    // sign, so the digits start at 29. The minus of -.25 takes that place at 14.
    QCOMPARE(lines[1].indexOf("1.5"), 29);

    text.ClearResults();
    QCOMPARE(result->Text(), QString());
    text.PrintResults({PrintItem::Text("again")});
    // No empty line is left over from the cleared text.
    QCOMPARE(result->Text(), QString("again"));
}

void GuiWindowsTest::ResultWindowReachesEveryLine() {
    quelm::ProgramState state;
    ResultText& text = state.resultText;
    MDIForm1 main(state);
    main.show();
    text.ShowResults();
    for (int k = 1; k <= 200; ++k) text.PrintResults({PrintItem::Number(k)});
    QPlainTextEdit* view = main.Result()->View();
    // One block for each print; a line break after the last line would make it 201.
    QCOMPARE(view->blockCount(), 200);
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    // The view has followed the text to its end without any scrolling by the user.
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

void GuiWindowsTest::PlotResizeMakesNewImageAndAsksForRedraw() {
    FormPlot plot;
    // The spy is in place before the first resize and show, so it also catches the request that
    // they cause.
    QSignalSpy redraws(&plot, &FormPlot::redrawRequested);
    plot.resize(300, 200);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QCOMPARE(plot.Image().size(), QSize(300, 200));
    // How many requests come with the first showing may depend on the platform, so the later check
    // counts from here.
    const int before = static_cast<int>(redraws.count());
    QVERIFY(before >= 1);
    plot.Image().setPixel(5, 5, qRgb(0, 0, 0));
    plot.repaint();
    QCOMPARE(plot.Image().pixel(5, 5), qRgb(0, 0, 0));  // a repaint keeps what was drawn
    plot.resize(400, 250);
    // The window system may deliver the new size later, so this waits for it while events are
    // processed.
    QTRY_COMPARE(plot.Image().size(), QSize(400, 250));
    // One change of size asks for one redraw, and the repaint above asked for none.
    QCOMPARE(redraws.count(), before + 1);
}

void GuiWindowsTest::PlotImageGoesOntoTheClipboard() {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(10, 20, qRgb(0, 0, 0));
    // Text left from before shows whether the copy replaces the whole content or only adds an
    // image to it.
    QGuiApplication::clipboard()->setText("stale");
    CopyImageToClipboard(image);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    // The clipboard may hand back another pixel format, and images of different formats never
    // compare equal.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(image.format());
    QCOMPARE(copied, image);

    // An empty plot puts an empty image there, and nothing of what was before.
    CopyImageToClipboard(QImage());
    QVERIFY(QGuiApplication::clipboard()->image().isNull());
}

void GuiWindowsTest::PicturesAreDrawnForTheirSizeAndResolution() {
    // A frame and a text across the picture, as the plot renderer draws them.
    int drawn = 0;
    double textWidth = 0;
    // Captures by reference: each rendering overwrites textWidth, which therefore has to be read
    // before the next one starts.
    const PlotDrawing draw = [&](quelm::DrawingSurface& surface) {
        ++drawn;
        surface.Clear();
        surface.SetScale(0, 1, 1, 0);
        surface.Rectangle(0.1, 0.1, 0.9, 0.9);
        surface.MoveTo(0.1, 0.95);
        surface.Text("E /V");
        textWidth = surface.TextWidth("E /V") / surface.PixelWidth();
    };
    // A PNG of 300 dpi has 300/96 times the pixels each way, the same layout, and says so.
    const std::optional<QByteArray> png =
        RenderPicture(draw, quelm::PictureFormat::kPng, {400, 300, 300});
    QVERIFY(png.has_value());
    QImage image;
    QVERIFY(image.loadFromData(*png, "PNG"));
    // 400 * 300 / 96 = 1250, and 300 * 300 / 96 = 937.5, which rounds up to 938.
    QCOMPARE(image.size(), QSize(1250, 938));
    // PNG stores whole dots per metre: 300 / 0.0254 is kept as 11811, which gives 299.9994 dpi
    // back, hence the rounding.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
    // Kept from the 300 dpi PNG; the 96 dpi PNG and the PDF are compared with it.
    const double atScreen = textWidth;
    QVERIFY(RenderPicture(draw, quelm::PictureFormat::kPng, {400, 300, 96}).has_value());
    QVERIFY(qAbs(textWidth - atScreen) < 0.02);  // the text takes the same share of the width
    // A PDF: one page of the size at 96 dpi, its text as wide a share as on the screen.
    const std::optional<QByteArray> pdf =
        RenderPicture(draw, quelm::PictureFormat::kPdf, {400, 300, 300});
    QVERIFY(pdf.has_value());
    QVERIFY(pdf->startsWith("%PDF-"));
    QVERIFY(pdf->contains("/MediaBox [0 0 300.000000 225.000000]"));  // 400 x 300 px = points * 4/3
    QVERIFY(qAbs(textWidth - atScreen) < 0.02);
    // Each of the three pictures ran the drawing once, for its own target.
    QCOMPARE(drawn, 3);
}

// QTEST_MAIN sets up the application object that the windows and the clipboard need. The moc
// output is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(GuiWindowsTest)
#include "gui_windows_test.moc"
