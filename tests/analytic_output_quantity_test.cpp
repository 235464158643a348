#include <gtest/gtest.h>

#include <memory>

#include "analytic/output_quantity.h"
#include "app/program_state.h"
#include "program_fixture.h"

namespace quelm {
namespace {

// Three points of a simulated curve in slot 2 (curve count 2), one charge reaction, two
// species with surface concentrations.
struct Fixture {
    ParameterSet p;
    MechanismTables t;
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();

    Fixture() {
        t.NSpecies = 2;
        t.NCharge = 1;
        p.Area = 2;
        p.ElectrolyteC = 0.01;
        p.ElectrolyteCond = 100;  // ke = 1
        p.Cond(1) = 100;
        p.Cond(2) = 200;
        CurveStore& s = *store;
        s.NP = s.LastPoint = 3;
        s.FirstPoint = 1;
        s.CurrentCurve = s.StoredCurveCount = s.WorkCurve = 2;
        s.CurveCount = 2;
        s.Origin(1) = CurveOrigin::kImported;
        s.Origin(2) = CurveOrigin::kSimulated;
        for (int i = 1; i <= 3; ++i) {
            s.W(i, 2) = 1e-6 * i;  // the total current
            s.Csurf(i, 1) = 1e-3 * i;
            s.Csurf(i, 2) = 2e-3 * i;
            s.Y(i, 1) = 7;  // measured
        }
    }
    double Sum(int i) const { return 1 + 1e-3 * i * 100 + 2e-3 * i * 200; }
};

TEST(OutputQuantity, EachQuantity) {
    {
        Fixture f;
        f.store->CurveCount = 5;
        ConvertOutputQuantity(kQuantityCurrent, 1, f.p, f.t, *f.store);
        EXPECT_EQ(f.store->CurveCount, 2);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.store->Y(i, 2), 1e-6 * i);
    }
    {
        Fixture f;
        ConvertOutputQuantity(kQuantityResistance, 0.5, f.p, f.t, *f.store);
        for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(f.store->Y(i, 2), (0.5 / 2) / f.Sum(i));
    }
    {
        Fixture f;
        ConvertOutputQuantity(kQuantityConductance, 0.5, f.p, f.t, *f.store);
        for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(f.store->Y(i, 2), (2 / 0.5) * f.Sum(i));
    }
    {
        Fixture f;
        ConvertOutputQuantity(kQuantitySurfaceConcentration, 1, f.p, f.t, *f.store);
        EXPECT_EQ(f.store->CurveCount, 2);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(f.store->Y(i, 1), 1e-3 * i);  // overwrites curves 1..NSpecies
            EXPECT_EQ(f.store->Y(i, 2), 2e-3 * i);
        }
    }
    for (const char* other : {"Current I", "current I ", ""}) {
        Fixture f;
        f.store->CurveCount = 5;
        ConvertOutputQuantity(other, 1, f.p, f.t, *f.store);
        EXPECT_EQ(f.store->CurveCount, 5);
        EXPECT_EQ(f.store->Y(1, 2), 0);
    }
}

// With species 2 adsorbed (its Csurf an amount in mol/cm2): the coverage shows it alone,
// labelled by its name, the conductivity counts species 1 alone, and a scheme without
// adsorbed species has no coverage to show.
TEST(OutputQuantity, CoverageShowsTheAdsorbedSpeciesAndConductivityLeavesThemOut) {
    Fixture f;
    f.t.SpeciesName(1) = "A";
    f.t.SpeciesName(2) = "A(ads)";
    ConvertOutputQuantity(kQuantityCoverage, 1, f.p, f.t, *f.store);
    EXPECT_EQ(f.store->CurveCount, 1);
    EXPECT_EQ(f.store->Info(1).Label, "A(ads)");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.store->Y(i, 1), 2e-3 * i);

    Fixture g;
    g.t.SpeciesName(2) = "A(ads)";
    ConvertOutputQuantity(kQuantityConductance, 0.5, g.p, g.t, *g.store);
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(g.store->Y(i, 2), (2 / 0.5) * (1 + 0.1 * i));

    Fixture none;
    none.store->CurveCount = 4;
    EXPECT_THROW(ConvertOutputQuantity(kQuantityCoverage, 1, none.p, none.t, *none.store),
                 RunError);
    EXPECT_EQ(none.store->CurveCount, 4);
}

TEST(OutputQuantity, ConductanceWithOnlyTheElectrolyteReadsOne) {
    Fixture f;
    f.p.Area = 1;
    f.store->Csurf.Fill(0);
    ConvertOutputQuantity(kQuantityConductance, 1, f.p, f.t, *f.store);
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(f.store->Y(i, 2), 1);
}

TEST(OutputQuantity, ImportedCurveIsNeverOverwrittenByTheCurrentConversions) {
    for (const char* quantity : {kQuantityCurrent, kQuantityResistance, kQuantityConductance}) {
        SCOPED_TRACE(quantity);
        Fixture f;
        f.store->CurrentCurve = 1;
        f.store->StoredCurveCount = 1;
        ConvertOutputQuantity(quantity, 1, f.p, f.t, *f.store);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.store->Y(i, 1), 7);
        EXPECT_EQ(f.store->CurveCount, 1);
    }
}

TEST(OutputQuantity, FailureWritesNothing) {
    Fixture f;
    f.store->CurveCount = 4;
    f.store->Y(1, 2) = 5;
    // Conductance divides by the distance, resistance by the conductivity sum.
    EXPECT_THROW(ConvertOutputQuantity(kQuantityConductance, 0, f.p, f.t, *f.store), RunError);
    f.p.ElectrolyteC = 0;
    f.store->Csurf.Fill(0);  // as after an analytic simulation
    EXPECT_THROW(ConvertOutputQuantity(kQuantityResistance, 1, f.p, f.t, *f.store), RunError);
    EXPECT_EQ(f.store->CurveCount, 4);
    EXPECT_EQ(f.store->Y(1, 2), 5);
}

TEST(OutputQuantity, OutsideASimulationAFailureIsReportedAndTheStoreKept) {
    MessageLog log;
    ProgramState state{Platform{&log}};
    CurveStore& s = *state.store;
    s.NP = s.FirstPoint = s.LastPoint = 1;
    s.CurrentCurve = s.CurveCount = s.StoredCurveCount = s.WorkCurve = 1;
    s.Origin(1) = CurveOrigin::kSimulated;
    s.Y(1, 1) = 3;
    state.formOption.ComboY.SetListIndex(2);  // "conductance Cond"
    state.formIns.TextDis.SetText("0");
    CountingHost host(state);
    state.ShowCurves();
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "Output quantity Error: Division by zero! Please try again by other initial values.");
    EXPECT_EQ(s.Y(1, 1), 3);
    EXPECT_EQ(host.plots, 1);  // the plot still shows the store as it is
}

}  // namespace
}  // namespace quelm
