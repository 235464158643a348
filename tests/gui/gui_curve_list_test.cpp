// The Curve List window as a person uses it: Display > Curve List lists the curves; a row
// selected and Delete takes that curve off the plot; the Shown tick hides one; Rename names
// it in the legend.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "gui/curve_list_view.h"
#include "gui/curve_table_view.h"
#include "gui/form_plot.h"
#include "gui/qt_drawing_surface.h"
#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

namespace {

constexpr int kName = 1, kOrigin = 2, kPoints = 3, kShown = 4;

}  // namespace

class GuiCurveListTest : public DesktopTest {
    Q_OBJECT
  private slots:
    void init() {
        Start();
        // Three overlapped curves at 0.01, 0.1 and 0.5 V/s.
        State().formMech.CheckDigital.SetValue(false);
        State().formOption.overlap.SetValue(true);
        for (int c = 1; c <= 3; ++c) State().formOption.SelectLineStyle(c, 3);  // lines
        State().formOption.ApplyOptions();
        for (const char* rate : {"0.01", "0.1", "0.5"}) {
            State().formIns.V.SetText(rate);
            RunToEnd("mnuSimulate");
        }
        QCOMPARE(State().store->CurveCount, 3);
        Menu("mnuCurveList");
        QTRY_VERIFY(Main().CurveList()->isVisible());
    }

    void ListsTheCurvesAndDeleteTakesOneOffThePlot();
    void TheTickHidesACurveAndRenameNamesItInTheLegend();
    void TheCurveTableShowsEachCurveOnItsOwnPotentialsAndCopies();

  private:
    QTableWidget* Table() { return Main().CurveList()->Table(); }
    QStringList LegendTexts() {
        QStringList texts;
        for (const FormPlot::LegendLine& line : Main().Plot()->Legend()) texts << line.text;
        return texts;
    }
};

void GuiCurveListTest::ListsTheCurvesAndDeleteTakesOneOffThePlot() {
    QTableWidget* table = Table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, kOrigin)->text(), QString("simulated: linear sweep, v = 0.1 V/s"));
    QCOMPARE(table->item(1, kName)->text(), table->item(1, kOrigin)->text());
    QCOMPARE(table->item(1, kPoints)->text(), QString::number(State().store->NP));
    QCOMPARE(table->item(1, kShown)->checkState(), Qt::Checked);
    QVERIFY(table->item(2, 0)->font().bold());  // the last simulated curve is current
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(PixelsOf(Main().Plot()->Image(), CurveColor(3)) > 100);

    // Curve 2 selected and deleted: curve 3 becomes curve 2, and the plot has two curves.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(1, kOrigin)).center());
    QCOMPARE(State().formCurveList.Selected(), 2);
    Click(Find<QPushButton>("FormCurveList", "cmdDelete"));
    QVERIFY(messages_->messages.empty());
    QCOMPARE(State().store->CurveCount, 2);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, kOrigin)->text(), QString("simulated: linear sweep, v = 0.5 V/s"));
    QCOMPARE(LegendTexts(), (QStringList{"1  simulated: linear sweep, v = 0.01 V/s",
                                         "2  simulated: linear sweep, v = 0.5 V/s"}));
    QCOMPARE(PixelsOf(Main().Plot()->Image(), CurveColor(3)), 0);
    QVERIFY(PixelsOf(Main().Plot()->Image(), CurveColor(2)) > 100);
}

void GuiCurveListTest::TheTickHidesACurveAndRenameNamesItInTheLegend() {
    QTableWidget* table = Table();
    table->item(0, kShown)->setCheckState(Qt::Unchecked);  // as a click on the tick does
    QVERIFY(State().store->Info(1).Hidden);
    QCOMPARE(LegendTexts().size(), 2);
    QVERIFY(!LegendTexts().join('\n').contains("v = 0.01 V/s"));
    QCOMPARE(PixelsOf(Main().Plot()->Image(), CurveColor(1)), 0);
    table->item(0, kShown)->setCheckState(Qt::Checked);
    QCOMPARE(LegendTexts().size(), 3);

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(0, kName)).center());
    auto* name = Find<QLineEdit>("FormCurveList", "txtName");
    QCOMPARE(name->text(), QString("simulated: linear sweep, v = 0.01 V/s"));
    name->selectAll();
    QTest::keyClicks(name, "ferrocene, pH 7");
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(State().store->Info(1).Label, std::string("ferrocene, pH 7"));
    QCOMPARE(table->item(0, kName)->text(), QString("ferrocene, pH 7"));
    QCOMPARE(LegendTexts().at(0), QString("1  ferrocene, pH 7"));
    QVERIFY(messages_->messages.empty());
}

void GuiCurveListTest::TheCurveTableShowsEachCurveOnItsOwnPotentialsAndCopies() {
    // A fourth curve on another programme: its own start and step.
    State().formIns.Estart.SetText("0.6");
    State().formIns.Estep.SetText("0.002");
    RunToEnd("mnuSimulate");
    const CurveStore& store = *State().store;
    QCOMPARE(store.CurveCount, 4);
    QVERIFY(CurvePoints(store, 4) != CurvePoints(store, 1));
    Menu("mnuCurveTable");
    FormCurveTable* form = Main().CurveTable();
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    QAbstractItemModel* model = form->Table()->model();
    QCOMPARE(model->columnCount(), 8);
    QCOMPARE(model->rowCount(), std::max(CurvePoints(store, 1), CurvePoints(store, 4)));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("E /V (1)"));
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QString("I /A (4)"));
    const auto number = [model](int r, int c) {
        return model->index(r, c).data().toString().toDouble();
    };
    for (int i : {1, 7, CurvePoints(store, 4)}) {
        QCOMPARE(number(i - 1, 6), CurveX(store, 4, i));
        QCOMPARE(number(i - 1, 7), store.Y(i, 4));
    }
    QCOMPARE(number(0, 0), CurveX(store, 1, 1));
    QCOMPARE(number(4, 1), store.Y(5, 1));
    // Past a shorter curve's last point its cells are empty.
    const int shorter = std::min(CurvePoints(store, 1), CurvePoints(store, 4));
    const int column = CurvePoints(store, 1) < CurvePoints(store, 4) ? 0 : 6;
    QVERIFY(model->index(shorter, column).data().toString().isEmpty());
    // The selection copies as tab-separated lines under the column titles.
    form->Table()->setFocus();
    form->Table()->setCurrentIndex(model->index(0, 0));
    form->Table()->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(1, 1)),
                                            QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(form->Table(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    QCOMPARE(lines[0], QString("E /V (1)\tI /A (1)"));
    QCOMPARE(lines[1].split('\t').size(), 2);
    QCOMPARE(lines[1].split('\t')[0].toDouble(), CurveX(store, 1, 1));
    // A curve changed while the table is open changes in it.
    const double before = store.Y(3, 4);
    Main().Dispatch("mnuMinusY");
    QCOMPARE(store.Y(3, 4), -before);
    QTRY_COMPARE(number(2, 7), -before);
}

QTEST_MAIN(GuiCurveListTest)
#include "gui_curve_list_test.moc"
