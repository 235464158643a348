// The window's flow as a desktop user expects it: Esc stops a run from the main window only;
// closing over unsaved curves asks; a refused run says why and puts the focus on the field;
// a dropped file opens in Import Data; the recent files; the standard shortcuts beside the
// access keys.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>

#include "../program_fixture.h"
#include "gui/background_run.h"
#include "gui/mdi_form1.h"
#include "gui/qt_platform.h"
#include "gui_fixture.h"
#include "model/number_text.h"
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
    void EscapeDuringALongFitAsksAndNoKeepsItRunning();
    void ThePreviewShowsTheFileInAlignedColumns();
    void DialogsOpenWhereAndAsLargeAsTheyWereLeft();
    void FileDialogsStartInTheLastFolderOfTheirKind();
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

// The question's threshold is the window's (3 s); the test sets it, so no test waits seconds.
void GuiFlowTest::EscapeDuringALongFitAsksAndNoKeepsItRunning() {
    RunToEnd("mnuSimulate");  // the curve to fit
    FormExpr& expr = State().formExpr;
    const double truth = ReadNumber(expr.C(1).Text());
    expr.C(1).SetNumber(1.5 * truth);
    expr.CheckFitted(1).SetValue(true);
    expr.TextCmin(1).SetNumber(0.1 * truth);
    expr.TextCmax(1).SetNumber(10.0 * truth);
    // Many starts: a fit that runs until it is stopped.
    expr.CheckMultiStart.SetValue(true);
    expr.TextStarts.SetText("200");
    Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Main()));
    // How the fit ended: stopped, finished, or failed (also when it did not end in time).
    const auto fitEnd = [this] {
        const bool ended = QTest::qWaitFor([this] { return !Main().Run().Running(); }, 20000);
        const auto& outcome = Main().Run().LastOutcome();
        if (!ended || !outcome || outcome->kind != RunKind::kAutoFit) return RunEnd::kFailed;
        return outcome->end;
    };
    // A fit younger than the threshold stops at once.
    Main().SetStopQuestionAfter(3600.0);
    Menu("mnuAutoFit");
    QTRY_VERIFY(Main().Run().Running());
    QTest::keyClick(&Main(), Qt::Key_Escape);
    QVERIFY(fitEnd() == RunEnd::kStopped);
    QVERIFY(messages_->questions.empty());
    // Older: Esc asks first; No keeps it running, Yes stops it.
    Main().SetStopQuestionAfter(0.0);
    Menu("mnuAutoFit");
    QTRY_VERIFY(Main().Run().Running() && Main().Run().ElapsedSeconds() > 0.0);
    messages_->answers = {false};
    QTest::keyClick(&Main(), Qt::Key_Escape);
    QCOMPARE(messages_->questions.size(), std::size_t{1});
    QVERIFY2(messages_->questions[0].rfind("Stop Auto Fit? It has run for ", 0) == 0,
             messages_->questions[0].c_str());
    QVERIFY(Main().Run().Running());
    QVERIFY(!Main().Run().StopRequested());
    messages_->answers = {true};
    QTest::keyClick(&Main(), Qt::Key_Escape);
    QCOMPARE(messages_->questions.size(), std::size_t{2});
    QVERIFY(fitEnd() == RunEnd::kStopped);
    // The Stop menu item never asks.
    Menu("mnuAutoFit");
    QTRY_VERIFY(Main().Run().Running());
    Menu("mnuStop");
    QVERIFY(fitEnd() == RunEnd::kStopped);
    QCOMPARE(messages_->questions.size(), std::size_t{2});
}

// Columns of different widths under their names: each field in its own column.
void GuiFlowTest::ThePreviewShowsTheFileInAlignedColumns() {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.txt");
    QString text = "E/V\tI/A\tTime/s\tCycle\n";
    for (int i = 0; i <= 50; ++i)
        text += QString("%1\t%2\t%3\t1\n").arg(0.5 - 0.02 * i).arg(-1.234567e-6 * i).arg(0.2 * i);
    QVERIFY(WriteText(path, text));
    Menu("mnuImportData");
    auto* file = Find<QLineEdit>("FormImport", "txtFile");
    Type(file, path.toUtf8().constData());
    QTest::keyClick(file, Qt::Key_Return);
    QVERIFY(messages_->messages.empty());
    auto* table = Find<QTableWidget>("FormImport", "PreviewTable");
    QCOMPARE(table->columnCount(), 4);
    QVERIFY(table->rowCount() >= 4);
    const auto cell = [table](int r, int c) {
        return table->item(r, c) ? table->item(r, c)->text() : QString();
    };
    QCOMPARE(cell(0, 0), QString("E/V"));
    QCOMPARE(cell(0, 1), QString("I/A"));
    QCOMPARE(cell(0, 3), QString("Cycle"));
    QCOMPARE(cell(2, 0), QString("0.48"));
    QCOMPARE(cell(2, 1), QString("-1.23457e-06"));
    QCOMPARE(cell(2, 2), QString("0.2"));
    // Each column as wide as its widest field: nothing cut.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < table->rowCount(); ++r)
            QVERIFY2(table->fontMetrics().horizontalAdvance(cell(r, c)) <= table->columnWidth(c),
                     qPrintable(cell(r, c)));
    // A narrow dialog scrolls the table sideways.
    table->parentWidget()->resize(200, table->parentWidget()->height());
    table->setMinimumWidth(0);
    table->resize(150, table->height());
    QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
}

// A dialog sized by its fields (Instrument) keeps its place; one a person can resize (Import
// Data) its place and size.
void GuiFlowTest::DialogsOpenWhereAndAsLargeAsTheyWereLeft() {
    const struct {
        const char* item;
        const char* name;
        QSize grow;
    } dialogs[] = {{"mnuInstrument", "FormIns", {0, 0}}, {"mnuImportData", "FormImport", {41, 19}}};
    std::vector<QRect> left;
    for (const auto& d : dialogs) {
        Menu(d.item);
        QWidget* dialog = Dialog(d.name);
        QTRY_VERIFY(dialog->isVisible());
        const QRect first = dialog->geometry();
        left.emplace_back(first.topLeft() + QPoint(37, 23), first.size() + d.grow);
        dialog->setGeometry(left.back());
        QTRY_COMPARE(dialog->geometry(), left.back());
        QTest::keyClick(dialog, Qt::Key_Escape);  // closed like its close box
        QTRY_VERIFY(!dialog->isVisible());
        // Opened again in this run.
        Menu(d.item);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), left.back());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }
    // And in the next run.
    Restart();
    for (std::size_t k = 0; k < std::size(dialogs); ++k) {
        Menu(dialogs[k].item);
        QWidget* dialog = Dialog(dialogs[k].name);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), left[k]);
    }
    // A dialog never opened keeps its own first place.
    Menu("mnuTech");
    QTRY_VERIFY(Dialog("FormTech")->isVisible());
    QVERIFY(Dialog("FormTech")->pos() != left[0].topLeft());
}

// The real file dialogs: each opens in the folder its kind was last chosen in, in this run and
// the next (a fresh file dialog reads the settings).
void GuiFlowTest::FileDialogsStartInTheLastFolderOfTheirKind() {
    QTemporaryDir data, sessions;
    const QString dataFile = QDir(data.path()).filePath("cv.csv");
    const QString sessionFile = QDir(sessions.path()).filePath("s1.qss");
    QVERIFY(WriteText(dataFile, "0.5,1e-6\n0.4,2e-6\n"));
    QVERIFY(WriteText(sessionFile, "{}"));
    QStringList opened;  // the folder each dialog opened in
    QString choose;      // the file the next dialog picks ("": cancel)
    ModalBoxes boxes([&](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        if (!dialog) return;
        opened << QDir(dialog->directory()).absolutePath();
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choose);
        // The name typed as well: the dialog's folder model loads in the background, and
        // until it has, selectFile alone leaves the dialog with no file chosen.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(choose);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own is protected
    });
    QtFileDialog files(&Main());
    choose = dataFile;
    QCOMPARE(QString::fromStdString(files.OpenFileName(kDataFilter)), dataFile);
    choose = sessionFile;
    QCOMPARE(QString::fromStdString(files.OpenFileName("session|*.qss")), sessionFile);
    choose.clear();
    files.OpenFileName(kDataFilter);
    files.OpenFileName("session|*.qss");
    QtFileDialog nextRun(&Main());
    nextRun.OpenFileName(kDataFilter);
    // An export has a folder of its own, not yet chosen.
    nextRun.SaveFileName("csv|*.csv");
    QCOMPARE(opened.size(), 6);
    QCOMPARE(opened[2], QDir(data.path()).absolutePath());
    QCOMPARE(opened[3], QDir(sessions.path()).absolutePath());
    QCOMPARE(opened[4], QDir(data.path()).absolutePath());
    QVERIFY(opened[5] != QDir(data.path()).absolutePath());
    QVERIFY(opened[5] != QDir(sessions.path()).absolutePath());
}

QTEST_MAIN(GuiFlowTest)
#include "gui_flow_test.moc"
