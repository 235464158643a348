// The input dialogs' windows driven as a person does, through the main window's menus.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiDialogsTest : public DesktopTest {
    Q_OBJECT
  private slots:
    void EveryDialogOpensFromItsMenuWithItsStartUpFields();
    void InstrumentEditsRunTheirHandlers();
    void DigitalSimulationBoxSwitchesAcrossWindows();
    void TechniqueChosenChangesTheInstrumentFields();
    void SwitchingToADialogRunsItsActivation();
    void MessageBoxDuringActivationDoesNotComeBack();
    void ChemicalsRowsFollowTheMechanism();
    void RejectedConfirmationKeepsTheDialogOpen();
    void CloseBoxHidesAndKeepsTheFields();
    void ChemicalsFitSlotsOfDRuCdAndTheStepRuleAreBound();
};

void GuiDialogsTest::EveryDialogOpensFromItsMenuWithItsStartUpFields() {
    struct Case {
        const char* item;
        const char* dialog;
        const char* title;
    };
    const Case cases[] = {{"mnuTech", "FormTech", "Techniques"},
                          {"mnuMechamism", "FormMech", "Mechanism"},
                          {"mnuInstrument", "FormIns", "Instrument"},
                          {"mnuExperimental", "FormExpr", "Chemicals"}};
    for (const Case& c : cases) {
        QVERIFY2(!Dialog(c.dialog)->isVisible(), c.dialog);
        Menu(c.item);
        QVERIFY2(Dialog(c.dialog)->isVisible(), c.dialog);
        QCOMPARE(Dialog(c.dialog)->windowTitle(), QString(c.title));
        QVERIFY(!Dialog(c.dialog)->isModal());
    }
    QCOMPARE(Find<QRadioButton>("FormTech", "optTech_1")->text(),
             QString("1)  Linear sweep and cyclic voltammetry"));
    QVERIFY(Find<QRadioButton>("FormTech", "optTech_1")->isChecked());
    QVERIFY(Find<QCheckBox>("FormMech", "CheckDigital")->isChecked());
    QVERIFY(!Find<QGroupBox>("FormMech", "Frame1")->isVisible());
    QCOMPARE(Find<QLineEdit>("FormMech", "charge_1")->text(), QString("A"));
    QCOMPARE(Find<QComboBox>("FormMech", "NEL_3")->currentText(), QString("1"));
    QCOMPARE(Find<QComboBox>("FormMech", "NEL_1")->toolTip(), QString("electron number"));
    QCOMPARE(Find<QLineEdit>("FormIns", "Estep")->text(), QString("0.005"));
    QCOMPARE(Find<QLineEdit>("FormIns", "Estep")->toolTip(), QString("potential step"));
    QVERIFY(Find<QLineEdit>("FormIns", "td")->isReadOnly());
    QCOMPARE(Find<QComboBox>("FormIns", "ComboScan")->currentText(), QString("single"));
    QVERIFY(!Find<QLineEdit>("FormIns", "radius")->isVisible());
    QVERIFY(!Find<QGroupBox>("FormIns", "FramePre")->isVisible());
    // The accurate digital engine of the start-up simulates the thin film.
    QVERIFY(Find<QRadioButton>("FormIns", "optElectrode_7")->isEnabled());
    QCOMPARE(Find<QLabel>("FormExpr", "Cinit_1")->text(),
             QString::fromStdString(State().formExpr.Cinit(1).Caption()));
    QVERIFY(!Find<QLabel>("FormExpr", "Cinit_1")->text().isEmpty());
    QVERIFY(Find<QCheckBox>("FormExpr", "CheckFitted_1")->isChecked());
    QVERIFY(Find<QLineEdit>("FormExpr", "TextCmin_1")->isVisible());
    QVERIFY(!Find<QLineEdit>("FormExpr", "TextCmin_2")->isVisible());
    QCOMPARE(Find<QLineEdit>("FormExpr", "Cond_5")->text(), QString("500"));

    // Headings as the dialogs have always shown them, Greek letters and units included.
    QStringList headings;
    for (const char* dialog : {"FormIns", "FormExpr"})
        for (QLabel* label : Dialog(dialog)->findChildren<QLabel*>()) headings << label->text();
    for (const char* heading : {"R u Ω", "λ (M/Ω)", "α", "E° (V)", "D (cm ²/s)", "Keq",
                                "t pre const (/s)", "Rotation (rpm):"})
        QVERIFY2(headings.contains(QString::fromUtf8(heading)), heading);
}

void GuiDialogsTest::InstrumentEditsRunTheirHandlers() {
    Menu("mnuInstrument");
    Type(Find<QLineEdit>("FormIns", "V"), "0.1");
    QCOMPARE(State().formIns.V.Text(), std::string("0.1"));
    QCOMPARE(Find<QLineEdit>("FormIns", "td")->text(), QString(".05"));

    Choose(Find<QRadioButton>("FormIns", "optElectrode_2"));
    QCOMPARE(State().params.Electrode, ElectrodeId::kSphere);
    QVERIFY(Find<QLineEdit>("FormIns", "radius")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "ARE")->isReadOnly());
    QCOMPARE(Find<QLineEdit>("FormIns", "ARE")->text(), QString("1.e0"));

    auto* scan = Find<QComboBox>("FormIns", "ComboScan");
    scan->setFocus();
    QTest::keyClick(scan, Qt::Key_Down);
    QCOMPARE(State().formIns.ComboScan.Text(), std::string("cycle"));

    Choose(Find<QCheckBox>("FormIns", "CheckPreCon"));
    QVERIFY(Find<QGroupBox>("FormIns", "FramePre")->isVisible());

    // A radius beyond the range of numbers, typed key by key: the area's handler runs on every
    // key and the program goes on; the field is named when a command reads it.
    Type(Find<QLineEdit>("FormIns", "radius"), "1e309");
    QCOMPARE(State().formIns.radius.Text(), std::string("1e309"));
    QVERIFY(messages_->messages.empty());
}

void GuiDialogsTest::DigitalSimulationBoxSwitchesAcrossWindows() {
    Menu("mnuMechamism");
    Menu("mnuInstrument");
    QAction* theoPeak = Item("mnuTheoPeak");
    QVERIFY(!theoPeak->isEnabled());
    Choose(Find<QCheckBox>("FormMech", "CheckDigital"));
    QVERIFY(!State().params.Digital);
    QVERIFY(Find<QGroupBox>("FormMech", "Frame1")->isVisible());
    QVERIFY(!Find<QGroupBox>("FormMech", "Frame2")->isVisible());
    QVERIFY(Find<QRadioButton>("FormMech", "mech_4")->isEnabled());
    QVERIFY(!Find<QRadioButton>("FormMech", "mech_2")->isEnabled());
    QCOMPARE(Find<QRadioButton>("FormMech", "mech_7")->toolTip(),
             QString("catalytic (EC') reaction"));
    // The other windows follow at once.
    QVERIFY(theoPeak->isEnabled());
    // The convolution takes the ohmic drop; the earlier closed forms do not.
    QVERIFY(Find<QLineEdit>("FormIns", "txtRu")->isEnabled());
    auto* earlier = Find<QCheckBox>("FormMech", "CheckEarlier");
    Choose(earlier);
    QVERIFY(!Find<QLineEdit>("FormIns", "txtRu")->isEnabled());
    Choose(earlier);
    QVERIFY(Find<QLineEdit>("FormIns", "txtRu")->isEnabled());
    QVERIFY(Find<QRadioButton>("FormIns", "optElectrode_8")->isEnabled());

    Choose(Find<QCheckBox>("FormMech", "CheckDigital"));
    QVERIFY(State().params.Digital);
    QVERIFY(!theoPeak->isEnabled());
    QVERIFY(Find<QGroupBox>("FormMech", "Frame2")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "txtRu")->isEnabled());

    // The fixed-grid engine, below the box, has neither thin film nor rotating disk.
    auto* fixedGrid = Find<QCheckBox>("FormMech", "CheckFixedGrid");
    QCOMPARE(fixedGrid->text(), QString("fixed grid (earlier results)"));
    Choose(fixedGrid);
    QVERIFY(State().params.FixedGrid);
    QVERIFY(!Find<QRadioButton>("FormIns", "optElectrode_8")->isEnabled());
    Choose(fixedGrid);
    QVERIFY(!State().params.FixedGrid);
    QVERIFY(Find<QRadioButton>("FormIns", "optElectrode_8")->isEnabled());
}

void GuiDialogsTest::TechniqueChosenChangesTheInstrumentFields() {
    Menu("mnuTech");
    Choose(Find<QRadioButton>("FormTech", "optTech_5"));
    QVERIFY(!Find<QRadioButton>("FormTech", "optTech_1")->isChecked());
    Click(Find<QPushButton>("FormTech", "CmdOK"));
    QVERIFY(!Dialog("FormTech")->isVisible());
    QCOMPARE(State().params.Technique, TechniqueId::kSquareWave);

    Menu("mnuInstrument");
    QVERIFY(!Find<QLineEdit>("FormIns", "V")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "TextF")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "tp")->isReadOnly());
    Type(Find<QLineEdit>("FormIns", "TextF"), "25");
    QCOMPARE(Find<QLineEdit>("FormIns", "tp")->text(), QString(".02"));
}

void GuiDialogsTest::SwitchingToADialogRunsItsActivation() {
    // The Instrument dialog stays open while the technique changes elsewhere; coming back to
    // it shows the new technique's fields.
    Menu("mnuInstrument");
    QVERIFY(QTest::qWaitForWindowActive(Dialog("FormIns")));
    Menu("mnuTech");
    QVERIFY(QTest::qWaitForWindowActive(Dialog("FormTech")));
    Choose(Find<QRadioButton>("FormTech", "optTech_3"));
    Click(Find<QPushButton>("FormTech", "CmdOK"));
    QVERIFY(!Find<QLineEdit>("FormIns", "tp")->isVisible());
    Dialog("FormIns")->activateWindow();
    QTRY_VERIFY(Find<QLineEdit>("FormIns", "tp")->isVisible());
    QVERIFY(Find<QLineEdit>("FormIns", "Epulse")->isVisible());
    QVERIFY(!Find<QLineEdit>("FormIns", "tp")->isReadOnly());
}

void GuiDialogsTest::MessageBoxDuringActivationDoesNotComeBack() {
    // The real message box this time: the Chemicals dialog's activation confirms the
    // Instrument dialog, whose step is not a number. Closing the box returns to the dialog,
    // which must not run its activation (and the box) again.
    Start(kQtOnly);
    Menu("mnuInstrument");
    Type(Find<QLineEdit>("FormIns", "Estep"), "five");
    ModalBoxes boxes;
    Menu("mnuExperimental");  // activation on show: one box
    QTRY_COMPARE(boxes.Boxes(), 1);
    QTest::qWait(300);
    QCOMPARE(boxes.Boxes(), 1);
    // Switching to the dialog again is a new activation and shows the box again.
    QTest::qWait(600);
    Dialog("FormIns")->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Dialog("FormIns")));
    Dialog("FormExpr")->activateWindow();
    QTRY_COMPARE(boxes.Boxes(), 2);
    QTest::qWait(300);
    QCOMPARE(boxes.Boxes(), 2);
}

void GuiDialogsTest::ChemicalsRowsFollowTheMechanism() {
    Menu("mnuExperimental");
    QVERIFY(Find<QLabel>("FormExpr", "specie_2")->isVisible());
    QVERIFY(!Find<QLabel>("FormExpr", "specie_3")->isVisible());
    QCOMPARE(Find<QLabel>("FormExpr", "heter_1")->text(), QString("A+1e=B"));
    QVERIFY(!Find<QLabel>("FormExpr", "heter_2")->isVisible());
    QVERIFY(!Find<QComboBox>("FormExpr", "pl_1")->isVisible());

    Menu("mnuMechamism");
    Choose(Find<QCheckBox>("FormMech", "CheckDigital"));
    Choose(Find<QRadioButton>("FormMech", "mech_7"));
    QVERIFY(Find<QRadioButton>("FormMech", "mech_7")->isChecked());
    QCOMPARE(State().formMech.mech.Selected(), 7);
    Click(Find<QPushButton>("FormMech", "Command1"));
    QCOMPARE(State().params.Mechanism, MechanismId::kCatalytic);
    Menu("mnuExperimental");
    QVERIFY(Find<QComboBox>("FormExpr", "pl_1")->isVisible());
    QCOMPARE(Find<QLabel>("FormExpr", "homo_1")->text(), QString("B=A"));
    QCOMPARE(Find<QLabel>("FormExpr", "LabelKeq_1")->text(), QString("1.e3"));

    Type(Find<QLineEdit>("FormExpr", "kb_1"), "0.1");
    QCOMPARE(Find<QLabel>("FormExpr", "LabelKeq_1")->text(), QString("1.e2"));

    auto* fitted = Find<QCheckBox>("FormExpr", "CheckFitted_7");
    QVERIFY(!Find<QLineEdit>("FormExpr", "TextCmin_7")->isVisible());
    Choose(fitted);
    QVERIFY(State().formExpr.CheckFitted(7).Value());
    QVERIFY(Find<QLineEdit>("FormExpr", "TextCmin_7")->isVisible());
    QCOMPARE(Find<QLineEdit>("FormExpr", "TextCmax_7")->text(), QString("100"));
}

void GuiDialogsTest::RejectedConfirmationKeepsTheDialogOpen() {
    Menu("mnuInstrument");
    Type(Find<QLineEdit>("FormIns", "Estep"), "five");
    Click(Find<QPushButton>("FormIns", "cmdOK"));
    QVERIFY(Dialog("FormIns")->isVisible());
    QCOMPARE(messages_->messages.size(), std::size_t{1});
    QCOMPARE(Find<QLineEdit>("FormIns", "Estep")->text(), QString("five"));
}

void GuiDialogsTest::CloseBoxHidesAndKeepsTheFields() {
    for (bool escape : {false, true}) {
        Menu("mnuInstrument");
        Type(Find<QLineEdit>("FormIns", "Estart"), escape ? "0.4" : "0.5");
        if (escape)
            QTest::keyClick(Find<QLineEdit>("FormIns", "Estart"), Qt::Key_Escape);
        else
            Dialog("FormIns")->close();
        QVERIFY(!State().formIns.Visible());
        Main().RefreshAll();
        QVERIFY(!Dialog("FormIns")->isVisible());
        Menu("mnuInstrument");
        QCOMPARE(Find<QLineEdit>("FormIns", "Estart")->text(), QString(escape ? "0.4" : "0.5"));
    }
}

void GuiDialogsTest::ChemicalsFitSlotsOfDRuCdAndTheStepRuleAreBound() {
    Menu("mnuExperimental");
    FormExpr& model = State().formExpr;
    for (int slot : {kSlotD, kSlotRu, kSlotCd}) {
        const QString n = QString::number(slot);
        auto* box = Find<QCheckBox>("FormExpr", qPrintable("CheckFitted_" + n));
        auto* low = Find<QLineEdit>("FormExpr", qPrintable("TextCmin_" + n));
        auto* high = Find<QLineEdit>("FormExpr", qPrintable("TextCmax_" + n));
        QVERIFY2(box->isVisible() && !box->isChecked() && !low->isVisible(), qPrintable(n));
        Choose(box);
        QVERIFY2(model.CheckFitted(slot).Value(), qPrintable(n));
        QVERIFY2(low->isVisible() && high->isVisible(), qPrintable(n));
        QCOMPARE(low->text(), QString::fromStdString(model.TextCmin(slot).Text()));
        Type(high, "7e-3");
        QCOMPARE(model.TextCmax(slot).Text(), std::string("7e-3"));
    }
    auto* rule = Find<QCheckBox>("FormExpr", "CheckEarlierStep");
    QCOMPARE(rule->text(), QString("earlier step rule"));
    QVERIFY(rule->isVisible() && !rule->isChecked());
    Choose(rule);
    QVERIFY(model.CheckEarlierStep.Value());
    // A session or script that sets it shows in the window.
    model.CheckEarlierStep.SetValue(false);
    Main().RefreshAll();
    QVERIFY(!rule->isChecked());
}

QTEST_MAIN(GuiDialogsTest)
#include "gui_dialogs_test.moc"
