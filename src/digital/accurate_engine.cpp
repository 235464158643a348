#include "digital/accurate_engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "digital/time_stepping.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

constexpr int kMaxNodes = 800;
// The cached factorisations of the interior equations, one per distinct effective step: room
// for every distinct step of the finest plans (a pulse technique at step growth 1.01 has about
// 300), within the memory budget below.
constexpr int kMaxFactors = 4096;
constexpr std::size_t kFactorBudget = std::size_t{8} << 20;  // doubles: 64 MB at most
// Levich's constant of the velocity normal to a rotating disk, v = -0.51023 w^3/2 nu^-1/2 x^2
// (Levich, Physicochemical Hydrodynamics, Prentice-Hall 1962; Cochran, Proc. Cambridge
// Philos. Soc. 30 (1934) 365).
constexpr double kLevichVelocity = 0.51023;

double Finite(double value) {
    Checked(value);  // an infinity is an overflow, a NaN an invalid operation
    return value;
}

// Solves A x = b in place (A n x n, row-major with stride n) by Gaussian elimination with
// partial pivoting; b becomes x.
void SolveDense(double* A, double* b, int n) {
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(A[r * n + col]) > std::abs(A[pivot * n + col])) pivot = r;
        if (!(std::abs(A[pivot * n + col]) > 0.0)) throw RunError(failure::kSingularMatrix);
        if (pivot != col) {
            for (int c = 0; c < n; ++c) std::swap(A[col * n + c], A[pivot * n + c]);
            std::swap(b[col], b[pivot]);
        }
        const double inv = 1.0 / A[col * n + col];
        for (int r = col + 1; r < n; ++r) {
            const double m = A[r * n + col] * inv;
            if (m == 0.0) continue;
            for (int c = col; c < n; ++c) A[r * n + c] -= m * A[col * n + c];
            b[r] -= m * b[col];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double sum = b[r];
        for (int c = r + 1; c < n; ++c) sum -= A[r * n + c] * b[c];
        b[r] = sum / A[r * n + r];
    }
}

// Inverts A (n x n, row-major) into Ainv by Gauss-Jordan elimination with partial pivoting.
void InvertDense(const double* A, double* Ainv, int n) {
    double work[kMaxSpecies * kMaxSpecies];
    for (int i = 0; i < n * n; ++i) work[i] = A[i];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) Ainv[r * n + c] = r == c ? 1.0 : 0.0;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(work[r * n + col]) > std::abs(work[pivot * n + col])) pivot = r;
        if (!(std::abs(work[pivot * n + col]) > 0.0)) throw RunError(failure::kSingularMatrix);
        if (pivot != col) {
            for (int c = 0; c < n; ++c) {
                std::swap(work[col * n + c], work[pivot * n + c]);
                std::swap(Ainv[col * n + c], Ainv[pivot * n + c]);
            }
        }
        const double inv = 1.0 / work[col * n + col];
        for (int c = 0; c < n; ++c) {
            work[col * n + c] *= inv;
            Ainv[col * n + c] *= inv;
        }
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            const double m = work[r * n + col];
            if (m == 0.0) continue;
            for (int c = 0; c < n; ++c) {
                work[r * n + c] -= m * work[col * n + c];
                Ainv[r * n + c] -= m * Ainv[col * n + c];
            }
        }
    }
}

// The elimination of the interior equations for one effective step tau, from the outer
// boundary towards the electrode: c_i = P_i c_(i-1) + q_i. Schemes without chemistry keep
// scalars per node and species, the others S x S blocks per node. Arrays are node-major.
struct Factor {
    double tau = -1.0;
    // Diagonal: per [i][k] VW = V / pivot, R = tau U / pivot, P = tau L / pivot.
    // Blocks: per [i] the S x S inverse pivot W and P = W tau L. The arrays lie in the
    // run's pool of factorisations.
    double* W = nullptr;
    double* R = nullptr;  // diagonal only
    double* P = nullptr;
    double* base = nullptr;  // node-0 matrix without the electrode terms (S x S)
};

class AccurateRun {
  public:
    AccurateRun(const DigitalScheme& scheme, const PotentialProgramme& programme,
                const CurveStore& store, const DigitalAccuracy& accuracy)
        : s_(scheme), prog_(programme), acc_(accuracy) {
        // The species in solution are the profile's, numbered 0..S_-1 in the scheme's order;
        // the adsorbed ones (model/surface.h) the electrode's amounts, 0..Sa_-1.
        for (int k = 1; k <= scheme.speciesCount; ++k) {
            if (scheme.species[k].adsorbed) {
                surf_[k] = Sa_;
                surfSpecies_[Sa_++] = k;
            } else {
                sol_[k] = S_;
                solSpecies_[S_++] = k;
            }
        }
        Cmax_ = 0.0;
        for (int k = 0; k < S_; ++k) Cmax_ = std::max(Cmax_, Sol(k).C);
        // Nothing in solution (a surface couple alone): amounts on the scale of 1 mM.
        if (!(Cmax_ > 0.0)) Cmax_ = 1e-3;
        for (int k = 0; k < S_; ++k) bulk_[k] = Sol(k).C / Cmax_;
        // An amount Γ (mol/cm2) in the unit of the normalised concentrations times cm.
        gammaScale_ = Cmax_ * 1e-3;
        for (int m = 0; m < Sa_; ++m) gamma0_[m] = scheme.species[surfSpecies_[m]].C / gammaScale_;
        gammaMax_ = scheme.GammaMax / gammaScale_;
        // F/1000 x area x concentration scale: a normalised rate (cm/s) in amperes.
        IScale_ = kFaraday * 1e-3 * scheme.area * Cmax_;
        diagonal_ = !scheme.HasChemistry();
        BuildSurface();
        newton_ = scheme.secondOrderCount > 0;
        nmax_ = 1.0;
        for (int j = 1; j <= s_.chargeCount; ++j) nmax_ = std::max(nmax_, s_.charge[j].n);
        columns_ = s_.chargeCount + (s_.chargeThroughRu ? 1 : 0);
        BuildChemistry();
        BuildGrid(store);
        BuildOperator();
        AllocateWork();
    }

    StepCounters Run(CurveStore& store, Progress* progress);

  private:
    struct Rate {
        double red = 0.0;  // kred at the potential (cm/s)
        double ox = 0.0;   // kox
    };
    std::size_t At(int i, int k) const { return static_cast<std::size_t>(i) * S_ + k; }
    // Solution species k of the profile, in the scheme.
    const SchemeSpecies& Sol(int k) const { return s_.species[solSpecies_[k]]; }
    void BuildChemistry();
    void BuildSurface();
    void BuildGrid(const CurveStore& store);
    void BuildOperator();
    void AllocateWork();
    std::size_t PerFactor() const;
    void SizeFactor(Factor& f);
    const Factor& FactorFor(double tau);
    void Factorise(double tau, Factor& f, const double* chemBlocks);
    void ResetProfile();
    // One step of length dt ending at the applied potential Eapp.
    void Step(double dt, double Eapp);
    void SolveStep(const Factor& f, double b1, double b2, double Eapp);
    void ForwardSweep(const Factor& f, double b1, double b2, double* qNext);
    void BackSweep(const Factor& f);
    void ForwardSweep2(const Factor& f, double b1, double b2, double* qNext);
    void BackSweep2(const Factor& f);
    void SolveNewton(double tau, double Eapp);
    void SolveElectrode(const double* base, const double* rhs0, double tau, double Eapp);
    void Rates(double E, Rate* rates);
    // The electrode-node concentrations c0 and the current of every reaction (A) at the
    // rates of one potential; returns the total current.
    double SolveAt(const Rate* rates, double tau, const double* base, const double* rhs0,
                   double* c0, double* currents, double* gamma, double* fluxes) const;
    void RunStage(const PotentialStage& stage);

    const DigitalScheme& s_;
    const PotentialProgramme& prog_;
    const DigitalAccuracy& acc_;
    int S_ = 0;   // species in solution
    int Sa_ = 0;  // species on the surface
    // Scheme species -> profile or surface index (-1: the other kind), and back.
    std::array<int, kMaxSpecies + 1> sol_ = MinusOnes(), surf_ = MinusOnes();
    std::array<int, kMaxSpecies> solSpecies_{}, surfSpecies_{};
    static std::array<int, kMaxSpecies + 1> MinusOnes() {
        std::array<int, kMaxSpecies + 1> a{};
        a.fill(-1);
        return a;
    }
    // The electrode's unknowns beside the node-0 concentrations (the scheme's charge
    // reactions index both kinds): per reaction whether it is a surface couple and its two
    // unknowns' columns in the electrode system.
    std::array<bool, kMaxCharge + 1> surfaceCouple_{};
    std::array<int, kMaxCharge + 1> oxCol_{}, redCol_{};
    // Adsorptions X = Y(ads): solution index, surface index, kads in normalised units, kdes.
    struct Adsorption {
        int sol = 0;
        int surf = 0;
        double kads = 0.0;
        double kdes = 0.0;
    };
    std::array<Adsorption, kMaxChem + 1> ads_{};
    int nAds_ = 0;
    // First-order chemistry on the surface, dΓ/dt = Ks Γ (1/s).
    std::array<double, kMaxSpecies * kMaxSpecies> Ks_{};
    double gammaScale_ = 1.0;  // mol/cm2 per normalised amount
    double gammaMax_ = 0.0;    // Γmax, normalised
    std::array<double, kMaxSpecies> gamma0_{}, gamma_{}, gammaPrev_{}, gammaNew_{}, gammaRhs_{};
    // The adsorption fluxes of the last solution (normalised), the Newton iterate's start.
    std::array<double, kMaxChem + 1> adsFlux_{};

    double Cmax_ = 0.0;
    double IScale_ = 0.0;
    double nmax_ = 1.0;
    bool diagonal_ = true;
    bool newton_ = false;
    std::array<double, kMaxSpecies> bulk_{};

    // First-order chemistry as one S x S matrix K (dc/dt = K c), and the second-order rate
    // constants in normalised units.
    std::array<double, kMaxSpecies * kMaxSpecies> K1_{};
    std::array<double, kMaxChem2 + 1> kf2_{}, kb2_{};

    // Grid: nodes 0..M; unknowns 0..last_ (last_ = M for a closed layer, else M - 1 with the
    // bulk at node M).
    int M_ = 0;
    int last_ = 0;
    bool closed_ = false;
    std::vector<double> x_, V_;
    // Operator per node i and species k: V dc/dt = L c(i-1) + G c(i) + U c(i+1).
    std::vector<double> L_, G_, U_;

    StepMatrixCache<Factor> factors_;
    // The storage of every factorisation, reserved at the start so that no step allocates.
    std::vector<double> pool_;
    std::size_t perArray_ = 0;
    int maxFactors_ = 0;
    // The sub-steps after a jump of the last few distinct stages (a differential pulse
    // alternates two stage lengths), the least recently used made anew.
    struct Plan {
        ExpandingSteps steps;
        double length = -1.0;
        int count = 0;
        double growth = 0.0;
        unsigned long used = 0;
    };
    // growth 0: `count` even steps.
    const ExpandingSteps& PlanFor(double length, int count, double growth);
    std::array<Plan, 4> plans_{};
    unsigned long planClock_ = 0;
    StepCounters counters_;
    Factor scratch_;  // Newton passes: refactorised at every pass

    // Profiles: the present, the previous and the next step; right sides.
    std::vector<double> c_, cPrev_, cNew_, rhs_, q_, plain_, lin_, chemBlocks_;
    bool history_ = false;
    double dtPrev_ = 0.0;
    double Eactual_ = 0.0;
    bool haveE_ = false;
    // Per reaction, at the last step (A); after them, with the layer charged through Ru, the
    // charging current.
    std::array<double, kMaxCharge + 2> current_{};
    int columns_ = 0;  // the reactions, and the charging current's column when it has one
    // The step's time scheme for the double layer's charge (tau = dt / a0, b2 = a2 / a0) and
    // the electrode potential at the end of the last two steps.
    double stepTau_ = 0.0;
    // The ramp rate of the last sweep stage (V/s), and the next step while the steps grow
    // after a change of it (0: none).
    double lastSlope_ = 0.0;
    double rcStep_ = 0.0;
    double stepB2_ = 0.0;
    std::array<double, 2> Eold_{};
    // The layer's charge (C) gained from Eb to Ea, A x the integral of Cd(E) dE.
    double LayerCharge(double Ea, double Eb) const;
    // The charging current (reduction positive) if the step ends at E.
    double ChargingAt(double E) const;
    // The rates of the last potential asked for.
    std::array<Rate, kMaxCharge + 1> rates_{};
    double ratesE_ = 0.0;
    bool haveRates_ = false;
    // Per reaction, the stage's sampled current: its end, or the mean of its samples.
    std::array<double, kMaxCharge + 2> sampled_{};
};

void AccurateRun::BuildChemistry() {
    const int S = S_;
    for (int r = 1; r <= s_.firstOrderCount; ++r) {
        const FirstOrderReaction& c = s_.firstOrder[r];
        if (c.kind != FirstOrderKind::kSolution) continue;
        const int x = sol_[c.x];
        const int y = sol_[c.y];
        // X = Y: rate kf cX - kb cY, taken from X and given to Y.
        K1_[x * S + x] -= c.kf;
        K1_[x * S + y] += c.kb;
        K1_[y * S + x] += c.kf;
        K1_[y * S + y] -= c.kb;
    }
    for (int j = 1; j <= s_.secondOrderCount; ++j) {
        kf2_[j] = s_.secondOrder[j].kf * Cmax_;
        kb2_[j] = s_.secondOrder[j].kb * Cmax_;
    }
}

void AccurateRun::BuildSurface() {
    const int Sa = Sa_;
    for (int r = 1; r <= s_.firstOrderCount; ++r) {
        const FirstOrderReaction& c = s_.firstOrder[r];
        if (c.kind == FirstOrderKind::kSurface) {
            const int x = surf_[c.x];
            const int y = surf_[c.y];
            Ks_[x * Sa + x] -= c.kf;
            Ks_[x * Sa + y] += c.kb;
            Ks_[y * Sa + x] += c.kf;
            Ks_[y * Sa + y] -= c.kb;
        } else if (c.kind == FirstOrderKind::kAdsorption) {
            // kads c Γ with c in mol/cm3 = (Cmax 1e-3) c_n: normalised, kads Cmax 1e-3.
            ads_[nAds_++] = {sol_[c.x], surf_[c.y], c.kf * gammaScale_, c.kb};
        }
    }
    // Columns of the electrode system: c0 (S), Γ (Sa), then the reactions' rates and the
    // adsorption fluxes.
    for (int j = 1; j <= s_.chargeCount; ++j) {
        const ElectrodeReaction& r = s_.charge[j];
        surfaceCouple_[j] = r.surface;
        oxCol_[j] = r.surface ? S_ + surf_[r.ox] : sol_[r.ox];
        redCol_[j] = r.surface ? S_ + surf_[r.red] : sol_[r.red];
    }
}

void AccurateRun::BuildGrid(const CurveStore& store) {
    // Without species in solution the grid carries nothing; it is laid out for a typical D.
    double Dmin = S_ > 0 ? Sol(0).D : 1e-5;
    double Dmax = Dmin;
    for (int k = 1; k < S_; ++k) {
        Dmin = std::min(Dmin, Sol(k).D);
        Dmax = std::max(Dmax, Sol(k).D);
    }
    double nmax = 1.0;
    for (int j = 1; j <= s_.chargeCount; ++j) nmax = std::max(nmax, s_.charge[j].n);
    const int NP = std::max(store.NP, 1);

    // The shortest time the current must follow, and the length of the whole run.
    double tShort = prog_.td;
    double tRun = prog_.td;
    switch (prog_.technique) {
        case TechniqueId::kSweep: {
            // The sweep's own time scale RT / (n F v); a staircase's steps are shorter still
            // at small steps, and each starts a transient.
            const double v = std::abs(prog_.Estep) / prog_.td;
            tShort = 1.0 / (nmax * s_.f * v);
            if (prog_.staircase) tShort = std::min(tShort, prog_.td);
            tRun = NP * prog_.td;
            break;
        }
        case TechniqueId::kDc:
            tShort = prog_.td;
            tRun = prog_.renewedElectrode ? prog_.td : NP * prog_.td;
            break;
        case TechniqueId::kNormalPulse:
            tShort = prog_.tp;
            tRun = prog_.tp;
            break;
        case TechniqueId::kDifferentialPulse:
            tShort = std::min(prog_.tp, prog_.td - prog_.tp);
            tRun = prog_.renewedElectrode ? prog_.td : NP * prog_.td;
            break;
        case TechniqueId::kSquareWave:
            tShort = prog_.tp;
            tRun = 2.0 * NP * prog_.tp;
            break;
        default:
            break;
    }
    double h0 = acc_.firstBox * std::sqrt(Dmin * tShort);
    // The reaction layer sqrt(D / k) of the fastest reaction (Britz 2005, ch. 9).
    double kFast = 0.0;
    for (int r = 1; r <= s_.firstOrderCount; ++r)
        if (s_.firstOrder[r].kind == FirstOrderKind::kSolution)
            kFast = std::max(kFast, s_.firstOrder[r].kf + s_.firstOrder[r].kb);
    for (int j = 1; j <= s_.secondOrderCount; ++j) kFast = std::max(kFast, kf2_[j] + kb2_[j]);
    if (kFast > 0.0) h0 = std::min(h0, 0.5 * acc_.firstBox * std::sqrt(Dmin / kFast));
    double X = acc_.extent * std::sqrt(Dmax * tRun);
    const ElectrodeId g = s_.geometry;
    if (GeometryOf(g).radial) h0 = std::min(h0, 0.05 * s_.radius);
    double hMax = X;
    if (g == ElectrodeId::kRotatingDisk) {
        // The steady diffusion layer (3 D / B)^1/3 (Levich 1962); beyond four of them the
        // solution is the bulk.
        const double B = kLevichVelocity * std::pow(s_.rotation, 1.5) / std::sqrt(s_.viscosity);
        const double layer = std::cbrt(3.0 * Dmax / B);
        X = std::min(X, 4.0 * layer);
        h0 = std::min(h0, 0.02 * std::cbrt(3.0 * Dmin / B));
        // Boxes short enough for central differences (cell Peclet number below 2).
        hMax = 2.0 * Dmin / (B * X * X);
    }
    if (g == ElectrodeId::kThinFilm && s_.length <= X) {
        closed_ = true;
        X = s_.length;
        h0 = std::min(h0, X / 40.0);
    }

    double gamma = acc_.gridExpansion;
    const double near = acc_.nearRegion * std::sqrt(Dmax * tShort);
    std::vector<double> h;
    for (int attempt = 0;; ++attempt) {
        h.clear();
        double sum = 0.0;
        double width = h0;
        while (sum < X) {
            const double w = std::min(width, std::max(hMax, h0));
            h.push_back(w);
            sum += w;
            // Beyond a few diffusion lengths of the shortest time the profile is smooth and
            // its errors reach the electrode damped: the boxes widen faster there. The ratio
            // rises linearly with the distance, so every box moves continuously with D, k or
            // r (a fit's differences see no jump); only the outermost node comes or goes.
            const double far = std::clamp((sum - near) / near, 0.0, 1.0);
            width *= gamma + (std::max(gamma, acc_.farExpansion) - gamma) * far;
            if (static_cast<int>(h.size()) > kMaxNodes) break;
        }
        if (static_cast<int>(h.size()) <= kMaxNodes - 1) break;
        // Too many boxes: widen faster rather than fail.
        hMax = std::max(hMax, X / (0.5 * kMaxNodes));
        gamma = 1.0 + 1.5 * (gamma - 1.0);
        if (attempt > 20) throw RunError(failure::kGridTooLarge);
    }
    if (closed_) {
        // The last node sits on the closed wall.
        double sum = 0.0;
        for (double w : h) sum += w;
        for (double& w : h) w *= X / sum;
    }
    M_ = static_cast<int>(h.size());
    last_ = closed_ ? M_ : M_ - 1;
    x_.assign(M_ + 1, 0.0);
    for (int i = 1; i <= M_; ++i) x_[i] = x_[i - 1] + h[i - 1];
}

void AccurateRun::BuildOperator() {
    const int nodes = M_ + 1;
    const ElectrodeId g = s_.geometry;
    const int power = GeometryOf(g).radialPower;  // face area ~ r^power
    const double r0 = s_.radius;
    // Face area and volume per unit electrode area: (r / r0)^p and its integral.
    auto area = [&](double x) { return power == 0 ? 1.0 : std::pow((r0 + x) / r0, power); };
    auto volume = [&](double a, double b) {
        if (power == 0) return b - a;
        const double p1 = power + 1.0;
        return r0 / p1 * (std::pow((r0 + b) / r0, p1) - std::pow((r0 + a) / r0, p1));
    };
    V_.assign(nodes, 0.0);
    for (int i = 0; i <= M_; ++i) {
        const double lo = i == 0 ? 0.0 : 0.5 * (x_[i - 1] + x_[i]);
        const double hi = i == M_ ? x_[M_] : 0.5 * (x_[i] + x_[i + 1]);
        V_[i] = volume(lo, hi);
    }
    L_.assign(At(nodes, 0), 0.0);
    G_.assign(L_.size(), 0.0);
    U_.assign(L_.size(), 0.0);
    const bool rotating = g == ElectrodeId::kRotatingDisk;
    const double B =
        rotating ? kLevichVelocity * std::pow(s_.rotation, 1.5) / std::sqrt(s_.viscosity) : 0.0;
    for (int i = 0; i <= M_; ++i) {
        for (int k = 0; k < S_; ++k) {
            const double D = Sol(k).D;
            const std::size_t at = At(i, k);
            if (i > 0) L_[at] = D * area(0.5 * (x_[i - 1] + x_[i])) / (x_[i] - x_[i - 1]);
            if (i < M_) U_[at] = D * area(0.5 * (x_[i] + x_[i + 1])) / (x_[i + 1] - x_[i]);
            G_[at] = -(L_[at] + U_[at]);
            if (rotating && i > 0 && i < M_) {
                // -v dc/dx with v = -B x^2 towards the electrode: central differences on the
                // uneven grid, upwind (from the bulk side) where they would lose the sign.
                const double hm = x_[i] - x_[i - 1];
                const double hp = x_[i + 1] - x_[i];
                const double w = V_[i] * B * x_[i] * x_[i];
                const double am = -hp / (hm * (hm + hp));
                const double a0 = (hp - hm) / (hp * hm);
                const double ap = hm / (hp * (hm + hp));
                if (L_[at] + w * am >= 0.0) {
                    L_[at] += w * am;
                    G_[at] += w * a0;
                    U_[at] += w * ap;
                } else {
                    U_[at] += w / hp;
                    G_[at] -= w / hp;
                }
            }
        }
    }
}

void AccurateRun::AllocateWork() {
    const std::size_t n = At(M_ + 1, 0);
    c_.assign(n, 0.0);
    cPrev_.assign(n, 0.0);
    cNew_.assign(n, 0.0);
    rhs_.assign(n, 0.0);
    q_.assign(n, 0.0);
    const std::size_t SS = static_cast<std::size_t>(S_) * S_;
    if (newton_) {
        lin_.assign(n, 0.0);
        plain_.assign(n, 0.0);
        chemBlocks_.assign(SS * (M_ + 1), 0.0);
    }
    perArray_ = diagonal_ ? n : SS * (M_ + 1);
    // The pool of factorisations fills as distinct steps appear (a run has a few dozen to a
    // few hundred); the Newton path refactorises at every pass into the scratch one.
    maxFactors_ = newton_ ? 0
                          : static_cast<int>(std::clamp<std::size_t>(
                                kFactorBudget / (3 * std::max<std::size_t>(perArray_, 1)), 2,
                                static_cast<std::size_t>(kMaxFactors)));
    factors_.SetCapacity(static_cast<std::size_t>(maxFactors_));
    const auto planned = static_cast<std::size_t>(std::max(
        {ExpandingStepCount(acc_.stepGrowth, acc_.firstStepFraction),
         ExpandingStepCount(acc_.sweepStartGrowth, acc_.firstStepFraction), acc_.evenSteps}));
    for (Plan& plan : plans_) {
        plan.steps.sizes.reserve(planned);
        plan.steps.ends.reserve(planned);
    }
    // Reserved, not filled: only the pages of the factorisations a run makes are touched.
    pool_.reserve(static_cast<std::size_t>(maxFactors_ + 1) * PerFactor());
    SizeFactor(scratch_);
}

std::size_t AccurateRun::PerFactor() const {
    return (diagonal_ ? 3 : 2) * perArray_ + static_cast<std::size_t>(S_) * S_;
}

// Takes the next factorisation's arrays from the pool; never reallocates it.
void AccurateRun::SizeFactor(Factor& f) {
    const std::size_t at = pool_.size();
    pool_.resize(at + PerFactor(), 0.0);
    double* next = pool_.data() + at;
    f.W = next;
    next += perArray_;
    if (diagonal_) {
        f.R = next;
        next += perArray_;
    }
    f.P = next;
    next += perArray_;
    f.base = next;
}

const Factor& AccurateRun::FactorFor(double tau) {
    // Steps that differ only by rounding (a sweep's time per point from its potentials)
    // share a factorisation, and the step then uses the cached tau throughout.
    return factors_.For(
        tau, [this](Factor& f) { SizeFactor(f); },
        [this](Factor& f, double key) { Factorise(key, f, nullptr); });
}

// chemBlocks: per node the S x S chemistry matrix (dc/dt = K c + ...), or null for K1_.
void AccurateRun::Factorise(double tau, Factor& f, const double* chemBlocks) {
    const int S = S_;
    f.tau = tau;
    std::fill_n(f.base, S * S, 0.0);
    if (diagonal_) {
        for (int k = 0; k < S; ++k) {
            double pNext = 0.0;
            for (int i = last_; i >= 1; --i) {
                const std::size_t at = At(i, k);
                const double u = i == last_ && !closed_ ? 0.0 : tau * U_[at];
                const double w = 1.0 / (V_[i] - tau * G_[at] - u * pNext);
                f.W[at] = V_[i] * w;
                f.R[at] = tau * U_[at] * w;
                f.P[at] = tau * L_[at] * w;
                pNext = f.P[at];
            }
            f.base[k * S + k] = V_[0] - tau * G_[At(0, k)] - tau * U_[At(0, k)] * pNext;
        }
        return;
    }
    const int SS = S * S;
    double T[kMaxSpecies * kMaxSpecies];
    const double* Pnext = nullptr;
    for (int i = last_; i >= 0; --i) {
        const double* K = chemBlocks ? chemBlocks + static_cast<std::size_t>(i) * SS : K1_.data();
        for (int a = 0; a < S; ++a) {
            for (int b = 0; b < S; ++b) T[a * S + b] = -tau * V_[i] * K[a * S + b];
            const std::size_t at = At(i, a);
            T[a * S + a] += V_[i] - tau * G_[at];
            if (Pnext) {
                const double u = tau * U_[at];
                for (int b = 0; b < S; ++b) T[a * S + b] -= u * Pnext[a * S + b];
            }
        }
        if (i == 0) {
            for (int a = 0; a < SS; ++a) f.base[a] = T[a];
            break;
        }
        double* W = &f.W[static_cast<std::size_t>(i) * SS];
        double* P = &f.P[static_cast<std::size_t>(i) * SS];
        InvertDense(T, W, S);
        for (int a = 0; a < S; ++a)
            for (int b = 0; b < S; ++b) P[a * S + b] = W[a * S + b] * tau * L_[At(i, b)];
        Pnext = P;
    }
}

void AccurateRun::ResetProfile() {
    for (int i = 0; i <= M_; ++i)
        for (int k = 0; k < S_; ++k) c_[At(i, k)] = bulk_[k];
    gamma_ = gamma0_;
    gammaPrev_ = gamma0_;
    adsFlux_.fill(0.0);
    history_ = false;
}

void AccurateRun::Rates(double E, Rate* rates) {
    // The sub-steps of a pulse or a hold all ask for the rates of one potential.
    if (haveRates_ && E == ratesE_) {
        for (int j = 1; j <= s_.chargeCount; ++j) rates[j] = rates_[j];
        return;
    }
    for (int j = 1; j <= s_.chargeCount; ++j) {
        const ElectrodeReaction& r = s_.charge[j];
        const double eta = r.n * s_.f * (E - r.E0);
        rates[j].red = Finite(r.ks * std::exp(-r.alpha * eta));
        rates[j].ox = Finite(r.ks * std::exp((1.0 - r.alpha) * eta));
        rates_[j] = rates[j];
    }
    ratesE_ = E;
    haveRates_ = true;
}

// The electrode node and the reaction rates together: the balance of every species,
// base c0 + tau N r = rhs0 (N: +1 for the oxidised form of a reaction, -1 for its reduced
// form), and the Butler-Volmer rows r_j = kred c_ox - kox c_red scaled by the larger rate.
// Solving for r beside c0 keeps the current exact when kred and kox are far larger than the
// rate itself (a reversible couple), where kred c_ox - kox c_red would cancel.
//
// Species on the surface join as unknowns of their own: Γ - tau (Ks Γ - N r + J) = rhs, the
// amounts' BDF balance with the surface couples' rates, the surface chemistry and the
// adsorption fluxes J, which the solution species give up at x = 0 (base c0 + tau J). Each
// J has the row J = kads c (Γmax - Γtot) exp(g θ) - kdes Γ exp(-g θ) (model/surface.h),
// linearised about the last iterate (Newton); without adsorptions the system is linear and
// one solution is exact.
double AccurateRun::SolveAt(const Rate* rates, double tau, const double* base, const double* rhs0,
                            double* c0, double* r, double* g, double* J) const {
    constexpr int kMaxUnknowns = kMaxSpecies + kMaxCharge + kMaxChem;
    const int S = S_;
    const int Sa = Sa_;
    const int NC = s_.chargeCount;
    const int n = S + Sa + NC + nAds_;
    // The Newton iterate: the last step's values.
    double cs[kMaxSpecies] = {};
    double gs[kMaxSpecies] = {};
    for (int a = 0; a < S; ++a) cs[a] = c_[a];
    for (int m = 0; m < Sa; ++m) gs[m] = gamma_[m];
    double x[kMaxUnknowns];
    for (int pass = 0;; ++pass) {
        double A[kMaxUnknowns * kMaxUnknowns] = {};
        for (int a = 0; a < S; ++a) {
            for (int b = 0; b < S; ++b) A[a * n + b] = base[a * S + b];
            x[a] = rhs0[a];
        }
        for (int m = 0; m < Sa; ++m) {
            const int row = S + m;
            for (int b = 0; b < Sa; ++b) A[row * n + S + b] = -tau * Ks_[m * Sa + b];
            A[row * n + row] += 1.0;
            x[row] = gammaRhs_[m];
        }
        for (int j = 1; j <= NC; ++j) {
            const int ox = oxCol_[j];
            const int red = redCol_[j];
            const int col = S + Sa + j - 1;
            A[ox * n + col] += tau;
            A[red * n + col] -= tau;
            const double scale = std::max({1.0, rates[j].red, rates[j].ox});
            A[col * n + ox] = -rates[j].red / scale;
            A[col * n + red] = rates[j].ox / scale;
            A[col * n + col] = 1.0 / scale;
            x[col] = 0.0;
        }
        for (int q = 0; q < nAds_; ++q) {
            const Adsorption& ad = ads_[q];
            const int col = S + Sa + NC + q;
            const int sc = ad.sol;
            const int gc = S + ad.surf;
            A[sc * n + col] += tau;  // taken from the solution at x = 0
            A[gc * n + col] -= tau;  // given to the surface
            double total = 0.0;
            for (int m = 0; m < Sa; ++m) total += gs[m];
            const double theta = total / gammaMax_;
            const double up = Finite(std::exp(s_.frumkinG * theta));
            const double down = 1.0 / up;
            const double free = gammaMax_ - total;
            const double c = cs[sc];
            const double gy = gs[ad.surf];
            const double rate = ad.kads * c * free * up - ad.kdes * gy * down;
            // d rate / d c, d rate / d Γ_m (every amount fills the surface), d / d Γ_y.
            const double dc = ad.kads * free * up;
            const double dTotal = ad.kads * c * up * (-1.0 + free * s_.frumkinG / gammaMax_) +
                                  ad.kdes * gy * down * s_.frumkinG / gammaMax_;
            const double dOwn = -ad.kdes * down;
            const double scale = std::max({1.0, dc, std::abs(dTotal), std::abs(dOwn)});
            double constant = rate - dc * c;
            A[col * n + sc] = -dc / scale;
            for (int m = 0; m < Sa; ++m) {
                const double d = dTotal + (m == ad.surf ? dOwn : 0.0);
                A[col * n + S + m] = -d / scale;
                constant -= d * gs[m];
            }
            A[col * n + col] = 1.0 / scale;
            x[col] = constant / scale;
        }
        SolveDense(A, x, n);
        if (nAds_ == 0) break;
        double change = 0.0;
        for (int a = 0; a < S; ++a) change = std::max(change, std::abs(x[a] - cs[a]));
        for (int m = 0; m < Sa; ++m)
            change = std::max(change, std::abs(x[S + m] - gs[m]) / gammaMax_);
        for (int a = 0; a < S; ++a) cs[a] = x[a];
        for (int m = 0; m < Sa; ++m) gs[m] = x[S + m];
        if (change <= 1e-13) break;
        if (pass >= 50) throw RunError("the adsorption at the electrode did not converge");
    }
    double total = 0.0;
    for (int a = 0; a < S; ++a) c0[a] = x[a];
    for (int m = 0; m < Sa; ++m) g[m] = x[S + m];
    for (int j = 1; j <= NC; ++j) {
        r[j] = Finite(IScale_ * s_.charge[j].n * x[S + Sa + j - 1]);
        total += r[j];
    }
    for (int q = 0; q < nAds_; ++q) J[q] = x[S + Sa + NC + q];
    return total;
}

// The electrode node: (base + tau R(E)) c0 = rhs0, with E = Eapp + Ru I(E) when there is an
// ohmic drop. g(E) = E - Eapp - Ru I(E) rises with E at least as fast as E (the reduction
// current falls as E rises), so the root lies between E and E - g(E): a safeguarded secant
// search inside that bracket always converges.
void AccurateRun::SolveElectrode(const double* base, const double* rhs0, double tau, double Eapp) {
    const int S = S_;
    double c0[kMaxSpecies];
    double g[kMaxSpecies];
    double J[kMaxChem + 1];
    Rate rates[kMaxCharge + 1];
    std::array<double, kMaxCharge + 1> currents{};
    auto solveAt = [&](double E) {
        Rates(E, rates);
        return SolveAt(rates, tau, base, rhs0, c0, currents.data(), g, J);
    };
    double E = Eapp;
    const bool charging = s_.chargeThroughRu;
    if (s_.Ru > 0.0 && (s_.chargeCount > 0 || charging)) {
        const double start = haveE_ ? Eactual_ : Eapp;
        // The double layer shares the drop: g(E) = E - Eapp - Ru (I_F(E) + I_C(E)), with
        // I_C = -A Cd(E) dE/dt by the step's own backward differences, still rising with E
        // (dI_C/dE = -A Cd / tau), so the same bracket holds.
        auto gOf = [&](double e) {
            return e - Eapp - s_.Ru * (solveAt(e) + (charging ? ChargingAt(e) : 0.0));
        };
        double a = start;
        double ga = gOf(a);
        double b = a - ga;
        double gb = ga == 0.0 ? 0.0 : gOf(b);
        // Illinois false position (Dowell and Jarratt, BIT 11 (1971) 168).
        int side = 0;
        for (int it = 0; it < 200 && ga != 0.0 && gb != 0.0; ++it) {
            if ((ga > 0.0) == (gb > 0.0)) {
                // Rounding left both ends on one side: move on from the end nearer the root.
                const double next = b - gb;
                a = b;
                ga = gb;
                b = next;
                gb = gOf(b);
                continue;
            }
            if (std::abs(b - a) <= 1e-14 + 1e-13 * std::abs(b)) break;
            double m = b - gb * (b - a) / (gb - ga);
            if (!(m > std::min(a, b) && m < std::max(a, b))) m = 0.5 * (a + b);
            const double gm = gOf(m);
            if (gm == 0.0) {
                a = b = m;
                ga = gb = 0.0;
                break;
            }
            if ((gm > 0.0) == (gb > 0.0)) {
                b = m;
                gb = gm;
                if (side == -1) ga *= 0.5;
                side = -1;
            } else {
                a = b;
                ga = gb;
                b = m;
                gb = gm;
                side = +1;
            }
        }
        E = std::abs(ga) < std::abs(gb) ? a : b;
        Finite(E);
        Eactual_ = E;
        haveE_ = true;
    }
    solveAt(E);
    for (int j = 1; j <= s_.chargeCount; ++j) current_[j] = currents[j];
    if (charging) current_[s_.chargeCount + 1] = ChargingAt(E);
    for (int k = 0; k < S; ++k) cNew_[k] = c0[k];
    for (int m = 0; m < Sa_; ++m) gammaNew_[m] = g[m];
    for (int q = 0; q < nAds_; ++q) adsFlux_[q] = J[q];
    Eactual_ = E;
    haveE_ = true;
}

// The sweeps of the schemes without chemistry, for any number of species.
void AccurateRun::ForwardSweep(const Factor& f, double b1, double b2, double* qNext) {
    const int S = S_;
    double carry[kMaxSpecies];
    for (int k = 0; k < S; ++k) carry[k] = qNext[k];
    const double* W = f.W;
    const double* R = f.R;
    const double* c = c_.data();
    const double* cp = cPrev_.data();
    double* q = q_.data();
    for (int i = last_; i >= 1; --i) {
        const std::size_t at = At(i, 0);
        for (int k = 0; k < S; ++k) {
            carry[k] = W[at + k] * (b1 * c[at + k] - b2 * cp[at + k]) + R[at + k] * carry[k];
            q[at + k] = carry[k];
        }
    }
    for (int k = 0; k < S; ++k) qNext[k] = carry[k];
}

void AccurateRun::BackSweep(const Factor& f) {
    const int S = S_;
    double prev[kMaxSpecies];
    for (int k = 0; k < S; ++k) prev[k] = cNew_[k];
    const double* P = f.P;
    const double* q = q_.data();
    double* c = cNew_.data();
    for (int i = 1; i <= last_; ++i) {
        const std::size_t at = At(i, 0);
        for (int k = 0; k < S; ++k) {
            prev[k] = P[at + k] * prev[k] + q[at + k];
            c[at + k] = prev[k];
        }
    }
}

// The common one-couple scheme: the two recursions' running values in named locals, which
// the compiler keeps in registers (an array of them it spills to the stack at every node,
// behind the stores to q that it cannot prove apart from it). The same operations in the
// same order as the general sweeps, so the curves are the same bit for bit.
void AccurateRun::ForwardSweep2(const Factor& f, double b1, double b2, double* qNext) {
    double carry0 = qNext[0];
    double carry1 = qNext[1];
    const double* __restrict W = f.W;
    const double* __restrict R = f.R;
    const double* __restrict c = c_.data();
    const double* __restrict cp = cPrev_.data();
    double* __restrict q = q_.data();
    for (int i = last_; i >= 1; --i) {
        const std::size_t at = static_cast<std::size_t>(i) * 2;
        carry0 = W[at] * (b1 * c[at] - b2 * cp[at]) + R[at] * carry0;
        carry1 = W[at + 1] * (b1 * c[at + 1] - b2 * cp[at + 1]) + R[at + 1] * carry1;
        q[at] = carry0;
        q[at + 1] = carry1;
    }
    qNext[0] = carry0;
    qNext[1] = carry1;
}

void AccurateRun::BackSweep2(const Factor& f) {
    double* __restrict c = cNew_.data();
    double prev0 = c[0];
    double prev1 = c[1];
    const double* __restrict P = f.P;
    const double* __restrict q = q_.data();
    for (int i = 1; i <= last_; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 2;
        prev0 = P[at] * prev0 + q[at];
        prev1 = P[at + 1] * prev1 + q[at + 1];
        c[at] = prev0;
        c[at + 1] = prev1;
    }
}

// b1, b2: the old profiles' weights of the time scheme, V (b1 c(n) - b2 c(n-1)) the right side.
void AccurateRun::SolveStep(const Factor& f, double b1, double b2, double Eapp) {
    const int S = S_;
    const double tau = f.tau;
    double rhs0[kMaxSpecies];
    if (diagonal_) {
        // q_i = W_i (b1 c_i - b2 c'_i) + R_i q_(i+1): the species' recursions side by side.
        double qNext[kMaxSpecies];
        for (int k = 0; k < S; ++k) qNext[k] = closed_ ? 0.0 : bulk_[k];
        if (S == 2) {
            ForwardSweep2(f, b1, b2, qNext);
        } else {
            ForwardSweep(f, b1, b2, qNext);
        }
        for (int k = 0; k < S; ++k)
            rhs0[k] = V_[0] * (b1 * c_[k] - b2 * cPrev_[k]) + tau * U_[k] * qNext[k];
    } else {
        const int SS = S * S;
        double v[kMaxSpecies];
        for (int i = last_; i >= 1; --i) {
            for (int a = 0; a < S; ++a) {
                const std::size_t at = At(i, a);
                const double next = i == last_ ? (closed_ ? 0.0 : bulk_[a]) : q_[At(i + 1, a)];
                v[a] = rhs_[at] + tau * U_[at] * next;
            }
            const double* W = &f.W[static_cast<std::size_t>(i) * SS];
            for (int a = 0; a < S; ++a) {
                double sum = 0.0;
                for (int b = 0; b < S; ++b) sum += W[a * S + b] * v[b];
                q_[At(i, a)] = sum;
            }
        }
        for (int a = 0; a < S; ++a) {
            const double next = last_ >= 1 ? q_[At(1, a)] : bulk_[a];
            rhs0[a] = rhs_[a] + tau * U_[a] * next;
        }
    }
    SolveElectrode(f.base, rhs0, tau, Eapp);

    // Back substitution outwards.
    if (diagonal_) {
        if (S == 2) {
            BackSweep2(f);
        } else {
            BackSweep(f);
        }
    } else {
        const int SS = S * S;
        for (int i = 1; i <= last_; ++i) {
            const double* P = &f.P[static_cast<std::size_t>(i) * SS];
            for (int a = 0; a < S; ++a) {
                double sum = q_[At(i, a)];
                for (int b = 0; b < S; ++b) sum += P[a * S + b] * cNew_[At(i - 1, b)];
                cNew_[At(i, a)] = sum;
            }
        }
    }
    if (!closed_)
        for (int k = 0; k < S; ++k) cNew_[At(M_, k)] = bulk_[k];
}

// Newton passes on the second-order terms: rate(c) = rate(c*) + grad rate . (c - c*) about
// the last pass's profile c* (kept non-negative), until the profile changes by less than
// 1e-11 of its largest value (normalised by the largest initial concentration).
void AccurateRun::SolveNewton(double tau, double Eapp) {
    const int S = S_;
    const int SS = S * S;
    const std::size_t n = At(M_ + 1, 0);
    for (std::size_t at = 0; at < n; ++at) lin_[at] = c_[at];
    // The plain right side of the time scheme, kept while the passes add their terms.
    std::vector<double>& plain = plain_;
    for (std::size_t at = 0; at < n; ++at) plain[at] = rhs_[at];
    for (int pass = 0; pass < 30; ++pass) {
        for (int i = 0; i <= M_; ++i) {
            double* K = &chemBlocks_[static_cast<std::size_t>(i) * SS];
            for (int a = 0; a < SS; ++a) K[a] = K1_[a];
            double cs[kMaxSpecies];
            for (int b = 0; b < S; ++b) cs[b] = std::max(0.0, lin_[At(i, b)]);
            double extra[kMaxSpecies] = {};
            for (int j = 1; j <= s_.secondOrderCount; ++j) {
                const SecondOrderReaction& r = s_.secondOrder[j];
                const int species[4] = {sol_[r.w], sol_[r.x], sol_[r.y], sol_[r.z]};
                const double rate = kf2_[j] * cs[species[0]] * cs[species[1]] -
                                    kb2_[j] * cs[species[2]] * cs[species[3]];
                double grad[kMaxSpecies] = {};
                grad[species[0]] += kf2_[j] * cs[species[1]];
                grad[species[1]] += kf2_[j] * cs[species[0]];
                grad[species[2]] -= kb2_[j] * cs[species[3]];
                grad[species[3]] -= kb2_[j] * cs[species[2]];
                double constant = rate;
                for (int b = 0; b < S; ++b) constant -= grad[b] * cs[b];
                // W and X are used up, Y and Z formed (W = X counts twice).
                const double sign[4] = {-1.0, -1.0, 1.0, 1.0};
                for (int m = 0; m < 4; ++m) {
                    const int row = species[m];
                    for (int b = 0; b < S; ++b) K[row * S + b] += sign[m] * grad[b];
                    extra[row] += sign[m] * constant;
                }
            }
            // The constant part of the linearised rate joins the right side as tau V s.
            for (int a = 0; a < S; ++a) rhs_[At(i, a)] = plain[At(i, a)] + tau * V_[i] * extra[a];
        }
        Factorise(tau, scratch_, chemBlocks_.data());
        ++counters_.factorisations;
        ++counters_.newtonIterations;
        SolveStep(scratch_, 0.0, 0.0, Eapp);
        double change = 0.0;
        double scale = 1.0;
        for (std::size_t at = 0; at < n; ++at) {
            change = std::max(change, std::abs(cNew_[at] - lin_[at]));
            scale = std::max(scale, std::abs(cNew_[at]));
            lin_[at] = cNew_[at];
        }
        if (change <= 1e-11 * scale) return;
    }
    throw RunError("the second-order reactions did not converge");
}

double AccurateRun::LayerCharge(double Ea, double Eb) const {
    // a^k - b^k factored by (a - b), so a small change keeps its digits.
    const double d = Ea - Eb;
    const std::array<double, 4>& c = s_.cd;
    const double q = c[0] * d + c[1] / 2.0 * d * (Ea + Eb) +
                     c[2] / 3.0 * d * (Ea * Ea + Ea * Eb + Eb * Eb) +
                     c[3] / 4.0 * d * (Ea + Eb) * (Ea * Ea + Eb * Eb);
    return s_.area * q;
}

double AccurateRun::ChargingAt(double E) const {
    // BDF on the charge: (a0 q(E) - a1 q(E_n) + a2 q(E_n-1)) / dt with a1 = a0 + a2.
    const double dq = LayerCharge(E, Eold_[0]) - stepB2_ * LayerCharge(Eold_[0], Eold_[1]);
    return -dq / stepTau_;
}

void AccurateRun::Step(double dt, double Eapp) {
    // Variable-step BDF2, restarted with backward Euler (time_stepping.h).
    const Bdf2Weights bdf = VariableBdf2(dt, dtPrev_, history_);
    const double tau = dt / bdf.a0;
    const double b1 = bdf.a1 / bdf.a0;
    const double b2 = bdf.a2 / bdf.a0;
    stepTau_ = tau;
    stepB2_ = b2;
    for (int m = 0; m < Sa_; ++m) gammaRhs_[m] = b1 * gamma_[m] - b2 * gammaPrev_[m];
    // A new electrode (the start, a renewed drop) has its layer charged at the potential of
    // its first step.
    if (!haveE_) Eold_ = {Eapp, Eapp};
    if (diagonal_) {
        SolveStep(FactorFor(tau), b1, b2, Eapp);
    } else {
        for (int i = 0; i <= M_; ++i)
            for (int k = 0; k < S_; ++k) {
                const std::size_t at = At(i, k);
                rhs_[at] = V_[i] * (b1 * c_[at] - b2 * cPrev_[at]);
            }
        if (newton_) {
            SolveNewton(tau, Eapp);
        } else {
            SolveStep(FactorFor(tau), 0.0, 0.0, Eapp);
        }
    }
    for (int k = 0; k < S_; ++k) Finite(cNew_[k]);
    for (int m = 0; m < Sa_; ++m) Finite(gammaNew_[m]);
    if (s_.chargeThroughRu) {
        // The capacitance at the step's potential: a polynomial must not turn negative there.
        const std::array<double, 4>& c = s_.cd;
        const double E = Eactual_;
        if (!(c[0] + E * (c[1] + E * (c[2] + E * c[3])) >= 0.0))
            throw RunError("the double-layer capacitance Cd(E) is negative at E = " +
                           ShortNumberText(E) + " V; please check the coefficients of C d");
    }
    Eold_ = {Eactual_, Eold_[0]};
    std::swap(cPrev_, c_);
    std::swap(c_, cNew_);
    gammaPrev_ = gamma_;
    gamma_ = gammaNew_;
    dtPrev_ = dt;
    history_ = true;
    ++counters_.steps;
}

const ExpandingSteps& AccurateRun::PlanFor(double length, int count, double growth) {
    ++planClock_;
    Plan* oldest = &plans_[0];
    for (Plan& plan : plans_) {
        if (plan.length == length && plan.count == count && plan.growth == growth) {
            plan.used = planClock_;
            return plan.steps;
        }
        if (plan.used < oldest->used) oldest = &plan;
    }
    if (growth == 0.0) {
        PlanEvenSteps(length, count, oldest->steps);
    } else {
        PlanExpandingSteps(length, count, growth, oldest->steps);
    }
    oldest->length = length;
    oldest->count = count;
    oldest->growth = growth;
    oldest->used = planClock_;
    return oldest->steps;
}

void AccurateRun::RunStage(const PotentialStage& stage) {
    if (!(stage.duration > 0.0)) return;
    const double T = stage.duration;
    auto potentialAt = [&](double t) {
        return stage.Ebegin + (stage.Eend - stage.Ebegin) * (t / T);
    };
    if (stage.jump) {
        // A hold: its own expanding steps resolve the layer's relaxation after the jump.
        lastSlope_ = 0.0;
        rcStep_ = 0.0;
        // Expanding sub-steps: dt1 g^(i-1), i = 1..m, summing to the first sample's time
        // exactly (the stage's end unless its current is averaged).
        history_ = false;
        // The hold before a sweep starts far from any wave: coarser sub-steps do. A staircase's
        // steps are jumps near the wave like a pulse's.
        const double g = stage.startRest ? acc_.sweepStartGrowth : acc_.stepGrowth;
        const int N = std::max(1, stage.samples);
        const double window = T * (1.0 - stage.sampleFrom);
        const double first = N == 1 ? T : T - window + window / N;
        // The hold before a sweep keeps its expanding steps (coarse already, and the sweep's
        // first points follow from them), and so does a jump through an ohmic drop
        // (time_stepping.h: PlanEvenSteps).
        const bool even = acc_.jumpSteps == DigitalAccuracy::JumpSteps::kEven && !stage.startRest &&
                          !(s_.Ru > 0.0);
        // Every pulse or half-period of the same length has the same plan.
        const ExpandingSteps& plan =
            even ? PlanFor(first, acc_.evenSteps, 0.0)
                 : PlanFor(first, ExpandingStepCount(g, acc_.firstStepFraction), g);
        const int m = static_cast<int>(plan.sizes.size());
        for (int i = 0; i < m; ++i)
            Step(plan.sizes[static_cast<std::size_t>(i)],
                 potentialAt(plan.ends[static_cast<std::size_t>(i)]));
        const double dt = plan.sizes.back();
        sampled_ = current_;
        if (N == 1) return;
        // Further samples every window / N: uniform sub-steps no longer than the last one.
        const double gap = window / N;
        const int perGap = std::max(1, static_cast<int>(std::ceil(gap / dt - 1e-9)));
        for (int k = 2; k <= N; ++k) {
            for (int i = 1; i <= perGap; ++i) {
                const double end = first + gap * (k - 2) + gap * i / perGap;
                Step(gap / perGap, potentialAt(k == N && i == perGap ? T : end));
            }
            for (int j = 1; j <= columns_; ++j) sampled_[j] += current_[j];
        }
        for (int j = 1; j <= columns_; ++j) sampled_[j] /= N;
        return;
    }
    const double swing = nmax_ * s_.f * std::abs(stage.Eend - stage.Ebegin);
    const int m = std::max(1, static_cast<int>(std::ceil(swing / acc_.sweepStep - 1e-9)));
    const double dt = T / m;
    // The layer charged through Ru relaxes with Ru Cd A wherever the sweep changes its rate
    // (its start, a vertex): from there the steps start at a hundredth of that time and grow
    // by a tenth each until the sweep's own, across stages when they are short (coarser
    // grading left the first points after the start 0.4 % high at 5 mV steps, 10 V/s).
    const double slope = (stage.Eend - stage.Ebegin) / T;
    if (s_.chargeThroughRu && s_.Ru > 0.0 && slope != lastSlope_) {
        const double cd =
            s_.cd[0] +
            stage.Ebegin * (s_.cd[1] + stage.Ebegin * (s_.cd[2] + stage.Ebegin * s_.cd[3]));
        rcStep_ = 0.01 * s_.Ru * s_.area * std::max(cd, 0.0);
    }
    lastSlope_ = slope;
    if (rcStep_ > 0.0 && rcStep_ < dt) {
        ChargingSubSteps(rcStep_, dt, T, [&](double h, double t) { Step(h, potentialAt(t)); });
        sampled_ = current_;
        return;
    }
    rcStep_ = 0.0;
    for (int i = 1; i <= m; ++i) Step(dt, potentialAt(i == m ? T : i * dt));
    sampled_ = current_;
}

StepCounters AccurateRun::Run(CurveStore& store, Progress* progress) {
    using Sample = PotentialStage::Sample;
    ResetProfile();
    const int reportEvery = std::max(1, store.NP / 100);
    for (int p = 1; p <= store.NP; ++p) {
        if (progress) {
            if (progress->StopRequested()) throw RunStopped();
            if (p % reportEvery == 0) progress->Report(ProgressReport::Points(p, store.NP));
        }
        const PointProgramme point = ProgrammeAt(prog_, store, p);
        if (point.freshProfile) {
            ResetProfile();
            haveE_ = false;
        }
        std::array<double, kMaxCharge + 2> base{};
        bool haveBase = false;
        for (int st = 0; st < point.stageCount; ++st) {
            const PotentialStage& stage = point.stages[st];
            RunStage(stage);
            if (stage.sample == Sample::kBase) {
                base = current_;
                haveBase = true;
            } else if (stage.sample == Sample::kCurrent) {
                const auto& value = stage.staircaseStep ? sampled_ : current_;
                for (int j = 1; j <= columns_; ++j)
                    store.W(p, j) = haveBase ? value[j] - base[j] : value[j];
            }
        }
        // The surface concentrations: mol/L in solution, the amounts Γ (mol/cm2) on the
        // surface.
        for (int k = 1; k <= s_.speciesCount; ++k)
            store.Csurf(p, k) =
                s_.species[k].adsorbed ? gammaScale_ * gamma_[surf_[k]] : Cmax_ * c_[sol_[k]];
    }
    StepCounters counters = counters_;
    counters.factorisations += factors_.Factorisations();
    return counters;
}

}  // namespace

StepCounters SimulateAccurate(const DigitalScheme& scheme, const PotentialProgramme& programme,
                              CurveStore& store, Progress* progress,
                              const DigitalAccuracy& accuracy) {
    AccurateRun run(scheme, programme, store, accuracy);
    return run.Run(store, progress);
}

}  // namespace quelm
