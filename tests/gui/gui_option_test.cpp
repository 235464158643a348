// The Option dialog's window: a view over its form model.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialogs/form_option.h"
#include "gui/input_views.h"
#include "gui_fixture.h"

using quelm::FormOption;
using quelm::gui::FormOptionView;

class GuiOptionTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        model_ = std::make_unique<FormOption>();
        view_ = std::make_unique<FormOptionView>(*model_);
        model_->Show();
        QVERIFY(view_->isVisible());
    }
    void cleanup() {
        view_.reset();
        model_.reset();
    }
    void OpensWithTheStartUpState();
    void EditsGoIntoTheModel();
    void ModelChangesShowInTheWindow();
    void OkAppliesHidesAndRedraws();
    void CloseBoxHidesTheModelToo();

  private:
    template <class T>
    T* Find(const char* name) {
        return quelm::gui::Child<T>(view_.get(), name);
    }
    std::unique_ptr<FormOption> model_;
    std::unique_ptr<FormOptionView> view_;
};

void GuiOptionTest::OpensWithTheStartUpState() {
    QCOMPARE(view_->windowTitle(), QString("Option"));
    QVERIFY(!Find<QCheckBox>("CheckGrid")->isChecked());
    QCOMPARE(Find<QCheckBox>("CheckXdir")->text(), QString("X direction: + -> -"));
    QVERIFY(Find<QCheckBox>("CheckXdir")->isChecked());
    QCOMPARE(Find<QCheckBox>("overlap")->toolTip(), QString("overlap plot"));
    for (const char* name : {"XminText", "XmaxText", "YminText", "YmaxText", "Label2", "Label5"})
        QVERIFY2(!Find<QWidget>(name)->isVisible(), name);
    QCOMPARE(Find<QLineEdit>("YminText")->text(), QString("-1e-3"));
    QCOMPARE(Find<QComboBox>("ComboY")->currentText(), QString("current I"));
    QCOMPARE(Find<QComboBox>("ComboY")->count(), 5);  // "coverage Γ" last
    QCOMPARE(Find<QGroupBox>("Frame1_4")->title(), QString("Curve 5"));
    QCOMPARE(Find<QGroupBox>("Linestyle_0")->title(), QString("Line style"));
    QVERIFY(Find<QRadioButton>("linestyle2_0")->isChecked());
    QVERIFY(Find<QRadioButton>("linestyle3_1")->isChecked());
    QVERIFY(Find<QRadioButton>("linestyle1_2")->isChecked());
    QCOMPARE(Find<QRadioButton>("linestyle1_2")->text(), QString("..........."));
    QVERIFY(!Find<QRadioButton>("linestyle2_2")->isChecked());
}

void GuiOptionTest::EditsGoIntoTheModel() {
    auto* xauto = Find<QCheckBox>("Xauto");
    QTest::keyClick(xauto, Qt::Key_Space);
    QVERIFY(!model_->Xauto.Value());
    QVERIFY(Find<QLineEdit>("XmaxText")->isVisible());
    QVERIFY(Find<QLabel>("Label3")->isVisible());
    QCOMPARE(Find<QLabel>("Label3")->text(), QString("X max"));

    auto* xmax = Find<QLineEdit>("XmaxText");
    xmax->selectAll();
    QTest::keyClicks(xmax, "0.2V");
    QCOMPARE(model_->XmaxText.Text(), std::string("0.2V"));

    QTest::mouseClick(Find<QRadioButton>("linestyle1_0"), Qt::LeftButton);
    QVERIFY(model_->linestyle1(0).Value());
    QVERIFY(!model_->linestyle2(0).Value());
    QVERIFY(!Find<QRadioButton>("linestyle2_0")->isChecked());
    // Clicking the chosen style again keeps it chosen.
    QTest::mouseClick(Find<QRadioButton>("linestyle1_0"), Qt::LeftButton);
    QVERIFY(Find<QRadioButton>("linestyle1_0")->isChecked());
    QVERIFY(model_->linestyle1(0).Value());

    auto* combo = Find<QComboBox>("ComboY");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(model_->ComboY.ListIndex(), 1);
}

void GuiOptionTest::ModelChangesShowInTheWindow() {
    model_->Yauto.SetValue(false);
    model_->YmaxText.SetText("5e-6");
    model_->SelectLineStyle(5, 3);
    QVERIFY(Find<QLineEdit>("YmaxText")->isVisible());
    QCOMPARE(Find<QLineEdit>("YmaxText")->text(), QString("5e-6"));
    QVERIFY(Find<QRadioButton>("linestyle3_4")->isChecked());
    QVERIFY(!Find<QRadioButton>("linestyle1_4")->isChecked());
}

void GuiOptionTest::OkAppliesHidesAndRedraws() {
    int redraws = 0;
    model_->ShowCurves = [&redraws] { ++redraws; };
    QTest::keyClick(Find<QCheckBox>("CheckGrid"), Qt::Key_Space);
    QTest::mouseClick(Find<QPushButton>("cmdOK"), Qt::LeftButton);
    QCOMPARE(redraws, 1);
    QVERIFY(model_->Grid);
    QVERIFY(!model_->Visible());
    QVERIFY(!view_->isVisible());
    model_->Show();
    QVERIFY(view_->isVisible());
    QVERIFY(Find<QCheckBox>("CheckGrid")->isChecked());  // kept while hidden
}

void GuiOptionTest::CloseBoxHidesTheModelToo() {
    view_->close();
    QVERIFY(!model_->Visible());
    model_->Show();
    QVERIFY(view_->isVisible());
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    QVERIFY(!model_->Visible());
    view_->Refresh();
    QVERIFY(!view_->isVisible());
}

QTEST_MAIN(GuiOptionTest)
#include "gui_option_test.moc"
