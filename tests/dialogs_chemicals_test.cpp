#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "dialogs/initial_concentrations.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "program_fixture.h"

namespace quelm {
namespace {

// The program on a test platform, with the dialogs and records the tests read.
struct Fixture : TestProgram {
    FormMech& mech = state.formMech;
    FormIns& ins = state.formIns;
    FormExpr& expr = state.formExpr;
    ParameterSet& p = state.params;

    void Analytic(int mechanism) {
        mech.CheckDigital.SetValue(false);
        mech.mech.Select(mechanism);  // also the options no user can pick
    }
    std::vector<bool> SpeciesRows() const {
        std::vector<bool> rows;
        for (int s = 1; s <= 6; ++s)
            rows.push_back(expr.specie(s).Visible() && expr.C(s).Visible());
        return rows;
    }
    std::vector<bool> ChargeRows() const {
        std::vector<bool> rows;
        for (int i = 1; i <= 3; ++i)
            rows.push_back(expr.heter(i).Visible() && expr.Eze(i).Visible());
        return rows;
    }
    std::vector<bool> ChemRows() const {
        std::vector<bool> rows;
        for (int k = 1; k <= 4; ++k) rows.push_back(expr.homo(k).Visible() && expr.pl(k).Visible());
        return rows;
    }
};

using Rows = std::vector<bool>;

TEST(FormExpr, StartUpActivationShowsTheCompiledScheme) {
    Fixture f;
    ASSERT_TRUE(f.expr.Form_Activate());
    EXPECT_EQ(f.SpeciesRows(), (Rows{true, true, false, false, false, false}));
    EXPECT_EQ(f.expr.specie(1).Caption(), "A");
    EXPECT_EQ(f.expr.specie(2).Caption(), "B");
    EXPECT_EQ(f.ChargeRows(), (Rows{true, false, false}));
    EXPECT_EQ(f.expr.heter(1).Caption(), "A+1e=B");
    EXPECT_EQ(f.ChemRows(), (Rows{false, false, false, false}));
    EXPECT_FALSE(f.expr.CheckFitted(kSlotKf).Visible());
    // Only slot 1 shows its bounds.
    for (int slot = 1; slot <= kFitSlots; ++slot) {
        EXPECT_EQ(f.expr.TextCmin(slot).Visible(), slot == 1);
        EXPECT_EQ(f.expr.TextCmax(slot).Visible(), slot == 1);
    }
}

TEST(FormExpr, BuiltInMechanismsGetFixedCaptions) {
    {
        Fixture f;
        f.Analytic(8);
        ASSERT_TRUE(f.expr.Form_Activate());
        EXPECT_EQ(f.SpeciesRows(), (Rows{true, true, true, true, false, false}));
        EXPECT_EQ(f.expr.specie(4).Caption(), "D");
        EXPECT_EQ(f.ChargeRows(), (Rows{true, false, false}));
        EXPECT_EQ(f.expr.heter(1).Caption(), "A+ne=B");
        EXPECT_EQ(f.ChemRows(), (Rows{true, false, false, false}));
        EXPECT_EQ(f.expr.homo(1).Caption(), "C=A+pD");
        EXPECT_EQ(f.expr.LabelKeq(1).Caption(), "1.e3");
    }
    {
        Fixture f;
        f.Analytic(4);
        ASSERT_TRUE(f.expr.Form_Activate());
        EXPECT_EQ(f.ChargeRows(), (Rows{true, true, false}));
        EXPECT_EQ(f.expr.heter(1).Caption(), "A+ne=B");
        EXPECT_EQ(f.expr.heter(2).Caption(), "C+ne=D");
    }
}

TEST(FormExpr, UserSchemeNamesStayWhenSwitchingToBuiltIn) {
    Fixture f;
    f.mech.charge(1).SetText("Ox");
    f.mech.charge(2).SetText("Red");
    const char* chem[8] = {"Red", "P1", "P1", "P2", "P2", "P3", "P3", "P4"};
    for (int i = 1; i <= 8; ++i) f.mech.chem(i).SetText(chem[i - 1]);
    ASSERT_TRUE(f.expr.Form_Activate());
    EXPECT_EQ(f.ChemRows(), (Rows{true, true, true, true}));
    EXPECT_EQ(f.expr.homo(1).Caption(), "Red=P1");
    EXPECT_EQ(f.expr.homo(4).Caption(), "P3=P4");
    EXPECT_EQ(f.expr.specie(6).Caption(), "P4");

    f.Analytic(1);
    ASSERT_TRUE(f.expr.Form_Activate());
    EXPECT_EQ(f.SpeciesRows(), (Rows{true, true, false, false, false, false}));
    EXPECT_EQ(f.expr.specie(1).Caption(), "Ox");
    EXPECT_EQ(f.expr.specie(2).Caption(), "Red");
    EXPECT_EQ(f.expr.heter(1).Caption(), "A+ne=B");
    EXPECT_EQ(f.ChemRows(), (Rows{false, false, false, false}));
}

TEST(FormExpr, EquilibriumConstantFollowsKfAndKb) {
    Fixture f;
    FormExpr& e = f.expr;
    e.kb(2).SetText("0.01");  // unchanged text: nothing runs
    EXPECT_EQ(e.LabelKeq(2).Caption(), "");
    e.kf(2).SetText("20");
    EXPECT_EQ(e.LabelKeq(2).Caption(), "2.e3");
    e.kb(2).SetText("0.02");
    EXPECT_EQ(e.LabelKeq(2).Caption(), "1.e3");
    for (const char* kb : {"0", "-1", "abc"}) {  // the constant stays as it was
        e.kb(2).SetText(kb);
        EXPECT_EQ(e.LabelKeq(2).Caption(), "1.e3");
    }
}

TEST(FormExpr, FittedBoxesShowTheirBounds) {
    Fixture f;
    FormExpr& e = f.expr;
    e.CheckFitted(kSlotKf).SetValue(true);
    EXPECT_TRUE(e.TextCmin(kSlotKf).Visible());
    EXPECT_TRUE(e.TextCmax(kSlotKf).Visible());
    e.CheckFitted(kSlotKs).SetValue(true);
    e.CheckFitted(kSlotKs).SetValue(false);
    EXPECT_FALSE(e.TextCmin(kSlotKs).Visible());
    EXPECT_FALSE(e.TextCmax(kSlotKs).Visible());
    // A mechanism without a chemical row hides the box but not the bounds already shown.
    ASSERT_TRUE(e.Form_Activate());
    EXPECT_FALSE(e.CheckFitted(kSlotKf).Visible());
    EXPECT_TRUE(e.CheckFitted(kSlotKf).Value());
    EXPECT_TRUE(e.TextCmin(kSlotKf).Visible());
    EXPECT_TRUE(e.TextCmax(kSlotKf).Visible());
}

TEST(InitialConcentrations, DisplayFormat) {
    struct Case {
        const char* typed;
        const char* shown;
        double transferred;
    };
    const Case cases[] = {{"1e-3", "1.e-3", 0.001},
                          {"0.0012345", "1.235e-3", 0.001235},
                          {"0", "0.e0", 0},
                          {"lots", "lots", 0},
                          {"", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Fixture f;
        f.expr.CheckPreEqu.SetValue(false);
        f.expr.C(1).SetText(c.typed);
        EXPECT_EQ(f.expr.Cinit(1).Caption(), c.shown);
        // A text that is not a number is shown as typed but refused when the values are taken.
        const bool number = std::string(c.typed) != "lots" && *c.typed;
        ASSERT_EQ(f.state.formExpr.OK(), number);
        if (number) {
            EXPECT_EQ(f.p.C(1), c.transferred);
        }
    }
}

TEST(InitialConcentrations, ChargeCoupleAtTheStartingPotential) {
    // A + e = B, E0 0.1 V, start 0.3 V, 298.14 K: theta = exp(38.923 x -0.2) = 4.161e-4.
    Fixture f;
    ASSERT_TRUE(f.expr.Form_Activate());
    EXPECT_EQ(f.expr.Cinit(1).Caption(), "9.996e-4");
    EXPECT_EQ(f.expr.Cinit(2).Caption(), "4.159e-7");
    EXPECT_NEAR(f.p.f, 38.923, 5e-4);
    // Switching pre-equilibration off shows the typed concentrations again.
    f.expr.CheckPreEqu.SetValue(false);
    EXPECT_EQ(f.expr.Cinit(1).Caption(), "1.e-3");
    EXPECT_EQ(f.expr.Cinit(2).Caption(), "0.e0");
    f.expr.CheckPreEqu.SetValue(true);
    EXPECT_EQ(f.expr.Cinit(1).Caption(), "9.996e-4");
}

// A + e = B with C = D beside it, so the X = Y reaction starts from the typed values.
struct ChemicalFixture : Fixture {
    ChemicalFixture() {
        mech.chem(1).SetText("C");
        mech.chem(2).SetText("D");
        expr.C(3).SetText("1e-3");
    }
};

TEST(InitialConcentrations, FirstOrderReactionToItsEquilibriumConstant) {
    ChemicalFixture f;
    ASSERT_TRUE(f.expr.Form_Activate());
    EXPECT_EQ(f.expr.LabelKeq(1).Caption(), "1.e3");
    EXPECT_EQ(f.expr.Cinit(3).Caption(), "9.99e-7");
    EXPECT_EQ(f.expr.Cinit(4).Caption(), "9.99e-4");
    // The chain: a new kb changes the constant, which recomputes the concentrations.
    f.expr.kb(1).SetText("10");
    EXPECT_EQ(f.expr.LabelKeq(1).Caption(), "1.e0");
    EXPECT_EQ(f.expr.Cinit(3).Caption(), "5.e-4");
    EXPECT_EQ(f.expr.Cinit(4).Caption(), "5.e-4");
    // K = 0 leaves both as typed.
    f.expr.kf(1).SetText("0");
    EXPECT_EQ(f.expr.LabelKeq(1).Caption(), "0.e0");
    EXPECT_EQ(f.expr.Cinit(3).Caption(), "1.e-3");
    EXPECT_EQ(f.expr.Cinit(4).Caption(), "0.e0");
}

TEST(InitialConcentrations, SecondOrderReactions) {
    // W + X = Y with much Y: the root taken is the positive one, so W and X clip at 0 while
    // Y still gains the whole extent.
    {
        Fixture f;
        const char* row[4] = {"C", "D", "E", ""};
        for (int i = 1; i <= 4; ++i) f.mech.chem2(i).SetText(row[i - 1]);
        f.expr.C(3).SetText("1e-3");
        f.expr.C(4).SetText("1e-3");
        f.expr.C(5).SetText("1");
        f.expr.kf(1).SetText("1");
        f.expr.kb(1).SetText("1");
        ASSERT_TRUE(f.expr.Form_Activate());
        double x = EquilibriumExtent(1, 1e-3, 1e-3, 1, 0, false);
        EXPECT_GT(x, 1e-3);
        EXPECT_EQ(f.expr.Cinit(3).Caption(), "0.e0");
        EXPECT_EQ(f.expr.Cinit(4).Caption(), "0.e0");
        EXPECT_EQ(f.expr.Cinit(5).Caption(), FormatNumber(1 + x, kCinitFormat));
    }
    // W + X = Y + Z with K = 1 has no quadratic term: the step cannot be computed and the
    // captions keep what the display step wrote.
    {
        Fixture f;
        const char* row[4] = {"C", "D", "E", "F"};
        for (int i = 1; i <= 4; ++i) f.mech.chem2(i).SetText(row[i - 1]);
        for (int s = 3; s <= 6; ++s) f.expr.C(s).SetText("2e-3");
        f.expr.kf(1).SetText("1");
        f.expr.kb(1).SetText("1");
        ASSERT_TRUE(f.expr.Form_Activate());
        for (int s = 3; s <= 6; ++s) EXPECT_EQ(f.expr.Cinit(s).Caption(), "2.e-3");
        EXPECT_THROW(EquilibriumExtent(1, 1, 1, 0, 0, true), RunError);
    }
    // With K = 4: x / (1e-3 - x) = 2, x = 6.667e-4.
    {
        Fixture f;
        const char* row[4] = {"C", "D", "E", "F"};
        for (int i = 1; i <= 4; ++i) f.mech.chem2(i).SetText(row[i - 1]);
        f.expr.C(3).SetText("1e-3");
        f.expr.C(4).SetText("1e-3");
        f.expr.kf(1).SetText("4");
        f.expr.kb(1).SetText("1");
        ASSERT_TRUE(f.expr.Form_Activate());
        EXPECT_EQ(f.expr.Cinit(3).Caption(), "3.333e-4");
        EXPECT_EQ(f.expr.Cinit(5).Caption(), "6.667e-4");
        EXPECT_EQ(f.expr.Cinit(6).Caption(), "6.667e-4");
    }
}

TEST(InitialConcentrations, UncomputableStepsLeaveTheirCaptions) {
    // A standard potential that is not a number stops the charge step only.
    ChemicalFixture f;
    f.expr.Eze(1).SetText("0.1 V");
    ASSERT_TRUE(f.expr.Form_Activate());
    EXPECT_EQ(f.expr.Cinit(1).Caption(), "1.e-3");
    EXPECT_EQ(f.expr.Cinit(3).Caption(), "9.99e-7");
    // A reaction naming no species (its link is 0).
    f.state.tables.ChargeSpecies(1, 2) = 0;
    f.expr.Eze(1).SetText("0.1");
    EXPECT_EQ(f.expr.Cinit(1).Caption(), "1.e-3");
    EXPECT_EQ(f.expr.Cinit(2).Caption(), "0.e0");
}

TEST(InitialConcentrations, PreconcentrationFeedsSpeciesTwo) {
    Fixture f;
    f.mech.charge(2).SetText("");      // a single species: species 2 still receives the amount
    f.ins.CheckPreCon.SetValue(true);  // runs the transfer
    ASSERT_TRUE(f.expr.Form_Activate());
    const ParameterSet& p = f.p;
    double thetaP = std::exp(1 * kFaraday * (-0.3 - 0.1) / (kGasConstant * 298.14));
    double omega = 2 * kPi * 100 / 60;
    double factor = 10 * std::pow(1e-5, 2.0 / 3.0) * 1 * std::sqrt(omega) *
                    std::pow(0.01, -1.0 / 6.0) * 600 / (0.01 * (1 + thetaP));
    EXPECT_DOUBLE_EQ(p.ElectrodeVolume, 0.01);
    EXPECT_NEAR(f.expr.PreconcentrationFactor(), factor, 1e-9 * factor);
    EXPECT_NEAR(factor, 1941.6, 0.1);
    EXPECT_EQ(f.expr.Cinit(2).Caption(), FormatNumber(1e-3 * factor, kCinitFormat));
    EXPECT_EQ(f.expr.Cinit(1).Caption(), "1.e-3");  // species 1 is not touched by this step

    // A preconcentration field that is not a number: species 2 keeps what the steps before
    // left.
    f.ins.txtTPre.SetText("ten minutes");
    f.expr.C_Change();
    EXPECT_EQ(f.expr.Cinit(2).Caption(), "0.e0");
}

}  // namespace
}  // namespace quelm
