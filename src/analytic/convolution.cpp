#include "analytic/convolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "analytic/cylinder_kernel.h"
#include "analytic/relaxed_history.h"
#include "model/run_error.h"

namespace quelm {

namespace {

constexpr double kPiExact = std::numbers::pi;

// Shoup & Szabo, J. Electroanal. Chem. 140 (1982) 237: the diffusion-limited current at a
// microdisc is 4nFDCr f(tau), tau = 4Dt / r2.
constexpr double kSsA = 0.7854;
constexpr double kSsB = 0.8862;
constexpr double kSsC = 0.2146;
constexpr double kSsE = 0.7823;

// Integral of exp(-b / sqrt(s)) over s = 0..tau, through u = b / sqrt(s):
// 2 b2 Gamma(-2, U), U = b / sqrt(tau), with Gamma(-2, U) = (exp(-U) (1/U2 - 1/U) + E1(U)) / 2
// (Abramowitz & Stegun 6.5.22).
double ExpRootIntegral(double b, double tau) {
    if (tau <= 0.0) return 0.0;
    const double U = b / std::sqrt(tau);
    if (U > 60.0) return 0.0;  // below 1e-26 tau: nothing the other terms would notice
    const double E1 = -std::expint(-U);
    return b * b * (std::exp(-U) * (1.0 / (U * U) - 1.0 / U) + E1);
}

double PlanarCharge(double D, double t) {
    return 2.0 * std::sqrt(D * t / kPiExact);
}

// Saveant & Vianello (1965): the step response of a species consumed at the first-order rate
// k' while it diffuses, integrated over time.
double CatalyticCharge(double D, double k, double t) {
    const double u = std::sqrt(k * t);
    const double e = std::erf(u);
    return std::sqrt(D) * (std::sqrt(k) * t * e + e / (2.0 * std::sqrt(k)) +
                           std::sqrt(t / kPiExact) * std::exp(-u * u));
}

// The closed thin layer (Hubbard & Anson 1970) in tau = D t / l2: below tau = 1/2 the images
// of the wall, j1 = sqrt(D / (pi t)) [1 + 2 sum (-1)^k exp(-k2 / tau)] and its integral
// Q = 2 sqrt(D t) [1 / sqrt(pi) + 2 sum (-1)^k ierfc(k / sqrt tau)] (ierfc x = exp(-x2) /
// sqrt(pi) - x erfc x; Carslaw & Jaeger 1959, 2.7 and 3.3); above it the eigenmodes,
// j1 = (2 D / l) sum exp(-(2m + 1)2 pi2 tau / 4) and Q = l [1 - (8 / pi2) sum exp(-(2m + 1)2
// pi2 tau / 4) / (2m + 1)2]. At tau = 1/2 the first neglected term of either is below 1e-17.
constexpr double kThinLayerSwitch = 0.5;
constexpr int kThinLayerTerms = 8;

double ThinLayerFlux(double D, double l, double t) {
    const double tau = D * t / (l * l);
    double sum = 0.0;
    if (tau < kThinLayerSwitch) {
        for (int k = kThinLayerTerms; k >= 1; --k)
            sum += (k % 2 == 0 ? 2.0 : -2.0) * std::exp(-static_cast<double>(k) * k / tau);
        return std::sqrt(D / (kPiExact * t)) * (1.0 + sum);
    }
    for (int m = kThinLayerTerms - 1; m >= 0; --m) {
        const double odd = 2.0 * m + 1.0;
        sum += std::exp(-odd * odd * kPiExact * kPiExact * tau / 4.0);
    }
    return 2.0 * D / l * sum;
}

double ThinLayerCharge(double D, double l, double t) {
    const double tau = D * t / (l * l);
    double sum = 0.0;
    if (tau < kThinLayerSwitch) {
        const double root = std::sqrt(tau);
        for (int k = kThinLayerTerms; k >= 1; --k) {
            const double x = k / root;
            const double ierfc = std::exp(-x * x) / std::sqrt(kPiExact) - x * std::erfc(x);
            sum += (k % 2 == 0 ? 2.0 : -2.0) * ierfc;
        }
        return 2.0 * std::sqrt(D * t) * (1.0 / std::sqrt(kPiExact) + sum);
    }
    for (int m = kThinLayerTerms - 1; m >= 0; --m) {
        const double odd = 2.0 * m + 1.0;
        sum += std::exp(-odd * odd * kPiExact * kPiExact * tau / 4.0) / (odd * odd);
    }
    return l * (1.0 - 8.0 / (kPiExact * kPiExact) * sum);
}

double MicrodiscCharge(double D, double r, double t) {
    const double tau = 4.0 * D * t / (r * r);
    return r / kPiExact *
           (kSsA * tau + 2.0 * kSsB * std::sqrt(tau) + kSsC * ExpRootIntegral(kSsE, tau));
}

}  // namespace

double StepFlux(const SpeciesKernel& k, double t) {
    if (!(t > 0.0)) throw RunError(failure::kInvalidArgument);
    double j = 0.0;
    if (k.field == DiffusionField::kMicrodisc) {
        const double tau = 4.0 * k.D * t / (k.radius * k.radius);
        const double s = 1.0 / std::sqrt(tau);
        j = 4.0 * k.D / (kPiExact * k.radius) * (kSsA + kSsB * s + kSsC * std::exp(-kSsE * s));
    } else if (k.field == DiffusionField::kCylindrical) {
        j = k.D / k.radius * CylinderStepFlux(k.D * t / (k.radius * k.radius));
    } else if (k.field == DiffusionField::kThinLayer) {
        j = ThinLayerFlux(k.D, k.length, t);
    } else {
        j = std::sqrt(k.D / (kPiExact * t));
        if (k.field == DiffusionField::kSpherical) j += k.D / k.radius;
    }
    if (k.decay > 0.0) {
        const double u = std::sqrt(k.decay * t);
        j += std::sqrt(k.D) * (std::sqrt(k.decay) * std::erf(u) +
                               std::exp(-u * u) / std::sqrt(kPiExact * t)) -
             std::sqrt(k.D / (kPiExact * t));
    }
    return Checked(j);
}

double StepCharge(const SpeciesKernel& k, double t) {
    if (t <= 0.0) return 0.0;
    double q = 0.0;
    if (k.field == DiffusionField::kMicrodisc) {
        q = MicrodiscCharge(k.D, k.radius, t);
    } else if (k.field == DiffusionField::kCylindrical) {
        q = k.radius * CylinderStepCharge(k.D * t / (k.radius * k.radius));
    } else if (k.field == DiffusionField::kThinLayer) {
        q = ThinLayerCharge(k.D, k.length, t);
    } else {
        q = PlanarCharge(k.D, t);
        if (k.field == DiffusionField::kSpherical) q += k.D * t / k.radius;
    }
    // The catalytic reaction replaces the planar part of the response (at a disc or a
    // cylinder this keeps the rest of the response as it is, an approximation).
    if (k.decay > 0.0) q += CatalyticCharge(k.D, k.decay, t) - PlanarCharge(k.D, t);
    return Checked(q);
}

namespace {

void CheckKernel(const SpeciesKernel& k) {
    if (!(k.D > 0.0)) throw RunError(failure::kDivisionByZero);
    if (k.field == DiffusionField::kThinLayer) {
        if (!(k.length > 0.0)) throw RunError(failure::kDivisionByZero);
        // The wall would reflect the catalytic profile as well: no kernel of that here.
        if (k.decay > 0.0) throw RunError(failure::kInvalidArgument);
    } else if (k.field != DiffusionField::kPlanar && !(k.radius > 0.0)) {
        throw RunError(failure::kDivisionByZero);
    }
    if (k.decay < 0.0) throw RunError(failure::kInvalidArgument);
}

// The node's Butler-Volmer relation with the surface concentrations linear in the flux J:
//   O's deficit  xO = (J - AO) / BO,  R's excess  xR = (J - AR) / BR,
//   J = kf (Cox - xO) - kb (Cred + xR).
// Divided by kf (or by kb beyond E0, so neither exponential can overflow).
double NodeFlux(const ChargeTransfer& r, double E, double AO, double BO, double AR, double BR) {
    const double eta = Checked(r.n * r.f * (E - r.E0));
    const double P = r.catalytic ? r.Cox + AR / BR : r.Cox + AO / BO;
    const double R = r.Cred - AR / BR;
    const double invBO = r.catalytic ? 1.0 / BR : 1.0 / BO;
    const double invBR = 1.0 / BR;
    double J = 0.0;
    if (eta <= 0.0) {
        const double theta = std::exp(eta);                       // kb / kf
        const double invKf = std::exp(r.alpha * eta) / r.ks;      // 1 / kf
        J = (P - theta * R) / (invKf + invBO + theta * invBR);
    } else {
        const double invTheta = std::exp(-eta);                   // kf / kb
        const double invKb = std::exp(-(1.0 - r.alpha) * eta) / r.ks;  // 1 / kb
        J = (P * invTheta - R) / (invKb + invTheta * invBO + invBR);
    }
    return Checked(J);
}

void Poll(Progress* progress, int k, int every) {
    // From the first node on, so a short run can be stopped as well.
    if (progress != nullptr && every > 0 && (k - 1) % every == 0 && progress->StopRequested())
        throw RunStopped();
}

void CheckReaction(const ChargeTransfer& r) {
    if (!(r.ks > 0.0)) throw RunError(failure::kDivisionByZero);
    Checked(r.alpha);
    Checked(r.E0);
}

// What every convolution checks first: both kernels, then the reaction, for every reaction;
// then the ohmic drop.
void CheckInputs(const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic) {
    if (reactions.empty()) throw RunError(failure::kInvalidArgument);
    for (const ConvolvedReaction& r : reactions) {
        CheckKernel(r.ox);
        CheckKernel(r.red);
        CheckReaction(r.reaction);
    }
    if (!(ohmic.Ru >= 0.0) || !std::isfinite(ohmic.Ru) || !std::isfinite(ohmic.ampsPerFlux))
        throw RunError(failure::kInvalidArgument);
}

// A node's relation once its history is summed: J = NodeFlux(r, E, AO, BO, AR, BR).
struct NodeRelation {
    double AO = 0.0, BO = 1.0, AR = 0.0, BR = 1.0;
};

// The node's flux far below E0 (O used up at the surface: J = P BO) and far above it (R used
// up: J = -R BR); NodeFlux falls from one to the other as E rises.
void FluxLimits(const ChargeTransfer& r, const NodeRelation& n, double& lo, double& hi) {
    const double P = r.catalytic ? r.Cox + n.AR / n.BR : r.Cox + n.AO / n.BO;
    const double R = r.Cred - n.AR / n.BR;
    const double a = P * (r.catalytic ? n.BR : n.BO), b = -R * n.BR;
    lo = std::min(a, b);
    hi = std::max(a, b);
}

// The fluxes of every reaction at a node whose applied potential is Eapp. With an ohmic drop
// the electrode is at E = Eapp + Ru I(E), I = ampsPerFlux * sum of n J(E) (a reduction current
// is positive and lifts E), solved with the current at the node itself as the accurate digital
// engine does: g(E) = E - Eapp - Ru I(E) rises with E, the fluxes' limits bracket its root, and
// regula falsi with the Illinois modification (Dowell & Jarratt, BIT 11 (1971) 168) finds it.
void SolveNode(const std::vector<ChargeTransfer>& r, const std::vector<NodeRelation>& n,
               double Eapp, const OhmicDrop& ohmic, std::vector<double>& J) {
    auto currentAt = [&](double E) {
        double I = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            J[i] = NodeFlux(r[i], E, n[i].AO, n[i].BO, n[i].AR, n[i].BR);
            I += r[i].n * J[i];
        }
        return I;
    };
    const double R = ohmic.Ru * ohmic.ampsPerFlux;  // V per unit of n J
    if (!(R > 0.0)) {
        currentAt(Eapp);
        return;
    }
    double Ilo = 0.0, Ihi = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        double lo = 0.0, hi = 0.0;
        FluxLimits(r[i], n[i], lo, hi);
        Ilo += std::min(r[i].n * lo, r[i].n * hi);
        Ihi += std::max(r[i].n * lo, r[i].n * hi);
    }
    double a = Checked(Eapp + R * Ilo), b = Checked(Eapp + R * Ihi);
    double fa = a - Eapp - R * currentAt(a);
    if (fa >= 0.0) return;  // the lower limit itself (no current can flow)
    double fb = b - Eapp - R * currentAt(b);
    if (fb <= 0.0) return;
    int side = 0;
    double c = a;
    for (int iteration = 0; iteration < 200; ++iteration) {
        c = (a * fb - b * fa) / (fb - fa);
        const double fc = c - Eapp - R * currentAt(c);
        if (std::fabs(fc) <= 1e-14 * (1.0 + std::fabs(c)) || b - a <= 1e-15 * (1.0 + std::fabs(c)))
            return;
        if (fc < 0.0) {
            a = c;
            fa = fc;
            if (side == -1) fb /= 2.0;
            side = -1;
        } else {
            b = c;
            fb = fc;
            if (side == 1) fa /= 2.0;
            side = 1;
        }
    }
    currentAt(c);
}

std::vector<ChargeTransfer> ReactionsOf(const std::vector<ConvolvedReaction>& reactions) {
    std::vector<ChargeTransfer> out;
    for (const ConvolvedReaction& r : reactions) out.push_back(r.reaction);
    return out;
}

}  // namespace

std::vector<std::vector<double>> ConvolveFluxes(const std::vector<ConvolvedReaction>& reactions,
                                                const OhmicDrop& ohmic,
                                                const std::vector<double>& t,
                                                const std::vector<double>& E, Progress* progress,
                                                int pollEvery) {
    CheckInputs(reactions, ohmic);
    const std::size_t K = t.size();
    const std::size_t count = reactions.size();
    if (E.size() != K) throw RunError(failure::kSubscript);
    std::vector<std::vector<double>> J(count, std::vector<double>(K, 0.0));
    if (K < 2) return J;
    // O's deficit, R's excess
    std::vector<std::vector<double>> xO(count, std::vector<double>(K, 0.0)), xR = xO;
    const std::vector<ChargeTransfer> charge = ReactionsOf(reactions);
    std::vector<NodeRelation> relation(count);
    std::vector<double> Jk(count);
    for (std::size_t k = 1; k < K; ++k) {
        Poll(progress, static_cast<int>(k), pollEvery);
        const double hk = t[k] - t[k - 1];
        if (!(hk > 0.0)) throw RunError(failure::kInvalidArgument);
        for (std::size_t i = 0; i < count; ++i) {
            const ConvolvedReaction& c = reactions[i];
            // History: the slopes of the intervals before this one.
            double AO = 0.0, AR = 0.0;
            for (std::size_t j = 1; j < k; ++j) {
                const double hj = t[j] - t[j - 1];
                const double a = t[k] - t[j - 1], b = t[k] - t[j];
                AR +=
                    (xR[i][j] - xR[i][j - 1]) / hj * (StepCharge(c.red, a) - StepCharge(c.red, b));
                if (!c.reaction.catalytic)
                    AO += (xO[i][j] - xO[i][j - 1]) / hj *
                          (StepCharge(c.ox, a) - StepCharge(c.ox, b));
            }
            const double BR = StepCharge(c.red, hk) / hk;
            const double BO = StepCharge(c.ox, hk) / hk;
            AR -= BR * xR[i][k - 1];
            AO -= BO * xO[i][k - 1];
            relation[i] = {AO, BO, AR, BR};
        }
        SolveNode(charge, relation, E[k], ohmic, Jk);
        for (std::size_t i = 0; i < count; ++i) {
            const NodeRelation& n = relation[i];
            J[i][k] = Jk[i];
            xR[i][k] = (Jk[i] - n.AR) / n.BR;
            xO[i][k] = charge[i].catalytic ? xR[i][k] : (Jk[i] - n.AO) / n.BO;
        }
    }
    for (std::vector<double>& Ji : J) Ji[0] = Ji[1];
    return J;
}

std::vector<double> ConvolveFluxes(const ChargeTransfer& reaction, const SpeciesKernel& ox,
                                   const SpeciesKernel& red, const std::vector<double>& t,
                                   const std::vector<double>& E, Progress* progress,
                                   int pollEvery) {
    return std::move(ConvolveFluxes({{reaction, ox, red}}, {}, t, E, progress, pollEvery)[0]);
}

namespace {

bool SameKernel(const SpeciesKernel& a, const SpeciesKernel& b) {
    return a.field == b.field && a.D == b.D && a.radius == b.radius && a.length == b.length &&
           a.decay == b.decay;
}

// The reactions of the uniform-step convolutions. Two species with the same kernel carry the
// same flux, so O's deficit equals R's excess and one convolution serves both (as in the
// catalytic case).
std::vector<ChargeTransfer> OneSeriesWhereKernelsAgree(
    const std::vector<ConvolvedReaction>& reactions) {
    std::vector<ChargeTransfer> charge = ReactionsOf(reactions);
    for (std::size_t i = 0; i < reactions.size(); ++i)
        charge[i].catalytic = charge[i].catalytic || SameKernel(reactions[i].ox, reactions[i].red);
    return charge;
}

// sum over j = 1..k-1 of d[j] * r[j + offset], four partial sums so the loop vectorises.
double HistoryDot(const double* d, const double* r, std::size_t count) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        s0 += d[j] * r[j];
        s1 += d[j + 1] * r[j + 1];
        s2 += d[j + 2] * r[j + 2];
        s3 += d[j + 3] * r[j + 3];
    }
    for (; j < count; ++j) s0 += d[j] * r[j];
    return (s0 + s1) + (s2 + s3);
}

// What the uniform and the periodic convolution carry from node to node: the fluxes J, the
// rises dO of O's deficit and dR of R's excess over every interval, and the deficit xO and
// excess xR at the last node solved.
struct SurfaceSteps {
    explicit SurfaceSteps(std::size_t nodes) : J(nodes, 0.0), dO(nodes, 0.0), dR(nodes, 0.0) {}

    // Node k's relation from its history sums AO, AR (every interval before its own) and its
    // own interval's weights BO, BR.
    NodeRelation Relation(double AO, double BO, double AR, double BR) const {
        return {AO - BO * xO, BO, AR - BR * xR, BR};
    }

    // The flux solved at node k and the surface concentrations it leaves. With r.catalytic
    // one convolution (R's) serves both species.
    void Commit(const ChargeTransfer& r, std::size_t k, const NodeRelation& n, double flux) {
        J[k] = flux;
        const double xR1 = (flux - n.AR) / n.BR;
        const double xO1 = r.catalytic ? xR1 : (flux - n.AO) / n.BO;
        dR[k] = xR1 - xR;
        dO[k] = xO1 - xO;
        xR = xR1;
        xO = xO1;
    }

    std::vector<double> J, dO, dR;
    double xO = 0.0, xR = 0.0;
};

// Every reaction's steps, solved together node by node.
struct LockstepNodes {
    LockstepNodes(std::vector<ChargeTransfer> r, std::size_t nodes, const OhmicDrop& drop)
        : charge(std::move(r)),
          steps(charge.size(), SurfaceSteps(nodes)),
          relation(charge.size()),
          flux(charge.size()),
          ohmic(drop) {}

    void Solve(std::size_t k, double E) {
        SolveNode(charge, relation, E, ohmic, flux);
        for (std::size_t i = 0; i < charge.size(); ++i)
            steps[i].Commit(charge[i], k, relation[i], flux[i]);
    }

    std::vector<std::vector<double>> Fluxes() {
        std::vector<std::vector<double>> out;
        for (SurfaceSteps& s : steps) {
            s.J[0] = s.J.size() > 1 ? s.J[1] : 0.0;
            out.push_back(std::move(s.J));
        }
        return out;
    }

    std::vector<ChargeTransfer> charge;
    std::vector<SurfaceSteps> steps;
    std::vector<NodeRelation> relation;
    std::vector<double> flux;
    OhmicDrop ohmic;
};

}  // namespace

std::vector<std::vector<double>> ConvolveFluxesUniform(
    const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic, double h,
    const std::vector<double>& E, Progress* progress, int pollEvery) {
    CheckInputs(reactions, ohmic);
    if (!(h > 0.0)) throw RunError(failure::kDivisionByZero);
    const std::size_t K = E.size();
    const std::size_t count = reactions.size();
    std::vector<ChargeTransfer> charge = OneSeriesWhereKernelsAgree(reactions);
    LockstepNodes nodes(charge, K, ohmic);
    if (K < 2) return nodes.Fluxes();
    // rg[K - 1 - m] = g[m] = (Q((m + 1) h) - Q(m h)) / h: the flux at a node from a unit rise
    // of the surface concentration over the interval m steps before it, stored reversed so
    // the history is a dot product of two runs of memory.
    std::vector<std::vector<double>> rgO(count, std::vector<double>(K)), rgR = rgO;
    std::vector<double> BO(count), BR(count);
    for (std::size_t i = 0; i < count; ++i) {
        double qO = 0.0, qR = 0.0;
        for (std::size_t m = 0; m < K; ++m) {
            const double tn = static_cast<double>(m + 1) * h;
            const double qR1 = StepCharge(reactions[i].red, tn);
            rgR[i][K - 1 - m] = (qR1 - qR) / h;
            qR = qR1;
            if (!charge[i].catalytic) {
                const double qO1 = StepCharge(reactions[i].ox, tn);
                rgO[i][K - 1 - m] = (qO1 - qO) / h;
                qO = qO1;
            }
        }
        BR[i] = rgR[i][K - 1];
        BO[i] = charge[i].catalytic ? BR[i] : rgO[i][K - 1];
    }
    // reach[i]: the last interval back whose weight is not exactly 0. A closed layer's
    // response ends (its charge reaches l to the last bit after some 17 l2 / D), so the
    // history beyond it adds nothing; the other fields' weights never vanish.
    std::vector<std::size_t> reach(count, K);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t last = 0;
        for (std::size_t m = K; m-- > 1;)
            if (rgR[i][K - 1 - m] != 0.0 || (!charge[i].catalytic && rgO[i][K - 1 - m] != 0.0)) {
                last = m;
                break;
            }
        reach[i] = last;
    }
    for (std::size_t k = 1; k < K; ++k) {
        Poll(progress, static_cast<int>(k), pollEvery);
        // g[k - j] for j = 1..k-1 is rg[K - 1 - k + j].
        const std::size_t at = K - k;
        for (std::size_t i = 0; i < count; ++i) {
            const SurfaceSteps& s = nodes.steps[i];
            // Intervals j = first..k-1, m = k - j back; those beyond the reach weigh 0.
            const std::size_t first = k > reach[i] ? k - reach[i] : 1;
            const std::size_t n = k - first;
            const double AR = HistoryDot(&s.dR[first], &rgR[i][at + first - 1], n);
            const double AO =
                charge[i].catalytic ? 0.0 : HistoryDot(&s.dO[first], &rgO[i][at + first - 1], n);
            nodes.relation[i] = s.Relation(AO, BO[i], AR, BR[i]);
        }
        nodes.Solve(k, E[k]);
    }
    return nodes.Fluxes();
}

std::vector<double> ConvolveFluxesUniform(const ChargeTransfer& reaction, const SpeciesKernel& ox,
                                          const SpeciesKernel& red, double h,
                                          const std::vector<double>& E, Progress* progress,
                                          int pollEvery) {
    return std::move(
        ConvolveFluxesUniform({{reaction, ox, red}}, {}, h, E, progress, pollEvery)[0]);
}

namespace {

// Gauss-Legendre nodes and weights on [0, 1] (Newton's iteration on P_n from the usual
// starting values; Abramowitz & Stegun 25.4.29).
struct GaussRule {
    std::vector<double> x, w;
};

GaussRule GaussLegendre(int n) {
    GaussRule rule;
    for (int i = 1; i <= n; ++i) {
        double z = std::cos(kPiExact * (i - 0.25) / (n + 0.5));
        double dp = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-16) break;
        }
        rule.x.push_back((1.0 - z) / 2.0);
        rule.w.push_back(1.0 / ((1.0 - z * z) * dp * dp));
    }
    return rule;
}

// c[m] = integral over s = 0..1 of (s - 1/2) j1((m + 1 - s) h): the flux at a node from a unit
// second difference of the surface concentration over the interval m steps before it (the
// parabola's part beyond the chord). On the node's own interval j1 ~ 1 / sqrt(t) is taken
// through 1 - s = u2, which leaves a smooth integrand; further back j1 is smooth, and the
// rules' points are enough for full precision at the singularity's distance.
std::vector<double> CurvatureWeights(const SpeciesKernel& k, double h, std::size_t count) {
    static const GaussRule near = GaussLegendre(12), middle = GaussLegendre(8),
                           far = GaussLegendre(5), distant = GaussLegendre(3);
    std::vector<double> c(count, 0.0);
    for (std::size_t m = 0; m < count; ++m) {
        double sum = 0.0;
        if (m == 0) {
            for (std::size_t q = 0; q < near.x.size(); ++q) {
                const double u = near.x[q];
                sum += near.w[q] * (0.5 - u * u) * 2.0 * u * StepFlux(k, h * u * u);
            }
        } else {
            const GaussRule& rule = m < 4 ? near : m < 16 ? middle : m < 64 ? far : distant;
            const double back = static_cast<double>(m + 1);
            for (std::size_t q = 0; q < rule.x.size(); ++q) {
                const double s = rule.x[q];
                sum += rule.w[q] * (s - 0.5) * StepFlux(k, (back - s) * h);
            }
        }
        c[m] = sum;
    }
    return c;
}

// One species' weights for the quadratic form: g[m] as in the linear form, c[m] above, and
// the Toeplitz weights w[0] = g[0] + c[0], w[m] = g[m] + c[m] - c[m - 1] of the rises d[j].
struct QuadraticWeights {
    std::vector<double> g, c, w;
};

QuadraticWeights WeightsOf(const SpeciesKernel& k, double h, std::size_t count) {
    QuadraticWeights q;
    q.g.resize(count);
    double Q = 0.0;
    for (std::size_t m = 0; m < count; ++m) {
        const double Q1 = StepCharge(k, static_cast<double>(m + 1) * h);
        q.g[m] = (Q1 - Q) / h;
        Q = Q1;
    }
    q.c = CurvatureWeights(k, h, count);
    q.w.resize(count);
    for (std::size_t m = 0; m < count; ++m) q.w[m] = q.g[m] + q.c[m] - (m == 0 ? 0.0 : q.c[m - 1]);
    return q;
}

}  // namespace

std::vector<std::vector<double>> ConvolveFluxesQuadratic(
    const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic, double h,
    const std::vector<double>& E, Progress* progress, int pollEvery) {
    CheckInputs(reactions, ohmic);
    if (!(h > 0.0)) throw RunError(failure::kDivisionByZero);
    const std::size_t K = E.size();
    const std::size_t count = reactions.size();
    std::vector<ChargeTransfer> charge = OneSeriesWhereKernelsAgree(reactions);
    std::vector<std::vector<double>> J(count, std::vector<double>(K, 0.0));
    if (K < 2) return J;
    // Reaction i's R has series red[i], its O series ox[i] (the same one when one convolution
    // serves both).
    std::vector<QuadraticWeights> weights;
    std::vector<std::size_t> red(count), ox(count);
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = weights.size();
        weights.push_back(WeightsOf(reactions[i].red, h, K));
        ox[i] = red[i];
        if (!charge[i].catalytic) {
            ox[i] = weights.size();
            weights.push_back(WeightsOf(reactions[i].ox, h, K));
        }
    }
    std::vector<std::vector<double>> toeplitz;
    for (const QuadraticWeights& q : weights) toeplitz.push_back(q.w);
    // The start potential is applied at t = 0 to the bulk solution: the first node's change
    // is a jump at t = 0 (its flux j1(t) after it, where the linear form spreads it over the
    // first interval), and the second interval, after that corner, is straight.
    std::vector<std::vector<double>> jump(weights.size(), std::vector<double>(K, 0.0));
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 1; k < K; ++k) {
            const double t = static_cast<double>(k) * h;
            jump[red[i]][k] = StepFlux(reactions[i].red, t);
            if (ox[i] != red[i]) jump[ox[i]][k] = StepFlux(reactions[i].ox, t);
        }
    // The intervals with a straight concentration: the first two, and every one after a node
    // where the potential's slope changes (beyond the rounding of a ramp's nodes).
    std::vector<std::size_t> straight{1, 2};
    std::vector<char> isStraight(K + 1, 0);
    isStraight[1] = isStraight[2] = 1;
    for (std::size_t j = 2; j + 1 < K; ++j) {
        const double before = E[j] - E[j - 1], after = E[j + 1] - E[j];
        if (std::fabs(after - before) > 1e-9 * (std::fabs(after) + std::fabs(before))) {
            straight.push_back(j + 1);
            isStraight[j + 1] = 1;
        }
    }
    RelaxedHistory history(toeplitz, K);
    std::vector<NodeRelation> relation(count);
    std::vector<double> flux(count), x(weights.size(), 0.0);
    // Series s's relation J = A + B x at node k, x its surface concentration there.
    auto relationOf = [&](std::size_t s, std::size_t k, double& A, double& B) {
        const QuadraticWeights& q = weights[s];
        const auto d = [&](std::size_t j) { return j == 0 ? 0.0 : history.Rise(s, j); };
        double sum = history.History(s, k);
        // The straight intervals have no parabola: their second difference taken out.
        for (std::size_t j0 : straight) {
            if (j0 >= k) break;
            sum -= (d(j0) - d(j0 - 1)) * q.c[k - j0];
        }
        B = q.w[0];
        if (isStraight[k]) {
            B = q.g[0];
            sum += q.c[0] * d(k - 1);
        }
        // The first change a jump rather than a ramp.
        if (k == 1)
            B = jump[s][1];
        else
            sum += d(1) * (jump[s][k] - q.g[k - 1]);
        A = sum - B * x[s];
    };
    history.Run([&](std::size_t k) {
        Poll(progress, static_cast<int>(k), pollEvery);
        for (std::size_t i = 0; i < count; ++i) {
            NodeRelation& n = relation[i];
            relationOf(red[i], k, n.AR, n.BR);
            relationOf(ox[i], k, n.AO, n.BO);
        }
        SolveNode(charge, relation, E[k], ohmic, flux);
        for (std::size_t i = 0; i < count; ++i) {
            const NodeRelation& n = relation[i];
            J[i][k] = flux[i];
            const double xR = (flux[i] - n.AR) / n.BR;
            history.Rise(red[i], k) = xR - x[red[i]];
            x[red[i]] = xR;
            if (ox[i] != red[i]) {
                const double xO = (flux[i] - n.AO) / n.BO;
                history.Rise(ox[i], k) = xO - x[ox[i]];
                x[ox[i]] = xO;
            }
        }
    });
    for (std::vector<double>& Ji : J) Ji[0] = Ji[1];
    return J;
}

namespace {

// w[(d * K + (a - 1)) * K + (b - 1)]: the flux at offset a of a period from a unit rise of the
// surface concentration over interval b of the period d periods earlier.
std::vector<double> PeriodicWeights(const SpeciesKernel& k, double period,
                                    const std::vector<double>& g, std::size_t periods) {
    const std::size_t K = g.size();
    std::vector<double> w(periods * K * K, 0.0);
    std::vector<double> q(K + 1);
    for (std::size_t d = 0; d < periods; ++d) {
        for (std::size_t a = 1; a <= K; ++a) {
            for (std::size_t b = 0; b <= K; ++b) {
                const double gb = b == 0 ? 0.0 : g[b - 1];
                q[b] = StepCharge(k, period * (static_cast<double>(d) + g[a - 1] - gb));
            }
            for (std::size_t b = 1; b <= K; ++b) {
                const double width = period * (g[b - 1] - (b == 1 ? 0.0 : g[b - 2]));
                w[(d * K + (a - 1)) * K + (b - 1)] = (q[b - 1] - q[b]) / width;
            }
        }
    }
    return w;
}

}  // namespace

std::vector<std::vector<double>> ConvolveFluxesPeriodic(
    const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic, double period,
    const std::vector<double>& offsets, const std::vector<double>& E, Progress* progress,
    int pollEvery) {
    CheckInputs(reactions, ohmic);
    const std::size_t K = offsets.size();
    if (K == 0 || !(period > 0.0) || offsets.back() != 1.0) throw RunError(failure::kInvalidArgument);
    for (std::size_t a = 0; a < K; ++a)
        if (!(offsets[a] > (a == 0 ? 0.0 : offsets[a - 1]))) throw RunError(failure::kInvalidArgument);
    if (E.size() < 1 || (E.size() - 1) % K != 0) throw RunError(failure::kSubscript);
    const std::size_t P = (E.size() - 1) / K;
    const std::size_t count = reactions.size();
    const std::vector<ChargeTransfer> charge = ReactionsOf(reactions);
    LockstepNodes nodes(charge, E.size(), ohmic);
    if (P == 0) return nodes.Fluxes();
    std::vector<std::vector<double>> wR(count), wO(count);
    for (std::size_t i = 0; i < count; ++i) {
        wR[i] = PeriodicWeights(reactions[i].red, period, offsets, P);
        if (!charge[i].catalytic) wO[i] = PeriodicWeights(reactions[i].ox, period, offsets, P);
    }
    for (std::size_t p = 0; p < P; ++p) {
        for (std::size_t a = 1; a <= K; ++a) {
            const std::size_t k = p * K + a;
            Poll(progress, static_cast<int>(k), pollEvery);
            for (std::size_t i = 0; i < count; ++i) {
                const SurfaceSteps& s = nodes.steps[i];
                const bool catalytic = charge[i].catalytic;
                double AO = 0.0, AR = 0.0;
                for (std::size_t q = 0; q <= p; ++q) {
                    const std::size_t last = q == p ? a - 1 : K;  // the node's own interval apart
                    const std::size_t base = ((p - q) * K + (a - 1)) * K;
                    const std::size_t first = q * K + 1;
                    for (std::size_t b = 1; b <= last; ++b)
                        AR += s.dR[first + b - 1] * wR[i][base + b - 1];
                    if (!catalytic)
                        for (std::size_t b = 1; b <= last; ++b)
                            AO += s.dO[first + b - 1] * wO[i][base + b - 1];
                }
                const std::size_t self = (a - 1) * K + (a - 1);
                const double BR = wR[i][self];
                const double BO = catalytic ? BR : wO[i][self];
                nodes.relation[i] = s.Relation(AO, BO, AR, BR);
            }
            nodes.Solve(k, E[k]);
        }
    }
    return nodes.Fluxes();
}

std::vector<double> ConvolveFluxesPeriodic(const ChargeTransfer& reaction, const SpeciesKernel& ox,
                                           const SpeciesKernel& red, double period,
                                           const std::vector<double>& offsets,
                                           const std::vector<double>& E, Progress* progress,
                                           int pollEvery) {
    return std::move(ConvolveFluxesPeriodic({{reaction, ox, red}}, {}, period, offsets, E, progress,
                                            pollEvery)[0]);
}

}  // namespace quelm
