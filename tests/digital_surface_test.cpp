// Species on the electrode surface: the scheme's reading of "(ads)" names and what the
// engines refuse.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "digital/digital_engines.h"
#include "digital/digital_scheme.h"
#include "digital_reference.h"
#include "digital_setup.h"
#include "model/surface.h"

namespace quelm {
namespace {

using digital_setup::InitialParameters;
using digital_setup::Scheme;

MechanismTables Named(MechanismTables t, std::initializer_list<const char*> names) {
    int s = 1;
    for (const char* name : names) t.SpeciesName(s++) = name;
    return t;
}

// A(ads) + e = B(ads) holding 20 pmol/cm2 of A(ads), nothing in solution.
struct Case {
    ParameterSet p = InitialParameters();
    MechanismTables t = Named(Scheme(2, {{1, 2}}), {"A(ads)", "B(ads)"});
    Case() {
        p.Digital = true;
        p.FixedGrid = false;
        p.Mechanism = MechanismId::kUserScheme;
        p.C[1] = 2e-11;
        p.C[2] = 0.0;
    }
};

TEST(SurfaceNames, OnlyANameEndingInTheMarkIsAdsorbed) {
    EXPECT_TRUE(IsAdsorbedName("A(ads)"));
    EXPECT_TRUE(IsAdsorbedName("Fe(III) (ads)"));
    for (const char* name : {"(ads)", "A", "A(ads) ", "A(ADS)", "(ads)A", ""})
        EXPECT_FALSE(IsAdsorbedName(name)) << name;
    const MechanismTables t = Named(Scheme(3, {{2, 3}}, {{1, 2}}), {"A", "A(ads)", "B(ads)"});
    EXPECT_FALSE(t.IsAdsorbed(1));
    EXPECT_TRUE(t.IsAdsorbed(2));
    EXPECT_EQ(t.Chem1Kind(1), FirstOrderKind::kAdsorption);
    EXPECT_EQ(FirstOrderKindOf(true, true), FirstOrderKind::kSurface);
    EXPECT_EQ(FirstOrderKindOf(true, false), FirstOrderKind::kDesorbing);
    EXPECT_EQ(FirstOrderKindOf(false, false), FirstOrderKind::kSolution);

    const DigitalScheme s = SchemeFrom(InitialParameters(), t);
    EXPECT_FALSE(s.species[1].adsorbed);
    EXPECT_TRUE(s.species[3].adsorbed);
    EXPECT_TRUE(s.charge[1].surface);
    EXPECT_EQ(s.firstOrder[1].kind, FirstOrderKind::kAdsorption);
    EXPECT_TRUE(s.HasAdsorption());
    EXPECT_FALSE(s.HasChemistry());  // an adsorption is no chemistry in the solution
}

TEST(SurfaceScheme, RefusesWhatHasNoMeaningAndAcceptsAPureSurfaceCouple) {
    // Nothing in solution at all, a D of 0 on the surface: a surface couple is simulated.
    Case ok;
    ok.p.D[1] = 0.0;
    EXPECT_EQ(SchemeRefusal(SchemeFrom(ok.p, ok.t)), std::nullopt);

    struct Refused {
        const char* what;
        std::function<void(Case&)> make;
        const char* says;
    };
    const std::vector<Refused> cases = {
        {"negative amount", [](Case& c) { c.p.C[1] = -1e-12; }, "must not be negative (Γ"},
        {"couple across the interface",
         [](Case& c) {
             c.t = Named(Scheme(2, {{1, 2}}), {"A", "B(ads)"});
         },
         "joins a species in solution and an adsorbed one"},
        {"desorption written backwards",
         [](Case& c) {
             c.t = Named(Scheme(3, {{1, 2}}, {{1, 3}}), {"A(ads)", "B(ads)", "A"});
         },
         "has the adsorbed species on the left"},
        {"second order on the surface",
         [](Case& c) {
             c.t = Named(Scheme(4, {{1, 2}}, {}, {std::array<int, 4>{1, 3, 4, 4}}),
                         {"A(ads)", "B(ads)", "C", "D"});
         },
         "takes species in solution only"},
        {"adsorption without capacity",
         [](Case& c) {
             c.t = Named(Scheme(3, {{2, 3}}, {{1, 2}}), {"A", "A(ads)", "B(ads)"});
             c.p.C[1] = 1e-3;
             c.p.C[2] = 0.0;
             c.p.GammaMax = 0.0;
         },
         "surface capacity above 0"},
        {"more adsorbed than the surface holds",
         [](Case& c) {
             c.t = Named(Scheme(3, {{2, 3}}, {{1, 2}}), {"A", "A(ads)", "B(ads)"});
             c.p.C[2] = 2e-10;
             c.p.GammaMax = 1e-10;
         },
         "more than the surface holds"},
        {"Frumkin parameter out of range", [](Case& c) { c.p.FrumkinG = 1e3; },
         "Frumkin interaction parameter"},
    };
    for (const Refused& r : cases) {
        Case c;
        r.make(c);
        const std::optional<std::string> refusal = SchemeRefusal(SchemeFrom(c.p, c.t));
        ASSERT_TRUE(refusal) << r.what;
        EXPECT_NE(refusal->find(r.says), std::string::npos) << r.what << ": " << *refusal;
    }
}

// The fixed grid, and the microdisc with W + X = Y + Z reactions beside the surface couple.
TEST(SurfaceScheme, EnginesWithoutSurfaceSpeciesRefuseThemWithAMessage) {
    for (const bool fixedGrid : {true, false}) {
        Case c;
        c.p.FixedGrid = fixedGrid;
        c.p.Electrode = fixedGrid ? ElectrodeId::kPlanar : ElectrodeId::kMicrodisc;
        if (!fixedGrid) {
            c.t = Named(Scheme(6, {{1, 2}}, {}, {std::array<int, 4>{3, 4, 5, 6}}),
                        {"A(ads)", "B(ads)", "C", "D", "E", "F"});
            c.p.C[3] = 1e-3;
        }
        auto store = std::make_unique<CurveStore>();
        digital_setup::BuildProgramme(c.p, c.t, *store);
        const DigitalOutcome outcome = RunDigitalSimulation(c.p, c.t, *store);
        ASSERT_TRUE(outcome.Refused());
        EXPECT_EQ(outcome.refusal, fixedGrid ? kFixedGridSurfaceMessage : kMicrodiscSurfaceMessage);
    }
}

// The first sweep's curve of a case, reduction positive.
digital_reference::Curve Sweep(const Case& c) {
    digital_reference::Curve curve = digital_reference::Simulate(c.p, c.t);
    EXPECT_TRUE(curve.messages.empty()) << curve.messages.front();
    return curve;
}

// Width of the peak at half its height, by linear interpolation between the points.
double HalfWidth(const std::vector<double>& x, const std::vector<double>& y) {
    std::size_t top = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (y[i] > y[top]) top = i;
    const double half = y[top] / 2.0;
    auto cross = [&](std::size_t i, std::size_t j) {
        return x[i] + (x[j] - x[i]) * (half - y[i]) / (y[j] - y[i]);
    };
    std::size_t lo = top, hi = top;
    while (lo > 0 && y[lo] > half) --lo;
    while (hi + 1 < y.size() && y[hi] > half) ++hi;
    return std::abs(cross(lo, lo + 1) - cross(hi - 1, hi));
}

// A fast surface couple (ks 1e4 1/s, nernstian at 0.1 V/s) swept at 1 mV steps: the peak
// n2 F2 v A Γ / (4 R T) and the width 2 ln(3 + 2 sqrt 2) R T / (n F) (90.6 / n mV at 25 °C)
// of Bard and Faulkner, Electrochemical Methods, 2nd ed. 2001, eqs. 14.3.8-14.3.9 (Laviron,
// J. Electroanal. Chem. 101 (1979) 19), within 0.5 %; the charge under the first sweep
// n F A Γ within 0.1 %.
TEST(SurfaceCouple, ReversiblePeakWidthAndChargeMeetTheClosedForms) {
    for (const int n : {1, 2}) {
        Case c;
        c.p.n[1] = n;
        c.p.E0[1] = 0.0;
        c.p.ks[1] = 1e4;
        c.p.Estep = 0.001;
        c.p.ScanRate = 0.1;
        c.p.td = c.p.Estep / c.p.ScanRate;
        const digital_reference::Curve curve = Sweep(c);
        const double RT = kGasConstant * c.p.Temperature;
        const double Gamma = c.p.C[1];
        const double Ip = n * n * kFaraday * kFaraday * c.p.ScanRate * c.p.Area * Gamma / (4 * RT);
        const digital_reference::Reading peak = digital_reference::PeakOf(curve.x, curve.y);
        EXPECT_NEAR(peak.current / Ip, 1.0, 5e-3) << "n = " << n;
        EXPECT_NEAR(peak.potential, 0.0, 1e-3);
        const double width = 2.0 * std::log(3.0 + 2.0 * std::sqrt(2.0)) * RT / (n * kFaraday);
        EXPECT_NEAR(HalfWidth(curve.x, curve.y) / width, 1.0, 5e-3) << "n = " << n;
        double charge = 0.0;
        for (std::size_t i = 1; i < curve.x.size(); ++i)
            charge += 0.5 * (curve.y[i] + curve.y[i - 1]) * std::abs(curve.x[i] - curve.x[i - 1]) /
                      c.p.ScanRate;
        EXPECT_NEAR(charge / (n * kFaraday * c.p.Area * Gamma), 1.0, 1e-3) << "n = " << n;
    }
}

// Slow transfer (ks 5 1/s) from 10 to 100 V/s, where the peaks lie more than 140 mV from E0:
// Laviron's high-overpotential peaks (J. Electroanal. Chem. 101 (1979) 19, eqs. 21-22)
//   Epc = E0 - RT/(alpha n F) ln(alpha n F v / (RT ks)),
//   Epa = E0 + RT/((1-alpha) n F) ln((1-alpha) n F v / (RT ks))
// within 1 mV each, and alpha from the slopes of Ep against log v within 1 %.
TEST(SurfaceCouple, SlowTransferMeetsLaviron) {
    for (const double alpha : {0.5, 0.3}) {
        std::vector<double> logv, Epc, Epa;
        for (const double v : {10.0, 30.0, 100.0}) {
            Case c;
            c.p.E0[1] = 0.0;
            c.p.ks[1] = 5.0;
            c.p.alpha[1] = alpha;
            c.p.Estart = 0.7;
            c.p.Eend = -0.7;
            c.p.ScanMode = 1.0;
            c.p.Estep = 0.001;
            c.p.ScanRate = v;
            c.p.td = c.p.Estep / v;
            const digital_reference::Curve curve = Sweep(c);
            const double fRT = kFaraday / (kGasConstant * c.p.Temperature);
            const double cathodic = -std::log(alpha * fRT * v / 5.0) / (alpha * fRT);
            const double anodic = std::log((1 - alpha) * fRT * v / 5.0) / ((1 - alpha) * fRT);
            const digital_reference::Reading down = digital_reference::PeakOf(curve.x, curve.y);
            const digital_reference::Reading up =
                digital_reference::PeakOf(curve.xBack, curve.yBack);
            EXPECT_NEAR(down.potential, cathodic, 1e-3) << "alpha " << alpha << ", v " << v;
            EXPECT_NEAR(up.potential, anodic, 1e-3) << "alpha " << alpha << ", v " << v;
            logv.push_back(std::log10(v));
            Epc.push_back(down.potential);
            Epa.push_back(up.potential);
        }
        const double f = kFaraday / (kGasConstant * (25.0 + kCelsiusOffset));
        const double slopeC = (Epc.back() - Epc.front()) / (logv.back() - logv.front());
        const double slopeA = (Epa.back() - Epa.front()) / (logv.back() - logv.front());
        EXPECT_NEAR(-std::log(10.0) / (f * slopeC) / alpha, 1.0, 0.01);
        EXPECT_NEAR(1.0 - std::log(10.0) / (f * slopeA), alpha, 0.01 * alpha);
    }
}

// A = A(ads) with fast exchange (kads c near 100 1/s): after a rest the amount adsorbed
// stands on the isotherm of the concentration at the electrode, K c = θ/(1-θ) exp(-2 g θ),
// K = kads / kdes (Langmuir for g = 0, Frumkin otherwise; Bard and Faulkner, 2nd ed.,
// sec. 13.5.2), within 0.1 %, and the solution has given up what the surface took.
TEST(SurfaceAdsorption, TheAmountAfterARestStandsOnTheIsotherm) {
    struct Row {
        double Kc;  // K times the bulk concentration
        double g;
    };
    for (const Row row :
         {Row{0.25, 0.0}, Row{1.0, 0.0}, Row{4.0, 0.0}, Row{1.0, 1.0}, Row{1.0, -1.0}}) {
        Case c;
        c.t = Named(Scheme(2, {}, {{1, 2}}), {"A", "A(ads)"});
        c.p.C[1] = 1e-3;  // mol/L: 1e-6 mol/cm3
        c.p.C[2] = 0.0;
        c.p.GammaMax = 1e-10;
        c.p.FrumkinG = row.g;
        c.p.kf[1] = 1e8;  // cm3/(mol s)
        c.p.kb[1] = 1e8 * 1e-6 / row.Kc;
        c.p.RestTime = 2.0;
        c.p.Eend = 0.28;
        auto store = std::make_unique<CurveStore>();
        digital_setup::BuildProgramme(c.p, c.t, *store);
        const DigitalOutcome outcome = RunDigitalSimulation(c.p, c.t, *store);
        ASSERT_FALSE(outcome.Refused()) << outcome.refusal;
        ASSERT_FALSE(outcome.Failed());
        const double c0 = store->Csurf(store->NP, 1) * 1e-3;  // mol/cm3
        const double theta = store->Csurf(store->NP, 2) / c.p.GammaMax;
        const double K = c.p.kf[1] / c.p.kb[1];
        EXPECT_NEAR(theta / (1 - theta) * std::exp(-2 * row.g * theta) / (K * c0), 1.0, 1e-3)
            << "Kc " << row.Kc << ", g " << row.g;
        EXPECT_LT(c0, 1e-6);  // depleted near the electrode
        EXPECT_GT(theta, 0.0);
    }
}

}  // namespace
}  // namespace quelm
