#include "analytic/convolution.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "analytic/cylinder_kernel.h"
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
    if (k.field != DiffusionField::kPlanar && !(k.radius > 0.0))
        throw RunError(failure::kDivisionByZero);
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

// What every convolution checks first: both kernels, then the reaction.
void CheckInputs(const ChargeTransfer& r, const SpeciesKernel& ox, const SpeciesKernel& red) {
    CheckKernel(ox);
    CheckKernel(red);
    CheckReaction(r);
}

}  // namespace

std::vector<double> ConvolveFluxes(const ChargeTransfer& reaction, const SpeciesKernel& ox,
                                   const SpeciesKernel& red, const std::vector<double>& t,
                                   const std::vector<double>& E, Progress* progress,
                                   int pollEvery) {
    CheckInputs(reaction, ox, red);
    const std::size_t K = t.size();
    if (E.size() != K) throw RunError(failure::kSubscript);
    std::vector<double> J(K, 0.0);
    if (K < 2) return J;
    std::vector<double> xO(K, 0.0), xR(K, 0.0);  // O's deficit, R's excess
    for (std::size_t k = 1; k < K; ++k) {
        Poll(progress, static_cast<int>(k), pollEvery);
        const double hk = t[k] - t[k - 1];
        if (!(hk > 0.0)) throw RunError(failure::kInvalidArgument);
        // History: the slopes of the intervals before this one.
        double AO = 0.0, AR = 0.0;
        for (std::size_t j = 1; j < k; ++j) {
            const double hj = t[j] - t[j - 1];
            const double a = t[k] - t[j - 1], b = t[k] - t[j];
            AR += (xR[j] - xR[j - 1]) / hj * (StepCharge(red, a) - StepCharge(red, b));
            if (!reaction.catalytic)
                AO += (xO[j] - xO[j - 1]) / hj * (StepCharge(ox, a) - StepCharge(ox, b));
        }
        const double BR = StepCharge(red, hk) / hk;
        const double BO = StepCharge(ox, hk) / hk;
        AR -= BR * xR[k - 1];
        AO -= BO * xO[k - 1];
        J[k] = NodeFlux(reaction, E[k], AO, BO, AR, BR);
        xR[k] = (J[k] - AR) / BR;
        xO[k] = reaction.catalytic ? xR[k] : (J[k] - AO) / BO;
    }
    J[0] = J[1];
    return J;
}

namespace {

bool SameKernel(const SpeciesKernel& a, const SpeciesKernel& b) {
    return a.field == b.field && a.D == b.D && a.radius == b.radius && a.decay == b.decay;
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

    // Node k from its history sums AO, AR (every interval before its own) and its own
    // interval's weights BO, BR: the flux of NodeFlux, then the surface concentrations it
    // leaves. With r.catalytic one convolution (R's) serves both species.
    void SolveNode(const ChargeTransfer& r, double E, std::size_t k, double AO, double BO,
                   double AR, double BR) {
        AR -= BR * xR;
        AO -= BO * xO;
        J[k] = NodeFlux(r, E, AO, BO, AR, BR);
        const double xR1 = (J[k] - AR) / BR;
        const double xO1 = r.catalytic ? xR1 : (J[k] - AO) / BO;
        dR[k] = xR1 - xR;
        dO[k] = xO1 - xO;
        xR = xR1;
        xO = xO1;
    }

    std::vector<double> J, dO, dR;
    double xO = 0.0, xR = 0.0;
};

}  // namespace

std::vector<double> ConvolveFluxesUniform(const ChargeTransfer& reaction,
                                          const SpeciesKernel& ox, const SpeciesKernel& red,
                                          double h, const std::vector<double>& E,
                                          Progress* progress, int pollEvery) {
    CheckInputs(reaction, ox, red);
    if (!(h > 0.0)) throw RunError(failure::kDivisionByZero);
    const std::size_t K = E.size();
    SurfaceSteps s(K);
    if (K < 2) return s.J;
    // Two species with the same kernel carry the same flux, so O's deficit equals R's excess
    // and one convolution serves both (as in the catalytic case).
    ChargeTransfer r = reaction;
    r.catalytic = reaction.catalytic || SameKernel(ox, red);
    // rg[K - 1 - m] = g[m] = (Q((m + 1) h) - Q(m h)) / h: the flux at a node from a unit rise
    // of the surface concentration over the interval m steps before it, stored reversed so
    // the history is a dot product of two runs of memory.
    std::vector<double> rgO(K), rgR(K);
    double qO = 0.0, qR = 0.0;
    for (std::size_t m = 0; m < K; ++m) {
        const double tn = static_cast<double>(m + 1) * h;
        const double qR1 = StepCharge(red, tn);
        rgR[K - 1 - m] = (qR1 - qR) / h;
        qR = qR1;
        if (!r.catalytic) {
            const double qO1 = StepCharge(ox, tn);
            rgO[K - 1 - m] = (qO1 - qO) / h;
            qO = qO1;
        }
    }
    const double BR = rgR[K - 1];
    const double BO = r.catalytic ? BR : rgO[K - 1];
    for (std::size_t k = 1; k < K; ++k) {
        Poll(progress, static_cast<int>(k), pollEvery);
        // g[k - j] for j = 1..k-1 is rg[K - 1 - k + j].
        const std::size_t at = K - k;
        double AR = HistoryDot(&s.dR[1], &rgR[at], k - 1);
        double AO = r.catalytic ? 0.0 : HistoryDot(&s.dO[1], &rgO[at], k - 1);
        s.SolveNode(r, E[k], k, AO, BO, AR, BR);
    }
    s.J[0] = s.J[1];
    return std::move(s.J);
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

std::vector<double> ConvolveFluxesPeriodic(const ChargeTransfer& reaction,
                                           const SpeciesKernel& ox, const SpeciesKernel& red,
                                           double period, const std::vector<double>& offsets,
                                           const std::vector<double>& E, Progress* progress,
                                           int pollEvery) {
    CheckInputs(reaction, ox, red);
    const std::size_t K = offsets.size();
    if (K == 0 || !(period > 0.0) || offsets.back() != 1.0) throw RunError(failure::kInvalidArgument);
    for (std::size_t a = 0; a < K; ++a)
        if (!(offsets[a] > (a == 0 ? 0.0 : offsets[a - 1]))) throw RunError(failure::kInvalidArgument);
    if (E.size() < 1 || (E.size() - 1) % K != 0) throw RunError(failure::kSubscript);
    const std::size_t P = (E.size() - 1) / K;
    SurfaceSteps s(E.size());
    if (P == 0) return s.J;
    const std::vector<double> wR = PeriodicWeights(red, period, offsets, P);
    const std::vector<double> wO =
        reaction.catalytic ? std::vector<double>() : PeriodicWeights(ox, period, offsets, P);
    for (std::size_t p = 0; p < P; ++p) {
        for (std::size_t a = 1; a <= K; ++a) {
            const std::size_t k = p * K + a;
            Poll(progress, static_cast<int>(k), pollEvery);
            double AO = 0.0, AR = 0.0;
            for (std::size_t q = 0; q <= p; ++q) {
                const std::size_t last = q == p ? a - 1 : K;  // the node's own interval apart
                const std::size_t base = ((p - q) * K + (a - 1)) * K;
                const std::size_t first = q * K + 1;
                for (std::size_t b = 1; b <= last; ++b)
                    AR += s.dR[first + b - 1] * wR[base + b - 1];
                if (!reaction.catalytic)
                    for (std::size_t b = 1; b <= last; ++b)
                        AO += s.dO[first + b - 1] * wO[base + b - 1];
            }
            const std::size_t self = (a - 1) * K + (a - 1);
            const double BR = wR[self];
            const double BO = reaction.catalytic ? BR : wO[self];
            s.SolveNode(reaction, E[k], k, AO, BO, AR, BR);
        }
    }
    s.J[0] = s.J[1];
    return std::move(s.J);
}

}  // namespace quelm
