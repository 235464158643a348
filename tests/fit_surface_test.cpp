// Auto Fit of a surface-confined couple simulated by the accurate digital engine: the amount Γ
// (the C slot of the adsorbed species), E0 and the surface rate constant ks (1/s) come back
// from a start a decade off in Γ and ks.
#include <gtest/gtest.h>

#include "app/program_state.h"
#include "fit/fit_vector.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;

TEST(SurfaceFit, AutoFitRecoversGammaE0AndKsOfALavironCase) {
    MessageLog log;
    ProgramState s(Platform{&log});
    s.formMech.charge(1).SetText("P(ads)");
    s.formMech.charge(2).SetText("Q(ads)");
    // 1 V/s with ks 5 1/s: RT ks / (F v) = 0.13, peaks some 60 mV apart (Laviron 1979).
    s.formIns.Estart.SetText("0.5");
    s.formIns.Eend.SetText("-0.5");
    s.formIns.V.SetText("1");
    s.formIns.Estep.SetText("0.005");
    s.formIns.ComboScan.SetListIndex(1);  // "cycle"
    s.formExpr.C(1).SetText("2e-11");
    s.formExpr.ks(1).SetText("5");
    s.formExpr.Eze(1).SetText("0");
    SimulateMeasured(s);
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];

    s.formExpr.C(1).SetText("2e-12");
    s.formExpr.ks(1).SetText("0.5");
    s.formExpr.Eze(1).SetText("0.03");
    TickSlots(s, {{1, "1e-13", "1e-9"}, {7, "1e-2", "1e3"}, {13, "-0.2", "0.2"}});
    ASSERT_TRUE(s.RunCommand("mnuAutoFit"));
    ASSERT_TRUE(s.RunCommand("mnuApplyFit"));
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    EXPECT_NEAR(ReadNumber(s.formExpr.C(1).Text()) / 2e-11, 1.0, 1e-3);
    EXPECT_NEAR(ReadNumber(s.formExpr.ks(1).Text()) / 5.0, 1.0, 1e-3);
    EXPECT_NEAR(ReadNumber(s.formExpr.Eze(1).Text()), 0.0, 1e-4);
    EXPECT_EQ(FitCodeUnit(1, s.tables), "mol/cm²");
    EXPECT_EQ(FitCodeUnit(7, s.tables), "1/s");
}

// The surface's own slots: Γmax and g of an adsorption are fitted like the others and
// refused, naming why, for a scheme without adsorption; a D slot of an adsorbed species too.
TEST(SurfaceFit, SurfaceSlotsNeedAnAdsorptionAndAnAdsorbedSpeciesHasNoD) {
    MechanismTables t;
    t.NSpecies = 2;
    t.NCharge = 1;
    t.SpeciesName(1) = "A(ads)";
    t.SpeciesName(2) = "B(ads)";
    t.ChargeSpecies(1, 1) = 1;
    t.ChargeSpecies(1, 2) = 2;
    ParameterSet p;
    p.Digital = true;
    FitSlots slots;
    slots[kCodeGammaMax] = {true, true, "1e-12", "1e-8", ""};
    EXPECT_NE(FitSetupFault(slots, p, t, true)
                  .find("Gmax is ticked, but the scheme has no "
                        "adsorption"),
              std::string::npos);
    slots[kCodeGammaMax].ticked = false;
    slots[kCodeD] = {true, true, "1e-7", "1e-3", ""};
    EXPECT_NE(FitSetupFault(slots, p, t, true).find("A(ads) is adsorbed and does not diffuse"),
              std::string::npos);

    t.NSpecies = 3;
    t.SpeciesName(3) = "A";
    t.NChem1 = 1;
    t.Chem1Species(1, 1) = 3;
    t.Chem1Species(1, 2) = 1;
    slots[kCodeD].ticked = false;
    slots[kCodeGammaMax].ticked = true;
    slots[kCodeFrumkin] = {true, true, "-5", "5", ""};
    EXPECT_EQ(FitSetupFault(slots, p, t, true), "");
    FitVector v;
    BuildFitVector(slots, p, t, v);
    ASSERT_EQ(v.NumFitted, 2);
    EXPECT_EQ(v.x[1], p.GammaMax);
    ParamVector x{};
    x[1] = 3e-10;
    x[2] = 0.7;
    WriteFitVector(v, x, t, p);
    EXPECT_EQ(p.GammaMax, 3e-10);
    EXPECT_EQ(p.FrumkinG, 0.7);
    EXPECT_EQ(FitCodeUnit(16, t), "cm³/(mol s)");
}

}  // namespace
}  // namespace quelm
