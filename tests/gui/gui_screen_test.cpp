// The dialogs on a small laptop screen: 1366 x 768 pixels at a device pixel ratio of 1.5
// (tests/gui/laptop_screen.json, the offscreen platform's screen for this program), and on a
// 2560 x 1440 screen at a ratio of 2 (tests/gui/desktop_screen_2x.json, the second run).
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "gui/form_result.h"
#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiScreenTest : public DesktopTest {
    Q_OBJECT
  private slots:
    void TheScreenIsTheLaptops();
    void ChemicalsWithEveryRowFitsTheScreenAndScrollsToEveryField();
    void EveryOtherWindowFitsTheScreen();
    void TheResultWindowGrowsToItsWidestLineInsideTheMainWindow();
};

// The screen the run was given: "ratio width height" in QUELM_TEST_SCREEN.
void GuiScreenTest::TheScreenIsTheLaptops() {
    const QStringList given = qEnvironmentVariable("QUELM_TEST_SCREEN", "1.5 911 512").split(' ');
    QCOMPARE(given.size(), 3);
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), given[0].toDouble());
    QCOMPARE(screen->geometry().size(), QSize(given[1].toInt(), given[2].toInt()));
}

void GuiScreenTest::TheResultWindowGrowsToItsWidestLineInsideTheMainWindow() {
    RunToEnd("mnuSimulate");
    Menu("mnuFindPeak");
    auto* result = qobject_cast<FormResult*>(Dialog("FormResult"));
    QVERIFY(result);
    QPlainTextEdit* view = result->View();
    // Find Peak's lines with their units, Ip the last item of its line.
    const QString text = view->toPlainText();
    const QStringList peaks = text.split('\n').filter(QStringLiteral("Ip = "));
    QVERIFY2(!peaks.isEmpty(), qPrintable(text));
    for (const QString& line : peaks) {
        QVERIFY2(line.contains(QRegularExpression(" V +Ip = ")), qPrintable(line));
        QVERIFY2(line.trimmed().endsWith(" A"), qPrintable(line));
    }
    // Every line whole in the view, nothing behind a horizontal scroll.
    QTRY_VERIFY2(result->ContentWidth() <= view->viewport()->width(),
                 qPrintable(QString("%1 needed, %2 shown")
                                .arg(result->ContentWidth())
                                .arg(view->viewport()->width())));
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    // The window stays inside the main window's area.
    auto* sub = qobject_cast<QMdiSubWindow*>(result->parentWidget());
    QVERIFY(sub);
    QVERIFY2(sub->mdiArea()->viewport()->rect().contains(sub->geometry()),
             qPrintable(QString("%1,%2 %3 x %4")
                            .arg(sub->x())
                            .arg(sub->y())
                            .arg(sub->width())
                            .arg(sub->height())));
    // A line wider than the area scrolls sideways, the window as wide as the area.
    State().resultText.PrintResults({PrintItem::Text(std::string(400, 'x'))});
    QTRY_COMPARE(sub->width(), sub->mdiArea()->viewport()->width());
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);
}

void GuiScreenTest::ChemicalsWithEveryRowFitsTheScreenAndScrollsToEveryField() {
    Menu("mnuExperimental");
    QWidget* dialog = Dialog("FormExpr");
    auto* scroll = dialog->findChild<QScrollArea*>("ScrollFields");
    QVERIFY(scroll);
    // The start-up scheme's few rows need no scroll bar.
    QTRY_COMPARE(scroll->widget()->size(), scroll->widget()->sizeHint());
    QCOMPARE(dialog->size(), scroll->widget()->size());
    // Every row of the largest scheme (six species, three charge and four chemical reactions)
    // and every fit slot's bounds shown.
    FormExpr& model = State().formExpr;
    for (int s = 1; s <= 6; ++s)
        for (Control* c : std::initializer_list<Control*>{&model.specie(s), &model.D(s),
                                                          &model.C(s), &model.Cinit(s),
                                                          &model.Cond(s - 1)})
            c->Show();
    for (int i = 1; i <= 3; ++i)
        for (Control* c : std::initializer_list<Control*>{&model.heter(i), &model.ks(i),
                                                          &model.alph(i), &model.Eze(i)})
            c->Show();
    for (int k = 1; k <= 4; ++k)
        for (Control* c : std::initializer_list<Control*>{&model.homo(k), &model.pl(k),
                                                          &model.kf(k), &model.kb(k),
                                                          &model.LabelKeq(k)})
            c->Show();
    for (int slot = 1; slot <= kFitSlots; ++slot) {
        model.CheckFitted(slot).Show();
        model.TextCmin(slot).Show();
        model.TextCmax(slot).Show();
    }
    Main().RefreshAll();
    QApplication::processEvents();
    const QSize fields = scroll->widget()->size();
    QVERIFY2(fields.height() > 512, "every row is taller than the screen");
    const QRect available = dialog->screen()->availableGeometry();
    QVERIFY2(dialog->frameGeometry().height() <= available.height() &&
                 dialog->frameGeometry().width() <= available.width(),
             qPrintable(QString("%1 x %2").arg(dialog->width()).arg(dialog->height())));
    // Every field can be brought into view, the last ones included.
    for (const char* name : {"TextCmax_23", "TextCmax_29", "TextCmax_31", "cmdOK", "D_1"}) {
        auto* field = dialog->findChild<QWidget*>(name);
        QVERIFY2(field && field->isVisible(), name);
        scroll->ensureWidgetVisible(field);
        QVERIFY2(!field->visibleRegion().isEmpty(), name);
    }
}

void GuiScreenTest::EveryOtherWindowFitsTheScreen() {
    // Each window as the user opens it, in its fullest state where one grows with a choice.
    const struct {
        const char* menu;
        const char* name;
    } windows[] = {{"mnuTech", "FormTech"},        {"mnuMechamism", "FormMech"},
                   {"mnuInstrument", "FormIns"},   {"mnuCurveList", "FormCurveList"},
                   {"mnuPlot", "FormPlot"}};
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const auto fits = [&](QWidget* w, const char* name) {
        QApplication::processEvents();
        QWidget* top = w->parentWidget() && w->parentWidget()->inherits("QMdiSubWindow")
                           ? w->parentWidget()
                           : w;
        const QSize size = top->frameGeometry().size();
        QVERIFY2(size.width() <= available.width() && size.height() <= available.height(),
                 qPrintable(QString("%1: %2 x %3").arg(name).arg(size.width()).arg(size.height())));
    };
    for (const auto& window : windows) {
        Menu(window.menu);
        fits(Dialog(window.name), window.name);
    }
    Main().ShowResult();  // the Result window has no menu item of its own
    fits(Dialog("FormResult"), "FormResult");
    State().formOption.Show();
    fits(Dialog("formOption"), "formOption");
    fits(&Main(), "MDIForm1");
}

QTEST_MAIN(GuiScreenTest)
#include "gui_screen_test.moc"
