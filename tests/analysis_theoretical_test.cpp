#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/theoretical_peaks.h"
#include "analysis_test_setup.h"
#include "model/constants.h"

namespace quelm {
namespace {

using namespace analysis_test;

TEST(TheoreticalValues, EveryCaseFormsItsTextbookValues) {
    // Values away from the defaults, so a wrong species row, exponent or factor shows.
    ParameterSet base = AnalyticSet(1, 1);
    base.n[1] = 2;
    base.alpha[1] = 0.4;
    base.ks[1] = 0.01;
    base.E0[1] = 0.05;
    base.D[1] = 1e-5;
    base.D[2] = 2e-5;
    base.C[1] = 2e-3;
    base.Area = 0.5;
    base.Radius = 0.01;
    base.Length = 0.002;
    base.ScanRate = 0.1;
    base.td = 0.4;
    base.tp = 0.02;
    base.Epulse = -0.04;
    base.Rotation = 50.0;
    base.Viscosity = 0.009;
    base.kf[1] = 30.0;

    const double F = kFaraday;
    const double RT = 1.0 / base.f * F;  // J/mol
    const double n = 2, a = 0.4, ks = 0.01, D = 1e-5, Cm = 2e-6, A = 0.5, r = 0.01;
    const double l = 0.002, v = 0.1, td = 0.4, tp = 0.02, dE = -0.04, w = 50.0, nu = 0.009;
    const double eHalf = 0.05 + RT / (2 * n * F) * std::log(2.0);
    const double bRev = n * F * v / RT;
    const double bIrr = a * n * F * v / RT;
    const double levich =
        0.62 * n * F * A * Cm * std::pow(D, 2.0 / 3) * std::sqrt(w) * std::pow(nu, -1.0 / 6);
    const double cottrellTd = n * F * A * Cm * std::sqrt(D / (kPi * td));
    const double cottrellTp = n * F * A * Cm * std::sqrt(D / (kPi * tp));
    const double sigma = std::exp(n * F * dE / (2 * RT));
    const double spherical = n * F * A * Cm * D / r;
    const double none = NAN;

    struct Case {
        int mechanism, technique, electrode;
        double ipRev, eRev, ipIrr, eIrr;  // NAN: not formed
    };
    const Case cases[] = {
        {1, 1, 1, 0.4463 * n * F * A * Cm * std::sqrt(bRev * D), eHalf - 1.109 * RT / (n * F),
         0.4958 * n * F * A * Cm * std::sqrt(bIrr * D),
         eHalf - RT / (a * n * F) * (0.78 + std::log(std::sqrt(D * bIrr) / ks))},
        {1, 1, 2, spherical, none, none, none},
        {1, 1, 3, spherical, none, none, none},
        {1, 1, 5, spherical, none, none, none},
        {1, 1, 6, spherical, none, none, none},
        // Steady-state microdisc current.
        {1, 1, 4, 4 * n * F * D * Cm * r, none, none, none},
        {1, 1, 7, n * n * F * F * A * Cm * l * v / (4 * RT),
         0.05 + RT / (n * F) * std::log(std::sqrt(kPi) * n * l / std::sqrt(td * D)), none, none},
        // A sweep at the rotating disk reaches the Levich current.
        {1, 1, 8, levich, none, none, none},
        {1, 2, 1, cottrellTd, eHalf, none,
         eHalf + RT / (a * n * F) * std::log(1.35 * ks * std::sqrt(td / D))},
        {1, 2, 2, n * F * A * Cm * D * (1 / std::sqrt(kPi * D * td) + 1 / r), none, none, none},
        {1, 2, 4, n * F * A * Cm * D * (1 / std::sqrt(kPi * D * td) + 1 / r), none, none, none},
        {1, 2, 5,
         n * F * A * Cm * D *
             (1 / std::sqrt(kPi * D * td) + 2 / (r * std::log(4 * D * td / (r * r)))),
         none, none, none},
        {1, 2, 7, none, none, none, none},
        {1, 2, 8, levich, none, none, none},
        {1, 3, 1, cottrellTp, eHalf - dE, none, none},
        {1, 3, 7, cottrellTp, eHalf - dE, none, none},
        {1, 4, 4, cottrellTp * (1 - sigma) / (1 + sigma), eHalf - dE / 2, none, none},
        {1, 5, 2, 2.4 * cottrellTp * (1 - sigma) / (1 + sigma), eHalf, none, none},
        {7, 1, 1, n * F * A * Cm * std::sqrt(30.0 * D), eHalf, none, none},
        {7, 4, 8, n * F * A * Cm * std::sqrt(30.0 * D), eHalf, none, none},
        {3, 1, 1, none, none, none, none},
        {0, 2, 1, none, none, none, none},
    };
    for (const Case& c : cases) {
        ParameterSet p = base;
        p.Mechanism = static_cast<MechanismId>(c.mechanism);
        p.Technique = static_cast<TechniqueId>(c.technique);
        p.Electrode = static_cast<ElectrodeId>(c.electrode);
        const TheoreticalValues got = TheoreticalValuesFor(p, 1);
        auto check = [&](const char* name, const std::optional<double>& value, double want) {
            SCOPED_TRACE(::testing::Message()
                         << name << " of mechanism " << c.mechanism << ", technique " << c.technique
                         << ", electrode " << c.electrode);
            if (std::isnan(want)) {
                EXPECT_FALSE(value.has_value());
            } else {
                ASSERT_TRUE(value.has_value());
                EXPECT_NEAR(*value, want, 1e-6 * std::abs(want) + 1e-12);
            }
        };
        check("Ip rev", got.IpRev, c.ipRev);
        check("E rev", got.ERev, c.eRev);
        check("Ip irr", got.IpIrr, c.ipIrr);
        check("E irr", got.EIrr, c.eIrr);
    }
}

TEST(TheoreticalValues, SecondReactionUsesSpeciesThreeAndFour) {
    ParameterSet p = AnalyticSet(2, 1);
    p.E0[2] = -0.2;
    p.D[3] = 4e-6;
    p.D[4] = 4e-6;
    p.C[3] = 5e-3;
    const TheoreticalValues v = TheoreticalValuesFor(p, 2);
    EXPECT_NEAR(*v.ERev, -0.2, 1e-12);
    EXPECT_NEAR(*v.IpRev, kFaraday * 5e-6 * std::sqrt(4e-6 / (kPi * p.td)), 1e-12);
}

TEST(TheoreticalPeaks, ReversibleSweepAtAPlanarElectrodePrintsRandlesSevcik) {
    ParameterSet p = AnalyticSet(1, 1);
    ResultText out;
    RecordedMessages messages;
    TheoreticalPeaks(p, SimpleCharge(), out, messages);
    EXPECT_TRUE(out.Visible());
    ASSERT_EQ(out.Lines().size(), 4u);
    EXPECT_EQ(out.Lines()[0], "Theoretical limiting current:");
    // E0 - 1.109 RT/F = 0.1 - 0.02849 V; 0.4463 F A C sqrt(F v D / RT) = 8.4955e-5 A.
    EXPECT_EQ(out.Lines()[1], "Rev Peak  1 : Ep = 0.0715   Ip = 8.4955E-5");
    EXPECT_EQ(out.Lines()[2].substr(0, 33), "Irrev Peak  1 :             Ep = ");
    // The last line names the engine of the curve the values go with.
    EXPECT_EQ(out.Lines()[3], "Curve from the analytic simulation (closed forms)");
    EXPECT_TRUE(messages.texts.empty());
}

TEST(TheoreticalPeaks, DcLabelsHalfWavePotentialAndMarksValuesNotFormed) {
    ParameterSet p = AnalyticSet(2, 1);
    ResultText out;
    RecordedMessages messages;
    TheoreticalPeaks(p, SimpleCharge(), out, messages);
    ASSERT_EQ(out.Lines().size(), 4u);
    EXPECT_EQ(out.Lines()[1].substr(0, 28), "Rev Peak  1 : E1/2 = 0.1    ");
    EXPECT_EQ(out.Lines()[2].substr(28), "E1/2 = 0.8667 Ip = -");
}

TEST(TheoreticalPeaks, EveryChargeReactionInOrderAndTheHeadingAlone) {
    ParameterSet p = AnalyticSet(1, 1);
    p.Mechanism = MechanismId::kTwoStep;  // not in the table: nothing is formed
    MechanismTables two = SimpleCharge();
    two.NCharge = 2;
    ResultText out;
    RecordedMessages messages;
    TheoreticalPeaks(p, two, out, messages);
    const std::vector<std::string> want{
        "Theoretical limiting current:",
        "Rev Peak  1 : Ep = -        Ip = -",
        "Irrev Peak  1 :             Ep = -        Ip = -",
        "Rev Peak  2 : Ep = -        Ip = -",
        "Irrev Peak  2 :             Ep = -        Ip = -",
        "Curve from the analytic simulation (closed forms)",
    };
    EXPECT_EQ(out.Lines(), want);

    two.NCharge = 0;
    ResultText alone;
    TheoreticalPeaks(p, two, alone, messages);
    EXPECT_EQ(alone.Lines(), (std::vector<std::string>{
                                 "Theoretical limiting current:",
                                 "Curve from the analytic simulation (closed forms)"}));
    EXPECT_TRUE(messages.texts.empty());
}

TEST(TheoreticalPeaks, ArithmeticFailureIsReportedAndEndsTheListing) {
    ParameterSet p = AnalyticSet(1, 1);
    p.D[1] = 0.0;
    ResultText out;
    RecordedMessages messages;
    TheoreticalPeaks(p, SimpleCharge(), out, messages);
    EXPECT_EQ(out.Lines(), (std::vector<std::string>{
                               "Theoretical limiting current:",
                               "Curve from the analytic simulation (closed forms)"}));
    EXPECT_EQ(messages.texts, std::vector<std::string>{
                                  "Theoretical Peak Error: Division by zero! Please try again by "
                                  "other initial values."});
}

}  // namespace
}  // namespace quelm
