// Numerical cross-check of the two simulators for A + e = B against the electrochemist's
// closed forms, the program's own theoretical peak values, and each other.
//
// Each row simulates one set-up and compares the measured peak (or limiting) current and the
// peak (or half-wave) potential with a reference. The tolerances are the agreement each
// engine reaches by construction; the comments give the measured figure where the engine
// itself differs systematically from the textbook value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/theoretical_peaks.h"
#include "analytic/simulate_curve.h"
#include "digital/simulate_digital.h"
#include "analytic_setup.h"
#include "digital_setup.h"
#include "model/constants.h"
#include "references.h"

namespace quelm {
namespace {

using Messages = RecordingMessages;

enum class Engine { kAnalytic, kDigital };

// What is read off the curve: the maximum of a peak-shaped first sweep, the limit (last point)
// and half-wave potential of a wave, or the cathodic-anodic peak separation of a cycle.
enum class Measure { kPeak, kWave, kSeparation };

// The reference a row is compared with. Unset parts are not compared.
using Expected = reference::Reading;

using reference::Cottrell;
using reference::Faradaic;
using reference::PeakOf;  // the maximum with a parabola through its neighbours
using reference::RandlesSevcik;

struct SetUp {
    int technique = 1;
    int electrode = 1;
    double radius = 0.2821;  // cm; the area follows the geometry as the Instrument dialog has it
    double ks = 1e4;
    double Estep = 0.005;
    double Eend = -0.3;
};

// The parameter set as the transfer leaves it: E0 0.1 V, D 1e-5 cm2/s for both forms, 1 mM of
// A, 1 electron, 25 degrees C, v 0.01 V/s, td = Estep / v, tp 0.05 s, pulse -0.05 V.
ParameterSet ParametersFor(const SetUp& s) {
    ParameterSet p = analytic_setup::AnalyticParams(10 * s.technique + s.electrode);
    p.Estep = s.Estep;
    p.Eend = s.Eend;
    p.td = p.Estep / p.ScanRate;
    p.ks[1] = s.ks;
    p.Radius = s.radius;
    const double r = s.radius;
    switch (s.electrode) {
        case 2:
            p.Area = 4.0 * kPi * r * r;
            break;
        case 3:
            p.Area = 2.0 * kPi * r * r;
            break;
        case 4:
        case 8:
            p.Area = kPi * r * r;
            break;
        case 5:
            p.Area = 2.0 * kPi * r * p.Length + kPi * r * r;
            break;
        case 6:
            p.Area = kPi * r * p.Length + 0.5 * kPi * r * r;
            break;
        default:
            p.Area = 1.0;
            break;
    }
    return p;
}

struct Sweeps {
    std::vector<double> x, forward, reverse;  // reverse sign-flipped: the anodic peak is a maximum
};

Sweeps Simulate(ParameterSet p, Engine engine, bool cycle, Messages& messages) {
    if (cycle) {
        p.ScanMode = 1.0;
        p.Estart = 0.4;
    }
    SimulationServices services;
    services.messages = &messages;
    if (engine == Engine::kDigital) {
        p.Digital = true;
        p.Mechanism = MechanismId::kUserScheme;  // the user's own scheme
        services.simulateDigital = [](const ParameterSet& pp, const MechanismTables& m,
                                      CurveStore& s) { return SimulateDigital(pp, m, s); };
    }
    auto store = std::make_unique<CurveStore>();
    PlotLimits limits;
    SimulateCurve(p, digital_setup::SchemeAB(), *store, limits, services);
    Sweeps out;
    const int pps = store->PointsPerSweep;
    for (int i = 1; i <= pps; ++i) {
        out.x.push_back(store->X(i));
        out.forward.push_back(store->Y(i, store->CurrentCurve));
        if (cycle) out.reverse.push_back(-store->Y(2 * pps + 1 - i, store->CurrentCurve));
    }
    return out;
}

Expected WaveOf(const std::vector<double>& x, const std::vector<double>& y) {
    const double half = 0.5 * y.back();
    for (size_t i = 1; i < y.size(); ++i) {
        if ((y[i - 1] - half) * (y[i] - half) <= 0.0 && y[i] != y[i - 1]) {
            const double t = (half - y[i - 1]) / (y[i] - y[i - 1]);
            return {y.back(), x[i - 1] + t * (x[i] - x[i - 1])};
        }
    }
    return {y.back(), NAN};
}

Expected Measured(const ParameterSet& p, Engine engine, Measure measure, Messages& messages) {
    const Sweeps s = Simulate(p, engine, measure == Measure::kSeparation, messages);
    if (measure == Measure::kWave) return WaveOf(s.x, s.forward);
    const Expected cathodic = PeakOf(s.x, s.forward);
    if (measure == Measure::kPeak) return cathodic;
    const Expected anodic = PeakOf(s.x, s.reverse);
    return {NAN, anodic.potential - cathodic.potential};
}

// Textbook quantities for the parameter set beyond those of references.h.
double Levich(const ParameterSet& p) {
    return 0.62 * Faradaic(p) * std::pow(p.D[1], 2.0 / 3.0) * std::sqrt(p.Rotation) *
           std::pow(p.Viscosity, -1.0 / 6.0);
}
double PulseRatio(const ParameterSet& p) {  // (1 - sigma) / (1 + sigma)
    const double sigma = std::exp(p.n[1] * p.f * p.Epulse / 2.0);
    return (1.0 - sigma) / (1.0 + sigma);
}

// The reference of a row: the analytic simulation of the same set-up, or a closed form.
enum class Ref {
    kAnalytic,
    kRandlesSevcik,      // 0.4463 nFAC sqrt(nfvD), E1/2 - 1.109 RT/nF
    kSphereSweep,        // Nicholson-Shain: the planar peak plus 0.752 n F A D C / r
    kThinLayer,          // n2 F2 v l A C / 4RT
    kLevich,             // 0.62 nFAC D^2/3 w^1/2 nu^-1/6, E1/2
    kStepTd,             // Cottrell at td (plus n F A D C / r at a sphere), E1/2
    kStepTp,             // the same at tp, E1/2 - Epulse
    kIrreversibleStep,   // stationary plane, kf = 0.433 sqrt(D / td) at E1/2
    kDiffPulse,          // step current at tp x (1 - s)/(1 + s), E1/2 - Epulse/2
    kSquareWave,         // 2.4 x the same, E1/2
    kIrreversibleSweep,  // 0.4958 nFAC sqrt(a n f v D), Ep of the irreversible wave
    kSeparation,         // the peak separation given in the row
};

Expected ReferenceValue(Ref ref, const ParameterSet& p, double separation) {
    const double E0 = p.E0[1];
    const double sphere =
        p.Electrode == ElectrodeId::kSphere ? Faradaic(p) * p.D[1] / p.Radius : 0.0;
    const double an = p.alpha[1] * p.n[1];
    switch (ref) {
        case Ref::kRandlesSevcik:
            return {RandlesSevcik(p), E0 - 1.109 * p.RTF};
        case Ref::kSphereSweep:
            return {RandlesSevcik(p) + 0.752 * sphere, NAN};
        case Ref::kThinLayer:
            return {Faradaic(p) * p.n[1] * p.f * p.Length * p.ScanRate / 4.0, NAN};
        case Ref::kLevich:
            return {Levich(p), E0};
        case Ref::kStepTd:
            return {Cottrell(p, p.td) + sphere, E0};
        case Ref::kStepTp:
            return {Cottrell(p, p.tp) + sphere, E0 - p.Epulse};
        case Ref::kIrreversibleStep:
            return {Cottrell(p, p.td),
                    E0 + p.RTF / an * std::log(p.ks[1] * std::sqrt(p.td / p.D[1]) / 0.4330)};
        case Ref::kDiffPulse:
            return {(Cottrell(p, p.tp) + sphere) * PulseRatio(p), E0 - p.Epulse / 2.0};
        case Ref::kSquareWave:
            return {2.4 * Cottrell(p, p.tp) * PulseRatio(p), E0};
        case Ref::kIrreversibleSweep: {
            const double b = an * p.f * p.ScanRate;
            return {0.4958 * Faradaic(p) * std::sqrt(b * p.D[1]),
                    E0 - p.RTF / an * (0.78 + std::log(std::sqrt(p.D[1] * b) / p.ks[1]))};
        }
        case Ref::kSeparation:
            return {NAN, separation};
        case Ref::kAnalytic:
            break;
    }
    return {};
}

enum class Theory { kNone, kReversible, kIrreversible };

struct Row {
    const char* name;
    SetUp setUp;
    Engine engine;
    Measure measure;
    Ref ref;
    Theory theory;              // also compare with the program's own theoretical row
    double currentTolerance;    // relative
    double potentialTolerance;  // V
    double separation = NAN;    // V, for Ref::kSeparation
};

const double kMicro = 1e-3;  // cm
const double kSlow = 1e-5;   // cm/s: irreversible at every technique here

// clang-format off
const std::vector<Row> kRows = {
    // The analytic simulation against the textbook and the program's theoretical values.
    {"sweep planar", {1, 1}, Engine::kAnalytic, Measure::kPeak, Ref::kRandlesSevcik, Theory::kReversible, 0.005, 0.001},
    {"sweep planar, 1 mV steps", {1, 1, 0.2821, 1e4, 0.001}, Engine::kAnalytic, Measure::kPeak, Ref::kRandlesSevcik, Theory::kReversible, 0.001, 0.0005},
    {"cycle planar", {1, 1}, Engine::kAnalytic, Measure::kSeparation, Ref::kSeparation, Theory::kNone, 0.0, 0.0015, 0.0570},
    {"sweep sphere", {1, 2}, Engine::kAnalytic, Measure::kPeak, Ref::kSphereSweep, Theory::kNone, 0.005, 0.0},
    // The peak potential is the program's film-shifted E0 + (RT/nF) ln K, 53 mV above E0 here.
    {"sweep thin film", {1, 7}, Engine::kAnalytic, Measure::kPeak, Ref::kThinLayer, Theory::kReversible, 0.01, 0.001},
    {"sweep rotating disk", {1, 8}, Engine::kAnalytic, Measure::kWave, Ref::kLevich, Theory::kReversible, 0.005, 0.0005},
    {"DC planar", {2, 1}, Engine::kAnalytic, Measure::kWave, Ref::kStepTd, Theory::kReversible, 1e-4, 0.0005},
    {"DC microsphere", {2, 2, kMicro}, Engine::kAnalytic, Measure::kWave, Ref::kStepTd, Theory::kReversible, 1e-4, 0.0005},
    {"DC rotating disk", {2, 8}, Engine::kAnalytic, Measure::kWave, Ref::kLevich, Theory::kReversible, 1e-3, 0.0005},
    {"DC planar irreversible", {2, 1, 0.2821, kSlow, 0.005, -0.6}, Engine::kAnalytic, Measure::kWave, Ref::kIrreversibleStep, Theory::kNone, 1e-4, 0.0005},
    {"normal pulse planar", {3, 1}, Engine::kAnalytic, Measure::kWave, Ref::kStepTp, Theory::kReversible, 1e-4, 0.0005},
    {"normal pulse microsphere", {3, 2, kMicro}, Engine::kAnalytic, Measure::kWave, Ref::kStepTp, Theory::kNone, 1e-4, 0.0005},
    // The pulse side is taken at tp ((td + tp) / td)^0.15: -1.3 % here.
    {"differential pulse planar", {4, 1}, Engine::kAnalytic, Measure::kPeak, Ref::kDiffPulse, Theory::kReversible, 0.02, 0.001},
    {"differential pulse microsphere", {4, 2, kMicro}, Engine::kAnalytic, Measure::kPeak, Ref::kDiffPulse, Theory::kNone, 0.02, 0.001},
    {"square wave planar", {5, 1}, Engine::kAnalytic, Measure::kPeak, Ref::kSquareWave, Theory::kReversible, 1e-3, 0.001},

    // The digital simulation against the analytic one. Its sweep currents run about 4 % low,
    // its differential pulse about 6 % high (the pulse is only four implicit sub-steps).
    {"digital sweep planar", {1, 1}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.05, 0.0015},
    {"digital sweep sphere", {1, 2}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.05, 0.0015},
    {"digital DC planar", {2, 1}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.01, 0.0005},
    {"digital DC sphere", {2, 2}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.01, 0.0005},
    {"digital DC cylinder", {2, 5}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.02, 0.0005},
    {"digital DC irreversible", {2, 1, 0.2821, kSlow, 0.005, -0.6}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.01, 0.0005},
    {"digital normal pulse planar", {3, 1}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.01, 0.0005},
    {"digital normal pulse sphere", {3, 2}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.01, 0.0005},
    {"digital normal pulse cylinder", {3, 5}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.015, 0.0005},
    {"digital normal pulse irreversible", {3, 1, 0.2821, kSlow, 0.005, -0.6}, Engine::kDigital, Measure::kWave, Ref::kAnalytic, Theory::kNone, 0.01, 0.0005},
    {"digital differential pulse planar", {4, 1}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.07, 0.001},
    {"digital differential pulse sphere", {4, 2}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.07, 0.001},
    {"digital square wave planar", {5, 1}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.03, 0.001},
    {"digital square wave sphere", {5, 2}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.03, 0.001},
    {"digital square wave cylinder", {5, 5}, Engine::kDigital, Measure::kPeak, Ref::kAnalytic, Theory::kNone, 0.03, 0.001},

    // The digital simulation against the closed forms of finite kinetics: the irreversible
    // sweep, and Nicholson's separations at psi = ks / sqrt(pi D f v) = 2.86, 0.86, 0.29.
    {"digital sweep irreversible", {1, 1, 0.2821, kSlow, 0.005, -0.6}, Engine::kDigital, Measure::kPeak, Ref::kIrreversibleSweep, Theory::kIrreversible, 0.05, 0.002},
    {"digital cycle reversible", {1, 1}, Engine::kDigital, Measure::kSeparation, Ref::kSeparation, Theory::kNone, 0.0, 0.0025, 0.0570},
    {"digital cycle ks 0.01", {1, 1, 0.2821, 0.01}, Engine::kDigital, Measure::kSeparation, Ref::kSeparation, Theory::kNone, 0.0, 0.0025, 0.0685},
    {"digital cycle ks 0.003", {1, 1, 0.2821, 0.003}, Engine::kDigital, Measure::kSeparation, Ref::kSeparation, Theory::kNone, 0.0, 0.0025, 0.0885},
    {"digital cycle ks 0.001", {1, 1, 0.2821, 0.001}, Engine::kDigital, Measure::kSeparation, Ref::kSeparation, Theory::kNone, 0.0, 0.003, 0.133},
};
// clang-format on

void ExpectAgreement(const char* what, const Expected& measured, const Expected& reference,
                     double currentTolerance, double potentialTolerance) {
    if (!std::isnan(reference.current)) {
        EXPECT_NEAR(measured.current / reference.current, 1.0, currentTolerance)
            << what << ": " << measured.current << " A against " << reference.current << " A";
    }
    if (!std::isnan(reference.potential)) {
        EXPECT_NEAR(measured.potential, reference.potential, potentialTolerance)
            << what << ": " << measured.potential << " V against " << reference.potential << " V";
    }
}

TEST(SimulationCrossCheck, PeaksAndWavesAgreeWithTheirReferences) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const ParameterSet p = ParametersFor(row.setUp);
        Messages messages;
        const Expected measured = Measured(p, row.engine, row.measure, messages);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        ASSERT_TRUE(std::isfinite(measured.potential));

        const Expected reference = row.ref == Ref::kAnalytic
                                       ? Measured(p, Engine::kAnalytic, row.measure, messages)
                                       : ReferenceValue(row.ref, p, row.separation);
        ExpectAgreement("reference", measured, reference, row.currentTolerance,
                        row.potentialTolerance);

        if (row.theory != Theory::kNone) {
            const TheoreticalValues v = TheoreticalValuesFor(p, 1);
            const bool reversible = row.theory == Theory::kReversible;
            const std::optional<double>& ip = reversible ? v.IpRev : v.IpIrr;
            const std::optional<double>& ep = reversible ? v.ERev : v.EIrr;
            ASSERT_TRUE(ip.has_value());
            ExpectAgreement("theoretical peak", measured, {*ip, ep.value_or(NAN)},
                            row.currentTolerance, row.potentialTolerance);
        }
    }
}

}  // namespace
}  // namespace quelm
