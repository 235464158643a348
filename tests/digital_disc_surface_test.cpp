// Species on the surface of the inlaid microdisc: a surface couple's wave is proportional to
// the disc's area whatever the diffusion field (the one-dimensional engine's current density
// times pi a^2 and Laviron's closed forms), and adsorption from the solution reaches its
// isotherm on every disc cell, at the rate diffusion to the disc allows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "digital/digital_engines.h"
#include "digital/disc2d.h"
#include "digital_reference.h"
#include "digital_setup.h"
#include "model/constants.h"

namespace quelm {
namespace {

using digital_setup::InitialParameters;
using digital_setup::Scheme;

constexpr double kRadius = 5e-4;  // cm

MechanismTables Named(MechanismTables t, std::initializer_list<const char*> names) {
    int s = 1;
    for (const char* name : names) t.SpeciesName(s++) = name;
    return t;
}

ParameterSet DiscSurface(ElectrodeId electrode) {
    ParameterSet p = InitialParameters();
    p.Digital = true;
    p.FixedGrid = false;
    p.Mechanism = MechanismId::kUserScheme;
    p.Electrode = electrode;
    p.Radius = kRadius;
    p.Area = kPi * kRadius * kRadius;
    return p;
}

// The curve the engine of the parameter set's electrode writes: the first sweep's points and
// current, the disc-averaged amount of species `species`.
struct DiscCurve {
    std::vector<double> x, y, amount;
};

DiscCurve Simulate(const ParameterSet& p, const MechanismTables& t, int species) {
    auto store = std::make_unique<CurveStore>();
    digital_setup::BuildProgramme(p, t, *store);
    const DigitalOutcome outcome = RunDigitalSimulation(p, t, *store);
    EXPECT_FALSE(outcome.Refused()) << outcome.refusal;
    EXPECT_FALSE(outcome.Failed());
    DiscCurve run;
    for (int i = 1; i <= store->PointsPerSweep && i <= store->NP; ++i) {
        run.x.push_back(store->X(i));
        double current = 0.0;
        for (int r = 1; r <= t.NCharge; ++r) current += store->W(i, r);
        run.y.push_back(current);
        run.amount.push_back(store->Csurf(i, species));
    }
    return run;
}

// A(ads) + ne = B(ads) with 20 pmol/cm2 of A(ads) and nothing in solution, fast (ks 1e4 1/s,
// nernstian at 0.1 V/s), 1 mV points: on the microdisc the same wave as on the one-dimensional
// engine's plane of the same area within 0.5 % of the peak at every point; the peak
// n2 F2 v A Γ / (4 R T) (Bard and Faulkner, Electrochemical Methods, 2nd ed. 2001,
// eq. 14.3.8; Laviron, J. Electroanal. Chem. 101 (1979) 19) within 0.5 % and the charge
// n F A Γ within 0.1 %, with A = pi a^2; all of A(ads) reduced at the sweep's end.
TEST(DiscSurfaceCouple, TheWaveIsTheAreaTimesThePlanarDensityAndMeetsLaviron) {
    const MechanismTables t = Named(Scheme(2, {{1, 2}}), {"A(ads)", "B(ads)"});
    for (const int n : {1, 2}) {
        ParameterSet p = DiscSurface(ElectrodeId::kMicrodisc);
        const double Gamma = 2e-11;
        p.C[1] = Gamma;
        p.C[2] = 0.0;
        p.n[1] = n;
        p.E0[1] = 0.0;
        p.ks[1] = 1e4;
        p.Estep = 0.001;
        p.ScanRate = 0.1;
        p.td = p.Estep / p.ScanRate;
        const DiscCurve disc = Simulate(p, t, 1);
        ParameterSet planar = p;
        planar.Electrode = ElectrodeId::kPlanar;
        const DiscCurve plane = Simulate(planar, t, 1);
        ASSERT_EQ(disc.y.size(), plane.y.size());
        ASSERT_GT(disc.y.size(), 100u);

        const double RT = kGasConstant * p.Temperature;
        const double Ip = n * n * kFaraday * kFaraday * p.ScanRate * p.Area * Gamma / (4 * RT);
        const digital_reference::Reading peak = digital_reference::PeakOf(disc.x, disc.y);
        EXPECT_NEAR(peak.current / Ip, 1.0, 5e-3) << "n = " << n;
        EXPECT_NEAR(peak.potential, 0.0, 1e-3) << "n = " << n;
        double worst = 0.0;
        double charge = 0.0;
        for (std::size_t i = 0; i < disc.y.size(); ++i) {
            worst = std::max(worst, std::abs(disc.y[i] - plane.y[i]));
            if (i > 0)
                charge += 0.5 * (disc.y[i] + disc.y[i - 1]) * std::abs(disc.x[i] - disc.x[i - 1]) /
                          p.ScanRate;
        }
        EXPECT_LT(worst / peak.current, 5e-3) << "n = " << n;
        EXPECT_NEAR(charge / (n * kFaraday * p.Area * Gamma), 1.0, 1e-3) << "n = " << n;
        EXPECT_NEAR(disc.amount.front() / Gamma, 1.0, 1e-3);
        EXPECT_LT(disc.amount.back() / Gamma, 1e-3);
    }
}

// A = A(ads) from 1 mM in solution with fast exchange (kads c near 100 1/s) during a 2 s rest
// before the sweep, no electron transfer: the disc-averaged amount stands on the isotherm of
// the bulk concentration, which the solution at the disc has regained by then,
// K c = θ/(1-θ) exp(-2 g θ), K = kads / kdes (Langmuir for g = 0, Frumkin otherwise; Bard and
// Faulkner, 2nd ed., sec. 13.5.2), within 0.5 %.
TEST(DiscSurfaceAdsorption, TheAmountAfterARestStandsOnTheIsotherm) {
    struct Row {
        double Kc;  // K times the bulk concentration
        double g;
    };
    const MechanismTables t = Named(Scheme(2, {}, {{1, 2}}), {"A", "A(ads)"});
    for (const Row row : {Row{1.0, 0.0}, Row{4.0, 0.0}, Row{1.0, 1.0}}) {
        ParameterSet p = DiscSurface(ElectrodeId::kMicrodisc);
        p.C[1] = 1e-3;  // mol/L: 1e-6 mol/cm3
        p.C[2] = 0.0;
        p.GammaMax = 1e-10;
        p.FrumkinG = row.g;
        p.kf[1] = 1e8;  // cm3/(mol s)
        p.kb[1] = 1e8 * 1e-6 / row.Kc;
        p.RestTime = 2.0;
        p.Estart = 0.3;
        p.Eend = 0.28;
        const DiscCurve run = Simulate(p, t, 2);
        ASSERT_FALSE(run.amount.empty());
        const double theta = run.amount.back() / p.GammaMax;
        const double K = p.kf[1] / p.kb[1];
        EXPECT_NEAR(theta / (1 - theta) * std::exp(-2 * row.g * theta) / (K * 1e-6), 1.0, 5e-3)
            << "Kc " << row.Kc << ", g " << row.g;
    }
}

// Shoup and Szabo (J. Electroanal. Chem. 140 (1982) 237): the diffusion-limited flux to a disc
// over 4 D C a, tau = 4 D t / a^2, within 0.6 % everywhere by its authors; integrated here
// over tau (tau = u^2 removes the singularity at 0; Simpson's rule, 2000 intervals).
double ShoupSzaboIntegral(double tau) {
    auto integrand = [](double u) {
        if (u == 0.0) return 2.0 * 0.8862;
        return 2.0 * u * (0.7854 + 0.2146 * std::exp(-0.7823 / u)) + 2.0 * 0.8862;
    };
    const int n = 2000;
    const double h = std::sqrt(tau) / n;
    double sum = integrand(0.0) + integrand(n * h);
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * integrand(i * h);
    return sum * h / 3.0;
}

// A = A(ads) with an adsorption far faster than diffusion (kads Γmax 1e7 cm/s) onto a surface
// that stays nearly empty (Γmax 1 µmol/cm2): the disc takes up what diffuses to it, the
// Shoup-Szabo flux to a disc held at zero concentration, so the disc-averaged amount after a
// time t is C a / pi times the integral of that flux over tau, within Shoup and Szabo's 0.6 %
// (+0.1 %); the solution at the disc is emptied. DC at one point, tau 1 and 10.
TEST(DiscSurfaceAdsorption, FastAdsorptionTakesUpTheDiffusionLimitedFluxOfTheDisc) {
    const MechanismTables t = Named(Scheme(2, {}, {{1, 2}}), {"A", "A(ads)"});
    for (const double tau : {1.0, 10.0}) {
        ParameterSet p = DiscSurface(ElectrodeId::kMicrodisc);
        p.Technique = TechniqueId::kDc;
        const double C = 1e-6;  // mol/cm3
        p.C[1] = C * 1e3;
        p.C[2] = 0.0;
        p.D[1] = 1e-5;
        p.GammaMax = 1e-6;
        p.kf[1] = 1e13;
        p.kb[1] = 0.0;
        p.td = tau * kRadius * kRadius / (4.0 * p.D[1]);
        auto store = std::make_unique<CurveStore>();
        store->NP = 1;
        store->PointsPerSweep = 1;
        store->X(1) = 0.0;
        SimulateMicrodisc(SchemeFrom(p, t), ProgrammeFrom(p), *store, nullptr);
        const double expected = C * kRadius * ShoupSzaboIntegral(tau) / kPi;
        EXPECT_NEAR(store->Csurf(1, 2) / expected, 1.0, 0.007) << "tau " << tau;
        EXPECT_LT(store->Csurf(1, 1), 1e-3 * p.C[1]) << "tau " << tau;
    }
}

}  // namespace
}  // namespace quelm
