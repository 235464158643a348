#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/peaks.h"
#include "analysis/theoretical_peaks.h"
#include "analysis_test_setup.h"
#include "analytic/simulate_curve.h"
#include "model/constants.h"

namespace quelm {
namespace {

using namespace analysis_test;

// A reversible A + e = B at a planar electrode, one cycle 0.3 -> -0.3 -> 0.3 V at 10 mV/s,
// as the dialogs transfer it with "Digital simulation" cleared.
ParameterSet ReversibleCycle(double step) {
    ParameterSet p;
    p.Digital = false;
    p.Mechanism = MechanismId::kSingle;
    p.CaseCode = CaseCodeOf(p.Technique, p.Electrode);
    p.ScanMode = 1.0;
    p.Estep = step;
    p.td = step / p.ScanRate;
    p.f = (kFaraday / kGasConstant) / p.Temperature;
    p.RTF = 1.0 / p.f;
    return p;
}

TEST(ReversibleCyclicVoltammogram, PeaksAgreeWithTheTheory) {
    for (double step : {0.005, 0.001}) {
        SCOPED_TRACE(::testing::Message() << "Estep " << step);
        const ParameterSet p = ReversibleCycle(step);
        const MechanismTables m = SimpleCharge();
        auto store = std::make_unique<CurveStore>();
        PlotLimits limits;
        RecordedMessages messages;
        SimulationServices services;
        services.messages = &messages;
        SimulateCurve(p, m, *store, limits, services);
        ASSERT_TRUE(messages.texts.empty()) << messages.texts.front();

        PeakTables peaks;
        ResultText out;
        FindPeaks(store->FirstPoint + 2, store->LastPoint - 2, *store, p, limits, peaks, out,
                  messages);
        ASSERT_EQ(peaks.NumPeaks, 2) << ::testing::PrintToString(out.Lines());
        ASSERT_EQ(out.Lines().size(), 6u);
        const double separation = NumberAfter(out.Lines()[4], "Ep2 - Ep1 = ");
        const double ratio = NumberAfter(out.Lines()[3], "I pc/I pa = ");
        EXPECT_GE(separation, 0.057 - step - 1e-9);
        EXPECT_LE(separation, 0.060 + step + 1e-9);
        EXPECT_NEAR(ratio, 1.0, 0.03);

        // The cathodic peak: E0 - 1.109 RT/F and the Randles-Sevcik current.
        const TheoreticalValues theory = TheoreticalValuesFor(p, 1);
        EXPECT_NEAR(*theory.ERev, 0.1 - 1.109 * p.RTF, 1e-12);
        EXPECT_NEAR(*theory.IpRev,
                    0.4463 * kFaraday * p.Area * 1e-6 * std::sqrt(p.f * p.ScanRate * p.D[1]),
                    1e-12);
        const double ipSimulated = peaks.PeakI(1, store->CurrentCurve);
        EXPECT_GT(ipSimulated, 0.0);  // a reduction current is positive
        EXPECT_NEAR(ipSimulated / *theory.IpRev, 1.0, 0.01);
        EXPECT_NEAR(peaks.PeakE(1, store->CurrentCurve), *theory.ERev, step);
    }
}

}  // namespace
}  // namespace quelm
