// The staircase waveform against the exact superposition of its steps for a reversible couple
// (Christie and Lingane, J. Electroanal. Chem. 10 (1965) 176; Seralathan, Osteryoung and
// Osteryoung, J. Electroanal. Chem. 214 (1986) 141): A + e = B, 1 mM A, D 1e-5 cm2/s, 0.1 V/s,
// sampled at the end of every step or averaged over its last half, on the accurate digital
// engine and the analytic (convolution) path. The peak of a staircase lies below
// Randles-Sevcik by 4.7 % (0.5 mV steps) to 18.7 % (10 mV), so a linear-ramp model of such a
// curve is wrong by that much and the staircase model must be right within the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analytic_setup.h"
#include "digital_reference.h"
#include "app/commands_fit.h"
#include "app/program_state.h"
#include "dialogs/form_ins.h"
#include "fit_program_setup.h"
#include "model/engine_name.h"

namespace quelm {
namespace {

using namespace digital_reference;

// The current of every point of a staircase from X(1) on: point m is the step to E[m], from
// t = m tau, sampled at its end or averaged over its last `fraction` at `samples` instants.
std::vector<double> StaircaseReference(const ParameterSet& p, const std::vector<double>& E,
                                       int samples, double fraction) {
    const double tau = std::fabs(p.Estep) / p.ScanRate;
    std::vector<double> starts, out;
    for (std::size_t m = 0; m < E.size(); ++m) starts.push_back(static_cast<double>(m) * tau);
    for (std::size_t m = 0; m < E.size(); ++m) {
        const double end = static_cast<double>(m + 1) * tau;
        double sum = 0.0;
        for (int k = 1; k <= samples; ++k) {
            const double t = samples == 1 ? end : end - fraction * tau * (1.0 - double(k) / samples);
            sum += SuperposedCurrent(p, E, starts, t);
        }
        out.push_back(sum / samples);
    }
    return out;
}

ParameterSet Staircase(double step, bool averaged) {
    ParameterSet p = Reversible();
    p.ScanRate = 0.1;
    p.Estep = step;
    p.td = step / p.ScanRate;
    p.Estart = p.E0[1] + 0.2;
    p.Eend = p.E0[1] - 0.12;
    p.Waveform = SweepWaveform::kStaircase;
    p.Sampling = averaged ? StepSampling::kAverage : StepSampling::kEndOfStep;
    p.SampleFraction = 0.5;
    p.SampleCount = 10;
    return p;
}

void AnalyticPath(ParameterSet& p) {
    const ParameterSet a = analytic_setup::AnalyticParams(11);
    p.Digital = false;
    p.Mechanism = a.Mechanism;
    p.CaseCode = a.CaseCode;
    p.EarlierForms = false;
}

TEST(Staircase, PeakMeetsTheSuperpositionOfItsStepsOnBothPaths) {
    std::printf("step (mV)  sampling   path      peak/RS    superposition/RS  deviation\n");
    for (double mV : {0.5, 1.0, 2.44, 5.0, 10.0}) {
        for (bool averaged : {false, true}) {
            for (bool digital : {true, false}) {
                ParameterSet p = Staircase(mV * 1e-3, averaged);
                if (!digital) AnalyticPath(p);
                SCOPED_TRACE(EngineName(p));
                const Curve curve = digital ? Simulate(p, digital_setup::SchemeAB())
                                            : Simulate(p, analytic_setup::SimpleCharge());
                ASSERT_TRUE(curve.messages.empty()) << curve.messages.front();
                const std::vector<double> ref =
                    StaircaseReference(p, curve.x, averaged ? 10 : 1, 0.5);
                const double peak = PeakOf(curve.x, curve.y).current;
                const double expected = PeakOf(curve.x, ref).current;
                const double rs = RandlesSevcik(p);
                std::printf("%8.2f  %-9s  %-8s  %9.4f  %16.4f  %+8.3f %%\n", mV,
                            averaged ? "mean 50%" : "end", digital ? "digital" : "analytic",
                            peak / rs, expected / rs, 100.0 * (peak / expected - 1.0));
                EXPECT_NEAR(peak / expected, 1.0, 3e-3);
            }
        }
    }
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

// A reversible staircase CV at 2.44 mV steps (10 V / 4096, a common step) made by the
// analytic path, fitted for D and E0 from D + 30 %, E0 + 10 mV: with the staircase model the
// generating D comes back. The linear ramp model misses it: fitted over the whole cycle by
// -14 % (measured -14.4 %, E0 1.7 mV low), and D read from the peak by Randles-Sevcik, as by
// hand, by the peak's 9.9 % deficit squared, -19 %.
struct StaircaseFit {
    double D = 0.0, E0 = 0.0;
    std::string messages;
};

StaircaseFit FitStaircaseCurve(bool staircaseModel) {
    MessageLog log;
    ProgramState s(Platform{&log});
    s.formMech.CheckDigital.SetValue(false);
    s.formMech.mech.Select(1);
    s.formMech.CheckEarlier.SetValue(false);
    s.formIns.Estart.SetText("0.35");
    s.formIns.Eend.SetText("-0.15");
    s.formIns.V.SetText("0.1");
    s.formIns.Estep.SetText("0.00244");
    s.formIns.ComboScan.SetListIndex(1);
    s.formIns.ComboWave.SetListIndex(1);
    fit_program::EnterWave(s, {0.1, 1e4, 1e-3});
    s.formExpr.D(1).SetText("1e-5");
    fit_program::SimulateMeasured(s);
    s.formIns.ComboWave.SetListIndex(staircaseModel ? 1 : 0);
    s.formExpr.D(1).SetText("1.3e-5");
    s.formExpr.Eze(1).SetText("0.11");
    for (int slot = 1; slot <= kFitSlots; ++slot) s.formExpr.CheckFitted(slot).SetValue(false);
    fit_program::TickSlots(s, {{kSlotE0, "-0.2", "0.4"}, {kSlotD, "1e-7", "1e-3"}});
    FitRun run;
    FitEnvironment env = FitEnvironmentOf(s, 0);
    AutoFitCommand(env, run);
    StaircaseFit out;
    for (const std::string& m : log.messages) out.messages += m + "\n";
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        if (run.vector.FitCode[i] == kSlotD) out.D = run.vector.x[i];
        if (run.vector.FitCode[i] == kSlotE0) out.E0 = run.vector.x[i];
    }
    return out;
}

TEST(Staircase, FitWithTheStaircaseModelRecoversDWhereTheLinearRampMissesIt) {
    const StaircaseFit staircase = FitStaircaseCurve(true);
    const StaircaseFit linear = FitStaircaseCurve(false);
    const double ipRatio = [] {
        ParameterSet p = Staircase(2.44e-3, false);
        AnalyticPath(p);
        const Curve curve = Simulate(p, analytic_setup::SimpleCharge());
        return PeakOf(curve.x, curve.y).current / RandlesSevcik(p);
    }();
    std::printf("D from the peak by Randles-Sevcik: %+.2f %%\n", 100.0 * (ipRatio * ipRatio - 1.0));
    EXPECT_NEAR(ipRatio * ipRatio, 0.811, 0.005);
    std::printf("D fitted: staircase model %.5g (%+.2f %%), linear ramp %.5g (%+.2f %%)\n",
                staircase.D, 100.0 * (staircase.D / 1e-5 - 1.0), linear.D,
                100.0 * (linear.D / 1e-5 - 1.0));
    std::printf("E0 fitted: staircase model %.6f V, linear ramp %.6f V\n", staircase.E0,
                linear.E0);
    EXPECT_TRUE(staircase.messages.empty()) << staircase.messages;
    EXPECT_TRUE(linear.messages.empty()) << linear.messages;
    EXPECT_NEAR(staircase.D / 1e-5, 1.0, 0.01);
    EXPECT_NEAR(staircase.E0, 0.1, 1e-4);
    EXPECT_NEAR(linear.D / 1e-5, 0.856, 0.02);
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

// The microdisc: the two-dimensional engine against the convolution with Shoup and Szabo's
// disc-averaged step response (J. Electroanal. Chem. 140 (1982) 237), which is exact for a
// reversible couple with equal D but for Shoup-Szabo's own 0.6 %; a 10 um disc at
// p = sqrt(f a2 v / D) = 3, 5 mV steps, on the staircase and on the linear ramp. The
// staircase's deficit against the ramp is the same on both paths.
TEST(Staircase, MicrodiscEngineMeetsTheConvolutionOfTheDiscResponse) {
    double staircasePeak[2] = {0.0, 0.0};  // digital, analytic
    double ratio[2] = {0.0, 0.0};          // staircase over ramp peak
    for (bool digital : {true, false}) {
        double peaks[2] = {0.0, 0.0};
        for (bool staircase : {false, true}) {
            ParameterSet p = Staircase(5e-3, false);
            p.Waveform = staircase ? SweepWaveform::kStaircase : SweepWaveform::kLinearRamp;
            p.Electrode = ElectrodeId::kMicrodisc;
            p.Radius = 1e-3;
            p.Area = kPi * p.Radius * p.Radius;
            p.ScanRate = 9.0 * p.D[1] / (p.f * p.Radius * p.Radius);
            p.td = p.Estep / p.ScanRate;
            if (!digital) {
                AnalyticPath(p);
                p.CaseCode = 14;
            }
            SCOPED_TRACE(EngineName(p));
            const Curve curve = digital ? Simulate(p, digital_setup::SchemeAB())
                                        : Simulate(p, analytic_setup::SimpleCharge());
            ASSERT_TRUE(curve.messages.empty()) << curve.messages.front();
            peaks[staircase] = PeakOf(curve.x, curve.y).current;
        }
        const int path = digital ? 0 : 1;
        staircasePeak[path] = peaks[1];
        ratio[path] = peaks[1] / peaks[0];
        std::printf("microdisc %s: staircase peak %.5g A, ramp %.5g A, ratio %.4f\n",
                    digital ? "digital" : "analytic", peaks[1], peaks[0], ratio[path]);
    }
    // Measured: 0.4 % apart, the ratios 0.04 %.
    EXPECT_NEAR(staircasePeak[0] / staircasePeak[1], 1.0, 0.007);
    EXPECT_NEAR(ratio[0] / ratio[1], 1.0, 3e-3);
}

}  // namespace
}  // namespace quelm

namespace quelm {
namespace {

// What cannot be simulated is said, and nothing runs: the analytic staircase at an electrode
// the convolution does not treat, a sampling the dialog cannot mean.
TEST(Staircase, RefusesWhatItCannotSimulateAndSaysWhy) {
    ParameterSet p = Staircase(5e-3, false);
    AnalyticPath(p);
    p.Electrode = ElectrodeId::kRotatingDisk;
    p.CaseCode = 18;
    const Curve curve = Simulate(p, analytic_setup::SimpleCharge());
    ASSERT_EQ(curve.messages.size(), 1u);
    EXPECT_NE(curve.messages[0].find("are simulated analytically at the planar"),
              std::string::npos)
        << curve.messages[0];

    // The double layer charges through Ru after each step, i = -(dE / Ru) exp(-t / (Ru Cdl
    // A)) at the sample; without Ru no sample sees the charge. No faradaic current here.
    for (double Ru : {0.0, 2500.0}) {  // 2500 ohm x 20 uF: the step time
        ParameterSet q = Staircase(5e-3, false);
        AnalyticPath(q);
        q.C[1] = 0.0;
        q.Cdl = 20e-6;
        q.Ru = Ru;
        const Curve charged = Simulate(q, analytic_setup::SimpleCharge());
        ASSERT_TRUE(charged.messages.empty()) << charged.messages.front();
        const double tau = q.Estep / q.ScanRate;
        const double expected = Ru > 0.0 ? q.Estep / Ru * std::exp(-tau / (Ru * q.Cdl)) : 0.0;
        EXPECT_NEAR(charged.y[10], expected, 1e-9 * q.Estep / 2500.0) << "Ru " << Ru;
    }

    MessageLog log;
    ProgramState s(Platform{&log});
    s.formIns.ComboWave.SetListIndex(1);
    s.formIns.ComboSampling.SetListIndex(1);
    for (const char* part : {"0", "120"}) {
        s.formIns.txtSamplePart.SetText(part);
        EXPECT_FALSE(s.formIns.OK()) << part;
    }
    s.formIns.txtSamplePart.SetText("50");
    for (const char* count : {"0", "2.5", "5000"}) {
        s.formIns.txtSamples.SetText(count);
        EXPECT_FALSE(s.formIns.OK()) << count;
    }
    EXPECT_EQ(log.messages.size(), 5u);
    EXPECT_EQ(log.messages.back(), kSamplingOutOfRange);
    s.formIns.txtSamples.SetText("20");
    EXPECT_TRUE(s.formIns.OK());
    EXPECT_EQ(s.params.SampleCount, 20);
    EXPECT_EQ(s.params.Sampling, StepSampling::kAverage);
    EXPECT_EQ(EngineName(s.params), "digital simulation, accurate engine, staircase of 5 mV "
                                    "steps, mean of 20 samples over the last 50 % of each step");
}

}  // namespace
}  // namespace quelm
