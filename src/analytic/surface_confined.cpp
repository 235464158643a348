#include "analytic/surface_confined.h"

#include <algorithm>
#include <cmath>

#include "digital/digital_scheme.h"
#include "model/run_error.h"

namespace quelm {

namespace {

// expm1(x) / x, 1 at 0.
double Phi(double x) {
    return x == 0.0 ? 1.0 : std::expm1(x) / x;
}

// The moments M_k = integral over 0..G of w^k exp(-w) dw, k = 0, 1, 2, each to full relative
// precision: the lower incomplete gamma function by its series of positive terms
// gamma(k + 1, G) = G^(k+1) exp(-G) sum_j G^j / ((k + 1) ... (k + 1 + j)) up to G = 1
// (Abramowitz and Stegun, Handbook of Mathematical Functions, 1964, 6.5.29), and the closed
// k! (1 - exp(-G) sum_{j <= k} G^j / j!) above it, where it loses nothing.
struct Moments {
    double m0, m1, m2;
};

Moments MomentsOf(double G) {
    const double e = std::exp(-G);
    if (G > 1.0) return {-std::expm1(-G), 1.0 - e * (1.0 + G), 2.0 - e * (2.0 + G * (2.0 + G))};
    double m[3];
    for (int k = 0; k <= 2; ++k) {
        double term = 1.0 / (k + 1);
        double sum = term;
        for (int j = 1; j < 40 && term > 1e-17 * sum; ++j) {
            term *= G / (k + 1 + j);
            sum += term;
        }
        m[k] = std::pow(G, k + 1) * e * sum;
    }
    return {m[0], m[1], m[2]};
}

// The equilibrium shares of O and R at n f (E - E0) = xi: exp(xi) / (1 + exp(xi)) and
// 1 / (1 + exp(xi)), each without cancellation.
double ShareOx(double xi) {
    return 1.0 / (1.0 + std::exp(-xi));
}
double ShareRed(double xi) {
    return 1.0 / (1.0 + std::exp(xi));
}

}  // namespace

SurfaceCoupleState::SurfaceCoupleState(const SurfaceCouple& couple) : c_(couple) {
    if (!(c_.ks > 0.0) || !std::isfinite(c_.ks))
        throw RunError("the surface couple needs a rate constant ks above 0 (1/s)");
    if (!(c_.n > 0.0) || !(c_.alpha > 0.0 && c_.alpha < 1.0) || !std::isfinite(c_.f))
        throw RunError(
            "the surface couple needs n above 0 and a transfer coefficient between 0 and 1");
    if (!(c_.GammaOx >= 0.0) || !(c_.GammaRed >= 0.0))
        throw RunError("the amounts of a surface couple cannot be negative");
    total_ = Checked(c_.GammaOx + c_.GammaRed);
    Reset();
}

void SurfaceCoupleState::Reset() {
    if (total_ > 0.0) {
        ox_ = c_.GammaOx / total_;
        red_ = c_.GammaRed / total_;
    } else {
        ox_ = 1.0;
        red_ = 0.0;
    }
}

void SurfaceCoupleState::Hold(double E, double duration) {
    if (!(duration > 0.0)) return;
    const double xi = Checked(c_.n * c_.f * (E - c_.E0));
    const double K = Checked(c_.ks * (Exp(-c_.alpha * xi) + Exp((1.0 - c_.alpha) * xi)));
    const double decay = std::exp(-Checked(K * duration));
    const double relaxed = -std::expm1(-K * duration);
    ox_ = ox_ * decay + ShareOx(xi) * relaxed;
    red_ = red_ * decay + ShareRed(xi) * relaxed;
}

void SurfaceCoupleState::Ramp(double Ebegin, double Eend, double duration) {
    if (!(duration > 0.0)) return;
    if (Ebegin == Eend) {
        Hold(Ebegin, duration);
        return;
    }
    const double nf = c_.n * c_.f;
    const double span = Checked(nf * (Eend - Ebegin));
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(span) / kMaxRampPhase)));
    if (steps > 100000000) throw RunError(failure::kOverflow);
    const double h = duration / steps;
    const double slope = span / duration;  // d xi / dt
    const double a = c_.alpha;
    for (int s = 0; s < steps; ++s) {
        const double xi0 = Checked(nf * (Ebegin - c_.E0) + span * s / steps);
        const double xi1 = Checked(nf * (Ebegin - c_.E0) + span * (s + 1) / steps);
        const double xim = 0.5 * (xi0 + xi1);
        const double kf1 = Checked(c_.ks * Exp(-a * xi1));
        const double kb1 = Checked(c_.ks * Exp((1.0 - a) * xi1));
        // w(t1 - d): the integral of kf + kb from d seconds before the sub-step's end to it.
        auto w = [&](double d) {
            return Checked(kf1 * d * Phi(a * slope * d) + kb1 * d * Phi(-(1.0 - a) * slope * d));
        };
        const double G = w(h);
        const double wm = w(0.5 * h);
        const double decay = std::exp(-G);
        double W1, Wm, W0;  // the weights of q at t1 (w = 0), the middle and t0 (w = G)
        if (G < 1e-30) {
            // Nothing turns over within the sub-step: Simpson's rule in w.
            W1 = G / 6.0;
            Wm = 4.0 * G / 6.0;
            W0 = G / 6.0;
        } else {
            const Moments M = MomentsOf(G);
            W1 = (M.m2 - (wm + G) * M.m1 + wm * G * M.m0) / (wm * G);
            Wm = (M.m2 - G * M.m1) / (wm * (wm - G));
            W0 = (M.m2 - wm * M.m1) / (G * (G - wm));
        }
        ox_ = Checked(ox_ * decay + W1 * ShareOx(xi1) + Wm * ShareOx(xim) + W0 * ShareOx(xi0));
        red_ = Checked(red_ * decay + W1 * ShareRed(xi1) + Wm * ShareRed(xim) + W0 * ShareRed(xi0));
    }
}

double SurfaceCoupleState::Rate(double E) const {
    const double xi = Checked(c_.n * c_.f * (E - c_.E0));
    const double kf = Checked(c_.ks * Exp(-c_.alpha * xi));
    const double kb = Checked(c_.ks * Exp((1.0 - c_.alpha) * xi));
    return Checked(c_.n * total_ * (kf * ox_ - kb * red_));
}

SurfaceColumns SurfaceConfinedCurrents(const ParameterSet& p, const SurfaceCouple& couple,
                                       const CurveStore& store, Progress* progress) {
    using Sample = PotentialStage::Sample;
    const PotentialProgramme programme = ProgrammeFrom(p);
    if (const auto refusal = ProgrammeRefusal(programme)) throw RunError(*refusal);
    SurfaceCoupleState state(couple);
    SurfaceColumns out;
    const auto NP = static_cast<std::size_t>(std::max(store.NP, 0));
    out.rate.assign(NP, 0.0);
    out.gammaOx.assign(NP, 0.0);
    out.gammaRed.assign(NP, 0.0);
    for (int i = 1; i <= store.NP; ++i) {
        if (progress != nullptr && (i & 63) == 0 && progress->StopRequested()) throw RunStopped();
        const PointProgramme point = ProgrammeAt(programme, store, i);
        if (point.freshProfile) state.Reset();
        double base = 0.0, current = 0.0;
        for (int k = 0; k < point.stageCount; ++k) {
            const PotentialStage& stage = point.stages[static_cast<std::size_t>(k)];
            if (stage.jump && stage.sample == Sample::kCurrent && stage.samples > 1) {
                // Averaged sampling: the mean of the currents at the samples' times.
                const double from = stage.duration * stage.sampleFrom;
                state.Hold(stage.Eend, from);
                double sum = 0.0, at = from;
                for (int m = 1; m <= stage.samples; ++m) {
                    const double next =
                        stage.duration *
                        (stage.sampleFrom + (1.0 - stage.sampleFrom) * m / stage.samples);
                    state.Hold(stage.Eend, next - at);
                    at = next;
                    sum += state.Rate(stage.Eend);
                }
                current = sum / stage.samples;
                continue;
            }
            if (stage.jump)
                state.Hold(stage.Eend, stage.duration);
            else
                state.Ramp(stage.Ebegin, stage.Eend, stage.duration);
            if (stage.sample == Sample::kBase) base = state.Rate(stage.Eend);
            if (stage.sample == Sample::kCurrent) current = state.Rate(stage.Eend);
        }
        const auto at = static_cast<std::size_t>(i - 1);
        out.rate[at] = Checked(current - base);
        out.gammaOx[at] = state.GammaOx();
        out.gammaRed[at] = state.GammaRed();
    }
    return out;
}

}  // namespace quelm
