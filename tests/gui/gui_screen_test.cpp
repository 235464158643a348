// The dialogs on a small laptop screen: 1366 x 768 pixels at a device pixel ratio of 1.5
// (tests/gui/laptop_screen.json, the offscreen platform's screen for this program).
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiScreenTest : public DesktopTest {
    Q_OBJECT
  private slots:
    void TheScreenIsTheLaptops();
    void ChemicalsWithEveryRowFitsTheScreenAndScrollsToEveryField();
    void EveryOtherWindowFitsTheScreen();
};

void GuiScreenTest::TheScreenIsTheLaptops() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 1.5);
    QCOMPARE(screen->geometry().size(), QSize(911, 512));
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
