// The window's flow as a desktop user expects it: Esc stops a run from the main window only;
// closing over unsaved curves asks; a refused run says why and puts the focus on the field;
// a dropped file opens in Import Data; the recent files; the standard shortcuts beside the
// access keys.
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>

#include "../program_fixture.h"
#include "gui/background_run.h"
#include "gui/mdi_form1.h"
#include "gui_fixture.h"
#include "model/run_error.h"

using namespace quelm;
using namespace quelm::gui;

class GuiFlowTest : public DesktopTest {
    Q_OBJECT
  public:
    GuiFlowTest() : DesktopTest(kMessages | kFiles) {}

  private slots:
    void EscapeStopsFromTheMainWindowOnly();
    void ClosingOverUnsavedCurvesAsks();
    void ARefusedRunSaysWhyAndFocusesTheField();
    void ADroppedFileOpensInImportDataAndIsRecent();
    void StandardShortcutsBesideTheAccessKeys();
    void ATypedPathIsReadOnReturnAndNotImported();
};

void GuiFlowTest::EscapeStopsFromTheMainWindowOnly() {
    std::atomic<bool> started{false};
    std::optional<SimulationBy> simulation;
    simulation.emplace(State(), [&](SimulationRun& run) {
        started = true;
        Progress& progress = *run.services.progress;
        for (int point = 0;; ++point) {
            if (progress.StopRequested()) throw RunStopped();
            progress.Report(ProgressReport::Points(point % 100, 100));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    Menu("mnuInstrument");
    QWidget* dialog = Dialog("FormIns");
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    Menu("mnuSimulate");
    QTRY_VERIFY(started.load());
    // An Esc meant for a dialog leaves the run alone.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    QTest::qWait(50);
    QVERIFY(Main().Run().Running());
    // In the main window it stops a simulation at once, without a question.
    Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Main()));
    QTest::keyClick(&Main(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!Main().Run().Running(), 1000);
    QVERIFY(messages_->questions.empty());
    QVERIFY(Main().StatusText().startsWith("Simulate stopped after "));
}

void GuiFlowTest::ClosingOverUnsavedCurvesAsks() {
    RunToEnd("mnuSimulate");
    messages_->answers = {false};
    Main().close();
    QVERIFY(Main().isVisible());  // No keeps the window and its curves
    QCOMPARE(messages_->questions, std::vector<std::string>{MDIForm1::kCloseQuestion});
    // Once saved, nothing is asked.
    QTemporaryDir dir;
    files_->names = {dir.filePath("s1.qss").toStdString()};
    Main().Dispatch("mnuSaveSession");
    QVERIFY(Main().StatusText().startsWith("Session saved: "));
    QVERIFY(!State().Unsaved());
}

void GuiFlowTest::ARefusedRunSaysWhyAndFocusesTheField() {
    Menu("mnuInstrument");
    auto* estart = Find<QLineEdit>("FormIns", "Estart");
    Type(estart, "2,5");
    Menu("mnuTech");  // the focus elsewhere
    RunToEnd("mnuSimulate");
    QCOMPARE(messages_->messages.size(), std::size_t{1});
    QVERIFY(Main().StatusText().startsWith("Simulate did not run: "));
    QVERIFY(Main().StatusText().contains("2,5"));
    QVERIFY(!Main().StatusText().contains("finished"));
    QTRY_COMPARE(Dialog("FormIns")->focusWidget(), static_cast<QWidget*>(estart));
}

void GuiFlowTest::ADroppedFileOpensInImportDataAndIsRecent() {
    QTemporaryDir dir;
    const QString path = dir.filePath("cv.csv");
    QString text;
    for (int i = 0; i <= 100; ++i)
        text += QString("%1,%2\n").arg(0.5 - 0.01 * i).arg(1e-6 * std::sin(i * 0.1));
    QVERIFY(WriteText(path, text));
    Main().OpenDroppedFile(path);
    QVERIFY(State().formImport.Visible());
    QCOMPARE(QString::fromStdString(State().formImport.txtFile.Text()), path);
    QVERIFY(State().formImport.Table() != nullptr);
    QVERIFY(Main().StatusText().contains("read"));
    // Imported, the file heads the File menu's recent files.
    State().formImport.cmdOK_Click();
    QCOMPARE(State().store->CurveCount, 1);
    QVERIFY(!State().recentFiles.empty());
    QCOMPARE(QString::fromStdString(State().recentFiles.front().path), path);
    auto* recent = Main().findChild<QMenu*>("mnuRecent");
    QVERIFY(recent);
    emit recent->aboutToShow();
    QVERIFY(recent->actions().front()->text().contains("cv.csv"));
}

void GuiFlowTest::StandardShortcutsBesideTheAccessKeys() {
    const std::pair<const char*, const char*> keys[] = {
        {"mnuOpenSession", "Ctrl+O"}, {"mnuSaveSession", "Ctrl+S"}, {"mnuSimulate", "F5"},
        {"mnuCopyto", "Ctrl+C"},      {"mnuUndo", "Ctrl+Z"},        {"mnuRedo", "Ctrl+Y"},
        {"mnuPrint", "Ctrl+P"},       {"mnuExportPlot", "Ctrl+E"},  {"mnuContents", "F1"}};
    for (const auto& [item, key] : keys) {
        QCOMPARE(Item(item)->shortcut(), QKeySequence(QString::fromLatin1(key)));
        QVERIFY(Item(item)->text().contains('&'));  // the access key stays
    }
    QVERIFY(Item("mnuStop")->shortcut().isEmpty());  // Esc is the main window's own
}

void GuiFlowTest::ATypedPathIsReadOnReturnAndNotImported() {
    QTemporaryDir dir;
    const QString path = dir.filePath("typed.csv");
    QString text;
    for (int i = 0; i <= 50; ++i) text += QString("%1,%2\n").arg(0.5 - 0.02 * i).arg(1e-6 * i);
    QVERIFY(WriteText(path, text));
    Menu("mnuImportData");
    auto* file = Find<QLineEdit>("FormImport", "txtFile");
    Type(file, path.toUtf8().constData());  // key by key: no half path is read or refused
    QVERIFY(messages_->messages.empty());
    QCOMPARE(file->text(), path);
    QTest::keyClick(file, Qt::Key_Return);
    QCOMPARE(QString::fromStdString(State().formImport.txtFile.Text()), path);
    QVERIFY(State().formImport.Table() != nullptr);
    QCOMPARE(State().store->CurveCount, 0);  // Return previews; Import imports
    QVERIFY(State().formImport.Visible());
    QVERIFY(messages_->messages.empty());
}

QTEST_MAIN(GuiFlowTest)
#include "gui_flow_test.moc"
