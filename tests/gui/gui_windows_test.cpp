// The windows that only show what the core computed: Result text, plot image, platform glue.
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "display/text_output.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui/mdi_form1.h"
#include "gui/qt_platform.h"

using quelm::PrintItem;
using quelm::ResultText;
using namespace quelm::gui;

class GuiWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void FileFilterFromBars_data();
    void FileFilterFromBars();
    void ResultWindowFollowsTheTextModel();
    void ResultWindowReachesEveryLine();
    void PlotResizeMakesNewImageAndAsksForRedraw();
};

void GuiWindowsTest::FileFilterFromBars_data() {
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QString>("qt");
    QTest::newRow("two") << "CSV (*.csv)|*.csv|All Files (*.*)|*.*"
                         << "CSV (*.csv) (*.csv);;All Files (*.*) (*.*)";
    QTest::newRow("several patterns") << "Data|*.csv;*.txt" << "Data (*.csv *.txt)";
    QTest::newRow("description only") << "Anything" << "Anything (*)";
    QTest::newRow("empty") << "" << "";
}

void GuiWindowsTest::FileFilterFromBars() {
    QFETCH(QString, bars);
    QFETCH(QString, qt);
    QCOMPARE(QtFilter(bars.toStdString()), qt);
}

void GuiWindowsTest::ResultWindowFollowsTheTextModel() {
    ResultText text;
    text.PrintResults({PrintItem::Text("before")});
    MDIForm1 main(text);
    main.show();
    FormResult* result = main.Result();
    QVERIFY(QFontInfo(result->View()->font()).fixedPitch());
    QCOMPARE(result->Text(), QString("before"));

    QVERIFY(!result->isVisibleTo(&main));
    text.ShowResults();
    QVERIFY(result->isVisibleTo(&main));

    text.PrintResults({PrintItem::Text("Ep", ','), PrintItem::Number(-0.25, ','),
                       PrintItem::Number(1.5)});
    const QStringList lines = result->Text().split('\n');
    QCOMPARE(lines.size(), 2);
    // Zones of 14 columns: the second and third items start at columns 14 and 28.
    QCOMPARE(lines[1].indexOf("-.25"), 14);
    QCOMPARE(lines[1].indexOf("1.5"), 29);

    text.ClearResults();
    QCOMPARE(result->Text(), QString());
    text.PrintResults({PrintItem::Text("again")});
    QCOMPARE(result->Text(), QString("again"));
}

void GuiWindowsTest::ResultWindowReachesEveryLine() {
    ResultText text;
    MDIForm1 main(text);
    main.show();
    text.ShowResults();
    for (int k = 1; k <= 200; ++k) text.PrintResults({PrintItem::Number(k)});
    QPlainTextEdit* view = main.Result()->View();
    QCOMPARE(view->blockCount(), 200);
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

void GuiWindowsTest::PlotResizeMakesNewImageAndAsksForRedraw() {
    FormPlot plot;
    QSignalSpy redraws(&plot, &FormPlot::redrawRequested);
    plot.resize(300, 200);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QCOMPARE(plot.Image().size(), QSize(300, 200));
    const int before = static_cast<int>(redraws.count());
    QVERIFY(before >= 1);
    plot.Image().setPixel(5, 5, qRgb(0, 0, 0));
    plot.repaint();
    QCOMPARE(plot.Image().pixel(5, 5), qRgb(0, 0, 0));  // a repaint keeps what was drawn
    plot.resize(400, 250);
    QTRY_COMPARE(plot.Image().size(), QSize(400, 250));
    QCOMPARE(redraws.count(), before + 1);
}

QTEST_MAIN(GuiWindowsTest)
#include "gui_windows_test.moc"
