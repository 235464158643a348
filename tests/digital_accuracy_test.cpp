// The accurate digital engine against the closed forms of electrochemistry: every figure is
// relative to its reference, whose source is named where it is computed (tests/support/
// references.h or below). One-electron A + e = B unless a case says otherwise, D = 1e-5 cm2/s
// for every species, 1 mM A, v = 0.01 V/s, 5 mV steps, 25 degrees C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "digital/accurate_engine.h"
#include "digital/digital_scheme.h"
#include "digital_reference.h"
#include "model/run_error.h"

namespace quelm {
namespace {

using namespace digital_reference;
using digital_setup::SchemeAB;

std::string FirstMessage(const Curve& c) {
    return c.messages.empty() ? std::string() : c.messages.front();
}

// The differential pulse and square-wave references: the superposition of Cottrell responses
// for the programme of each point, at the instants the engine samples.
std::vector<double> DifferentialPulseReference(const ParameterSet& p,
                                               const std::vector<double>& x) {
    std::vector<double> out;
    for (double Ep : x) {
        const double before = SuperposedCurrent(p, {Ep}, {0.0}, p.td - p.tp);
        const double pulse = SuperposedCurrent(p, {Ep, Ep + p.Epulse}, {0.0, p.td - p.tp}, p.td);
        out.push_back(pulse - before);
    }
    return out;
}

// Osteryoung square wave (O'Dea, Osteryoung and Osteryoung, Anal. Chem. 53 (1981) 695): the
// half period at Ep - Epulse/2, then at Ep + Epulse/2, each tp long, on a staircase.
std::vector<double> SquareWaveReference(const ParameterSet& p, const std::vector<double>& x) {
    std::vector<double> E, starts, out;
    double t = 0.0;
    for (double Ep : x) {
        E.push_back(Ep - p.Epulse / 2.0);
        starts.push_back(t);
        E.push_back(Ep + p.Epulse / 2.0);
        starts.push_back(t + p.tp);
        const double back = SuperposedCurrent(p, E, starts, t + p.tp);
        const double forward = SuperposedCurrent(p, E, starts, t + 2.0 * p.tp);
        t += 2.0 * p.tp;
        out.push_back(forward - back);
    }
    return out;
}

struct Case {
    const char* name;
    std::function<void(ParameterSet&)> setUp;
    // The measured value and its reference, from the curve.
    std::function<double(const ParameterSet&, const Curve&)> measured, reference;
    double tolerance;  // relative
};

// Each case's simulation of A + e = B from the reversible set-up against its reference.
void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet p = Reversible();
        c.setUp(p);
        const Curve curve = Simulate(p, SchemeAB());
        ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
        const double measured = c.measured(p, curve);
        const double reference = c.reference(p, curve);
        EXPECT_NEAR(measured / reference, 1.0, c.tolerance)
            << measured << " A against " << reference << " A";
    }
}

double Peak(const ParameterSet&, const Curve& c) {
    return PeakOf(c.x, c.y).current;
}
double Last(const ParameterSet&, const Curve& c) {
    return c.y.back();
}

TEST(DigitalAccuracy, PlanarOneElectronCurvesMeetTheirClosedForms) {
    const double kSlow = 1e-5;  // cm/s: totally irreversible
    const std::vector<Case> cases = {
        {"reversible sweep, Randles-Sevcik", [](ParameterSet&) {}, Peak,
         [](const ParameterSet& p, const Curve&) { return RandlesSevcik(p); }, 0.001},
        {"reversible sweep, 1 mV steps",
         [](ParameterSet& p) {
             p.Estep = 0.001;
             p.td = p.Estep / p.ScanRate;
         },
         Peak, [](const ParameterSet& p, const Curve&) { return RandlesSevcik(p); }, 0.001},
        // Nicholson and Shain, Anal. Chem. 36 (1964) 706: 0.4958 n F A C sqrt(alpha n f v D).
        {"irreversible sweep",
         [kSlow](ParameterSet& p) {
             p.ks[1] = kSlow;
             p.Eend = -0.6;
         },
         Peak,
         [](const ParameterSet& p, const Curve&) {
             return 0.4958 * Faradaic(p) *
                    std::sqrt(p.alpha[1] * p.n[1] * p.f * p.ScanRate * p.D[1]);
         },
         0.003},
        {"DC limiting current, Cottrell at td",
         [](ParameterSet& p) { p.Technique = TechniqueId::kDc; }, Last,
         [](const ParameterSet& p, const Curve&) { return Cottrell(p, p.td); }, 0.001},
        {"normal pulse limit, Cottrell at tp",
         [](ParameterSet& p) { p.Technique = TechniqueId::kNormalPulse; }, Last,
         [](const ParameterSet& p, const Curve&) { return Cottrell(p, p.tp); }, 0.001},
        {"differential pulse peak",
         [](ParameterSet& p) { p.Technique = TechniqueId::kDifferentialPulse; }, Peak,
         [](const ParameterSet& p, const Curve& c) {
             return PeakOf(c.x, DifferentialPulseReference(p, c.x)).current;
         },
         0.005},
        {"square-wave net peak", [](ParameterSet& p) { p.Technique = TechniqueId::kSquareWave; },
         Peak,
         [](const ParameterSet& p, const Curve& c) {
             return PeakOf(c.x, SquareWaveReference(p, c.x)).current;
         },
         0.005},
    };
    ExpectCases(cases);
}

// Every point of the pulse techniques against the exact superposition of Cottrell responses
// for its programme (reversible A + e = B at the plane, where the surface concentrations
// follow the potential at once): within 0.1 % of the curve's largest current with the even
// sub-steps after every jump and with the earlier expanding ones (measured: 0.025 % DC and
// NP, 0.02 % DP, 0.064 % SW with the even steps; 0.040 / 0.040 / 0.037 / 0.060 % earlier).
TEST(DigitalAccuracy, PulseCurvesMeetTheExactSuperpositionWithBothJumpPlans) {
    auto reference = [](const ParameterSet& p, const std::vector<double>& x) {
        switch (p.Technique) {
            case TechniqueId::kDifferentialPulse:
                return DifferentialPulseReference(p, x);
            case TechniqueId::kSquareWave:
                return SquareWaveReference(p, x);
            default:
                break;
        }
        // A fresh drop at every point: one step to the potential (DC) or to the pulse (NP).
        std::vector<double> out;
        for (double Ep : x)
            out.push_back(p.Technique == TechniqueId::kDc
                              ? SuperposedCurrent(p, {Ep}, {0.0}, p.td)
                              : SuperposedCurrent(p, {Ep + p.Epulse}, {0.0}, p.tp));
        return out;
    };
    for (bool earlier : {false, true}) {
        for (TechniqueId technique : {TechniqueId::kDc, TechniqueId::kNormalPulse,
                                      TechniqueId::kDifferentialPulse, TechniqueId::kSquareWave}) {
            SCOPED_TRACE(std::string(earlier ? "earlier steps" : "even steps") + ", technique " +
                         std::to_string(static_cast<int>(technique)));
            ParameterSet p = Reversible();
            p.Technique = technique;
            p.EarlierJumpSteps = earlier;
            const Curve curve = Simulate(p, SchemeAB());
            ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
            const std::vector<double> exact = reference(p, curve.x);
            double largest = 0.0;
            double worst = 0.0;
            for (std::size_t i = 0; i < exact.size(); ++i) {
                largest = std::max(largest, std::abs(exact[i]));
                worst = std::max(worst, std::abs(curve.y[i] - exact[i]));
            }
            EXPECT_LT(worst / largest, 0.001);
        }
    }
}

// Halving the potential step (and so the time per point) leaves the reversible peak where it
// was: the engine resolves time and space from its own accuracy target, not from the step.
TEST(DigitalAccuracy, ReversiblePeakConvergesAsTheStepShrinks) {
    double previous = NAN;
    for (double step : {0.005, 0.0025, 0.00125}) {
        ParameterSet p = Reversible();
        p.Estep = step;
        p.td = step / p.ScanRate;
        const Curve curve = Simulate(p, SchemeAB());
        ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
        const Reading peak = PeakOf(curve.x, curve.y);
        EXPECT_NEAR(peak.current / RandlesSevcik(p), 1.0, 0.001) << step;
        // E1/2 - 1.109 RT/F (Nicholson and Shain 1964).
        EXPECT_NEAR(peak.potential, p.E0[1] - 1.109 / p.f, 2e-4) << step;
        if (!std::isnan(previous)) {
            EXPECT_NEAR(peak.current / previous, 1.0, 5e-4) << step;
        }
        previous = peak.current;
    }
}

// A potential step (DC) at a curved electrode of radius r; `faces` > 0 makes the face area
// faces * pi r^2 (4 for the sphere, 2 for the hemisphere), 0 keeps the dialog's area.
std::function<void(ParameterSet&)> StepAt(ElectrodeId electrode, double r, double faces) {
    return [electrode, r, faces](ParameterSet& p) {
        p.Technique = TechniqueId::kDc;
        p.Electrode = electrode;
        p.Radius = r;
        if (faces > 0.0) p.Area = faces * kPi * p.Radius * p.Radius;
    };
}

// Bard and Faulkner 2001, eq. 5.2.18: Cottrell plus n F A D C / r at a sphere or hemisphere.
double SphericalCottrell(const ParameterSet& p, const Curve&) {
    return Cottrell(p, p.td) + Faradaic(p) * p.D[1] / p.Radius;
}

// Electrode geometries: the true face areas of the sphere and cylinder, the closed thin layer
// and the convective diffusion at the rotating disk.
TEST(DigitalAccuracy, GeometriesMeetTheirClosedForms) {
    const std::vector<Case> cases = {
        {"sphere r = 28 um, DC", StepAt(ElectrodeId::kSphere, 28e-4, 4.0), Last,
         SphericalCottrell, 0.003},
        {"hemisphere r = 28 um, DC", StepAt(ElectrodeId::kHemisphere, 28e-4, 2.0), Last,
         SphericalCottrell, 0.003},
        // Short-time series of the cylinder, tau = D t / r^2 (Aoki, Honda, Tokuda and
        // Matsuda, J. Electroanal. Chem. 182 (1985) 267): nFADC/r (1/sqrt(pi tau) + 1/2 -
        // sqrt(tau/pi)/4 + tau/8), here tau = 0.05.
        {"cylinder r = 0.01 cm, DC", StepAt(ElectrodeId::kCylinder, 0.01, 0.0), Last,
         [](const ParameterSet& p, const Curve&) {
             const double tau = p.D[1] * p.td / (p.Radius * p.Radius);
             return Faradaic(p) * p.D[1] / p.Radius *
                    (1.0 / std::sqrt(kPi * tau) + 0.5 - std::sqrt(tau / kPi) / 4.0 + tau / 8.0);
         },
         0.003},
        // Levich (Physicochemical Hydrodynamics, 1962) for the velocity -0.51023 w^3/2
        // nu^-1/2 x^2: i = n F A C D^2/3 w^1/2 nu^-1/6 / (Gamma(4/3) (3 / 0.51023)^1/3),
        // the 0.620 of the textbook formula.
        {"rotating disk, Levich limit",
         [](ParameterSet& p) {
             p.Electrode = ElectrodeId::kRotatingDisk;
             p.Area = kPi * p.Radius * p.Radius;
         },
         Last,
         [](const ParameterSet& p, const Curve&) {
             return Faradaic(p) * std::pow(p.D[1], 2.0 / 3.0) * std::sqrt(p.Rotation) *
                    std::pow(p.Viscosity, -1.0 / 6.0) /
                    (std::tgamma(4.0 / 3.0) * std::cbrt(3.0 / 0.51023));
         },
         0.003},
        // Hubbard and Anson (Electroanal. Chem. 4 (1970) 129): ip = n2 F2 A l C v / 4RT for
        // a layer much thinner than the diffusion length (1 um here).
        {"thin layer peak",
         [](ParameterSet& p) {
             p.Electrode = ElectrodeId::kThinFilm;
             p.Length = 1e-4;
         },
         Peak,
         [](const ParameterSet& p, const Curve&) {
             return Faradaic(p) * p.n[1] * p.f * p.Length * p.ScanRate / 4.0;
         },
         0.005},
    };
    ExpectCases(cases);
}

using digital_setup::Scheme;

// Coupled chemistry in its limiting zones, each species with its own coupling.
TEST(DigitalAccuracy, CoupledChemistryMeetsItsLimits) {
    struct ChemCase {
        const char* name;
        MechanismTables mech;
        std::function<void(ParameterSet&)> setUp;
        std::function<double(const ParameterSet&, const Curve&)> measured, reference;
        double tolerance;
    };
    const std::vector<ChemCase> cases = {
        // ECE (A + e = B, B = C, C + e = D, C easier to reduce than A) with k td = 500:
        // Alberts and Shain, Anal. Chem. 35 (1963) 1859: i = (2 - exp(-k t)) x Cottrell.
        {"ECE, DC, k = 1000 /s", Scheme(4, {{1, 2}, {3, 4}}, {{2, 3}}),
         [](ParameterSet& p) {
             p.Technique = TechniqueId::kDc;
             p.kf[1] = 1000.0;
             p.kb[1] = 0.0;
             p.E0[2] = 0.2;
         },
         Last, [](const ParameterSet& p, const Curve&) { return 2.0 * Cottrell(p, p.td); }, 0.003},
        // EC kinetic zone (A + e = B, B = C, k / (f v) = 2.6e4): the irreversible current
        // function with alpha n = 1, 0.4958 n F A C sqrt(f v D) (Nicholson and Shain 1964),
        // started well before the wave that the reaction moves 130 mV positive.
        {"EC kinetic zone, k = 1e4 /s", Scheme(3, {{1, 2}}, {{2, 3}}),
         [](ParameterSet& p) {
             p.kf[1] = 1e4;
             p.kb[1] = 0.0;
             p.Estart = 0.7;
         },
         Peak,
         [](const ParameterSet& p, const Curve&) {
             return 0.4958 * Faradaic(p) * std::sqrt(p.f * p.ScanRate * p.D[1]);
         },
         0.005},
        // EC' (A + e = B, B = A, k = 100 /s): the catalytic plateau n F A C sqrt(D k)
        // (Saveant and Vianello, Electrochim. Acta 10 (1965) 905).
        {"EC' catalytic plateau, k = 100 /s", Scheme(2, {{1, 2}}, {{2, 1}}),
         [](ParameterSet& p) {
             p.kf[1] = 100.0;
             p.kb[1] = 0.0;
         },
         Last,
         [](const ParameterSet& p, const Curve&) {
             return Faradaic(p) * std::sqrt(p.D[1] * p.kf[1]);
         },
         0.005},
    };
    for (const ChemCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet p = Reversible();
        c.setUp(p);
        const Curve curve = Simulate(p, c.mech);
        ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
        const double measured = c.measured(p, curve);
        const double reference = c.reference(p, curve);
        EXPECT_NEAR(measured / reference, 1.0, c.tolerance)
            << measured << " A against " << reference << " A";
    }
    // The kinetic zone's peak potential, E0 - 0.780 RT/F + (RT/2F) ln(k RT/(F v)).
    ParameterSet p = Reversible();
    cases[1].setUp(p);
    const Curve kinetic = Simulate(p, cases[1].mech);
    const Reading peak = PeakOf(kinetic.x, kinetic.y);
    EXPECT_NEAR(peak.potential,
                p.E0[1] - 0.780 / p.f + std::log(p.kf[1] / (p.f * p.ScanRate)) / (2.0 * p.f),
                0.001);
}

// Quasi-reversible cycles: the peak separation against Nicholson's working curve (Anal.
// Chem. 37 (1965) 1351, switching 112.5 mV past E1/2), psi = ks / sqrt(pi D f v), within 1 mV.
TEST(DigitalAccuracy, QuasiReversibleSeparationsFollowNicholsonsTable) {
    const struct {
        double psi, separation;  // mV
    } table[] = {{20, 61}, {7, 63}, {5, 65}, {3, 68}, {2, 72}, {1, 84}, {0.5, 105}, {0.35, 121}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.psi);
        ParameterSet p = Reversible();
        p.ScanMode = 1.0;
        p.Estart = 0.4;
        p.Eend = p.E0[1] - 0.1125;
        p.ks[1] = row.psi * std::sqrt(kPi * p.D[1] * p.f * p.ScanRate);
        const Curve curve = Simulate(p, SchemeAB());
        ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
        const double separation =
            PeakOf(curve.xBack, curve.yBack).potential - PeakOf(curve.x, curve.y).potential;
        EXPECT_NEAR(1000.0 * separation, row.separation, 1.0);
    }
}

// The ohmic drop is solved with the concentrations in every step: stable at any step and any
// resistance, and the shifted peak converges as the step shrinks.
TEST(DigitalAccuracy, OhmicDropIsStableAndConverges) {
    for (double Ru : {100.0, 1000.0}) {
        std::vector<double> shifts;
        for (double step : {0.001, 0.00025}) {
            ParameterSet p = Reversible();
            p.ScanRate = 0.1;
            p.Estep = step;
            p.td = step / p.ScanRate;
            p.Ru = Ru;
            const Curve curve = Simulate(p, SchemeAB());
            ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
            // One maximum and no oscillation: the slope changes sign once (the peak) and
            // once more where the diffusion tail flattens at most.
            int turns = 0;
            for (size_t i = 2; i < curve.y.size(); ++i)
                turns += (curve.y[i] - curve.y[i - 1]) * (curve.y[i - 1] - curve.y[i - 2]) < 0.0;
            EXPECT_LE(turns, 2) << Ru << " ohm, " << step << " V";
            ParameterSet plain = p;
            plain.Ru = 0.0;
            const Curve without = Simulate(plain, SchemeAB());
            const double shift =
                PeakOf(curve.x, curve.y).potential - PeakOf(without.x, without.y).potential;
            EXPECT_LT(shift, -0.02) << Ru;  // at the peak Ru ip is 25 mV and more
            shifts.push_back(shift);
        }
        EXPECT_NEAR(shifts[0] / shifts[1], 1.0, 0.02) << Ru;
    }
}

// A + e = B, B + e = C, D + e = E, C = F, B + B = D + F: every species balanced through its
// own electrode and chemical terms, so the DC plateau stays between the 1.5 electrons per A
// of the path through D and the 2 of A -> B -> C (Cottrell), instead of the hundreds of
// amperes a one-couple electrode equation gave.
TEST(DigitalAccuracy, MixedThreeReactionSchemeStaysWithinItsElectronCount) {
    MechanismTables m = Scheme(6, {{1, 2}, {2, 3}, {4, 5}}, {{3, 6}});
    m.NChem2 = 1;
    m.Chem2Species(1, 1) = 2;
    m.Chem2Species(1, 2) = 2;
    m.Chem2Species(1, 3) = 4;
    m.Chem2Species(1, 4) = 6;
    ParameterSet p = Reversible();
    p.Technique = TechniqueId::kDc;
    p.Estart = -0.5;  // the plateau only: past all three waves
    p.Eend = -0.6;
    p.Estep = 0.05;
    p.kf[2] = 1e5;  // B + B = D + F, L/(mol s)
    const Curve curve = Simulate(p, m);
    ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
    const double plateau = curve.y.back() / Cottrell(p, p.td);
    EXPECT_GT(plateau, 1.5 * 0.999);
    EXPECT_LT(plateau, 2.0 * 1.001);
    for (double y : curve.y) EXPECT_TRUE(std::isfinite(y));
}

// A stop asked between points ends the run with RunStopped, which no engine turns into a
// message; without a stop the progress reports reach the last point.
TEST(DigitalAccuracy, AStopEndsTheRunBetweenPoints) {
    struct Stopper : Progress {
        int reports = 0;
        double last = 0.0;
        int stopAfter = 1 << 30;
        void Report(const ProgressReport& report) override {
            ++reports;
            last = report.done;
        }
        bool StopRequested() const override { return reports >= stopAfter; }
    };
    ParameterSet p = Reversible();
    auto store = std::make_unique<CurveStore>();
    BuildPotentialProgramme(p, *store);
    Stopper running;
    EXPECT_TRUE(RunDigitalSimulation(p, SchemeAB(), *store, &running).Simulated());
    EXPECT_EQ(running.last, store->NP);
    Stopper stopping;
    stopping.stopAfter = 3;
    EXPECT_THROW(RunDigitalSimulation(p, SchemeAB(), *store, &stopping), RunStopped);
}

// A fit differentiates the curve by its parameters: the grid follows D continuously, so the
// current at one point, over D, has no jumps (boxes that switched their widening at a whole
// box made steps of 1e-4 here, far above the 1e-6 of a smooth curve).
TEST(DigitalAccuracy, CurrentIsSmoothInTheDiffusionCoefficient) {
    std::vector<double> scaled;
    for (int i = 0; i < 200; ++i) {
        ParameterSet p = Reversible();
        p.D[1] = 1e-5 * (0.9 + 0.2 * i / 199.0);  // D of B stays: the ratio moves the grid
        const Curve curve = Simulate(p, SchemeAB());
        ASSERT_TRUE(curve.messages.empty()) << FirstMessage(curve);
        scaled.push_back(curve.y[60] / std::sqrt(p.D[1]));
    }
    double worst = 0.0;
    for (size_t i = 2; i < scaled.size(); ++i)
        worst = std::max(worst, std::abs(scaled[i] - 2.0 * scaled[i - 1] + scaled[i - 2]) /
                                    scaled[i]);
    EXPECT_LT(worst, 2e-6);
}

// Schemes whose electrode reactions would pass current without end are refused before any
// point is simulated, with a message that names the reactions.
TEST(DigitalAccuracy, SchemesThatReduceASpeciesBackToItselfAreRefused) {
    MechanismTables same = SchemeAB();
    same.NSpecies = 1;
    same.ChargeSpecies(1, 2) = 1;
    same.SpeciesName[1] = "A";
    MechanismTables cycle = SchemeAB();
    cycle.NCharge = 2;
    cycle.ChargeSpecies(2, 1) = 2;
    cycle.ChargeSpecies(2, 2) = 1;
    cycle.SpeciesName[1] = "A";
    cycle.SpeciesName[2] = "B";
    const struct {
        MechanismTables mech;
        const char* says;
    } cases[] = {
        {same, "Error: the charge reaction A + e = A has the same species on both sides"},
        {cycle, "Error: the charge reactions A + e = B, B + e = A reduce A back to itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ParameterSet p = Reversible();
        const Curve curve = Simulate(p, c.mech);
        ASSERT_EQ(curve.messages.size(), 1u);
        EXPECT_EQ(curve.messages[0].rfind(c.says, 0), 0u) << curve.messages[0];
    }
}

// The accuracy settings resolve the run: tightened (finer boxes, shorter and more slowly
// growing sub-steps after the jump), the step current of a DC plateau comes closer to
// Cottrell (Z. Phys. Chem. 42 (1903) 385) than with the defaults, which already meet it.
TEST(DigitalAccuracy, TighterSettingsBringTheStepCurrentCloserToCottrell) {
    ParameterSet p = Reversible();
    p.Technique = TechniqueId::kDc;
    const MechanismTables mech = SchemeAB();
    auto store = std::make_unique<CurveStore>();
    digital_setup::BuildProgramme(p, mech, *store);
    const DigitalScheme scheme = SchemeFrom(p, mech);
    const PotentialProgramme programme = ProgrammeFrom(p);
    auto plateauError = [&](const DigitalAccuracy& accuracy) {
        SimulateAccurate(scheme, programme, *store, nullptr, accuracy);
        return std::abs(store->W(store->NP, 1) / Cottrell(p, p.td) - 1.0);
    };
    const double coarse = plateauError(DigitalAccuracy{});
    DigitalAccuracy tight;
    tight.firstStepFraction /= 4.0;
    tight.stepGrowth = 1.01;
    tight.evenSteps *= 4;
    tight.firstBox /= 4.0;
    tight.gridExpansion = 1.01;
    tight.extent = 8.0;
    const double fine = plateauError(tight);
    EXPECT_LT(coarse, 1e-3);
    EXPECT_LT(fine, coarse / 4.0) << fine << " against " << coarse;
}

}  // namespace
}  // namespace quelm
