#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "fit/simulation_objective.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "program_fixture.h"

namespace quelm {
namespace {

// The program on a test platform, with the dialogs and records the tests read.
struct Fixture : TestProgram {
    FormIns& ins = state.formIns;
    ParameterSet& p = state.params;
};

TEST(FormIns, StartUpOkWritesTheInitialParameters) {
    Fixture f;
    EXPECT_TRUE(f.ins.OK());
    EXPECT_DOUBLE_EQ(f.p.Temperature, 298.14);
    EXPECT_DOUBLE_EQ(f.p.Estart, 0.3);
    EXPECT_DOUBLE_EQ(f.p.Eend, -0.3);
    EXPECT_DOUBLE_EQ(f.p.Estep, 0.005);
    EXPECT_DOUBLE_EQ(f.p.ScanRate, 0.01);
    EXPECT_DOUBLE_EQ(f.p.ScanMode, 0.5);
    EXPECT_DOUBLE_EQ(f.p.td, 0.5);
    EXPECT_DOUBLE_EQ(f.p.tp, 0.05);
    EXPECT_DOUBLE_EQ(f.p.Epulse, -0.05);
    EXPECT_DOUBLE_EQ(f.p.Rotation, 100 * kPi / 30);
    EXPECT_NEAR(f.p.Rotation, 10.472, 5e-4);
    EXPECT_DOUBLE_EQ(f.p.Area, 1);
    EXPECT_DOUBLE_EQ(f.p.ElectrodeVolume, 0.01);  // planar: length x area
    EXPECT_EQ(f.ins.ComboScan.Text(), "single");
    EXPECT_TRUE(f.log.messages.empty());
}

TEST(FormIns, StepAndScanRateAreStoredAsAbsoluteValuesAndScanModeFollowsTheList) {
    Fixture f;
    f.ins.Estep.SetText("-0.005");
    f.ins.V.SetText("-0.01");
    f.ins.ComboScan.SetListIndex(2);
    ASSERT_TRUE(f.ins.OK());
    EXPECT_DOUBLE_EQ(f.p.Estep, 0.005);
    EXPECT_DOUBLE_EQ(f.p.ScanRate, 0.01);
    EXPECT_DOUBLE_EQ(f.p.ScanMode, 2);
    f.ins.ComboScan.SetListIndex(1);
    ASSERT_TRUE(f.ins.OK());
    EXPECT_DOUBLE_EQ(f.p.ScanMode, 1);
    f.ins.ComboScan.SetListIndex(-1);  // no item: ScanMode keeps its value
    ASSERT_TRUE(f.ins.OK());
    EXPECT_DOUBLE_EQ(f.p.ScanMode, 1);
}

TEST(FormIns, RejectedConfirmationChangesNothing) {
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Estep", "5 mV", "Error: the potential step E step (V) is not a number: \"5 mV\"."},
        {"Estep", "2,5",
         "Error: the potential step E step (V) is not a number: \"2,5\" (a decimal comma is the "
         "likely cause: write 2.5 with a point)."},
        {"Estep", "", "Error: the potential step E step (V) is empty."},
        {"Estep", "1e309",
         "Error: the potential step E step (V) is too large a number: \"1e309\" (the largest "
         "number the program holds is about 1.8E+308)."},
        {"V", "abc", "Error: the scan rate v (V/s) is not a number: \"abc\"."},
        {"V", "", "Error: the scan rate v (V/s) is empty."},
        {"txttemp", "-273.14", kTemperatureTooLow},
        {"txttemp", "-300", kTemperatureTooLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        Fixture f;
        f.ins.Estart.SetText("0.5");
        f.state.formMech.charge(3).SetText("C");  // a change the rejected OK must not compile
        TextBox& box = std::string(c.field) == "Estep" ? f.ins.Estep
                       : std::string(c.field) == "V"   ? f.ins.V
                                                       : f.ins.txttemp;
        box.SetText(c.text);
        f.ins.Show();
        ParameterSet before = f.p;
        f.ins.cmdOK_Click();
        EXPECT_EQ(f.log.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(f.ins.Visible());  // the dialog stays open
        EXPECT_DOUBLE_EQ(f.p.Estart, before.Estart);
        EXPECT_DOUBLE_EQ(f.p.Temperature, before.Temperature);
        EXPECT_EQ(f.p.Mechanism, before.Mechanism);
        EXPECT_EQ(f.state.tables.NCharge, 0);  // nothing compiled
        // The whole transfer is rejected the same way.
        EXPECT_FALSE(f.state.TransferParameters());
    }
}

// Typed a key at a time as the window sends it: t drop follows E step / v while they read as
// numbers, and a text that does not ("2,5" after the "2" that made t drop 200) leaves t drop
// as it was before the typing.
TEST(FormIns, DropTimeFollowsOnlyNumbers) {
    Fixture f;
    f.ins.Estep.SetText(".005");
    f.ins.V.SetText(".01");
    ASSERT_EQ(f.ins.td.Text(), ".5");
    for (const char* typed : {"2", "2,", "2,5"}) f.ins.Estep.SetText(typed);
    EXPECT_EQ(f.ins.td.Text(), ".5");
    for (const char* typed : {"", ".", ".0", ".00", ".002"}) f.ins.Estep.SetText(typed);
    EXPECT_EQ(f.ins.td.Text(), ".2");
    for (const char* typed : {".0", ".02", ".02x"}) f.ins.V.SetText(typed);
    EXPECT_EQ(f.ins.td.Text(), ".2");
    // A value the program writes shows in its short form and keeps its full value.
    f.ins.V.SetText(".0003");
    EXPECT_EQ(f.ins.td.Text(), "6.66666666666667");
    EXPECT_EQ(f.ins.td.Shown(), "6.66667");
}

// The transfer takes the step time as a number: E step / v to the digits t drop shows (not the
// quotient's last digits), the same as a fit's experiment derives it; a text given to t drop
// itself (a session, a script) counts until E step or v changes again.
TEST(FormIns, TheStepTimeIsTheNumberTDropShows) {
    Fixture f;
    f.ins.V.SetText(".48");
    ASSERT_TRUE(f.ins.OK());
    EXPECT_EQ(f.p.td, ReadNumber(f.ins.td.Text()));
    EXPECT_EQ(f.p.td, ShownStepTime(0.005, 0.48));
    EXPECT_NE(f.p.td, 0.005 / 0.48);  // the quotient itself has more digits than t drop
    ParameterSet fitted = f.p;
    fitted.td = 0.0;
    CurveExperiment experiment;
    experiment.Technique = TechniqueId::kSweep;
    experiment.Estart = 0.3;
    experiment.Eend = -0.3;
    experiment.Estep = 0.005;
    experiment.ScanRate = 0.48;
    ApplyExperiment(fitted, experiment);
    EXPECT_EQ(fitted.td, f.p.td);

    for (const char* typed : {".4", ".4x", ".48"}) f.ins.V.SetText(typed);
    ASSERT_TRUE(f.ins.OK());
    EXPECT_EQ(f.p.td, ShownStepTime(0.005, 0.48));
    f.ins.td.SetText("2");
    ASSERT_TRUE(f.ins.OK());
    EXPECT_EQ(f.p.td, 2.0);
    f.ins.Estep.SetText(".004");
    ASSERT_TRUE(f.ins.OK());
    EXPECT_EQ(f.p.td, ShownStepTime(0.004, 0.48));
}

TEST(FormIns, AreaAndVolumeByGeometry) {
    const double pi = kPi, r = 0.2821, L = 0.01;
    struct Case {
        int electrode;
        double area;  // before the display rounding
        double volume;
    };
    const Case cases[] = {
        {1, 1, L * 1},
        {2, 4 * pi * r * r, 4 * pi * r * r * r / 3},
        {3, 2 * pi * r * r, 2 * pi * r * r * r / 3},
        {4, pi * r * r, 0},  // length x the new area, checked below
        {5, 2 * pi * r * L + pi * r * r, pi * r * r * L},
        {6, pi * r * L + 0.5 * pi * r * r, 0.5 * pi * r * r * L},
        {7, 1, L * 1},
        {8, pi * r * r, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.electrode);
        Fixture f;
        f.state.formMech.CheckDigital.SetValue(false);  // options 7 and 8 selectable
        ASSERT_TRUE(f.ins.OK());
        f.ins.optElectrode.Select(c.electrode);
        EXPECT_EQ(f.p.Electrode, static_cast<ElectrodeId>(c.electrode));
        bool typed = c.electrode == 1 || c.electrode == 7;  // the user's area stays
        std::string shown = typed ? "1" : FormatNumber(c.area, "0.##e-0");
        EXPECT_EQ(f.ins.ARE.Text(), shown);
        EXPECT_DOUBLE_EQ(f.p.Area, ReadNumber(shown));
        // The engines take the area before the field's rounding.
        EXPECT_EQ(f.p.GeometricArea.has_value(), !typed);
        if (!typed) {
            EXPECT_NEAR(*f.p.GeometricArea, c.area, 1e-15 * c.area);
        }
        double volume = c.volume != 0 ? c.volume : L * ReadNumber(shown);
        EXPECT_NEAR(f.p.ElectrodeVolume, volume, 1e-12 * volume);
    }
    Fixture f;
    f.ins.optElectrode.Select(2);
    EXPECT_EQ(f.ins.ARE.Text(), "1.e0");  // 4 pi 0.2821^2 = 1.00004
    EXPECT_DOUBLE_EQ(f.p.Area, 1);
    f.ins.radius.SetText("0.1");  // the rule follows the radius as it is typed
    EXPECT_EQ(f.ins.ARE.Text(), "1.26e-1");
    // A sphere of 1.00499e-4 cm2 shows 1.e-4; the accurate engines and the convolution run
    // with the exact area, the fixed grid and the earlier closed forms keep the shown one.
    const double rs = std::sqrt(1.00499e-4 / (4 * kPi));
    f.ins.radius.SetText(NumberText(rs));
    ASSERT_EQ(f.ins.ARE.Text(), "1.e-4");
    ParameterSet& p = f.p;
    struct Engine {
        bool digital, fixedGrid, earlierForms;
        double area;
    };
    for (const Engine& e : {Engine{true, false, true, 4 * kPi * rs * rs},
                            Engine{true, true, false, 1e-4},
                            Engine{false, false, false, 4 * kPi * rs * rs},
                            Engine{false, false, true, 1e-4}}) {
        p.Digital = e.digital;
        p.FixedGrid = e.fixedGrid;
        p.EarlierForms = e.earlierForms;
        EXPECT_NEAR(EngineArea(p), e.area, 1e-15) << e.digital << e.fixedGrid << e.earlierForms;
    }
    // Back at the planar electrode the typed area holds again.
    f.ins.optElectrode.Select(1);
    EXPECT_FALSE(p.GeometricArea.has_value());
}

TEST(FormIns, GeometryFields) {
    struct Case {
        int electrode;
        bool length, radius, areaEditable, rotation;
        const char* lengthLabel;
    };
    const Case cases[] = {
        {1, false, false, true, false, "Length (cm)"},
        {2, false, true, false, false, "Length (cm)"},
        {4, false, true, false, false, "Length (cm)"},
        {5, true, true, false, false, "Length (cm)"},
        {7, true, false, true, false, "Thick (cm)"},
        {6, true, true, false, false, "Length (cm)"},
        {8, false, true, false, true, "Length (cm)"},
    };
    Fixture f;
    f.state.formMech.CheckDigital.SetValue(false);
    for (const Case& c : cases) {  // in sequence, so each row also undoes the one before
        SCOPED_TRACE(c.electrode);
        f.ins.optElectrode.Select(c.electrode);
        EXPECT_EQ(f.ins.leng.Visible(), c.length);
        EXPECT_EQ(f.ins.LabelLength.Visible(), c.length);
        EXPECT_EQ(f.ins.radius.Visible(), c.radius);
        EXPECT_EQ(f.ins.ARE.Editable(), c.areaEditable);
        EXPECT_EQ(f.ins.TextRrate.Visible(), c.rotation);
        EXPECT_EQ(f.ins.LabelLength.Caption(), c.lengthLabel);
    }
}

TEST(FormIns, TechniqueFields) {
    struct Case {
        int technique;
        bool v, frequency, pulse, pulseEditable, amplitude;
    };
    const Case cases[] = {{5, false, true, true, false, true},
                          {1, true, false, false, false, false},
                          {3, true, false, true, true, true},
                          {2, true, false, false, true, false},
                          {4, true, false, true, true, true}};
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        f.p.Technique = static_cast<TechniqueId>(c.technique);
        f.ins.Form_Activate();
        EXPECT_EQ(f.ins.V.Visible(), c.v);
        EXPECT_EQ(f.ins.TextF.Visible(), c.frequency);
        EXPECT_EQ(f.ins.tp.Visible(), c.pulse);
        if (c.pulse) {
            EXPECT_EQ(f.ins.tp.Editable(), c.pulseEditable);
        }
        EXPECT_EQ(f.ins.Epulse.Visible(), c.amplitude);
    }
}

TEST(FormIns, DropTimeAndPulseWidthFollowTheirFields) {
    Fixture f;
    f.ins.V.SetText("0.1");
    EXPECT_DOUBLE_EQ(ReadNumber(f.ins.td.Text()), 0.05);
    f.ins.Estep.SetText("0.002");
    EXPECT_DOUBLE_EQ(ReadNumber(f.ins.td.Text()), 0.02);
    f.ins.TextF.SetText("25");
    EXPECT_DOUBLE_EQ(ReadNumber(f.ins.tp.Text()), 0.02);

    // A division that cannot be made keeps the dependent field.
    for (const char* v : {"0", "abc", ""}) {
        f.ins.V.SetText(v);
        EXPECT_DOUBLE_EQ(ReadNumber(f.ins.td.Text()), 0.02);
    }
    f.ins.TextF.SetText("0");
    EXPECT_DOUBLE_EQ(ReadNumber(f.ins.tp.Text()), 0.02);
    f.ins.TextF.SetText("10 Hz");
    EXPECT_DOUBLE_EQ(ReadNumber(f.ins.tp.Text()), 0.02);
}

TEST(FormIns, PreconcentrationBoxFlipsItsFrameAndTransfers) {
    Fixture f;
    EXPECT_FALSE(f.ins.FramePre.Visible());
    f.ins.txttemp.SetText("35");
    f.ins.CheckPreCon.SetValue(true);
    EXPECT_TRUE(f.ins.FramePre.Visible());
    EXPECT_DOUBLE_EQ(f.p.Temperature, 35 + kCelsiusOffset);
    EXPECT_DOUBLE_EQ(f.p.f, kFaraday / kGasConstant / (35 + kCelsiusOffset));
    f.ins.CheckPreCon.SetValue(false);
    EXPECT_FALSE(f.ins.FramePre.Visible());
}

}  // namespace
}  // namespace quelm
