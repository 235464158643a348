#include "analytic/corrections.h"

#include <cmath>
#include <optional>
#include <vector>

#include "analysis/transforms.h"
#include "model/constants.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {

namespace {

// Cd(E) = Cdl + Cdl1 E + Cdl2 E2 + Cdl3 E3 (F/cm2); exactly Cdl while the others are 0.
double LayerCapacitance(const ParameterSet& p, double E) {
    return p.Cdl + E * (p.Cdl1 + E * (p.Cdl2 + E * p.Cdl3));
}

// The electrode of an analytic sweep case; none for the other techniques, and none while
// digital (the case code is unset then).
std::optional<ElectrodeId> SweepElectrode(const ParameterSet& p) {
    if (!p.CaseCode || TechniqueOfCase(*p.CaseCode) != TechniqueId::kSweep) return std::nullopt;
    return ElectrodeOfCase(*p.CaseCode);
}

}  // namespace

void SweepTransform(const ParameterSet& p, const CorrectionContext& ctx, CurveStore& store) {
    const std::optional<ElectrodeId> e = SweepElectrode(p);
    if (!e || !(*e == ElectrodeId::kPlanar || IsSphericalFamily(*e))) return;
    for (int j = 1; j <= ctx.TotalColumn; ++j) {
        SemiDifferenceColumn(store.W.Column(j), store.NP, 2.0);
    }
}

void SphericalSteadyState(const ParameterSet& p, const CorrectionContext& ctx, CurveStore& store) {
    const std::optional<ElectrodeId> e = SweepElectrode(p);
    if (!e || !IsSphericalFamily(*e)) return;
    const int nCharge = ctx.TotalColumn - 1;
    for (int j = 1; j <= nCharge; ++j) {
        const double n = p.n[j];
        const double limit =
            Div(Checked(ctx.CurrentScale * n * p.D[2 * j - 1] * p.C[2 * j - 1]), p.Radius);
        for (int i = 1; i <= store.NP; ++i) {
            const double x = store.X(i);
            const double rise = 1.0 - Exp(n * p.f * (x - p.Estart));
            const double wave = Div(rise, Exp(n * p.f * (x - p.E0[j])) + 1.0);
            store.W(i, ctx.TotalColumn) = Checked(store.W(i, ctx.TotalColumn) + limit * wave);
        }
    }
}

void ThinFilmTransform(const ParameterSet& p, const CorrectionContext& ctx, CurveStore& store) {
    if (SweepElectrode(p) != ElectrodeId::kThinFilm) return;
    for (int j = 1; j <= ctx.TotalColumn; ++j) Differentiate(store.X, store.W, store.NP, j);
}

void CatalyticTerm(const ParameterSet& p, const CorrectionContext& ctx, CurveStore& store) {
    if (p.Mechanism != MechanismId::kCatalytic) return;
    const int t = ctx.TotalColumn;
    if (SamplesOnePotential(p.Technique)) {
        for (int i = 1; i <= store.NP; ++i) store.W(i, t) = Checked(store.W(i, t) + store.W(i, 8));
    } else {
        const double factor = ctx.CatLambda / 1.38;
        for (int i = 1; i <= store.NP; ++i) store.W(i, t) = Checked(store.W(i, t) * factor);
    }
}

// A staircase charges the double layer through Ru after every step: i = -(dE / Ru)
// exp(-t / (Ru Cdl A)) (reduction positive), taken where the step's current is sampled. With
// no resistance the charge flows at the instant of the step, and no sample sees it.
void StaircaseChargingCurrent(const ParameterSet& p, const CorrectionContext& ctx,
                              CurveStore& store) {
    if (!(p.Ru > 0.0)) return;
    const double tau = Div(std::fabs(p.Estep), p.ScanRate);
    std::vector<double> instants{1.0};
    if (p.Sampling == StepSampling::kAverage && p.SampleCount > 1) {
        instants.clear();
        for (int k = 1; k <= p.SampleCount; ++k)
            instants.push_back(1.0 - p.SampleFraction * (1.0 - double(k) / p.SampleCount));
    }
    // The decay at the samples, with the capacitance at the step's potential.
    auto decayAt = [&](double E) {
        const double timeConstant = Checked(p.Ru * LayerCapacitance(p, E) * EngineArea(p));
        double decay = 0.0;
        for (double u : instants) decay += std::exp(-u * tau / timeConstant);
        return decay / static_cast<double>(instants.size());
    };
    const int t = ctx.TotalColumn;
    double last = 0.0;
    for (int i = 2; i <= store.NP; ++i) {
        const double dE = store.X(i) - store.X(i - 1);
        // A point at its predecessor's potential takes no time: it repeats that sample.
        if (dE != 0.0) last = Checked(-dE / p.Ru * decayAt(store.X(i)));
        store.W(i, t) = Checked(store.W(i, t) + last);
    }
}

void ChargingCurrent(const ParameterSet& p, const CorrectionContext& ctx, CurveStore& store) {
    // The accurate engine charged the layer through Ru itself and gave its current.
    if (ChargesThroughRu(p)) return;
    if (!(p.Cdl > 0.0) && p.Cdl1 == 0.0 && p.Cdl2 == 0.0 && p.Cdl3 == 0.0) return;
    if (p.Technique == TechniqueId::kSweep && p.Waveform == SweepWaveform::kStaircase) {
        StaircaseChargingCurrent(p, ctx, store);
        return;
    }
    // Cd(E) A v at each point's potential (a constant Cd: the same current everywhere).
    const int t = ctx.TotalColumn;
    if (UsesSegments(p)) {
        // Each ramp charges the layer in its own direction; a hold does not.
        const ProgrammePoints points = LayProgramme(p, kMaxPoints);
        for (int i = 1; i <= store.NP && i <= static_cast<int>(points.direction.size()); ++i) {
            const double Icharge =
                Checked(LayerCapacitance(p, store.X(i)) * EngineArea(p) * p.ScanRate);
            store.W(i, t) = Checked(
                store.W(i, t) - points.direction[static_cast<std::size_t>(i - 1)] * Icharge);
        }
        return;
    }
    const int pps = store.PointsPerSweep;
    const double sign = store.ScanSign;
    for (int i = 1; i <= store.NP; ++i) {
        double& w = store.W(i, t);
        const double Icharge =
            Checked(LayerCapacitance(p, store.X(i)) * EngineArea(p) * p.ScanRate);
        if (p.ScanMode == 0.5) {
            if (p.Technique == TechniqueId::kSweep) {
                w = Checked(w - sign * Icharge);
            } else {
                w = Checked(w + (store.X(1) - store.X(i)) * Icharge);
            }
        } else {
            // The charging current changes sign with every sweep.
            const double sigma = (i <= pps || (i > 2 * pps && i <= 3 * pps)) ? sign : -sign;
            w = Checked(w - sigma * Icharge);
        }
    }
}

void SetCurrentLimits(const CorrectionContext& ctx, const CurveStore& store, PlotLimits& limits) {
    limits.Ymax = 0.0;
    limits.Ymin = 0.0;
    for (int i = 1; i <= store.NP; ++i) {
        const double w = store.W(i, ctx.TotalColumn);
        if (w > limits.Ymax) limits.Ymax = w;
        if (w < limits.Ymin) limits.Ymin = w;
    }
}

void AddNoise(const ParameterSet& p, const CorrectionContext& ctx, const PlotLimits& limits,
              CurveStore& store) {
    const double Amax = std::fabs(limits.Ymin) > std::fabs(limits.Ymax) ? limits.Ymin : limits.Ymax;
    if (!(p.Noise > 0.0) || p.FitMode) return;

    // A multiplicative congruential generator seeded by the point count, so a programme gives
    // the same noise on every run; two draws per point make one Box-Muller deviate.
    constexpr double kModulus = 199017.0;
    double s = 2.0 * store.NP;
    int k = 2 * store.NP;
    auto draw = [&] {
        const double s1 = s * 24298.0 + 99991.0;
        s = (s1 + 1.0) - std::floor(s1 / kModulus) * kModulus;
        --k;
    };
    double R = 0.0;
    for (int i = 1; i <= store.NP; ++i) {
        draw();
        if (k % 2 != 0) {
            R = Sqrt(2.0 * Log(kModulus / s));
            draw();
        }
        if (k % 2 == 0) {
            R = R * std::cos(kTwoPi * s / kModulus);
            double& w = store.W(i, ctx.TotalColumn);
            w = Checked(w + p.Noise * R * Amax * 0.0025);
        }
    }
}

void ApplyCurveCorrections(const ParameterSet& p, const CorrectionContext& ctx, CurveStore& store,
                           PlotLimits& limits) {
    if (!p.Digital && !ctx.Convolved) {
        SweepTransform(p, ctx, store);
        SphericalSteadyState(p, ctx, store);
        ThinFilmTransform(p, ctx, store);
        CatalyticTerm(p, ctx, store);
    }
    ChargingCurrent(p, ctx, store);
    SetCurrentLimits(ctx, store, limits);
    AddNoise(p, ctx, limits, store);
}

}  // namespace quelm
