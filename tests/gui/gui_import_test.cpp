// Import Data from the File menu, with the file dialog answered by the test.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "app/headless_platform.h"
#include "app/program_state.h"
#include "gui/desktop.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui/mdi_form1.h"

using namespace quelm;
using namespace quelm::gui;

class GuiImportTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        messages_ = std::make_unique<MessageLog>();
        files_ = std::make_unique<ScriptedFileDialog>();
        desktop_ =
            std::make_unique<Desktop>(Platform{messages_.get(), files_.get(), nullptr, nullptr});
        desktop_->Window().show();
    }
    void cleanup() { desktop_.reset(); }

    void ImportedCurveIsPlottedAndEnablesTheCurveMenus();
    void CancelledImportLeavesTheMenusDisabled();

  private:
    MDIForm1& Main() { return desktop_->Window(); }
    QAction* Item(const char* name) {
        QAction* action = Main().findChild<QAction*>(QString::fromLatin1(name));
        if (!action) qFatal("no menu item %s", name);
        return action;
    }

    std::unique_ptr<MessageLog> messages_;
    std::unique_ptr<ScriptedFileDialog> files_;
    std::unique_ptr<Desktop> desktop_;
};

void GuiImportTest::ImportedCurveIsPlottedAndEnablesTheCurveMenus() {
    QTemporaryDir dir;
    const QString path = dir.filePath("measured.csv");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        // A wave of 121 points from 0.3 V down to -0.3 V.
        for (int i = 0; i < 121; ++i) {
            const double e = 0.3 - 0.005 * i;
            out << e << ", " << 1e-5 / (1.0 + std::exp(38.9 * (e - 0.05))) << "\n";
        }
    }
    QVERIFY(!Item("mnuDisplay")->isEnabled());
    QVERIFY(!Item("mnuData")->isEnabled());
    files_->names.push_back(path.toStdString());

    Item("mnuImport")->trigger();

    QVERIFY2(messages_->messages.empty(),
             messages_->messages.empty() ? "" : messages_->messages.front().c_str());
    QCOMPARE(files_->filters.size(), std::size_t{1});
    QCOMPARE(desktop_->State().store->NP, 121);
    QVERIFY(Item("mnuDisplay")->isEnabled());
    QVERIFY(Item("mnuData")->isEnabled());
    QVERIFY(Item("mnuFindPeak")->isEnabled());
    QVERIFY(Main().Plot()->isVisible());
    QVERIFY(Main().Result()->isVisible());
    QVERIFY(Main().Result()->Text().contains("Number of data point"));
    QVERIFY(Main().Result()->Text().contains("121"));

    // The start potential and step came back into the Instrument dialog's window.
    Item("mnuInstrument")->trigger();
    QWidget* ins = Main().findChild<QWidget*>("FormIns");
    QCOMPARE(ins->findChild<QLineEdit*>("Estart")->text(), QString(".3"));
    QCOMPARE(ins->findChild<QLineEdit*>("Estep")->text(), QString(".005"));
}

void GuiImportTest::CancelledImportLeavesTheMenusDisabled() {
    Item("mnuImport")->trigger();  // no name queued: the dialog was cancelled
    QCOMPARE(messages_->messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(messages_->messages.front()).startsWith("ReadData Error: "));
    QVERIFY(!Item("mnuDisplay")->isEnabled());
    QVERIFY(!Item("mnuData")->isEnabled());
    QVERIFY(!Main().Plot()->isVisible());
}

QTEST_MAIN(GuiImportTest)
#include "gui_import_test.moc"
