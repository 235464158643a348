// Import Data from the File menu, with the file dialog answered by the test.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiImportTest : public DesktopTest {
    Q_OBJECT
  public:
    GuiImportTest() : DesktopTest(kMessages | kFiles) {}

  private slots:
    void ImportedCurveIsPlottedAndEnablesTheCurveMenus();
    void CancelledImportLeavesTheMenusDisabled();
};

void GuiImportTest::ImportedCurveIsPlottedAndEnablesTheCurveMenus() {
    QTemporaryDir dir;
    const QString path = dir.filePath("measured.csv");
    QString csv;
    QTextStream out(&csv);
    // A wave of 121 points from 0.3 V down to -0.3 V.
    for (int i = 0; i < 121; ++i) {
        const double e = 0.3 - 0.005 * i;
        out << e << ", " << 1e-5 / (1.0 + std::exp(38.9 * (e - 0.05))) << "\n";
    }
    QVERIFY(WriteText(path, csv));
    QVERIFY(!Item("mnuDisplay")->isEnabled());
    QVERIFY(!Item("mnuData")->isEnabled());
    files_->names.push_back(path.toStdString());

    Menu("mnuImport");

    NoMessages();
    QCOMPARE(files_->filters.size(), std::size_t{1});
    QCOMPARE(State().store->NP, 121);
    QVERIFY(Item("mnuDisplay")->isEnabled());
    QVERIFY(Item("mnuData")->isEnabled());
    QVERIFY(Item("mnuFindPeak")->isEnabled());
    QVERIFY(Main().Plot()->isVisible());
    QVERIFY(Main().Result()->isVisible());
    QVERIFY(Main().Result()->Text().contains("Number of data point"));
    QVERIFY(Main().Result()->Text().contains("121"));

    // The start potential and step came back into the Instrument dialog's window.
    Menu("mnuInstrument");
    QCOMPARE(Find<QLineEdit>("FormIns", "Estart")->text(), QString(".3"));
    QCOMPARE(Find<QLineEdit>("FormIns", "Estep")->text(), QString(".005"));
}

void GuiImportTest::CancelledImportLeavesTheMenusDisabled() {
    Menu("mnuImport");  // no name queued: the dialog was cancelled
    QCOMPARE(messages_->messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(messages_->messages.front()).startsWith("ReadData Error: "));
    QVERIFY(!Item("mnuDisplay")->isEnabled());
    QVERIFY(!Item("mnuData")->isEnabled());
    QVERIFY(!Main().Plot()->isVisible());
}

QTEST_MAIN(GuiImportTest)
#include "gui_import_test.moc"
