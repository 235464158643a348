// A simulation as a person runs it: dialogs filled in their windows, Simulate from the menu,
// the curve in the store and on the plot.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <optional>

#include "../program_fixture.h"
#include "app/long_run.h"
#include "fit/fit_commands.h"
#include "gui/background_run.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui/gui_thread.h"
#include "gui/qt_drawing_surface.h"
#include "gui_fixture.h"
#include "model/number_text.h"
#include "model/run_error.h"

using namespace quelm;
using namespace quelm::gui;

class GuiSimulateTest : public DesktopTest {
    Q_OBJECT
  public:
    GuiSimulateTest() : DesktopTest(kMessages | kCursor) {}

  private slots:
    void SimulateFromTheMenuDrawsTheCurve();
    void ResizedPlotIsDrawnAgain();
    void CurvesInColourWithALegendRedrawnWhenMaximisedAndRestored();
    void OptionsCopyAndAboutFromTheMenus();
    void FailureOnTheWorkerIsToldAndTheWindowStaysUsable();
    void AFitDrawsItsResidualInAStripBelowTheCurves();
    void AnAutoFitOnTheWorkerHandsBackItsResult();

  private:
    void Simulate() {
        // Through the Run menu as a person opens it.
        QVERIFY(Child<QMenu>(&Main(), "mnuRun")->actions().contains(Item("mnuSimulate")));
        RunToEnd("mnuSimulate");
    }
};

void GuiSimulateTest::CurvesInColourWithALegendRedrawnWhenMaximisedAndRestored() {
    State().formOption.overlap.SetValue(true);
    State().formOption.ApplyOptions();
    Simulate();
    State().formIns.V.SetText("0.1");
    Simulate();
    FormPlot* plot = Main().Plot();
    QCOMPARE(plot->Legend().size(), std::size_t{2});
    QCOMPARE(plot->Legend()[0].text, QString("1  simulated: linear sweep, v = 0.01 V/s"));
    QCOMPARE(plot->Legend()[1].text, QString("2  simulated: linear sweep, v = 0.1 V/s"));
    QVERIFY(plot->Legend()[0].colour != plot->Legend()[1].colour);
    // Each curve in its own colour; the grid lighter than the data, the frame black.
    QVERIFY(PixelsOf(plot->Image(), CurveColor(1)) > 100);
    QVERIFY(PixelsOf(plot->Image(), CurveColor(2)) > 100);
    State().formOption.Grid = true;
    Main().Dispatch("mnuPlot");
    QVERIFY(PixelsOf(plot->Image(), QColor(0xD0, 0xD0, 0xD0)) > 500);

    // Maximised and restored, the plot is drawn again at the new size.
    auto* window = qobject_cast<QMdiSubWindow*>(plot->parentWidget());
    QVERIFY(window);
    const QSize normal = plot->size();
    window->showMaximized();
    QTRY_VERIFY(plot->size() != normal);
    QTRY_VERIFY(!plot->Stale());
    QCOMPARE(plot->Image().deviceIndependentSize().toSize(), plot->size());
    QVERIFY(PixelsOf(plot->Image(), CurveColor(1)) > 100);
    window->showNormal();
    QTRY_COMPARE(plot->size(), normal);
    QTRY_VERIFY(!plot->Stale());
    QVERIFY(PixelsOf(plot->Image(), CurveColor(2)) > 100);
}

void GuiSimulateTest::SimulateFromTheMenuDrawsTheCurve() {
    QVERIFY(!Item("mnuDisplay")->isEnabled());
    QVERIFY(!Item("mnuData")->isEnabled());

    Menu("mnuInstrument");
    Type(Find<QLineEdit>("FormIns", "Estep"), "0.01");

    Menu("mnuMechamism");
    Choose(Find<QCheckBox>("FormMech", "CheckDigital"));
    QVERIFY(!State().params.Digital);

    ChooseTechnique(2);

    Simulate();
    for (const std::string& message : messages_->messages) qWarning("%s", message.c_str());
    QVERIFY(messages_->messages.empty());

    const CurveStore& store = *State().store;
    QCOMPARE(State().params.Technique, TechniqueId::kDc);
    QCOMPARE(store.CurveCount, 1);
    QVERIFY(store.LastPoint > store.FirstPoint);
    QCOMPARE(store.X(store.FirstPoint), 0.3);
    QVERIFY(qAbs(store.X(store.FirstPoint + 1) - 0.29) < 1e-12);  // the typed step
    double largest = 0.0;
    for (int i = store.FirstPoint; i <= store.LastPoint; ++i)
        largest = std::max(largest, qAbs(store.Y(i, store.CurrentCurve)));
    QVERIFY(largest > 1e-7);  // a wave, not an empty column

    FormPlot* plot = Main().Plot();
    QVERIFY(plot->isVisible());
    QCOMPARE(plot->Image().size(), plot->size());
    QVERIFY(DarkPixels(plot->Image()) > 500);

    QVERIFY(Item("mnuDisplay")->isEnabled());
    QVERIFY(Item("mnuData")->isEnabled());
    QCOMPARE(cursor_->waits, cursor_->restores);
    QVERIFY(cursor_->waits >= 1);
}

void GuiSimulateTest::ResizedPlotIsDrawnAgain() {
    Simulate();
    QVERIFY(messages_->messages.empty());
    FormPlot* plot = Main().Plot();
    QWidget* child = plot->parentWidget();
    child->resize(child->width() + 120, child->height() + 60);
    QTRY_COMPARE(plot->Image().size(), plot->size());
    // The new image holds the whole plot again, not a blank or a cut-off copy.
    const QImage& image = plot->Image();
    QVERIFY(DarkPixels(image) > 500);
    int rightmost = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) rightmost = std::max(rightmost, x);
    QVERIFY(rightmost > image.width() * 3 / 4);
}

void GuiSimulateTest::OptionsCopyAndAboutFromTheMenus() {
    Simulate();
    FormPlot* plot = Main().Plot();
    const QColor gridColour(0xD0, 0xD0, 0xD0);  // lighter than the data
    const int plain = PixelsOf(plot->Image(), gridColour);

    // Grid from the Option dialog's window; its OK redraws.
    Menu("mnuOption");
    Choose(Find<QCheckBox>("formOption", "CheckGrid"));
    Click(Find<QPushButton>("formOption", "cmdOK"));
    QVERIFY(!Dialog("formOption")->isVisible());
    QVERIFY(PixelsOf(plot->Image(), gridColour) > plain + 200);

    Menu("mnuCopyto");
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(plot->Image().format()),
             plot->Image());

    for (int k = 0; k < 2; ++k) Menu("mnuAbout");
    QWidget* about = Dialog("FormAbout");
    QVERIFY(about->isVisible());
    const QString text = about->findChild<QPlainTextEdit*>()->toPlainText();
    QCOMPARE(text.count("Quelm 4.0"), 1);  // cleared before each print
    QVERIFY(text.contains("Please read document QuelmDoc.htm for help."));
}

// Whatever a run on the worker raises, on the worker or on the window's thread while the worker
// waits for it, is told in one message box; the curves stay as they were, the pointer comes
// back and the next Simulate works.
void GuiSimulateTest::FailureOnTheWorkerIsToldAndTheWindowStaysUsable() {
    Simulate();
    QVERIFY(messages_->messages.empty());
    CurveSimulator& simulator = State().Simulator();
    // Each failure comes after the simulation has written its curve.
    auto failing = [&simulator](std::function<void()> fail) {
        return [&simulator, fail](SimulationRun& run) {
            simulator.Simulate(run);
            fail();
        };
    };
    struct Case {
        const char* what;
        std::function<void(SimulationRun&)> simulation;  // replaces the simulation; empty: it runs
        std::function<void()> plot;        // replaces the plot; empty: it draws
        std::string message;
        bool curvesKept;
    };
    const std::vector<Case> cases = {
        {"a RunError", failing([] { throw RunError("the engine broke"); }), {},
         "Error: the engine broke.", true},
        {"no memory", failing([] { throw std::bad_alloc(); }), {},
         "Error: not enough memory for this command.", true},
        {"not a std::exception", failing([] { throw 42; }), {},
         "Error: the command failed for a reason it could not name.", true},
        {"the window's side", {},
         [] { RunOnWindowThread([] { throw std::runtime_error("no image"); }); },
         "Error: no image.", false},
    };
    State().formIns.V.SetText("0.1");
    for (const Case& c : cases) {
        const double kept = State().store->Y(State().store->FirstPoint + 20, 1);
        {
            std::optional<SimulationBy> simulation;
            std::optional<CountingHost> plot;
            if (c.simulation) simulation.emplace(State(), c.simulation);
            if (c.plot) plot.emplace(State(), c.plot);
            messages_->messages.clear();
            Simulate();
            QVERIFY2(messages_->messages == std::vector<std::string>{c.message}, c.what);
            if (c.curvesKept) QCOMPARE(State().store->Y(State().store->FirstPoint + 20, 1), kept);
            QCOMPARE(cursor_->waits, cursor_->restores);
            QVERIFY(Item("mnuSimulate")->isEnabled());
            QVERIFY(Dialog("FormIns")->isEnabled());
        }

        // The program's own simulation and the window's plot again.
        messages_->messages.clear();
        Simulate();
        QVERIFY2(messages_->messages.empty(), c.what);
        QVERIFY(DarkPixels(Main().Plot()->Image()) > 500);
        State().formIns.V.SetText(State().formIns.V.Text() == "0.1" ? "0.2" : "0.1");
    }
}

void GuiSimulateTest::AFitDrawsItsResidualInAStripBelowTheCurves() {
    Simulate();  // the measured curve
    FormPlot* plot = Main().Plot();
    const auto lowest = [plot](const QImage& image) {
        // Below the curves' frame, where only the x labels and title stand without a fit.
        const int below = qCeil(plot->Frame().bottom()) + 2;
        const qreal ratio = image.devicePixelRatio();
        return image.copy(0, qRound(below * ratio), image.width(),
                          image.height() - qRound(below * ratio));
    };
    QCOMPARE(PixelsOf(lowest(plot->Image()), CurveColor(1)), 0);
    State().formExpr.C(1).SetText("1.2e-3");
    RunToEnd("mnuManualFit");
    QTRY_VERIFY(!plot->Stale());
    QVERIFY(messages_->messages.empty());
    QCOMPARE(State().store->FitResidual.size(), std::size_t{1});
    // Measured minus fitted in curve 1's colour, on its own scale below the curves.
    QVERIFY(PixelsOf(lowest(plot->Image()), CurveColor(1)) > 50);
}

// An Auto Fit works on the worker on its own copy of the records, with its parallel
// simulations beside it, and hands back on the window's thread what it found: the fitted
// curve and its residual, the report, the fitted value in the tick's caption and the fit
// result that Apply Fitted Values takes.
void GuiSimulateTest::AnAutoFitOnTheWorkerHandsBackItsResult() {
    Simulate();  // the measured curve
    FormExpr& expr = State().formExpr;
    const double truth = ReadNumber(expr.C(1).Text());
    expr.C(1).SetNumber(1.2 * truth);
    expr.CheckFitted(1).SetValue(true);
    expr.TextCmin(1).SetNumber(0.1 * truth);
    expr.TextCmax(1).SetNumber(10.0 * truth);
    const std::vector<std::string> linesBefore = State().resultText.Lines();
    RunToEnd("mnuAutoFit");
    QVERIFY(messages_->messages.empty());
    QVERIFY(Main().StatusText().startsWith("Auto Fit finished in "));
    QVERIFY(Main().Run().LastOutcome());
    QVERIFY(Main().Run().LastOutcome()->kind == RunKind::kAutoFit);
    QVERIFY(Main().Run().LastOutcome()->end == RunEnd::kFinished);
    const FitRun& fit = *State().lastFit;
    QVERIFY(fit.completed);
    // From 20 % off to within the stopping rule's reach of the curve's own C.
    QVERIFY(std::fabs(fit.vector.x[1] / truth - 1.0) < 1e-4);
    QCOMPARE(expr.CheckFitted(1).Caption(), FormatNumber(fit.vector.x[1], "0.###e-#"));
    QCOMPARE(State().store->FitResidual.size(), std::size_t{1});
    const std::vector<std::string>& lines = State().resultText.Lines();
    QVERIFY(lines != linesBefore);
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Least square", 0) == 0;
    }));
    // The Result window shows the report as the state holds it.
    QVERIFY(Main().Result()->Text().contains(QString::fromStdString(lines.back())));
}

QTEST_MAIN(GuiSimulateTest)
#include "gui_simulate_test.moc"
