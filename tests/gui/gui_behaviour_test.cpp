// How the windows behave as desktop windows: open dialogs follow commands that rewrite them,
// keys confirm and cancel, the Result text can be copied, long commands show the wait cursor.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "../program_fixture.h"
#include "gui/background_run.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui_fixture.h"
#include "model/run_error.h"

using namespace quelm;
using namespace quelm::gui;

class GuiBehaviourTest : public DesktopTest {
    Q_OBJECT
  public:
    GuiBehaviourTest() : DesktopTest(kMessages | kFiles) {}

  private slots:
    void OpenSessionShowsInOpenDialogsAtOnce();
    void ImportShowsInTheOpenInstrumentDialog();
    void EnterConfirmsAndEscapeHides();
    void TabFollowsTheRowsOfEachFrame();
    void MenuAccessKeysRunTheCommand();
    void ResultTextCanBeSelectedAndCopied();
    void LongCommandRunsOnAWorkerAndStops();
    void MessageBoxHasOneOkAboveTheMainWindow();
    void ClosingTheMainWindowAsksNothing();

  private:
    QTemporaryDir dir_;
};

void GuiBehaviourTest::OpenSessionShowsInOpenDialogsAtOnce() {
    // A square-wave session at a cylinder with its own start potential, B = C after the
    // charge transfer.
    Menu("mnuMechamism");
    Type(Find<QLineEdit>("FormMech", "chem_1"), "B");
    Type(Find<QLineEdit>("FormMech", "chem_2"), "C");
    QTest::keyClick(Find<QLineEdit>("FormMech", "chem_2"), Qt::Key_Return);
    ChooseTechnique(5);
    Menu("mnuInstrument");
    Type(Find<QLineEdit>("FormIns", "Estart"), "0.7");
    Choose(Find<QRadioButton>("FormIns", "optElectrode_5"));
    const std::string path = dir_.filePath("square.session").toStdString();
    files_->names.push_back(path);
    Menu("mnuSaveSession");
    NoMessages();

    // Back to a cyclic sweep at a plane without the reaction, the Instrument and Chemicals
    // dialogs left open.
    Menu("mnuMechamism");
    Type(Find<QLineEdit>("FormMech", "chem_1"), "");
    Type(Find<QLineEdit>("FormMech", "chem_2"), "");
    QTest::keyClick(Find<QLineEdit>("FormMech", "chem_2"), Qt::Key_Return);
    Menu("mnuExperimental");
    QVERIFY(!Find<QLineEdit>("FormExpr", "kf_1")->isVisible());
    ChooseTechnique(1);
    Type(Find<QLineEdit>("FormIns", "Estart"), "0.2");
    Choose(Find<QRadioButton>("FormIns", "optElectrode_1"));
    Dialog("FormIns")->activateWindow();
    QTRY_VERIFY(Find<QLineEdit>("FormIns", "V")->isVisible());
    QVERIFY(!Find<QLineEdit>("FormIns", "TextF")->isVisible());

    files_->names.push_back(path);
    Main().activateWindow();
    Menu("mnuOpenSession");
    NoMessages();
    // Without switching to the dialog: the restored values and the technique's fields.
    QCOMPARE(Find<QLineEdit>("FormIns", "Estart")->text(), QString("0.7"));
    QVERIFY(Find<QRadioButton>("FormIns", "optElectrode_5")->isChecked());
    QVERIFY(Find<QLineEdit>("FormIns", "leng")->isVisible());
    QVERIFY(!Find<QLineEdit>("FormIns", "V")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "TextF")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "tp")->isReadOnly());
    QVERIFY(Find<QLineEdit>("FormExpr", "kf_1")->isVisible());
    QVERIFY(Find<QLineEdit>("FormExpr", "D_3")->isVisible());
}

void GuiBehaviourTest::ImportShowsInTheOpenInstrumentDialog() {
    const QString path = dir_.filePath("measured.csv");
    QString csv;
    QTextStream out(&csv);
    for (int i = 0; i < 41; ++i) out << 0.4 - 0.01 * i << ", " << 1e-6 * i << "\n";
    QVERIFY(WriteText(path, csv));
    Menu("mnuInstrument");
    Type(Find<QLineEdit>("FormIns", "V"), "0.2");
    files_->names.push_back(path.toStdString());
    Menu("mnuImport");
    NoMessages();
    QCOMPARE(Find<QLineEdit>("FormIns", "Estart")->text(), QString(".4"));
    QCOMPARE(Find<QLineEdit>("FormIns", "Estep")->text(), QString(".01"));
    QCOMPARE(Find<QLineEdit>("FormIns", "td")->text(), QString(".05"));
}

void GuiBehaviourTest::EnterConfirmsAndEscapeHides() {
    // Each dialog's confirmation leaves a trace in the program state that hiding does not.
    struct Case {
        const char* item;
        const char* dialog;
        const char* field;
        const char* text;  // typed into the field; empty: the field is ticked or chosen
        std::function<bool(ProgramState&)> confirmed;
    };
    const Case cases[] = {
        {"mnuTech", "FormTech", "optTech_3", "",
         [](ProgramState& s) { return s.params.Technique == TechniqueId::kNormalPulse; }},
        {"mnuMechamism", "FormMech", "charge_1", "Ox",
         [](ProgramState& s) { return s.tables.SpeciesName[1] == "Ox"; }},
        {"mnuInstrument", "FormIns", "Eend", "-0.6",
         [](ProgramState& s) { return s.params.Eend == -0.6; }},
        {"mnuExperimental", "FormExpr", "D_1", "2e-5",
         [](ProgramState& s) { return s.params.D[1] == 2e-5; }},
        {"mnuOption", "formOption", "CheckGrid", "",
         [](ProgramState& s) { return s.formOption.Grid; }},
    };
    State().menuBar.SetEnabled("mnuDisplay", true);
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            const QString what = QString("%1 %2").arg(c.dialog).arg(key == Qt::Key_Return);
            Menu(c.item);
            QWidget* window = Dialog(c.dialog);
            QVERIFY2(window->isVisible(), qPrintable(what));
            QWidget* widget = window->findChild<QWidget*>(c.field);
            QVERIFY2(widget, qPrintable(what));
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                Type(edit, c.text);
            else if (!qobject_cast<QAbstractButton*>(widget)->isChecked())
                Choose(qobject_cast<QAbstractButton*>(widget));
            QTest::keyClick(widget, key);
            QVERIFY2(!window->isVisible(), qPrintable(what));
            QCOMPARE(c.confirmed(State()), key == Qt::Key_Return);
            // Hiding kept what was typed or chosen: the next opening shows it.
            Menu(c.item);
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                QCOMPARE(edit->text(), QString(c.text));
            else
                QVERIFY2(qobject_cast<QAbstractButton*>(widget)->isChecked(), qPrintable(what));
            if (key == Qt::Key_Escape) QTest::keyClick(widget, Qt::Key_Escape);
        }
    }
}

void GuiBehaviourTest::TabFollowsTheRowsOfEachFrame() {
    State().menuBar.SetEnabled("mnuDisplay", true);
    const std::pair<const char*, const char*> dialogs[] = {{"mnuTech", "FormTech"},
                                                           {"mnuMechamism", "FormMech"},
                                                           {"mnuInstrument", "FormIns"},
                                                           {"mnuExperimental", "FormExpr"},
                                                           {"mnuOption", "formOption"}};
    for (auto [item, name] : dialogs) {
        Menu(item);
        QWidget* window = Dialog(name);
        QTRY_VERIFY(window->isVisible());
        // Tab walks the focus chain and stops at every shown, enabled widget that takes it.
        auto stops = [](QWidget* w) {
            return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        };
        QList<QWidget*> reachable;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (stops(w)) reachable << w;
        QList<QWidget*> visited;
        for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
            QVERIFY2(!visited.contains(w), qPrintable(QString("%1: loop").arg(name)));
            if (stops(w)) visited << w;
        }
        QCOMPARE(visited.size(), reachable.size());
        // Inside one frame the fields follow the rows, left to right, top to bottom.
        for (qsizetype k = 1; k < visited.size(); ++k) {
            QWidget* a = visited[k - 1];
            QWidget* b = visited[k];
            if (a->parentWidget() != b->parentWidget()) continue;
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            const bool sameRow = rb.center().y() >= ra.top() && rb.center().y() <= ra.bottom();
            const bool forward = sameRow ? rb.left() > ra.left() : rb.top() > ra.center().y();
            QVERIFY2(forward,
                     qPrintable(
                         QString("%1: %2 before %3").arg(name, a->objectName(), b->objectName())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

void GuiBehaviourTest::MenuAccessKeysRunTheCommand() {
    std::atomic<int> simulations{0};  // counted on the run's worker
    SimulationBy simulation(State(), [&simulations] { ++simulations; });
    Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Main()));
    QTest::keyClick(&Main(), Qt::Key_R, Qt::AltModifier);
    auto* run = Main().findChild<QMenu*>("mnuRun");
    QTRY_VERIFY(run->isVisible());
    QTest::keyClick(run, Qt::Key_S);
    QTRY_COMPARE(simulations.load(), 1);
    QTRY_VERIFY(!run->isVisible());
    QTRY_VERIFY(!Main().Run().Running());  // done with the stand-in before it goes
}

void GuiBehaviourTest::ResultTextCanBeSelectedAndCopied() {
    State().resultText.ShowResults();
    State().resultText.PrintResults({PrintItem::Text("Ep = "), PrintItem::Number(-0.25)});
    QPlainTextEdit* view = Main().Result()->View();
    QVERIFY(view->isReadOnly());
    QGuiApplication::clipboard()->clear();
    // The keyboard selects and copies as the mouse does; typing changes nothing.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), Main().Result()->Text());
    QVERIFY(QGuiApplication::clipboard()->text().contains("-.25"));
    QTest::keyClicks(view, "x");
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(Main().Result()->Text(), QGuiApplication::clipboard()->text());
}

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

}  // namespace

void GuiBehaviourTest::LongCommandRunsOnAWorkerAndStops() {
    // The program has the Qt cursor here, not a counting one.
    // A simulation that goes on until it is stopped, reporting its points as an engine does.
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
    PaintCounter counter;
    QLabel* status = Main().findChild<QLabel*>("StatusText");
    QVERIFY(status);
    status->installEventFilter(&counter);

    Menu("mnuSimulate");  // returns at once
    QVERIFY(Main().Run().Running());
    QTRY_VERIFY(started.load());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Only Stop is available; a command chosen meanwhile is refused, not kept for later.
    QVERIFY(Item("mnuStop")->isEnabled());
    QVERIFY(!Item("mnuInstrument")->isEnabled());
    QVERIFY(!Item("mnuSimulate")->isEnabled());
    Main().Dispatch("mnuInstrument");
    QVERIFY(!State().formIns.Visible());
    // The window's loop goes on: the status line advances and is painted.
    QTRY_VERIFY(Main().StatusText().startsWith("Simulate: point "));
    const QString first = Main().StatusText();
    const int paints = counter.paints;
    QTRY_VERIFY(Main().StatusText() != first);
    QTRY_VERIFY(counter.paints > paints);

    Menu("mnuStop");  // the menu item stops at once, without a question
    QTRY_VERIFY_WITH_TIMEOUT(!Main().Run().Running(), 500);
    QVERIFY(Main().StatusText().startsWith("Simulate stopped after "));
    QVERIFY(Main().StatusText().endsWith("the curves are as they were before it."));
    QCOMPARE(State().store->CurveCount, 0);
    QCOMPARE(State().runNote, std::string(kSimulationStopped));
    QVERIFY(messages_->messages.empty());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!Item("mnuStop")->isEnabled());
    QVERIFY(Item("mnuInstrument")->isEnabled());
    // A run that ends by itself is drawn at once.
    simulation.reset();
    RunToEnd("mnuSimulate");
    QVERIFY(Main().StatusText().startsWith("Simulate finished in "));
    QCOMPARE(State().store->CurveCount, 1);
    QVERIFY(Main().Plot()->isVisible());
}

void GuiBehaviourTest::MessageBoxHasOneOkAboveTheMainWindow() {
    // The Qt message box: a cancelled import reports that no file was read.
    Start(kFiles);
    Menu("mnuInstrument");  // an open dialog does not take the box
    QString text;
    int buttons = 0;
    QWidget* parent = nullptr;
    bool modal = false;
    bool plain = false;  // file content in a message is never rendered as rich text
    ModalBoxes boxes([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) return;
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        parent = box->parentWidget();
        modal = box->isModal();
        plain = box->textFormat() == Qt::PlainText;
        QTest::keyClick(box, Qt::Key_Return);
    });
    Menu("mnuImport");
    QCOMPARE(boxes.Boxes(), 1);
    QVERIFY(text.startsWith("ReadData Error: "));
    QCOMPARE(buttons, 1);
    QCOMPARE(parent, static_cast<QWidget*>(&Main()));
    QVERIFY(modal);
    QVERIFY(plain);
}

void GuiBehaviourTest::ClosingTheMainWindowAsksNothing() {
    for (const char* item : {"mnuTech", "mnuMechamism", "mnuInstrument", "mnuExperimental"})
        Menu(item);
    Type(Find<QLineEdit>("FormIns", "Estart"), "abc");  // a field the dialog would refuse
    // The program's event loop ends with the window, open dialogs or not.
    bool timedOut = false;
    QTimer::singleShot(0, &Main(), [this] { Main().close(); });
    QTimer::singleShot(5000, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY(!Main().isVisible());
    QVERIFY(messages_->messages.empty());
}

QTEST_MAIN(GuiBehaviourTest)
#include "gui_behaviour_test.moc"
