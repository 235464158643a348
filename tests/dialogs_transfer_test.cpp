#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_state.h"
#include "model/constants.h"
#include "program_fixture.h"

namespace quelm {
namespace {

// The program on a test platform, with the dialogs and records the tests read.
struct Fixture : TestProgram {
    ParameterSet& p = state.params;
};

TEST(TransferParameters, StartUpStateTransfersTheInitialValues) {
    Fixture f;
    ASSERT_TRUE(f.state.formExpr.OK());
    const ParameterSet& p = f.p;
    EXPECT_TRUE(p.Digital);
    EXPECT_EQ(p.Technique, TechniqueId::kSweep);
    EXPECT_EQ(p.Mechanism, MechanismId::kUserScheme);
    EXPECT_EQ(p.Electrode, ElectrodeId::kPlanar);
    EXPECT_FALSE(p.CaseCode.has_value());
    EXPECT_DOUBLE_EQ(p.ScanMode, 0.5);
    EXPECT_DOUBLE_EQ(p.Estart, 0.3);
    EXPECT_DOUBLE_EQ(p.Eend, -0.3);
    EXPECT_DOUBLE_EQ(p.Estep, 0.005);
    EXPECT_DOUBLE_EQ(p.ScanRate, 0.01);
    EXPECT_DOUBLE_EQ(p.Temperature, 298.14);
    EXPECT_DOUBLE_EQ(p.f, (96484.6 / 8.31441) / 298.14);
    EXPECT_NEAR(p.f, 38.923, 5e-4);
    EXPECT_NEAR(p.RTF, 0.025692, 5e-7);
    EXPECT_NEAR(p.Rotation, 10.472, 5e-4);
    EXPECT_DOUBLE_EQ(p.Viscosity, 0.01);
    EXPECT_DOUBLE_EQ(p.ElectrolyteC, 0.01);
    EXPECT_DOUBLE_EQ(p.ElectrolyteCond, 100);
    const double cond[6] = {100, 200, 300, 400, 500, 500};
    for (int s = 1; s <= 6; ++s) {
        EXPECT_DOUBLE_EQ(p.D(s), 1e-5);
        EXPECT_DOUBLE_EQ(p.Cond(s), cond[s - 1]);  // Cond[1] from the field numbered 0
    }
    // The pre-equilibrated captions, with their rounding.
    EXPECT_DOUBLE_EQ(p.C(1), 9.996e-4);
    EXPECT_DOUBLE_EQ(p.C(2), 4.159e-7);
    EXPECT_DOUBLE_EQ(p.C(3), 0);
    const double e0[3] = {0.1, -0.1, -0.2};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(p.n(i), 1);
        EXPECT_DOUBLE_EQ(p.E0(i), e0[i - 1]);
        EXPECT_DOUBLE_EQ(p.alpha(i), 0.5);
        EXPECT_DOUBLE_EQ(p.ks(i), 1e4);
    }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(p.kf(k), 10);
        EXPECT_DOUBLE_EQ(p.kb(k), 0.01);
        EXPECT_DOUBLE_EQ(p.p(k), 1);
        EXPECT_DOUBLE_EQ(p.Keq(k), 0);  // no chemical row was shown, so no caption yet
    }
    EXPECT_TRUE(f.log.messages.empty());
}

TEST(TransferParameters, CaseCodeOnlyWhileAnalytic) {
    Fixture f;
    ProgramState& s = f.state;
    s.formMech.CheckDigital.SetValue(false);
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_EQ(f.p.Mechanism, MechanismId::kSingle);
    EXPECT_EQ(f.p.CaseCode, 11);

    struct Case {
        int technique, electrode, caseCode;
    };
    for (Case c : {Case{1, 8, 18}, Case{5, 1, 51}, Case{3, 6, 36}}) {
        s.formTech.optTech.Select(c.technique);
        s.formIns.optElectrode.Select(c.electrode);
        ASSERT_TRUE(s.TransferParameters());
        EXPECT_EQ(f.p.CaseCode, c.caseCode);
    }
    // With digital simulation on, a change of technique or electrode leaves it.
    s.formMech.CheckDigital.SetValue(true);
    s.formTech.optTech.Select(2);
    s.formIns.optElectrode.Select(2);
    ASSERT_TRUE(s.TransferParameters());
    EXPECT_EQ(f.p.CaseCode, 36);
    EXPECT_EQ(f.p.Mechanism, MechanismId::kUserScheme);
}

TEST(TransferParameters, CaptionsAndRowsBeyondTheMechanism) {
    // Texts that are not wholly numbers are refused (dialogs_field_check_test); the rows
    // beyond the mechanism are transferred as typed.
    Fixture f;
    FormExpr& e = f.state.formExpr;
    e.kf(4).SetText("1e3");
    e.kb(3).SetText("0");
    e.ks(3).SetText("  2.5e1 ");
    e.Cond(5).SetText("650");
    e.D(6).SetText("0");
    e.pl(2).SetListIndex(2);
    f.state.formMech.NEL(3).SetListIndex(1);
    e.CheckPreEqu.SetValue(false);
    e.C(1).SetText("0.0012345");
    ASSERT_TRUE(f.state.TransferParameters());
    EXPECT_DOUBLE_EQ(f.p.kf(4), 1000);
    EXPECT_DOUBLE_EQ(f.p.kb(3), 0);
    EXPECT_DOUBLE_EQ(f.p.ks(3), 25);
    EXPECT_DOUBLE_EQ(f.p.Cond(6), 650);
    EXPECT_DOUBLE_EQ(f.p.D(6), 0);
    EXPECT_DOUBLE_EQ(f.p.p(2), 3);
    EXPECT_DOUBLE_EQ(f.p.n(3), 2);
    EXPECT_DOUBLE_EQ(f.p.C(1), 0.001235);  // the caption's rounding stays
    EXPECT_DOUBLE_EQ(f.p.Keq(4), 1e5);     // kf_Change ran on the typed kf
}

}  // namespace
}  // namespace quelm
