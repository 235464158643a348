// The convolution path of the analytic simulation against closed forms and exact
// superpositions: finite electrode kinetics in sweeps, the pulse techniques, the microdisc and
// the catalytic mechanism. Each reference names its source; tolerances are relative for
// currents and in volts for potentials.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/theoretical_peaks.h"
#include "analytic/convolution.h"
#include "analytic/simulate_curve.h"
#include "analytic_test_setup.h"
#include "references.h"

namespace quelm {
namespace {

constexpr double kPiExact = std::numbers::pi;

struct Curve {
    std::vector<double> x, y;
    int pps = 0;
};

ParameterSet Params(int caseCode, int mechanism = 1) {
    ParameterSet p = AnalyticParams(caseCode, mechanism);
    p.EarlierForms = false;
    return p;
}

Curve Simulated(const ParameterSet& p, int nCharge = 1) {
    SimRun run;
    run.Simulate(p, SimpleCharge(nCharge));
    EXPECT_TRUE(run.messages.shown.empty()) << run.messages.shown.front();
    Curve c;
    c.pps = run.store->PointsPerSweep;
    for (int i = 1; i <= run.store->NP; ++i) {
        c.x.push_back(run.store->X(i));
        c.y.push_back(run.Y(i));
    }
    return c;
}

struct Peak {
    double E = NAN, i = NAN;
};

// The extreme of sign * y over [from, to) with a parabola through its neighbours.
Peak PeakOf(const Curve& c, int sign, std::size_t from = 0, std::size_t to = 0) {
    if (to == 0) to = c.y.size();
    std::size_t b = from;
    for (std::size_t i = from; i < to; ++i)
        if (sign * c.y[i] > sign * c.y[b]) b = i;
    if (b == from || b + 1 >= to) return {c.x[b], c.y[b]};
    const double y0 = c.y[b - 1], y1 = c.y[b], y2 = c.y[b + 1];
    const double t = 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
    return {c.x[b] + t * (c.x[b + 1] - c.x[b]), y1 - 0.25 * (y0 - y2) * t};
}

using reference::Faradaic;

void SetSweep(ParameterSet& p, double Estart, double Eend, double Estep, double v) {
    p.Estart = Estart;
    p.Eend = Eend;
    p.Estep = Estep;
    p.ScanRate = v;
    p.td = Estep / v;
}

// Largest deviation of the simulated curve from a reference curve, relative to the
// reference's largest magnitude.
double WorstDeviation(const Curve& c, const std::function<double(int)>& reference) {
    double worst = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < c.y.size(); ++i) {
        const double r = reference(static_cast<int>(i));
        scale = std::max(scale, std::fabs(r));
        worst = std::max(worst, std::fabs(c.y[i] - r));
    }
    return worst / scale;
}

// Kernels: Q(t) is the integral of j1, whatever the diffusion field (the Butler-Volmer
// solution uses Q only, the closed-form checks j1).
TEST(ConvolutionKernels, StepChargeIsTheIntegralOfTheStepFlux) {
    const std::vector<SpeciesKernel> kernels = {
        {DiffusionField::kPlanar, 1e-5, 0.0, 0.0},
        {DiffusionField::kSpherical, 2e-5, 1e-3, 0.0},
        {DiffusionField::kMicrodisc, 1e-5, 5e-4, 0.0},
        {DiffusionField::kPlanar, 1e-5, 0.0, 10.0},
        {DiffusionField::kSpherical, 1e-5, 1e-3, 3.0},
    };
    for (const SpeciesKernel& k : kernels) {
        for (double t : {1e-4, 0.01, 0.3, 20.0}) {
            // Q(t) - Q(t/2) by Simpson's rule over a smooth stretch of j1.
            const int N = 2000;
            const double a = t / 2.0, h = (t - a) / N;
            double s = StepFlux(k, a) + StepFlux(k, t);
            for (int i = 1; i < N; ++i) s += (i % 2 ? 4.0 : 2.0) * StepFlux(k, a + i * h);
            const double integral = s * h / 3.0;
            EXPECT_NEAR((StepCharge(k, t) - StepCharge(k, a)) / integral, 1.0, 1e-7)
                << "field " << static_cast<int>(k.field) << " decay " << k.decay << " t " << t;
        }
    }
    // Short times: every field starts as the plane, 2 sqrt(Dt / pi).
    const SpeciesKernel disc{DiffusionField::kMicrodisc, 1e-5, 5e-4, 0.0};
    EXPECT_NEAR(StepCharge(disc, 1e-9) / (2.0 * std::sqrt(1e-5 * 1e-9 / kPiExact)), 1.0, 1e-3);
}

// Nicholson, Anal. Chem. 37 (1965) 1351, table I: n dEp at 25 C, alpha = 0.5, with
// psi = ks / sqrt(pi D f v) and the switching potential past the cathodic peak as there.
TEST(ConvolutionSweeps, QuasiReversiblePeakSeparationFollowsNicholson) {
    struct Case {
        double psi, table, Estart, Eswitch;  // potentials relative to E0
    } const cases[] = {{1.0, 0.084, 0.3125, -0.1125}, {0.1, 0.212, 0.3, -0.2}};
    for (const Case& c : cases) {
        for (double step : {0.005, 0.001, 0.0005}) {
            ParameterSet p = Params(11);
            p.ScanMode = 1.0;
            SetSweep(p, p.E0[1] + c.Estart, p.E0[1] + c.Eswitch, step, 0.1);
            p.ks[1] = c.psi * std::sqrt(kPiExact * p.D[1] * p.f * p.ScanRate);
            const Curve curve = Simulated(p);
            const std::size_t pps = static_cast<std::size_t>(curve.pps);
            const Peak cathodic = PeakOf(curve, 1, 0, pps);
            const Peak anodic = PeakOf(curve, -1, pps, curve.y.size());
            EXPECT_NEAR(anodic.E - cathodic.E, c.table, 0.001)
                << "psi " << c.psi << ", step " << step;
        }
    }
}

// Totally irreversible sweep: Nicholson & Shain, Anal. Chem. 36 (1964) 706 (peak current
// 0.4958 nFAC sqrt(alpha f v D)); Matsuda & Ayabe, Z. Elektrochem. 59 (1955) 494 (peak
// potential E0 - (RT / alpha F) (0.780 + ln(sqrt(D) / ks) + ln sqrt(alpha f v))).
TEST(ConvolutionSweeps, IrreversiblePeakFollowsNicholsonShain) {
    for (double step : {0.005, 0.0025, 0.001}) {
        ParameterSet p = Params(11);
        SetSweep(p, 0.3, -0.7, step, 0.1);
        p.ks[1] = 1e-6;
        const Peak peak = PeakOf(Simulated(p), 1);
        const double b = p.alpha[1] * p.f * p.ScanRate;
        const double ip = 0.4958 * Faradaic(p) * std::sqrt(b * p.D[1]);
        const double Ep = p.E0[1] - (0.780 + std::log(std::sqrt(p.D[1]) / p.ks[1]) +
                                     std::log(std::sqrt(b))) /
                                        (p.alpha[1] * p.f);
        EXPECT_NEAR(peak.i / ip, 1.0, 0.003) << "step " << step;
        EXPECT_NEAR(peak.E, Ep, 0.001) << "step " << step;
    }
}

// The reversible sweep keeps its textbook form: Randles-Sevcik 0.4463 nFAC sqrt(nfvD) at
// E1/2 - 1.109 RT/F (Nicholson & Shain, Anal. Chem. 36 (1964) 706); at a sphere, with equal D,
// their spherical term is exact: the planar current plus nFADC/r / (1 + exp(nf(E - E0))) at
// every point.
TEST(ConvolutionSweeps, ReversibleSweepKeepsTheTextbookPeakAndSphericalTerm) {
    ParameterSet p = Params(11);
    SetSweep(p, 0.3, -0.3, 0.001, 0.01);
    const Curve planar = Simulated(p);
    const Peak peak = PeakOf(planar, 1);
    const double rs = 0.4463 * Faradaic(p) * std::sqrt(p.f * p.ScanRate * p.D[1]);
    EXPECT_NEAR(peak.i / rs, 1.0, 0.002);
    EXPECT_NEAR(peak.E, p.E0[1] - 1.109 * p.RTF, 0.0005);

    for (int electrode : {2, 3}) {
        ParameterSet s = Params(10 + electrode);
        SetSweep(s, 0.3, -0.3, 0.001, 0.01);
        s.Radius = 1e-2;
        const Curve sphere = Simulated(s);
        const double term = Faradaic(s) * s.D[1] / s.Radius;
        const double deviation = WorstDeviation(sphere, [&](int i) {
            return planar.y[static_cast<std::size_t>(i)] +
                   term / (1.0 + std::exp(s.f * (sphere.x[static_cast<std::size_t>(i)] - s.E0[1])));
        });
        EXPECT_LT(deviation, 0.003) << "electrode " << electrode;
    }
}

// The reversible step response, by which the pulse techniques are superposed: the surface
// concentration follows Nernst at once, the flux after each step is the step times the unit
// response j1 (Cottrell, or Shoup-Szabo at the disc). O'Dea, Osteryoung & Osteryoung, Anal.
// Chem. 53 (1981) 695 write the square wave this way.
struct Superposition {
    const ParameterSet& p;
    SpeciesKernel kernel;
    // Deficit of O for a reversible couple with equal D and no R in the bulk.
    double Deficit(double E) const {
        return p.C[1] / (1.0 + std::exp(p.n[1] * p.f * (E - p.E0[1])));
    }
    // Flux at time t of the steps (start time, potential), from the bulk at t = 0. Times
    // closer than 1e-9 s count as one (the same sum of pulse widths, rounded differently).
    double Flux(const std::vector<std::pair<double, double>>& steps, double t) const {
        double J = 0.0, previous = 0.0;
        for (const auto& [start, E] : steps) {
            if (start >= t - 1e-9) break;
            const double x = Deficit(E);
            J += (x - previous) * StepFlux(kernel, t - start);
            previous = x;
        }
        return J;
    }
    double Current(double flux) const { return p.n[1] * kFaraday * p.Area * 1e-3 * flux; }
};

Curve SquareWave(ParameterSet& p) {
    SetSweep(p, 0.35, -0.15, 0.01, 0.1);
    p.tp = 0.05;
    p.Epulse = -0.1;  // n Esw = 50 mV, n dEs = 10 mV
    return Simulated(p);
}

std::vector<std::pair<double, double>> SquareWaveSteps(const ParameterSet& p, const Curve& c,
                                                       int upTo) {
    std::vector<std::pair<double, double>> steps;
    for (int i = 0; i <= upTo; ++i) {
        steps.push_back({2.0 * i * p.tp, c.x[i] - p.Epulse / 2.0});
        steps.push_back({(2.0 * i + 1.0) * p.tp, c.x[i] + p.Epulse / 2.0});
    }
    return steps;
}

TEST(ConvolutionPulses, SquareWaveIsTheSuperpositionOfItsPulses) {
    for (int electrode : {1, 4}) {
        ParameterSet p = Params(50 + electrode);
        if (electrode == 4) {
            p.Radius = 1e-3;
            p.Area = kPi * p.Radius * p.Radius;
        }
        const Curve c = SquareWave(p);
        Superposition ref{p, {electrode == 4 ? DiffusionField::kMicrodisc : DiffusionField::kPlanar,
                              p.D[1], p.Radius, 0.0}};
        const double deviation = WorstDeviation(c, [&](int i) {
            const auto steps = SquareWaveSteps(p, c, i);
            const double t = 2.0 * (i + 1) * p.tp;
            return ref.Current(ref.Flux(steps, t) - ref.Flux(steps, t - p.tp));
        });
        EXPECT_LT(deviation, 0.005) << "electrode " << electrode;
    }
}

// Differential pulse at td = 4 tp, from the bulk: X for td - tp, then X + Epulse for tp.
TEST(ConvolutionPulses, DifferentialPulseIsTheSuperpositionOfItsTwoSteps) {
    for (int electrode : {1, 2, 4}) {
        ParameterSet p = Params(40 + electrode);
        p.Radius = 1e-3;
        if (electrode == 2) p.Area = 4.0 * kPi * p.Radius * p.Radius;
        if (electrode == 4) p.Area = kPi * p.Radius * p.Radius;
        SetSweep(p, 0.35, -0.15, 0.005, 0.01);
        p.tp = 0.05;
        p.td = 0.2;
        const Curve c = Simulated(p);
        const DiffusionField field = electrode == 1   ? DiffusionField::kPlanar
                                     : electrode == 2 ? DiffusionField::kSpherical
                                                      : DiffusionField::kMicrodisc;
        Superposition ref{p, {field, p.D[1], p.Radius, 0.0}};
        const double deviation = WorstDeviation(c, [&](int i) {
            const std::vector<std::pair<double, double>> steps = {
                {0.0, c.x[i]}, {p.td - p.tp, c.x[i] + p.Epulse}};
            return ref.Current(ref.Flux(steps, p.td) - ref.Flux(steps, p.td - p.tp));
        });
        EXPECT_LT(deviation, 0.005) << "electrode " << electrode;
    }
}

// Shoup & Szabo, J. Electroanal. Chem. 140 (1982) 237: the limiting current of a step at a
// microdisc, 4nFDCr f(4Dt / r2); it tends to the steady state 4nFDCr (Saito, Rev. Polarogr.
// 15 (1968) 177).
TEST(ConvolutionMicrodisc, StepAndSlowSweepReachShoupSzaboAndTheSteadyState) {
    ParameterSet p = Params(24);
    p.Radius = 5e-4;
    p.Area = kPi * p.Radius * p.Radius;
    SetSweep(p, 0.3, -0.3, 0.005, 0.01);
    p.td = 0.5;
    const Curve dc = Simulated(p);
    const double tau = 4.0 * p.D[1] * p.td / (p.Radius * p.Radius);
    const double fss = 0.7854 + 0.8862 / std::sqrt(tau) + 0.2146 * std::exp(-0.7823 / std::sqrt(tau));
    const double steady = 4.0 * p.n[1] * kFaraday * p.D[1] * p.C[1] * 1e-3 * p.Radius;
    EXPECT_NEAR(dc.y.back() / (steady * fss), 1.0, 0.005);
    // The reversible wave's half-wave potential is E0 (equal D).
    for (std::size_t i = 1; i < dc.y.size(); ++i) {
        if (dc.y[i] >= 0.5 * dc.y.back()) {
            const double t = (0.5 * dc.y.back() - dc.y[i - 1]) / (dc.y[i] - dc.y[i - 1]);
            EXPECT_NEAR(dc.x[i - 1] + t * (dc.x[i] - dc.x[i - 1]), p.E0[1], 0.0005);
            break;
        }
    }

    ParameterSet s = Params(14);
    s.Radius = 1e-4;
    s.Area = kPi * s.Radius * s.Radius;
    SetSweep(s, 0.3, -0.3, 0.005, 0.01);
    const double steady1 = 4.0 * s.n[1] * kFaraday * s.D[1] * s.C[1] * 1e-3 * s.Radius;
    EXPECT_NEAR(Simulated(s).y.back() / steady1, 1.0, 0.005);
}

// Between the planar and the steady-state limits the peak current of a reversible sweep at a
// disc follows Aoki, Akimoto, Tokuda, Matsuda & Osteryoung, J. Electroanal. Chem. 171 (1984)
// 219: ip = 4nFDCr (0.34 exp(-0.66 p) + 0.66 - 0.13 exp(-11 / p) + 0.351 p),
// p = sqrt(nFr2v / (RTD)), an interpolation they state to within 0.5 %.
TEST(ConvolutionMicrodisc, SweepPeakFollowsAokiBetweenTheLimits) {
    for (double pAoki : {1.0, 3.0, 10.0}) {
        ParameterSet s = Params(14);
        s.Radius = 1e-3;
        s.Area = kPi * s.Radius * s.Radius;
        const double v = pAoki * pAoki * s.D[1] / (s.f * s.Radius * s.Radius);
        SetSweep(s, 0.3, -0.3, 0.001, v);
        const double psi = 0.34 * std::exp(-0.66 * pAoki) + 0.66 -
                           0.13 * std::exp(-11.0 / pAoki) + 0.351 * pAoki;
        const double ip = 4.0 * kFaraday * s.D[1] * s.C[1] * 1e-3 * s.Radius * psi;
        const Curve c = Simulated(s);
        const double peak = *std::max_element(c.y.begin(), c.y.end());
        EXPECT_NEAR(peak / ip, 1.0, 0.01) << "p " << pAoki;
    }
}

// Catalytic EC' with lambda = k' RT / (nFv) = 26: the plateau nFAC sqrt(D k') at E1/2 = E0
// (Saveant & Vianello, Electrochim. Acta 10 (1965) 905).
TEST(ConvolutionCatalytic, SweepPlateauIsTheCatalyticCurrent) {
    ParameterSet p = Params(11, 7);
    SetSweep(p, 0.3, -0.3, 0.005, 0.01);
    p.kf[1] = 26.0 * p.f * p.ScanRate;
    const Curve c = Simulated(p);
    const double plateau = Faradaic(p) * std::sqrt(p.D[1] * p.kf[1]);
    EXPECT_NEAR(c.y.back() / plateau, 1.0, 0.005);
    for (std::size_t i = 1; i < c.y.size(); ++i) {
        if (c.y[i] >= 0.5 * plateau) {
            const double t = (0.5 * plateau - c.y[i - 1]) / (c.y[i] - c.y[i - 1]);
            EXPECT_NEAR(c.x[i - 1] + t * (c.x[i] - c.x[i - 1]), p.E0[1], 0.002);
            break;
        }
    }
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

// The Theoretical Peak rows of the pulse techniques and the microdisc against the curves they
// describe (reversible, planar unless named): square wave by O'Dea-Osteryoung superposition,
// differential pulse by Parry-Osteryoung with the base decay of td = 4 tp, the disc's DC wave
// by Shoup-Szabo.
TEST(ConvolutionTheoreticalPeaks, PulseAndMicrodiscRowsDescribeTheirCurves) {
    struct Case {
        const char* name;
        int caseCode;
        double currentTolerance, potentialTolerance;
    } const cases[] = {
        {"square wave", 51, 0.005, 0.001},
        {"differential pulse", 41, 0.005, 0.001},
        {"DC microdisc", 24, 0.005, 0.0},
        {"normal pulse microdisc", 34, 0.005, 0.0},
    };
    for (const Case& c : cases) {
        ParameterSet p = Params(c.caseCode);
        const bool disc = c.caseCode % 10 == 4;
        if (disc) {
            p.Radius = 5e-4;
            p.Area = kPi * p.Radius * p.Radius;
        }
        SetSweep(p, 0.35, -0.25, c.caseCode == 51 ? 0.01 : 0.005, 0.1);
        p.tp = 0.05;
        p.td = c.caseCode == 41 ? 0.2 : 0.5;
        p.Epulse = c.caseCode == 51 ? -0.1 : -0.05;
        const Curve curve = Simulated(p);
        const TheoreticalValues v = TheoreticalValuesFor(p, 1);
        ASSERT_TRUE(v.IpRev && v.ERev) << c.name;
        const double measured = disc ? curve.y.back() : PeakOf(curve, 1).i;
        EXPECT_NEAR(measured / *v.IpRev, 1.0, c.currentTolerance) << c.name;
        if (c.potentialTolerance > 0.0) {
            EXPECT_NEAR(PeakOf(curve, 1).E, *v.ERev, c.potentialTolerance) << c.name;
        }
    }
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

struct StopAtOnce : Progress {
    void Report(const ProgressReport&) override {}
    bool StopRequested() const override { return true; }
};

// A stop asked for between points ends the run by RunStopped, with no message, and leaves the
// curve store's curves and slots as they were.
TEST(ConvolutionStop, AStopLeavesTheCurvesAsTheyWere) {
    for (int caseCode : {11, 41, 51}) {
        ParameterSet p = Params(caseCode);
        SimRun run;
        run.Simulate(p, SimpleCharge());
        const double before = run.Y(10);
        const int curve = run.store->CurrentCurve, count = run.store->CurveCount;
        p.ks[1] = 1e-3;
        StopAtOnce stop;
        SimulationServices services;
        services.messages = &run.messages;
        services.progress = &stop;
        EXPECT_THROW(SimulateCurve(p, SimpleCharge(), *run.store, run.limits, services),
                     RunStopped)
            << caseCode;
        EXPECT_TRUE(run.messages.shown.empty()) << caseCode;
        EXPECT_EQ(run.Y(10), before) << caseCode;
        EXPECT_EQ(run.store->CurrentCurve, curve) << caseCode;
        EXPECT_EQ(run.store->CurveCount, count) << caseCode;
    }
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

// The uniform-grid and periodic-grid solvers are the general one with their weights computed
// once: on the same nodes they agree to rounding, with kinetics, unequal D and the catalytic
// kernel.
TEST(ConvolutionKernels, FastSolversAgreeWithTheGeneralOne) {
    ChargeTransfer r;
    r.ks = 2e-3;
    r.alpha = 0.4;
    r.E0 = 0.0;
    r.Cox = 1.0;
    r.Cred = 0.2;
    const std::vector<std::pair<SpeciesKernel, SpeciesKernel>> kernels = {
        {{DiffusionField::kPlanar, 1e-5, 0.0, 0.0}, {DiffusionField::kPlanar, 2e-5, 0.0, 0.0}},
        {{DiffusionField::kMicrodisc, 1e-5, 5e-4, 0.0}, {DiffusionField::kMicrodisc, 1e-5, 5e-4, 0.0}},
        {{DiffusionField::kSpherical, 1e-5, 1e-3, 0.0}, {DiffusionField::kSpherical, 1e-5, 1e-3, 4.0}},
    };
    for (bool catalytic : {false, true}) {
        r.catalytic = catalytic;
        for (const auto& [ox, red] : kernels) {
            // A sweep on 60 uniform nodes.
            std::vector<double> t, E;
            for (int k = 0; k < 60; ++k) {
                t.push_back(0.01 * k);
                E.push_back(0.3 - 0.01 * k);
            }
            const std::vector<double> general = ConvolveFluxes(r, ox, red, t, E);
            const std::vector<double> uniform = ConvolveFluxesUniform(r, ox, red, 0.01, E);
            // A square wave: 20 half periods of 5 graded nodes.
            const std::vector<double> offsets = {0.04, 0.16, 0.36, 0.64, 1.0};
            std::vector<double> tp{0.0}, Ep{0.25};
            for (int q = 0; q < 20; ++q) {
                for (double g : offsets) {
                    tp.push_back(0.05 * (q + g));
                    Ep.push_back(0.25 - 0.01 * (q / 2) + (q % 2 ? -0.05 : 0.05));
                }
            }
            const std::vector<double> generalP = ConvolveFluxes(r, ox, red, tp, Ep);
            const std::vector<double> periodic = ConvolveFluxesPeriodic(r, ox, red, 0.05, offsets, Ep);
            double scale = 0.0, worst = 0.0, scaleP = 0.0, worstP = 0.0;
            for (std::size_t k = 0; k < general.size(); ++k) {
                scale = std::max(scale, std::fabs(general[k]));
                worst = std::max(worst, std::fabs(general[k] - uniform[k]));
            }
            for (std::size_t k = 0; k < generalP.size(); ++k) {
                scaleP = std::max(scaleP, std::fabs(generalP[k]));
                worstP = std::max(worstP, std::fabs(generalP[k] - periodic[k]));
            }
            EXPECT_LT(worst, 1e-10 * scale) << "catalytic " << catalytic;
            EXPECT_LT(worstP, 1e-10 * scaleP) << "catalytic " << catalytic;
        }
    }
}

}  // namespace
}  // namespace quelm
