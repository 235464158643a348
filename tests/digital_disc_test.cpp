// The two-dimensional microdisc engine against the closed forms of the inlaid disc: Saito's
// steady state, the Shoup-Szabo transient, Aoki's sweep peaks, Randles-Sevcik in the planar
// limit, the steady-state wave for the pulse techniques and the ohmic drop, the kinetic
// limit of slow electron transfer, and the ECE limit of fast chemistry. A + e = B unless
// stated, D = 1e-5 cm2/s, 1 mM, 25 degrees C.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "digital/digital_scheme.h"
#include "digital/digital_engines.h"
#include "digital/disc2d.h"
#include "digital/simulate_digital.h"
#include "digital_setup.h"
#include "model/constants.h"
#include "model/run_error.h"
#include "references.h"

namespace quelm {
namespace {

constexpr double kD = 1e-5;     // cm2/s
constexpr double kC = 1e-3;     // mol/L
constexpr double kF = kFaraday;

ParameterSet DiscParameters(int technique, double radius) {
    ParameterSet p;
    p.Technique = static_cast<TechniqueId>(technique);
    p.Electrode = ElectrodeId::kMicrodisc;
    p.f = (kFaraday / kGasConstant) / p.Temperature;
    p.RTF = 1.0 / p.f;
    for (int k = 1; k <= kMaxSpecies; ++k) {
        p.D[k] = kD;
        p.C[k] = 0.0;
    }
    p.C[1] = kC;
    p.E0[1] = 0.0;
    p.ks[1] = 1e4;
    p.Radius = radius;
    p.Area = kPi * radius * radius;
    return p;
}

using digital_setup::SchemeAB;

// Saito (Rev. Polarogr. Jpn. 15 (1968) 177): the steady-state limiting current 4nFDCa.
double SaitoCurrent(double radius, double n = 1.0) { return 4.0 * n * kF * kD * kC * 1e-3 * radius; }

// Shoup and Szabo (J. Electroanal. Chem. 140 (1982) 237): the diffusion-limited transient,
// tau = 4Dt/a^2, quoted by its authors as within 0.6 % everywhere.
double ShoupSzabo(double tau) {
    const double s = 1.0 / std::sqrt(tau);
    return 0.7854 + 0.8862 * s + 0.2146 * std::exp(-0.7823 * s);
}

// The long-time expansion of the same transient (Aoki and Osteryoung, J. Electroanal. Chem.
// 160 (1984) 335; coefficients as corrected by Phillips and Jansons, Proc. R. Soc. Lond. A 428
// (1990) 431), accurate to better than 0.1 % for tau >= 3.
double LongTimeSeries(double tau) {
    return 1.0 + 0.71835 * std::pow(tau, -0.5) + 0.05626 * std::pow(tau, -1.5) -
           0.00646 * std::pow(tau, -2.5);
}

// Aoki, Akimoto, Tokuda, Matsuda and Osteryoung (J. Electroanal. Chem. 171 (1984) 219): the
// reversible sweep peak over 4nFDCa, p = sqrt(nFa^2 v / (RTD)).
double AokiPeak(double p) {
    return 0.34 * std::exp(-0.66 * p) + 0.66 - 0.13 * std::exp(-11.0 / p) + 0.351 * p;
}

using reference::RandlesSevcik;  // here for the disc area

// A sweep from Estart towards Eend at Estep, single or cycled, as the driver builds it.
void SweepProgramme(const ParameterSet& p, CurveStore& store, bool cycle) {
    const int pps = static_cast<int>(std::lround(std::abs(p.Eend - p.Estart) / p.Estep)) + 1;
    const double sign = p.Eend > p.Estart ? 1.0 : -1.0;
    store.PointsPerSweep = pps;
    store.ScanSign = static_cast<int>(sign);
    store.NP = cycle ? 2 * pps : pps;
    for (int i = 1; i <= pps; ++i) store.X(i) = p.Estart + sign * p.Estep * (i - 1);
    if (cycle)
        for (int i = 1; i <= pps; ++i) store.X(pps + i) = store.X(pps - i + 1);
}

void SinglePoint(CurveStore& store, double E) {
    store.NP = 1;
    store.PointsPerSweep = 1;
    store.X(1) = E;
}

// The largest current of the first sweep, refined by the parabola through it and its
// neighbours (the peak lies between points 5 mV apart).
double PeakOfFirstSweep(const CurveStore& store) {
    int im = 2;
    for (int i = 2; i < store.PointsPerSweep; ++i)
        if (store.W(i, 1) > store.W(im, 1)) im = i;
    const double y0 = store.W(im - 1, 1);
    const double y1 = store.W(im, 1);
    const double y2 = store.W(im + 1, 1);
    return y1 - 0.125 * (y2 - y0) * (y2 - y0) / (y0 - 2.0 * y1 + y2);
}

DiscRunInfo Simulate(const ParameterSet& p, const MechanismTables& mech, CurveStore& store,
                     const DiscAccuracy& accuracy = DiscAccuracy{}) {
    return SimulateMicrodisc(SchemeFrom(p, mech), ProgrammeFrom(p), store, nullptr, accuracy);
}

// The reversible steady-state wave at a disc (equal D): Ilim / (1 + exp(nf(E - E0))).
double SteadyWave(double Ilim, double f, double E) { return Ilim / (1.0 + std::exp(f * E)); }

TEST(DiscDigital, DiffusionLimitedTransientFollowsShoupSzaboToSteadyState) {
    // tau from the planar range to the steady state; Shoup-Szabo's own error peaks near
    // tau = 3 (the long-time expansion and this engine agree within 0.1 % there while both
    // lie 0.6 % below Shoup-Szabo), so those rows are held to the expansion and to
    // Shoup-Szabo's stated 0.6 % (+0.1 %).
    struct Row {
        double tau;
        double toShoupSzabo;
        double toSeries;  // 0: not compared
    };
    const Row rows[] = {{0.01, 0.005, 0}, {0.1, 0.005, 0},     {0.3, 0.005, 0},
                        {1.0, 0.007, 0},  {3.0, 0.007, 0.002}, {10.0, 0.005, 0.002},
                        {100.0, 0.005, 0.002}};
    auto store = std::make_unique<CurveStore>();
    const MechanismTables mech = SchemeAB();
    for (const Row& row : rows) {
        ParameterSet p = DiscParameters(2, 5e-4);
        p.td = row.tau * p.Radius * p.Radius / (4.0 * kD);
        SinglePoint(*store, -0.5);
        Simulate(p, mech, *store);
        const double f = store->W(1, 1) / SaitoCurrent(p.Radius);
        EXPECT_NEAR(f / ShoupSzabo(row.tau), 1.0, row.toShoupSzabo) << "tau " << row.tau;
        if (row.toSeries > 0) {
            EXPECT_NEAR(f / LongTimeSeries(row.tau), 1.0, row.toSeries) << "tau " << row.tau;
        }
    }
    // Steady state: tau = 1e6 leaves 1 + 0.07 % of the transient.
    ParameterSet p = DiscParameters(2, 5e-5);
    p.td = 1e6 * p.Radius * p.Radius / (4.0 * kD);
    SinglePoint(*store, -0.5);
    Simulate(p, mech, *store);
    EXPECT_NEAR(store->W(1, 1) / SaitoCurrent(p.Radius), 1.0, 0.005);
    EXPECT_NEAR(store->Csurf(1, 1), 0.0, 1e-3 * kC);
    EXPECT_NEAR(store->Csurf(1, 2), kC, 1e-2 * kC);
}

TEST(DiscDigital, ReversibleSweepPeakFollowsAokiFromSteadyStateToPlanar) {
    auto store = std::make_unique<CurveStore>();
    const MechanismTables mech = SchemeAB();
    double lastExcess = 1e9;
    for (double pp : {0.1, 1.0, 3.0, 10.0, 30.0, 100.0}) {
        ParameterSet p = DiscParameters(1, 5e-4);
        p.Estart = 0.3;
        p.Eend = -0.3;
        p.ScanRate = pp * pp * kD / (p.f * p.Radius * p.Radius);
        p.td = p.Estep / p.ScanRate;
        SweepProgramme(p, *store, true);
        Simulate(p, mech, *store);
        const double peak = PeakOfFirstSweep(*store);
        EXPECT_NEAR(peak / SaitoCurrent(p.Radius) / AokiPeak(pp), 1.0, 0.01) << "p " << pp;
        // The fast sweep approaches Randles-Sevcik for the disc area from above, the edge
        // adding 0.66 / (0.351 p) by Aoki's expression.
        const double excess = peak / RandlesSevcik(p) - 1.0;
        EXPECT_GT(excess, 0.0) << "p " << pp;
        EXPECT_LT(excess, lastExcess) << "p " << pp;
        lastExcess = excess;
        if (pp == 100.0) {
            EXPECT_LT(excess, 0.02);
        }
    }
}

TEST(DiscDigital, PulseTechniquesFollowTheSteadyStateWaveAtASmallDisc) {
    // A 0.1 um disc reaches its steady state within the 0.5 s pulse (tau = 2e5), so every
    // sample is a point of the steady-state wave (Saito's current, Nernst's equation).
    const MechanismTables mech = SchemeAB();
    auto store = std::make_unique<CurveStore>();
    const double radius = 1e-5;
    const double Ilim = SaitoCurrent(radius);
    for (int technique : {3, 4, 5}) {
        ParameterSet p = DiscParameters(technique, radius);
        p.tp = 0.5;
        p.td = 2.0;
        p.Epulse = -0.05;
        store->NP = 0;
        store->PointsPerSweep = 9;
        for (int i = 1; i <= 9; ++i) store->X(i) = 0.1 - 0.025 * (i - 1);
        store->NP = 9;
        Simulate(p, mech, *store);
        for (int i = 1; i <= 9; ++i) {
            const double E = store->X(i);
            double expected = 0.0;
            if (technique == 3) {
                expected = SteadyWave(Ilim, p.f, E + p.Epulse);
            } else if (technique == 4) {
                expected = SteadyWave(Ilim, p.f, E + p.Epulse) - SteadyWave(Ilim, p.f, E);
            } else {
                expected = SteadyWave(Ilim, p.f, E + p.Epulse / 2) -
                           SteadyWave(Ilim, p.f, E - p.Epulse / 2);
            }
            EXPECT_NEAR(store->W(i, 1), expected, 0.005 * Ilim)
                << "technique " << technique << " E " << E;
        }
    }
}

TEST(DiscDigital, SlowElectronTransferGivesTheKineticCurrentOfTheDiscArea) {
    // With ks a / D = 1e-3 the surface stays at the bulk concentration to 0.1 %: the current
    // is nFA k C over the whole disc area (Butler-Volmer, alpha = 0.5).
    const MechanismTables mech = SchemeAB();
    auto store = std::make_unique<CurveStore>();
    ParameterSet p = DiscParameters(2, 5e-4);
    p.ks[1] = 1e-3 * kD / p.Radius;
    p.td = 1.0;
    SinglePoint(*store, -0.1);
    Simulate(p, mech, *store);
    const double k = p.ks[1] * std::exp(-0.5 * p.f * -0.1);
    const double kinetic = kF * kPi * p.Radius * p.Radius * k * kC * 1e-3;
    // The mass-transport correction is k / (4D / (pi a)) = 1.4 % here, halved by the
    // transient part of the layer: allow 2 %.
    EXPECT_NEAR(store->W(1, 1) / kinetic, 1.0, 0.02);
    EXPECT_LT(store->W(1, 1), kinetic);
}

TEST(DiscDigital, FastChemistryBetweenTwoElectronTransfersDoublesTheSteadyCurrent) {
    // ECE: A + e = B, B = C (k = 1e6 /s), C + e = D at a more positive E0: nearly every A
    // yields two electrons at the steady state, 2 x 4FDCa; the reaction layer sqrt(D/k) =
    // 0.03 um lets 1.4 % of B escape from the 5 um disc (converged: the same at twice the
    // resolution). The second-order path is checked against the first-order one on a coarse
    // grid: B + E = C + E with E at the bulk concentration of A (1 mM) and kf = 1e9 L/(mol s)
    // is B = C at k = 1e6 /s.
    const MechanismTables ece = digital_setup::Scheme(4, {{1, 2}, {3, 4}}, {{2, 3}});
    ParameterSet p = DiscParameters(1, 5e-4);
    p.E0[2] = 0.3;
    p.kf[1] = 1e6;
    p.kb[1] = 0.0;
    p.Estart = 0.1;
    p.Eend = -0.3;
    p.Estep = 0.01;
    p.ScanRate = 0.01;  // p = 0.1: quasi-steady
    p.td = p.Estep / p.ScanRate;
    auto store = std::make_unique<CurveStore>();
    SweepProgramme(p, *store, false);
    Simulate(p, ece, *store);
    const int last = store->NP;
    const double total = store->W(last, 1) + store->W(last, 2);
    // At p = 0.1 the plateau lies 1-2 % above the steady state (Aoki's expression).
    EXPECT_NEAR(total / (2.0 * SaitoCurrent(p.Radius)), 1.0, 0.03);
    EXPECT_NEAR(store->W(last, 2) / store->W(last, 1), 0.986, 0.004);

    const MechanismTables second = digital_setup::Scheme(5, {{1, 2}, {3, 4}}, {}, {{2, 5, 3, 5}});
    ParameterSet q = p;
    q.C[5] = kC;
    q.kf[1] = 1e9;
    DiscAccuracy coarse;
    coarse.refine = 0.5;
    auto first = std::make_unique<CurveStore>();
    SweepProgramme(p, *first, false);
    Simulate(p, ece, *first, coarse);
    auto other = std::make_unique<CurveStore>();
    SweepProgramme(q, *other, false);
    Simulate(q, second, *other, coarse);
    for (int i = 1; i <= last; i += 4)
        for (int j = 1; j <= 2; ++j)
            EXPECT_NEAR(other->W(i, j), first->W(i, j), 1e-6 * SaitoCurrent(p.Radius))
                << "point " << i << " reaction " << j;
}

TEST(DiscDigital, OhmicDropShiftsTheSteadyWaveByRuTimesTheCurrent) {
    // At a 1 um disc swept at 5 mV/s the wave is at steady state; with Ru the interfacial
    // potential is E + Ru I, so I solves I = Ilim / (1 + exp(f (E + Ru I))). Both the linear
    // and the Newton (second-order chemistry) paths.
    MechanismTables withSpectator = SchemeAB();
    withSpectator.NSpecies = 4;
    withSpectator.NChem2 = 1;
    withSpectator.Chem2Species(1, 1) = 3;
    withSpectator.Chem2Species(1, 2) = 3;
    withSpectator.Chem2Species(1, 3) = 4;
    withSpectator.Chem2Species(1, 4) = 0;
    for (const MechanismTables& mech : {SchemeAB(), withSpectator}) {
        ParameterSet p = DiscParameters(1, 1e-4);
        p.Estart = 0.2;
        p.Eend = -0.3;
        p.Estep = 0.01;
        p.ScanRate = 0.005;
        p.td = p.Estep / p.ScanRate;
        const double Ilim = SaitoCurrent(p.Radius);
        p.Ru = 0.05 / Ilim;  // 50 mV at the limit
        p.C[3] = 0.0;
        auto store = std::make_unique<CurveStore>();
        SweepProgramme(p, *store, false);
        Simulate(p, mech, *store);
        for (int i = 1; i <= store->NP; i += 3) {
            const double E = store->X(i);
            double lo = 0.0, hi = Ilim;
            for (int it = 0; it < 200; ++it) {
                const double mid = 0.5 * (lo + hi);
                (mid > SteadyWave(Ilim, p.f, E + p.Ru * mid) ? hi : lo) = mid;
            }
            // Quasi-steady at p = 0.045: within 1 % of the limit.
            EXPECT_NEAR(store->W(i, 1), lo, 0.01 * Ilim) << "E " << E << " NSpecies "
                                                         << mech.NSpecies;
        }
    }
}

class CountingProgress : public Progress {
  public:
    explicit CountingProgress(int stopAfter) : stopAfter_(stopAfter) {}
    void Report(const ProgressReport&) override { ++reports; }
    bool StopRequested() const override { return ++polls_ > stopAfter_; }
    int reports = 0;

  private:
    int stopAfter_;
    mutable int polls_ = 0;
};

TEST(DiscDigital, ReportsEveryPointAndStopsWhenAsked) {
    ParameterSet p = DiscParameters(1, 5e-4);
    p.Estart = 0.3;
    p.Eend = -0.3;
    p.td = p.Estep / p.ScanRate;
    auto store = std::make_unique<CurveStore>();
    SweepProgramme(p, *store, false);
    const DigitalScheme scheme = SchemeFrom(p, SchemeAB());
    const PotentialProgramme programme = ProgrammeFrom(p);
    CountingProgress runs(1000000);
    SimulateMicrodisc(scheme, programme, *store, &runs);
    EXPECT_EQ(runs.reports, store->NP + 1);
    CountingProgress stops(10);
    EXPECT_THROW(SimulateMicrodisc(scheme, programme, *store, &stops), RunStopped);
}

TEST(DiscDigital, ElectrodeFourRunsOnTheDiscEngineUnlessTheFixedGridIsAsked) {
    std::vector<std::string> messages;
    auto simulated = [&messages](const DigitalOutcome& outcome) {
        for (const std::string& m : outcome.Messages()) messages.push_back(m);
        return outcome.Simulated();
    };
    ParameterSet p = DiscParameters(1, 5e-4);
    p.Estart = 0.3;
    p.Eend = -0.3;
    p.td = p.Estep / p.ScanRate;
    const MechanismTables mech = SchemeAB();
    auto disc = std::make_unique<CurveStore>();
    SweepProgramme(p, *disc, false);
    auto viaDriver = std::make_unique<CurveStore>(*disc);
    Simulate(p, mech, *disc);
    ASSERT_TRUE(simulated(RunDigitalSimulation(p, mech, *viaDriver)));
    for (int i = 1; i <= disc->NP; ++i) EXPECT_EQ(viaDriver->W(i, 1), disc->W(i, 1)) << i;

    p.FixedGrid = true;
    auto fixed = std::make_unique<CurveStore>(*disc);
    auto fixedViaDriver = std::make_unique<CurveStore>(*disc);
    ASSERT_TRUE(simulated(SimulateDigital(p, mech, *fixed)));
    ASSERT_TRUE(simulated(RunDigitalSimulation(p, mech, *fixedViaDriver)));
    for (int i = 1; i <= disc->NP; ++i) EXPECT_EQ(fixedViaDriver->W(i, 1), fixed->W(i, 1)) << i;
    // The fixed grid's sphere of the disc's radius lies far from the disc's plateau.
    EXPECT_LT(fixed->W(disc->NP, 1), 0.7 * disc->W(disc->NP, 1));
    EXPECT_TRUE(messages.empty());
}

TEST(DiscDigital, FailsWithoutARadiusOrAnythingInSolution) {
    const MechanismTables mech = SchemeAB();
    auto store = std::make_unique<CurveStore>();
    SinglePoint(*store, -0.5);
    ParameterSet p = DiscParameters(2, 0.0);
    EXPECT_THROW(Simulate(p, mech, *store), RunError);
    p = DiscParameters(2, 5e-4);
    p.C[1] = 0.0;
    EXPECT_THROW(Simulate(p, mech, *store), RunError);
}

}  // namespace
}  // namespace quelm
