// The cylinder and the hemicylinder on the convolution path: Jaeger's kernel against its
// Laplace transform, the DC limiting current against Jaeger's integral, and the sweeps and
// pulses against the accurate digital engine (an independent finite-difference solver).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analytic/cylinder_kernel.h"
#include "analytic_setup.h"
#include "digital_reference.h"
#include "model/constants.h"

namespace quelm {
namespace {

using digital_reference::Curve;
using digital_reference::Simulate;
using reference::Faradaic;
using reference::PeakOf;

// The Laplace transform of q is K1(sqrt s) / (s^3/2 K0(sqrt s)) (the cylinder's transformed
// flux over s; Carslaw & Jaeger, Conduction of Heat in Solids, 1959, 13.5), here compared with
// the transform of the tabulated q taken numerically (tau = e^x, trapezoidal rule).
TEST(CylinderKernel, ChargeMeetsItsLaplaceTransform) {
    for (double s : {0.01, 0.1, 1.0, 10.0, 100.0}) {
        double sum = 0.0;
        const double h = 0.005;
        for (double x = -45.0; x < std::log(80.0 / s); x += h) {
            const double tau = std::exp(x);
            sum += std::exp(-s * tau) * CylinderStepCharge(tau) * tau * h;
        }
        const double root = std::sqrt(s);
        const double exact =
            std::cyl_bessel_k(1.0, root) / (s * root * std::cyl_bessel_k(0.0, root));
        EXPECT_NEAR(sum / exact, 1.0, 1e-7) << s;
    }
}

// The table against the quadrature it interpolates, the flux as the charge's derivative, and
// the short-time series of Szabo, Cope, Tallman, Kovach & Wightman (J. Electroanal. Chem. 217
// (1987) 417) where the series holds.
TEST(CylinderKernel, TableFluxAndShortTimeSeriesAgree) {
    for (double tau = 1e-12; tau < 1e20; tau *= 7.3) {
        const CylinderIntegrals c = CylinderQuadrature(tau);
        EXPECT_NEAR(CylinderStepCharge(tau) / c.q, 1.0, 1e-9) << tau;
        const double d = 1e-4 * tau;
        const double slope = (CylinderStepCharge(tau + d) - CylinderStepCharge(tau - d)) / (2 * d);
        EXPECT_NEAR(slope / c.f, 1.0, 1e-7) << tau;
    }
    for (double tau : {1e-14, 1e-8, 1e-5}) {
        const double root = std::sqrt(tau / kPi);
        const double series = 1.0 / std::sqrt(kPi * tau) + 0.5 - root / 4.0 + tau / 8.0;
        const double integral = 2.0 * root + tau / 2.0 - tau * root / 6.0 + tau * tau / 16.0;
        EXPECT_NEAR(CylinderStepFlux(tau) / series, 1.0, 1e-9) << tau;
        EXPECT_NEAR(CylinderStepCharge(tau) / integral, 1.0, 1e-9) << tau;
    }
    // Long times: 2 / (ln(4 tau) - 2 gamma) is the leading term (Jaeger & Clarke 1942); the
    // next is of order 1 / ln^2, 1 % at tau = 1e12.
    const double tau = 1e12;
    EXPECT_NEAR(CylinderStepFlux(tau) * (std::log(4 * tau) - 2 * 0.5772156649) / 2.0, 1.0, 0.03);
}

// A + e = B at a wire of radius 5 um, length 0.01 cm, on the convolution path (analytic) or
// the accurate digital engine.
ParameterSet Wire(TechniqueId technique, ElectrodeId electrode, bool digital) {
    ParameterSet p = digital ? digital_reference::Reversible()
                             : analytic_setup::AnalyticParams(CaseCodeOf(technique, electrode));
    p.Technique = technique;
    p.Electrode = electrode;
    if (!digital) p.EarlierForms = false;
    p.Radius = 5e-4;
    p.Length = 0.01;
    const double r = p.Radius;
    p.Area = electrode == ElectrodeId::kCylinder ? 2 * kPi * r * p.Length + kPi * r * r
                                                 : kPi * r * p.Length + 0.5 * kPi * r * r;
    return p;
}

Curve SimulateWire(const ParameterSet& p) {
    return Simulate(p, p.Digital ? digital_setup::SchemeAB() : analytic_setup::SimpleCharge());
}

// DC: a step from the bulk to each potential, sampled at td. With equal D the reversible
// current is the diffusion-limited one, nFAC (D / r) f(tau), times 1 / (1 + exp(f (E - E0))).
TEST(CylinderConvolution, DcFollowsJaegersIntegral) {
    for (ElectrodeId electrode : {ElectrodeId::kCylinder, ElectrodeId::kHemicylinder}) {
        for (double tau : {0.05, 1.0, 20.0, 200.0}) {
            ParameterSet p = Wire(TechniqueId::kDc, electrode, false);
            p.td = tau * p.Radius * p.Radius / p.D[1];
            const Curve c = SimulateWire(p);
            ASSERT_TRUE(c.messages.empty()) << c.messages.front();
            const double limit = Faradaic(p) * p.D[1] / p.Radius * CylinderQuadrature(tau).f;
            for (std::size_t i = 0; i < c.x.size(); i += 20) {
                const double expected = limit / (1.0 + std::exp(p.f * (c.x[i] - p.E0[1])));
                EXPECT_NEAR(c.y[i] / expected, 1.0, 0.005) << tau << " at " << c.x[i];
            }
        }
    }
}

// Sweeps and pulses against the accurate digital engine (its own cylindrical grid; within
// 0.3 % of Jaeger's series, digital_accuracy_test.cpp): every point within 0.5 % of the peak,
// the peak within 0.5 % and 1 mV. Measured: CV at 0.01 / 0.1 / 1 V/s +0.01 / +0.07 / +0.16 %
// and below 0.2 mV (the sphere's kernel gave +256 / +152 / +70 % and -84 / -53 / -24 mV).
TEST(CylinderConvolution, SweepsAndPulsesMeetTheDigitalEngine) {
    struct Case {
        TechniqueId technique;
        ElectrodeId electrode;
        double scanRate;
    };
    const Case cases[] = {
        {TechniqueId::kSweep, ElectrodeId::kCylinder, 0.01},
        {TechniqueId::kSweep, ElectrodeId::kCylinder, 0.1},
        {TechniqueId::kSweep, ElectrodeId::kCylinder, 1.0},
        {TechniqueId::kSweep, ElectrodeId::kHemicylinder, 0.1},
        {TechniqueId::kNormalPulse, ElectrodeId::kCylinder, 0.01},
        {TechniqueId::kDifferentialPulse, ElectrodeId::kCylinder, 0.01},
        {TechniqueId::kSquareWave, ElectrodeId::kHemicylinder, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << AsInt(c.technique) << AsInt(c.electrode) << " at "
                                        << c.scanRate << " V/s");
        Curve curves[2];
        for (bool digital : {false, true}) {
            ParameterSet p = Wire(c.technique, c.electrode, digital);
            p.ScanRate = c.scanRate;
            if (c.technique == TechniqueId::kSweep) p.td = p.Estep / p.ScanRate;
            curves[digital] = SimulateWire(p);
            ASSERT_TRUE(curves[digital].messages.empty()) << curves[digital].messages.front();
        }
        const reference::Reading analytic = PeakOf(curves[0].x, curves[0].y);
        const reference::Reading digital = PeakOf(curves[1].x, curves[1].y);
        EXPECT_NEAR(analytic.current / digital.current, 1.0, 0.005);
        EXPECT_NEAR(analytic.potential, digital.potential, 0.001);
        ASSERT_EQ(curves[0].y.size(), curves[1].y.size());
        for (std::size_t i = 0; i < curves[0].y.size(); ++i)
            EXPECT_NEAR(curves[0].y[i], curves[1].y[i], 0.005 * digital.current) << curves[0].x[i];
    }
}

}  // namespace
}  // namespace quelm
