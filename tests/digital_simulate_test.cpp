#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "digital/simulate_digital.h"
#include "digital_setup.h"
#include "references.h"

namespace quelm {
namespace {

using namespace digital_setup;

constexpr double kFaradayPerMillimole = 96.4846;  // C per mmol: mol/L x cm^3 -> mol

struct DigitalRun {
    ParameterSet params = InitialParameters();
    MechanismTables mech = SchemeAB();
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
    RecordingMessages messages;
    bool result = false;

    DigitalRun& Simulate() {
        BuildProgramme(params, mech, *store);
        result = ShowOutcome(SimulateDigital(params, mech, *store), messages);
        return *this;
    }
};

struct Peak {
    double current = 0.0;
    double potential = 0.0;
};

Peak LargestCurrent(const CurveStore& store, int first, int last, double sign = 1.0) {
    Peak peak{-1e300, 0.0};
    for (int p = first; p <= last; ++p) {
        if (sign * store.W(p, 1) > peak.current) peak = {sign * store.W(p, 1), store.X(p)};
    }
    peak.current *= sign;
    return peak;
}

double Cottrell(double D, double C, double t) {
    return kFaradayPerMillimole * C * std::sqrt(D / (kPi * t));
}

TEST(DigitalSimulation, LinearSweepPeakAgreesWithRandlesSevcik) {
    DigitalRun run;
    run.Simulate();
    ASSERT_TRUE(run.messages.shown.empty());
    const auto& p = run.params;
    const double expected = reference::RandlesSevcik(p);
    const Peak peak = LargestCurrent(*run.store, 1, run.store->NP);
    const double relative = peak.current / expected - 1.0;
    const double shift = peak.potential - (p.E0[1] - 0.0285);
    RecordProperty("peak_current_deviation_percent", std::to_string(100.0 * relative));
    RecordProperty("peak_potential_deviation_mV", std::to_string(1000.0 * shift));
    EXPECT_NEAR(relative, 0.0, 0.05);
    EXPECT_NEAR(shift, 0.0, 0.005);  // the programme steps by 5 mV
}

TEST(DigitalSimulation, CyclicSweepReturnsAnAnodicPeakAboutSixtyMillivoltsLater) {
    DigitalRun run;
    run.params.ScanMode = 1;
    run.Simulate();
    const int pps = run.store->PointsPerSweep;
    const Peak cathodic = LargestCurrent(*run.store, 1, pps);
    const Peak anodic = LargestCurrent(*run.store, pps + 1, run.store->NP, -1.0);
    EXPECT_LT(anodic.current, 0.0);
    EXPECT_NEAR(-anodic.current / cathodic.current, 0.78, 0.1);
    EXPECT_NEAR(anodic.potential - cathodic.potential, 0.0585, 0.006);
}

TEST(DigitalSimulation, FastKineticsHoldsTheSurfaceAtTheNernstRatio) {
    DigitalRun run;
    run.Simulate();
    for (int p = 10; p <= 40; p += 5) {
        const double ratio = run.store->Csurf(p, 1) / run.store->Csurf(p, 2);
        const double nernst = std::exp(run.params.f * (run.store->X(p) - run.params.E0[1]));
        EXPECT_NEAR(ratio / nernst, 1.0, 1e-3) << run.store->X(p);
    }
}

TEST(DigitalSimulation, SampledTechniquesReachTheDiffusionLimit) {
    // DC samples the end of the drop, normal pulse the end of the pulse: at the far cathodic
    // end both give the Cottrell current of their time.
    const struct {
        int technique;
        double time;
    } cases[] = {{2, 0.5}, {3, 0.05}};
    for (const auto& c : cases) {
        DigitalRun run;
        run.params.Technique = static_cast<TechniqueId>(c.technique);
        run.Simulate();
        ASSERT_TRUE(run.messages.shown.empty());
        const double limit = Cottrell(1e-5, 1e-3, c.time);
        EXPECT_NEAR(run.store->W(run.store->NP, 1) / limit, 1.0, 0.02) << c.technique;
        EXPECT_LT(std::abs(run.store->W(1, 1)), 1e-2 * limit);
    }
}

TEST(DigitalSimulation, SphericalDropCarriesTheSteadyStateTerm) {
    DigitalRun run;
    run.params.Technique = TechniqueId::kDc;
    run.params.Electrode = ElectrodeId::kSphere;
    run.params.Radius = 0.01;
    run.Simulate();
    const double limit = Cottrell(1e-5, 1e-3, 0.5) + kFaradayPerMillimole * 1e-3 * 1e-5 / 0.01;
    EXPECT_NEAR(run.store->W(run.store->NP, 1) / limit, 1.0, 0.05);
}

TEST(DigitalSimulation, PulseDifferencesPeakNearTheStandardPotential) {
    // Differential pulse: the pulse goes Epulse further, so the peak lies half a pulse before
    // E0; square wave: the two half-cycles straddle E0.
    const struct {
        int technique;
        double peak;
    } cases[] = {{4, 0.1 + 0.025}, {5, 0.1}};
    for (const auto& c : cases) {
        DigitalRun run;
        run.params.Technique = static_cast<TechniqueId>(c.technique);
        run.Simulate();
        const Peak peak = LargestCurrent(*run.store, 1, run.store->NP);
        EXPECT_GT(peak.current, 0.0);
        EXPECT_NEAR(peak.potential, c.peak, 0.0051) << c.technique;
    }
}

TEST(DigitalSimulation, OhmicDropShiftsTheSweepCathodically) {
    DigitalRun plain;
    plain.Simulate();
    DigitalRun resisted;
    resisted.params.Ru = 500.0;
    resisted.Simulate();
    const Peak a = LargestCurrent(*plain.store, 1, plain.store->NP);
    const Peak b = LargestCurrent(*resisted.store, 1, resisted.store->NP);
    EXPECT_NEAR(a.potential - b.potential, 500.0 * a.current, 0.012);
    EXPECT_LT(b.current, a.current);
}

TEST(DigitalSimulation, ThinFilmAndRotatingDiskSimulateAsPlanar) {
    DigitalRun planar;
    planar.Simulate();
    for (int electrode : {7, 8}) {
        DigitalRun run;
        run.params.Electrode = static_cast<ElectrodeId>(electrode);
        run.Simulate();
        for (int p = 1; p <= planar.store->NP; ++p)
            ASSERT_EQ(run.store->W(p, 1), planar.store->W(p, 1)) << electrode;
    }
}

TEST(DigitalSimulation, ChemicalSchemesRunForEveryTechnique) {
    const struct {
        const char* name;
        MechanismTables mech;
    } schemes[] = {{"EC", SchemeEC()}, {"dimerisation", SchemeDimer()}};
    for (const auto& scheme : schemes) {
        for (int technique = 1; technique <= 5; ++technique) {
            SCOPED_TRACE(std::string(scheme.name) + " technique " + std::to_string(technique));
            DigitalRun run;
            run.mech = scheme.mech;
            run.params.Technique = static_cast<TechniqueId>(technique);
            run.params.ScanMode = 1;
            for (int p = 1; p <= kMaxPoints; ++p) run.store->Csurf(p, 3) = -1.0;
            run.Simulate();
            EXPECT_TRUE(run.result);
            EXPECT_TRUE(run.messages.shown.empty())
                << (run.messages.shown.empty() ? "" : run.messages.shown[0]);
            const Peak peak = LargestCurrent(*run.store, 1, run.store->PointsPerSweep);
            EXPECT_GT(peak.current, 1e-5);
            EXPECT_LT(peak.current, 2e-3);
            // The product of the chemistry appears at the electrode.
            EXPECT_GT(run.store->Csurf(run.store->NP, 3), 0.0);
            EXPECT_EQ(run.store->Csurf(run.store->NP + 1, 3), -1.0);
        }
    }
}

TEST(DigitalSimulation, FollowUpReactionShiftsTheSweepAnodicallyAndEatsTheReversePeak) {
    DigitalRun plain;
    plain.params.ScanMode = 1;
    plain.Simulate();
    DigitalRun ec;
    ec.params.ScanMode = 1;
    ec.mech = SchemeEC();
    ec.Simulate();
    const int pps = plain.store->PointsPerSweep;
    const Peak forwardPlain = LargestCurrent(*plain.store, 1, pps);
    const Peak forwardEc = LargestCurrent(*ec.store, 1, pps);
    EXPECT_GT(forwardEc.potential, forwardPlain.potential + 0.02);
    const Peak reversePlain = LargestCurrent(*plain.store, pps + 1, plain.store->NP, -1.0);
    const Peak reverseEc = LargestCurrent(*ec.store, pps + 1, ec.store->NP, -1.0);
    EXPECT_LT(std::abs(reverseEc.current), 0.2 * std::abs(reversePlain.current));
}

// Slow chemistry hardly changes the sweep, for either solver: the grid must still resolve the
// diffusion layer when the first reaction's rate constants are small.
TEST(DigitalSimulation, SlowChemistryGivesNearlyThePlainSweep) {
    DigitalRun plain;
    plain.Simulate();
    const Peak reference = LargestCurrent(*plain.store, 1, plain.store->NP);
    const struct {
        const char* name;
        MechanismTables mech;
        double kf, kb;
    } cases[] = {
        {"follow-up, kf 0.01", SchemeEC(), 0.01, 0.0},
        {"follow-up, kf 0.1 kb 0.01", SchemeEC(), 0.1, 0.01},
        {"dimerisation, kf 0.001 kb 0.001", SchemeDimer(), 0.001, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DigitalRun run;
        run.mech = c.mech;
        run.params.kf[1] = c.kf;
        run.params.kb[1] = c.kb;
        run.Simulate();
        ASSERT_TRUE(run.messages.shown.empty());
        const Peak peak = LargestCurrent(*run.store, 1, run.store->NP);
        EXPECT_NEAR(peak.current / reference.current, 1.0, 0.03);
        EXPECT_NEAR(peak.potential, reference.potential, 0.0051);
    }
}

const std::string kCvTail = "! Please try again by other initial values.";

TEST(DigitalSimulation, FailuresShowTheCvErrorAndKeepTheStore) {
    const struct {
        const char* name;
        void (*setUp)(DigitalRun&);
        std::string description;
    } cases[] = {
        {"no concentration", [](DigitalRun& r) { r.params.C[1] = 0.0; }, "Division by zero"},
        {"no chemical rate",
         [](DigitalRun& r) {
             r.mech = SchemeEC();
             r.params.kf[1] = 0.0;
             r.params.kb[1] = 0.0;
         },
         "Division by zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DigitalRun run;
        c.setUp(run);
        for (int p = 1; p <= kMaxPoints; ++p) run.store->Csurf(p, 1) = 7.0;
        run.Simulate();
        EXPECT_TRUE(run.result);
        ASSERT_EQ(run.messages.shown.size(), 1u);
        EXPECT_EQ(run.messages.shown[0], "CV Error: " + c.description + kCvTail);
        for (int p = 1; p <= run.store->NP; ++p) {
            EXPECT_EQ(run.store->W(p, 1), 0.0);
            EXPECT_EQ(run.store->Csurf(p, 1), 7.0);
        }
    }
}

TEST(DigitalSimulation, MoreThanTheStoreHoldsEndsAtTheFirstPointBeyondIt) {
    DigitalRun run;
    run.params.Estep = 0.6 / 3999;
    run.params.td = run.params.Estep / run.params.ScanRate;
    run.Simulate();  // 4000 points: a full store
    ASSERT_EQ(run.store->NP, kMaxPoints);
    ASSERT_TRUE(run.messages.shown.empty());
    const double last = run.store->W(kMaxPoints, 1);
    EXPECT_GT(last, 0.0);

    run.store->W.Fill(0.0);
    run.store->NP = kMaxPoints + 1;
    const DigitalOutcome outcome = SimulateDigital(run.params, run.mech, *run.store);
    EXPECT_TRUE(outcome.Failed());
    EXPECT_EQ(outcome.failure->Kind(), FailureKind::kSubscript);
    ShowOutcome(outcome, run.messages);
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0], "CV Error: Subscript out of range" + kCvTail);
    // Everything up to the last point of the store was simulated before the failure.
    EXPECT_GT(run.store->W(kMaxPoints, 1), 0.0);
}

TEST(DigitalSimulation, PulseTimingThatIsNotWholeStillSamplesEveryPoint) {
    const struct {
        int technique;
        double td;
        double tp;
    } cases[] = {{4, 0.5, 0.0475}, {3, 0.5, 0.048}, {4, 0.07, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.technique) + " td " + std::to_string(c.td));
        DigitalRun run;
        run.params.Technique = static_cast<TechniqueId>(c.technique);
        run.params.td = c.td;
        run.params.tp = c.tp;
        run.Simulate();
        EXPECT_TRUE(run.messages.shown.empty());
        const Peak peak = LargestCurrent(*run.store, 1, run.store->NP);
        EXPECT_GT(peak.current, 1e-5);
        if (c.technique == 4) {
            // At the diffusion limit the pulse only adds the decay of the Cottrell current:
            // the pre-pulse sample of the same point is subtracted.
            EXPECT_LT(run.store->W(run.store->NP, 1), 0.0);
        }
    }
}

TEST(DigitalSimulation, DifferentialPulseWithoutRoomBeforeThePulseIsRefused) {
    DigitalRun run;
    run.params.Technique = TechniqueId::kDifferentialPulse;
    run.params.td = 0.055;
    run.params.tp = 0.05;
    run.store->W.Fill(3.0);
    run.store->Csurf.Fill(5.0);
    EXPECT_FALSE(ShowOutcome(SimulateDigital(run.params, run.mech, *run.store), run.messages));
    ASSERT_EQ(run.messages.shown.size(), 1u);
    const std::string& text = run.messages.shown[0];
    EXPECT_NE(text.find("td = 0.055 s"), std::string::npos) << text;
    EXPECT_NE(text.find("tp = 0.05 s"), std::string::npos) << text;
    EXPECT_EQ(text.find("CV Error"), std::string::npos);
    EXPECT_EQ(run.store->W(1, 1), 3.0);
    EXPECT_EQ(run.store->Csurf(1, 1), 5.0);
}

TEST(DigitalSimulation, SchemeWithoutChargeTransferGivesOnlyConcentrations) {
    DigitalRun run;
    run.mech = MechanismTables{};
    run.mech.NSpecies = 1;
    run.Simulate();
    EXPECT_TRUE(run.messages.shown.empty());
    for (int p = 1; p <= run.store->NP; ++p) {
        EXPECT_EQ(run.store->W(p, 1), 0.0);
        EXPECT_NEAR(run.store->Csurf(p, 1), 1e-3, 1e-15);
    }
}

TEST(DigitalSimulation, SingularElectrodeMatrixIsReportedOncePerSimulation) {
    // A + e = A, B + e = A: the electrode equations are singular at every step.
    const MechanismTables singular = Scheme(2, {{1, 1}, {2, 1}});
    for (int technique : {1, 2}) {  // one step a point, ten steps a point
        SCOPED_TRACE(technique);
        DigitalRun run;
        run.params.Technique = static_cast<TechniqueId>(technique);
        run.mech = singular;
        run.Simulate();
        EXPECT_TRUE(run.result);
        EXPECT_EQ(run.messages.shown, std::vector<std::string>{"Error: inverse matrix D=0"});
        run.Simulate();  // the next simulation reports it again
        EXPECT_EQ(run.messages.shown.size(), 2u);
    }
}

TEST(DigitalSimulation, SimulationsOnPrivateCopiesRunSideBySide) {
    DigitalRun serial;
    serial.params.Technique = TechniqueId::kDifferentialPulse;
    serial.mech = SchemeDimer();
    serial.Simulate();
    std::vector<DigitalRun> runs(3);
    std::vector<std::thread> threads;
    for (auto& run : runs) {
        run.params = serial.params;
        run.mech = serial.mech;
        threads.emplace_back([&run] { run.Simulate(); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& run : runs) {
        EXPECT_TRUE(run.messages.shown.empty());
        for (int p = 1; p <= serial.store->NP; ++p)
            ASSERT_EQ(run.store->W(p, 1), serial.store->W(p, 1)) << p;
    }
}

}  // namespace
}  // namespace quelm
