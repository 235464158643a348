#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analytic/simulate_curve.h"
#include "digital/simulate_digital.h"
#include "digital_setup.h"
#include "model/plot_limits.h"

namespace quelm {
namespace {

using namespace digital_setup;

// The simulation driver with the digital simulator behind its seam.
struct Driven {
    ParameterSet params = InitialParameters();
    MechanismTables mech = SchemeAB();
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
    PlotLimits limits;
    RecordingMessages messages;

    void Simulate() {
        SimulationServices services;
        services.messages = &messages;
        services.simulateDigital = [](const ParameterSet& p, const MechanismTables& m,
                                      CurveStore& s) { return SimulateDigital(p, m, s); };
        SimulateCurve(params, mech, *store, limits, services);
    }

    double PeakOfCurve() const {
        double peak = 0.0;
        for (int i = 1; i <= store->NP; ++i) peak = std::max(peak, store->Y(i, 1));
        return peak;
    }
};

TEST(DigitalThroughTheDriver, LinearSweepAgreesWithTheAnalyticSimulation) {
    Driven digital;
    digital.Simulate();
    ASSERT_TRUE(digital.messages.shown.empty());
    EXPECT_EQ(digital.store->NP, 121);
    EXPECT_EQ(digital.store->LastPoint, 121);
    for (int i = 1; i <= 121; ++i) {
        ASSERT_EQ(digital.store->W(i, 2), digital.store->W(i, 1));  // one reaction: the total
        ASSERT_EQ(digital.store->Y(i, 1), digital.store->W(i, 2));
    }

    Driven analytic;
    analytic.params.Digital = false;
    analytic.params.Mechanism = MechanismId::kSingle;
    analytic.params.CaseCode = 11;
    analytic.Simulate();
    ASSERT_TRUE(analytic.messages.shown.empty());

    const double ratio = digital.PeakOfCurve() / analytic.PeakOfCurve();
    RecordProperty("digital_over_analytic_peak", std::to_string(ratio));
    EXPECT_NEAR(ratio, 1.0, 0.05);
}

TEST(DigitalThroughTheDriver, FailureIsReportedAndTheDriverGoesOn) {
    Driven run;
    run.params.C[1] = 0.0;
    run.store->Y.Fill(9.0);
    run.Simulate();
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0],
              "CV Error: Division by zero! Please try again by other initial values.");
    EXPECT_EQ(run.store->LastPoint, 121);
    EXPECT_EQ(run.store->Y(60, 1), 0.0);
}

TEST(DigitalThroughTheDriver, RefusedPulseTimingLeavesTheCurve) {
    Driven run;
    run.params.Technique = TechniqueId::kDifferentialPulse;
    run.params.td = 0.055;
    run.store->Y.Fill(9.0);
    run.Simulate();
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_NE(run.messages.shown[0].find("td = 0.055 s"), std::string::npos);
    EXPECT_EQ(run.store->Y(60, 1), 9.0);
}

}  // namespace
}  // namespace quelm
