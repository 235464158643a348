// The surface-confined couple O(ads) + n e = R(ads) of the analytic path against Laviron's
// closed forms (J. Electroanal. Chem. 101 (1979) 19) and against an independent fine
// fourth-order Runge-Kutta integration of the same surface balance over the same potential
// programmes. Tolerances are relative for currents and charges, in volts for potentials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytic/simulate_curve.h"
#include "analytic/surface_confined.h"
#include "analytic_setup.h"
#include "dialogs/mechanism_compiler.h"
#include "digital/digital_scheme.h"
#include "digital_setup.h"
#include "model/constants.h"
#include "model/run_error.h"
#include "recording_messages.h"
#include "references.h"

namespace quelm {
namespace {

constexpr double kGamma = 1e-10;  // mol/cm2, a full monolayer of a small protein

ParameterSet Params(TechniqueId technique) {
    ParameterSet p = analytic_setup::AnalyticParams(CaseCodeOf(technique, ElectrodeId::kPlanar), 1);
    p.EarlierForms = false;
    p.Area = 1.0;
    return p;
}

// A cyclic sweep from E0 + window down to E0 - window and back.
ParameterSet Sweep(double v, double Estep, double window, double E0 = 0.0) {
    ParameterSet p = Params(TechniqueId::kSweep);
    p.Estart = E0 + window;
    p.Eend = E0 - window;
    p.Estep = Estep;
    p.ScanRate = v;
    p.td = Estep / v;
    p.ScanMode = 1.0;
    return p;
}

SurfaceCouple Couple(const ParameterSet& p, double n, double ks, double alpha, double E0 = 0.0) {
    SurfaceCouple c;
    c.n = n;
    c.E0 = E0;
    c.ks = ks;
    c.alpha = alpha;
    c.f = p.f;
    c.GammaOx = kGamma;
    c.GammaRed = 0.0;
    return c;
}

struct Curve {
    std::vector<double> x, i;  // V, A (a reduction positive)
    int pps = 0;
};

Curve Simulate(const ParameterSet& p, const SurfaceCouple& c) {
    auto store = std::make_unique<CurveStore>();
    BuildPotentialProgramme(p, *store);
    const SurfaceColumns columns = SurfaceConfinedCurrents(p, c, *store);
    Curve out;
    out.pps = store->PointsPerSweep;
    for (int k = 1; k <= store->NP; ++k) {
        out.x.push_back(store->X(k));
        out.i.push_back(columns.rate[static_cast<std::size_t>(k - 1)] * kFaraday * p.Area);
    }
    return out;
}

// The forward (cathodic) and the reverse sweep of a cycle, the reverse negated so both
// peaks are maxima.
Curve Part(const Curve& c, bool reverse) {
    Curve out;
    const int from = reverse ? c.pps : 0, to = reverse ? 2 * c.pps : c.pps;
    for (int k = from; k < to; ++k) {
        out.x.push_back(c.x[static_cast<std::size_t>(k)]);
        out.i.push_back((reverse ? -1.0 : 1.0) * c.i[static_cast<std::size_t>(k)]);
    }
    return out;
}

// The width of the peak at half its height, the crossings interpolated linearly.
double HalfWidth(const Curve& c) {
    const reference::Reading peak = reference::PeakOf(c.x, c.i);
    const double half = 0.5 * peak.current;
    std::vector<double> crossings;
    for (std::size_t k = 1; k < c.i.size(); ++k)
        if ((c.i[k - 1] - half) * (c.i[k] - half) < 0.0)
            crossings.push_back(c.x[k - 1] + (half - c.i[k - 1]) / (c.i[k] - c.i[k - 1]) *
                                                 (c.x[k] - c.x[k - 1]));
    return crossings.size() == 2 ? std::fabs(crossings[1] - crossings[0]) : NAN;
}

// The charge under the curve, integral of i dt = integral of i dE / v (trapezoids).
double Charge(const Curve& c, double v) {
    double q = 0.0;
    for (std::size_t k = 1; k < c.i.size(); ++k)
        q += 0.5 * (c.i[k] + c.i[k - 1]) * std::fabs(c.x[k] - c.x[k - 1]) / v;
    return q;
}

// Laviron 1979, the reversible surface wave: ip = n2 F2 v A Γ / (4 R T) at E0, and the width
// at half height 2 ln(3 + 2 sqrt 2) R T / (n F) (90.6 / n mV at 25 degrees C).
TEST(AnalyticSurface, ReversibleWaveHasLavironsPeakWidthAndCharge) {
    for (double n : {1.0, 2.0}) {
        SCOPED_TRACE(n);
        const double v = 0.1;
        const ParameterSet p = Sweep(v, 0.0005, 0.4);
        const Curve cv = Simulate(p, Couple(p, n, 1e9, 0.5));
        const double ip = n * n * kFaraday * p.f * v * p.Area * kGamma / 4.0;
        const double fwhm = 2.0 * std::log(3.0 + 2.0 * std::sqrt(2.0)) / (n * p.f);
        for (bool reverse : {false, true}) {
            const Curve part = Part(cv, reverse);
            const reference::Reading peak = reference::PeakOf(part.x, part.i);
            EXPECT_NEAR(peak.current, ip, 5e-3 * ip);
            EXPECT_NEAR(peak.potential, 0.0, 1e-4);
            EXPECT_NEAR(HalfWidth(part), 0.0906 / n, 5e-3 * 0.0906 / n);
            EXPECT_NEAR(HalfWidth(part), fwhm, 1e-3 * fwhm);
            // The whole film is reduced and oxidised again: n F A Γ each way.
            const double q = n * kFaraday * p.Area * kGamma;
            EXPECT_NEAR(Charge(part, v), q, 1e-3 * q);
            char text[96];
            std::snprintf(text, sizeof text, "ip %.1e, width %.1e, charge %.1e",
                          peak.current / ip - 1.0, HalfWidth(part) / fwhm - 1.0,
                          Charge(part, v) / q - 1.0);
            RecordProperty((reverse ? "anodic, n = " : "cathodic, n = ") + std::to_string(n), text);
        }
    }
}

// Laviron 1979 for slow transfer, ΔEp > 200 / n mV: the peaks lie on the asymptotes
//   Epc = E0 + R T / (alpha n F) ln(R T ks / (alpha n F v)),
//   Epa = E0 - R T / ((1 - alpha) n F) ln(R T ks / ((1 - alpha) n F v)),
// so alpha follows from either slope against log v; the cathodic peak is
// ipc = alpha n2 F2 A v Γ / (e R T). The asymptotes hold within 1 mV from ΔEp = 0.3 V on
// (1.2 mV off at ΔEp = 0.24 V, measured).
TEST(AnalyticSurface, SlowTransferFollowsLavironsAsymptotes) {
    const double ks = 1.0;
    const double rates[] = {2.0, 5.0, 10.0, 20.0, 50.0};  // V/s: ΔEp 0.38 to 0.65 V at 0.5
    for (double alpha : {0.3, 0.5}) {
        SCOPED_TRACE(alpha);
        std::vector<double> logv, epc, epa;
        for (double v : rates) {
            SCOPED_TRACE(v);
            const ParameterSet p = Sweep(v, 0.001, 0.85);
            const Curve cv = Simulate(p, Couple(p, 1.0, ks, alpha));
            const reference::Reading c = reference::PeakOf(Part(cv, false).x, Part(cv, false).i);
            const reference::Reading a = reference::PeakOf(Part(cv, true).x, Part(cv, true).i);
            const double nf = p.f;
            const double Epc = std::log(ks / (alpha * nf * v)) / (alpha * nf);
            const double Epa = -std::log(ks / ((1.0 - alpha) * nf * v)) / ((1.0 - alpha) * nf);
            ASSERT_GT(a.potential - c.potential, 0.2);
            EXPECT_NEAR(c.potential, Epc, 1e-3);
            EXPECT_NEAR(a.potential, Epa, 1e-3);
            // The peak current approaches its asymptote more slowly (the back reaction before
            // the peak): 1.2 % high at alpha = 0.3 and 2 V/s, 0.33 % at 5 V/s.
            const double ipc = alpha * kFaraday * nf * v * p.Area * kGamma / std::exp(1.0);
            if (v >= 5.0) {
                EXPECT_NEAR(c.current, ipc, 5e-3 * ipc);
            }
            logv.push_back(std::log10(v));
            epc.push_back(c.potential);
            epa.push_back(a.potential);
        }
        // Least-squares slopes of Ep against log10 v.
        auto slope = [&](const std::vector<double>& y) {
            double mx = 0.0, my = 0.0;
            for (std::size_t k = 0; k < y.size(); ++k) mx += logv[k], my += y[k];
            mx /= static_cast<double>(y.size()), my /= static_cast<double>(y.size());
            double sxy = 0.0, sxx = 0.0;
            for (std::size_t k = 0; k < y.size(); ++k)
                sxy += (logv[k] - mx) * (y[k] - my), sxx += (logv[k] - mx) * (logv[k] - mx);
            return sxy / sxx;
        };
        const ParameterSet p = Sweep(1.0, 0.001, 0.85);
        const double alphaCathodic = -std::log(10.0) / (p.f * slope(epc));
        const double alphaAnodic = 1.0 - std::log(10.0) / (p.f * slope(epa));
        EXPECT_NEAR(alphaCathodic, alpha, 5e-3 * alpha);
        EXPECT_NEAR(alphaAnodic, alpha, 5e-3 * alpha);
    }
}

// An independent reference: the surface balance dθ/dt = -(kf + kb) θ + kb (θ = ΓO / Γ)
// integrated by the classical fourth-order Runge-Kutta rule in steps of at most 0.05 / (kf +
// kb) and 0.05 mV, over the same stages of the digital engines' programme.
class RungeKutta {
  public:
    explicit RungeKutta(const SurfaceCouple& c) : c_(c) {}
    void Reset() { theta_ = c_.GammaOx / (c_.GammaOx + c_.GammaRed); }
    double K(double E) const {
        const double xi = c_.n * c_.f * (E - c_.E0);
        return c_.ks * (std::exp(-c_.alpha * xi) + std::exp((1.0 - c_.alpha) * xi));
    }
    double Slope(double E, double theta) const {
        const double xi = c_.n * c_.f * (E - c_.E0);
        return -c_.ks * std::exp(-c_.alpha * xi) * theta +
               c_.ks * std::exp((1.0 - c_.alpha) * xi) * (1.0 - theta);
    }
    // E linear from Ea to Eb over `duration`.
    void Advance(double Ea, double Eb, double duration) {
        if (!(duration > 0.0)) return;
        const double Kmax = std::max(K(Ea), K(Eb));
        const int steps = static_cast<int>(std::ceil(
                              std::max(Kmax * duration / 0.05, std::fabs(Eb - Ea) / 5e-5))) +
                          1;
        const double h = duration / steps;
        auto E = [&](double t) { return Ea + (Eb - Ea) * t / duration; };
        for (int s = 0; s < steps; ++s) {
            const double t = s * h;
            const double k1 = Slope(E(t), theta_);
            const double k2 = Slope(E(t + h / 2), theta_ + h / 2 * k1);
            const double k3 = Slope(E(t + h / 2), theta_ + h / 2 * k2);
            const double k4 = Slope(E(t + h), theta_ + h * k3);
            theta_ += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
        }
    }
    double Rate(double E) const { return -c_.n * (c_.GammaOx + c_.GammaRed) * Slope(E, theta_); }

  private:
    SurfaceCouple c_;
    double theta_ = 1.0;
};

std::vector<double> RungeKuttaRates(const ParameterSet& p, const SurfaceCouple& c,
                                    const CurveStore& store) {
    using Sample = PotentialStage::Sample;
    const PotentialProgramme programme = ProgrammeFrom(p);
    RungeKutta rk(c);
    rk.Reset();
    std::vector<double> out;
    for (int i = 1; i <= store.NP; ++i) {
        const PointProgramme point = ProgrammeAt(programme, store, i);
        if (point.freshProfile) rk.Reset();
        double base = 0.0, current = 0.0;
        for (int k = 0; k < point.stageCount; ++k) {
            const PotentialStage& s = point.stages[static_cast<std::size_t>(k)];
            const double Ea = s.jump ? s.Eend : s.Ebegin;
            if (s.sample == Sample::kCurrent && s.samples > 1) {
                double at = 0.0, sum = 0.0;
                for (int m = 1; m <= s.samples; ++m) {
                    const double next =
                        s.duration * (s.sampleFrom + (1.0 - s.sampleFrom) * m / s.samples);
                    rk.Advance(s.Eend, s.Eend, next - at);
                    at = next;
                    sum += rk.Rate(s.Eend);
                }
                current = sum / s.samples;
                continue;
            }
            rk.Advance(Ea, s.Eend, s.duration);
            if (s.sample == Sample::kBase) base = rk.Rate(s.Eend);
            if (s.sample == Sample::kCurrent) current = rk.Rate(s.Eend);
        }
        out.push_back(current - base);
    }
    return out;
}

// Every technique's programme, at a quasi-reversible couple, against the Runge-Kutta
// reference: within 2e-6 of the curve's largest value at every point (1e-8 to 4e-7
// measured, the reference's own error).
TEST(AnalyticSurface, EveryTechniqueMatchesAFineRungeKuttaIntegration) {
    struct Case {
        const char* name;
        TechniqueId technique;
        bool staircase;
    };
    const Case cases[] = {
        {"cyclic ramp", TechniqueId::kSweep, false},
        {"staircase, averaged samples", TechniqueId::kSweep, true},
        {"DC", TechniqueId::kDc, false},
        {"normal pulse", TechniqueId::kNormalPulse, false},
        {"differential pulse", TechniqueId::kDifferentialPulse, false},
        {"square wave", TechniqueId::kSquareWave, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ParameterSet p = Sweep(0.5, 0.004, 0.25, 0.02);
        p.Technique = k.technique;
        p.ScanMode = k.technique == TechniqueId::kSweep ? 1.0 : 0.5;
        if (k.staircase) {
            p.Waveform = SweepWaveform::kStaircase;
            p.Sampling = StepSampling::kAverage;
            p.SampleFraction = 0.5;
            p.SampleCount = 5;
        }
        p.td = k.technique == TechniqueId::kSweep ? p.Estep / p.ScanRate : 0.2;
        p.tp = k.technique == TechniqueId::kSquareWave ? 0.01 : 0.02;
        p.Epulse = -0.05;
        const SurfaceCouple c = Couple(p, 1.0, 20.0, 0.4, 0.02);
        auto store = std::make_unique<CurveStore>();
        BuildPotentialProgramme(p, *store);
        const std::vector<double> rate = SurfaceConfinedCurrents(p, c, *store).rate;
        const std::vector<double> expected = RungeKuttaRates(p, c, *store);
        ASSERT_EQ(rate.size(), expected.size());
        double largest = 0.0, worst = 0.0;
        for (double r : expected) largest = std::max(largest, std::fabs(r));
        ASSERT_GT(largest, 0.0);
        for (std::size_t m = 0; m < rate.size(); ++m)
            worst = std::max(worst, std::fabs(rate[m] - expected[m]));
        EXPECT_LT(worst, 2e-6 * largest);
        char text[32];
        std::snprintf(text, sizeof text, "%.2e", worst / largest);
        RecordProperty(std::string(k.name) + " relative error", text);
    }
}

// The square wave of a surface couple depends on ks and the frequency only through
// kappa = ks / f (Komorsky-Lovric and Lovric 1995): the net peak over n F A Γ f is the same
// function of kappa at every frequency. It vanishes for a very fast couple (every pulse
// relaxes before its sample) and a very slow one, with the quasi-reversible maximum between.
TEST(AnalyticSurface, SquareWaveNetPeakHasTheQuasiReversibleMaximum) {
    auto netPeak = [](double ks, double frequency) {
        ParameterSet p = Params(TechniqueId::kSquareWave);
        p.Estart = 0.4;
        p.Eend = -0.4;
        p.Estep = 0.01;
        p.Epulse = -0.1;  // 50 mV amplitude
        p.tp = 0.5 / frequency;
        p.ScanMode = 0.5;
        const Curve c = Simulate(p, Couple(p, 1.0, ks, 0.5));
        return reference::PeakOf(c.x, c.i).current / (kFaraday * p.Area * kGamma * frequency);
    };
    EXPECT_NEAR(netPeak(3.0, 10.0), netPeak(300.0, 1000.0), 1e-9 * netPeak(3.0, 10.0));
    double best = 0.0, bestLog = 0.0;
    std::vector<double> psi;
    for (int k = -40; k <= 40; ++k) {
        const double value = netPeak(std::pow(10.0, k / 20.0), 1.0);
        psi.push_back(value);
        if (value > best) best = value, bestLog = k / 20.0;
    }
    EXPECT_LT(psi.front(), 0.2 * best);
    EXPECT_LT(psi.back(), 0.2 * best);
    EXPECT_GT(bestLog, -1.0);
    EXPECT_LT(bestLog, 1.0);
    RecordProperty("kappa_max", std::to_string(std::pow(10.0, bestLog)));
    RecordProperty("psi_max", std::to_string(best));
}

// The analytic driver with the built-in surface couple (mechanism 9): the curve in amperes at
// every electrode alike (only the area enters), the amounts of A(ads) and B(ads) as the
// surface concentrations, and every technique simulated.
MechanismTables SurfaceTables() {
    MechanismTables t;
    std::optional<MechanismId> mechanism;
    MechanismInput input;
    input.digital = false;
    input.selectedMech = AsInt(MechanismId::kSurfaceCouple);
    RecordingMessages messages;
    CompileMechanism(input, t, mechanism, messages);
    EXPECT_EQ(mechanism, MechanismId::kSurfaceCouple);
    return t;
}

ParameterSet DriverParams(TechniqueId technique, ElectrodeId electrode) {
    ParameterSet p = analytic_setup::AnalyticParams(CaseCodeOf(technique, electrode),
                                                    AsInt(MechanismId::kSurfaceCouple));
    p.EarlierForms = false;
    p.Estart = 0.3;
    p.Eend = -0.3;
    p.Estep = 0.002;
    p.ScanRate = 0.1;
    p.td = technique == TechniqueId::kSweep ? p.Estep / p.ScanRate : 0.5;
    p.E0[1] = 0.0;
    p.ks[1] = 50.0;  // 1/s
    p.C[1] = kGamma;
    p.C[2] = 0.0;
    return p;
}

TEST(AnalyticSurface, DriverRunsTheSurfaceCoupleForEveryTechniqueAndElectrode) {
    const MechanismTables t = SurfaceTables();
    EXPECT_TRUE(t.SpeciesName(1) == "A(ads)" && t.SpeciesName(2) == "B(ads)");
    for (TechniqueId technique : {TechniqueId::kSweep, TechniqueId::kDc, TechniqueId::kNormalPulse,
                                  TechniqueId::kDifferentialPulse, TechniqueId::kSquareWave}) {
        SCOPED_TRACE(AsInt(technique));
        for (ElectrodeId electrode : {ElectrodeId::kPlanar, ElectrodeId::kMicrodisc,
                                      ElectrodeId::kThinFilm, ElectrodeId::kRotatingDisk}) {
            SCOPED_TRACE(AsInt(electrode));
            const ParameterSet p = DriverParams(technique, electrode);
            // The rotating disk's electrode is not renewed between the points of DC and
            // differential pulse; the other electrodes all give the planar curve.
            const Curve expected = Simulate(electrode == ElectrodeId::kRotatingDisk
                                                ? p
                                                : DriverParams(technique, ElectrodeId::kPlanar),
                                            Couple(p, 1.0, 50.0, 0.5));
            auto store = std::make_unique<CurveStore>();
            PlotLimits limits;
            RecordingMessages messages;
            SimulationServices services;
            services.messages = &messages;
            EXPECT_EQ(SimulateCurve(p, t, *store, limits, services), SimulationStatus::kSimulated);
            EXPECT_TRUE(messages.shown.empty());
            ASSERT_EQ(store->NP, static_cast<int>(expected.i.size()));
            double largest = 0.0;
            for (double i : expected.i) largest = std::max(largest, std::fabs(i));
            ASSERT_GT(largest, 0.0);
            for (int k = 1; k <= store->NP; ++k) {
                EXPECT_NEAR(store->Y(k, store->CurrentCurve),
                            expected.i[static_cast<std::size_t>(k - 1)], 1e-12 * largest);
                EXPECT_NEAR(store->Csurf(k, 1) + store->Csurf(k, 2), kGamma, 1e-12 * kGamma);
            }
        }
    }
}

TEST(AnalyticSurface, DriverRefusesWhatTheClosedFormsDoNotHold) {
    const MechanismTables t = SurfaceTables();
    struct Case {
        const char* name;
        void (*change)(ParameterSet&);
        const char* message;  // a part of the message shown
    };
    const Case cases[] = {
        {"ohmic drop", [](ParameterSet& p) { p.Ru = 100.0; }, "no ohmic drop"},
        {"no rate constant", [](ParameterSet& p) { p.ks[1] = 0.0; }, "rate constant ks above 0"},
        {"negative amount", [](ParameterSet& p) { p.C[2] = -1e-11; }, "cannot be negative"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ParameterSet p = DriverParams(TechniqueId::kSweep, ElectrodeId::kPlanar);
        auto store = std::make_unique<CurveStore>();
        PlotLimits limits;
        RecordingMessages messages;
        SimulationServices services;
        services.messages = &messages;
        SimulateCurve(p, t, *store, limits, services);  // a curve to keep
        const double kept = store->Y(10, store->CurrentCurve);
        const int np = store->NP;
        k.change(p);
        EXPECT_EQ(SimulateCurve(p, t, *store, limits, services), SimulationStatus::kFailed);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find(k.message), std::string::npos) << messages.shown[0];
        EXPECT_EQ(store->NP, np);
        EXPECT_EQ(store->Y(10, store->CurrentCurve), kept);
    }
}

// A scheme of the one surface couple runs on the same closed forms analytically; adsorbed
// species with more than that (here adsorption from the solution) are refused, naming the
// digital engine.
TEST(AnalyticSurface, DriverTakesASchemeOfOneSurfaceCoupleAndRefusesMore) {
    auto compile = [](bool adsorption) {
        MechanismInput input;
        input.digital = true;
        input.charge(1) = "P(ads)";
        input.charge(2) = "Q(ads)";
        input.NEL(1) = "1";
        if (adsorption) {
            input.chem(1) = "P";
            input.chem(2) = "P(ads)";
        }
        MechanismTables t;
        std::optional<MechanismId> mechanism;
        RecordingMessages messages;
        CompileMechanism(input, t, mechanism, messages);
        return t;
    };
    ParameterSet p = DriverParams(TechniqueId::kSweep, ElectrodeId::kPlanar);
    auto run = [&p](const MechanismTables& t, RecordingMessages& messages, CurveStore& store) {
        PlotLimits limits;
        SimulationServices services;
        services.messages = &messages;
        return SimulateCurve(p, t, store, limits, services);
    };
    auto builtIn = std::make_unique<CurveStore>();
    RecordingMessages none;
    ASSERT_EQ(run(SurfaceTables(), none, *builtIn), SimulationStatus::kSimulated);

    p.Mechanism = MechanismId::kUserScheme;
    auto scheme = std::make_unique<CurveStore>();
    ASSERT_EQ(run(compile(false), none, *scheme), SimulationStatus::kSimulated);
    EXPECT_TRUE(none.shown.empty());
    for (int k = 1; k <= builtIn->NP; ++k)
        EXPECT_EQ(scheme->Y(k, scheme->CurrentCurve), builtIn->Y(k, builtIn->CurrentCurve));

    RecordingMessages messages;
    EXPECT_EQ(run(compile(true), messages, *scheme), SimulationStatus::kFailed);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("digital simulation (the accurate engine)"),
              std::string::npos);
}

// The same couple typed as the scheme A(ads) + 1e = B(ads) on the accurate digital engine: a
// quasi-reversible cyclic sweep and a square wave agree with the closed forms point by point
// within 0.2 % of the peak (measured 0.06 % and 0.014 %: the digital engine's own error).
TEST(AnalyticSurface, DigitalEngineAgreesWithTheClosedForms) {
    MechanismInput input;
    input.digital = true;
    input.charge(1) = "A(ads)";
    input.charge(2) = "B(ads)";
    input.NEL(1) = "1";
    MechanismTables t;
    std::optional<MechanismId> mechanism;
    RecordingMessages compileMessages;
    CompileMechanism(input, t, mechanism, compileMessages);
    for (TechniqueId technique : {TechniqueId::kSweep, TechniqueId::kSquareWave}) {
        SCOPED_TRACE(AsInt(technique));
        ParameterSet p = DriverParams(technique, ElectrodeId::kPlanar);
        p.Mechanism = MechanismId::kUserScheme;
        p.ScanMode = technique == TechniqueId::kSweep ? 1.0 : 0.5;
        p.ScanRate = 1.0;
        p.td = technique == TechniqueId::kSweep ? p.Estep / p.ScanRate : 0.5;
        p.ks[1] = 5.0;  // ΔEp about 90 mV at 1 V/s; ks / f = 0.5 in the square wave (10 Hz)
        p.tp = 0.05;
        p.Epulse = -0.05;
        std::vector<double> curves[2];
        for (bool digital : {false, true}) {
            p.Digital = digital;
            auto store = std::make_unique<CurveStore>();
            PlotLimits limits;
            RecordingMessages messages;
            SimulationServices services =
                digital ? digital_setup::DigitalServices(messages) : SimulationServices{};
            services.messages = &messages;
            ASSERT_EQ(SimulateCurve(p, t, *store, limits, services), SimulationStatus::kSimulated)
                << (messages.shown.empty() ? "" : messages.shown[0]);
            for (int k = 1; k <= store->NP; ++k)
                curves[digital].push_back(store->Y(k, store->CurrentCurve));
        }
        ASSERT_EQ(curves[0].size(), curves[1].size());
        double largest = 0.0, worst = 0.0;
        for (double i : curves[0]) largest = std::max(largest, std::fabs(i));
        for (std::size_t k = 0; k < curves[0].size(); ++k)
            worst = std::max(worst, std::fabs(curves[1][k] - curves[0][k]));
        EXPECT_LT(worst, 2e-3 * largest);
        char text[32];
        std::snprintf(text, sizeof text, "%.2e", worst / largest);
        RecordProperty(technique == TechniqueId::kSweep ? "sweep" : "square wave", text);
    }
}

}  // namespace
}  // namespace quelm
