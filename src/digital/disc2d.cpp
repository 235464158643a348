#include "digital/disc2d.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "digital/time_stepping.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// Oblate spheroidal coordinates (xi, eta) of the half-space above a disc of radius a:
// r = a sqrt((1 + xi^2)(1 - eta^2)), z = a xi eta; the disc is xi = 0, the insulating plane
// eta = 0, the axis eta = 1. There the diffusion equation reads
//   (xi^2 + eta^2) dc/dT = d [ d/dxi ((1 + xi^2) dc/dxi) + d/deta ((1 - eta^2) dc/deta) ],
// T = D_ref t / a^2, d = D / D_ref. With Gamma = (2/pi) atan(xi) (the stretch of Amatore and
// Fosset, J. Electroanal. Chem. 328 (1992) 21) the flux (1 + xi^2) dc/dxi is (2/pi) dc/dGamma,
// so the steady state c = Gamma is exact on any grid and the disc edge (xi = eta = 0) is
// smooth. Finite volumes per azimuthal radian and unit a^3: a cell holds the volume of its
// (xi^2 + eta^2) dxi deta; Gamma faces carry (2/pi) d dc/dGamma per unit eta, eta faces
// (1 - eta^2) d dc/deta per unit xi.

constexpr double kHalfPi = 1.5707963267948966;
// Bytes the prepared step systems of one run may take.
constexpr double kSystemBudget = 512e6;

struct Grid {
    int NG = 0;  // cells along Gamma, i = 0 at the disc
    int NE = 0;  // cells along eta, j = 0 at the edge and the insulator
    std::vector<double> gFace, eFace, gCentre, eCentre;
    std::vector<double> volume;    // [i * NE + j]
    std::vector<double> tGamma;    // face between (i, j) and (i + 1, j): [i * NE + j]
    std::vector<double> tEta;      // face between (i, j) and (i, j + 1): [i * (NE - 1) + j]
    std::vector<double> tOuter;    // Gamma_max face of (NG - 1, j)
    std::vector<double> tDisc;     // disc face of (0, j), to the surface value
    std::vector<double> discArea;  // (eta_+^2 - eta_-^2) / 2: the disc area fraction / 2
    int Cells() const { return NG * NE; }
};

// Faces from 0 with a first width `first`, widths growing by `ratio` up to `widest` and never
// above `tail` times the distance left to 1; the last face is `end` (at most 1).
std::vector<double> ExpandingFaces(double first, double ratio, double widest, double tail,
                                   double end) {
    std::vector<double> faces{0.0};
    double width = first;
    for (;;) {
        const double at = faces.back();
        const double w = std::min({width, widest, tail * (1.0 - at)});
        if (at + 1.5 * w >= end || faces.size() > 400) {
            faces.push_back(end);
            break;
        }
        faces.push_back(at + w);
        width *= ratio;
    }
    return faces;
}

// delta: the thinnest diffusion or reaction layer of the run, over the radius; longest: the
// run's whole duration as D_ref t / a^2.
Grid BuildGrid(double delta, double longest, double refine) {
    Grid g;
    const double d = std::min(delta, 1.0);
    // Far enough for the layer of the whole run: the steady state's deficit at xi_max is
    // (2/pi)/xi_max, reached only after T ~ xi_max^2.
    const double xiMax = std::max(2000.0, 40.0 * std::sqrt(longest));
    const double gMax = 1.0 - std::atan(1.0 / xiMax) / kHalfPi;
    // Along Gamma: a first cell of 6 % of the thinnest layer, growing by 15 % a cell up to
    // 1/40 of the range and closing in on Gamma_max geometrically. Along eta: the edge
    // region of a thin layer delta has the width sqrt(delta) in eta.
    g.gFace = ExpandingFaces(0.06 * d / kHalfPi / refine, 1.0 + 0.15 / refine, 0.025 / refine,
                             0.5 / refine, gMax);
    g.eFace =
        ExpandingFaces(0.12 * std::sqrt(d) / refine, 1.0 + 0.25 / refine, 0.1 / refine, 1.0, 1.0);
    g.NG = static_cast<int>(g.gFace.size()) - 1;
    g.NE = static_cast<int>(g.eFace.size()) - 1;
    const int NG = g.NG;
    const int NE = g.NE;
    g.gCentre.resize(NG);
    g.eCentre.resize(NE);
    for (int i = 0; i < NG; ++i) g.gCentre[i] = 0.5 * (g.gFace[i] + g.gFace[i + 1]);
    for (int j = 0; j < NE; ++j) g.eCentre[j] = 0.5 * (g.eFace[j] + g.eFace[j + 1]);
    std::vector<double> xi(NG + 1);
    for (int i = 0; i <= NG; ++i) xi[i] = std::tan(kHalfPi * g.gFace[i]);

    g.volume.resize(NG * NE);
    for (int i = 0; i < NG; ++i) {
        const double x3 = (xi[i + 1] * xi[i + 1] * xi[i + 1] - xi[i] * xi[i] * xi[i]) / 3.0;
        const double x1 = xi[i + 1] - xi[i];
        for (int j = 0; j < NE; ++j) {
            const double e0 = g.eFace[j];
            const double e1 = g.eFace[j + 1];
            g.volume[i * NE + j] = x3 * (e1 - e0) + x1 * (e1 * e1 * e1 - e0 * e0 * e0) / 3.0;
        }
    }
    const double k = 1.0 / kHalfPi;  // (1 + xi^2) dGamma/dxi
    g.tGamma.resize(std::max(0, (NG - 1) * NE));
    for (int i = 0; i + 1 < NG; ++i)
        for (int j = 0; j < NE; ++j)
            g.tGamma[i * NE + j] =
                k * (g.eFace[j + 1] - g.eFace[j]) / (g.gCentre[i + 1] - g.gCentre[i]);
    // Between eta centres the flux (1 - eta^2) dc/deta is constant, so the exact resistance
    // is the integral of 1 / (1 - eta^2): atanh.
    g.tEta.resize(NG * std::max(0, NE - 1));
    for (int i = 0; i < NG; ++i)
        for (int j = 0; j + 1 < NE; ++j)
            g.tEta[i * (NE - 1) + j] =
                (xi[i + 1] - xi[i]) / (std::atanh(g.eCentre[j + 1]) - std::atanh(g.eCentre[j]));
    g.tOuter.resize(NE);
    g.tDisc.resize(NE);
    g.discArea.resize(NE);
    for (int j = 0; j < NE; ++j) {
        const double de = g.eFace[j + 1] - g.eFace[j];
        g.tOuter[j] = k * de / (g.gFace[NG] - g.gCentre[NG - 1]);
        g.tDisc[j] = k * de / g.gCentre[0];
        g.discArea[j] = 0.5 * (g.eFace[j + 1] * g.eFace[j + 1] - g.eFace[j] * g.eFace[j]);
    }
    return g;
}

// The root of a continuous increasing function: a bracket grown from `guess`, then Newton
// steps that fall back to bisection when they leave it (as in rtsafe, Press et al., Numerical
// Recipes, 1992).
template <class F>
double RootOfIncreasing(F&& fn, double guess) {
    double x = guess;
    double fx = fn(x);
    if (fx == 0.0) return x;
    double lo = x, hi = x, flo = fx, fhi = fx;
    double step = 0.01;
    for (int k = 0; k < 60 && (flo > 0.0) == (fhi > 0.0); ++k) {
        if (fx > 0.0) {
            hi = lo;
            fhi = flo;
            lo = hi - step;
            flo = fn(lo);
        } else {
            lo = hi;
            flo = fhi;
            hi = lo + step;
            fhi = fn(hi);
        }
        step *= 2.0;
    }
    if ((flo > 0.0) == (fhi > 0.0)) throw RunError(failure::kNoRoot);
    x = 0.5 * (lo + hi);
    for (int it = 0; it < 100; ++it) {
        fx = fn(x);
        if (fx == 0.0) return x;
        if (fx < 0.0) {
            lo = x;
        } else {
            hi = x;
        }
        const double dx = 1e-7;
        const double slope = (fn(x + dx) - fx) / dx;
        double next = slope > 0.0 ? x - fx / slope : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::abs(next - x) < 1e-11 || hi - lo < 1e-11) return next;
        x = next;
    }
    return x;
}

using SparseMatrix = Eigen::SparseMatrix<double>;
using Vector = Eigen::VectorXd;
using DenseMatrix = Eigen::MatrixXd;

// The dimensionless problem: grid, per-species diffusion, rates, bulk. The species in solution
// are numbered 0..S-1, the adsorbed ones (model/surface.h) 0..Sa-1, each in the scheme's order.
struct Problem {
    Grid grid;
    int S = 1;
    int Sa = 0;
    std::vector<double> d;     // [s], D / D_ref
    std::vector<double> bulk;  // [s], C / Cmax
    double cmax = 1.0;         // mol/L
    double timeScale = 1.0;    // a^2 / D_ref, s
    double fluxScale = 0.0;    // F 2 pi a D_ref Cmax (A per unit dimensionless rate)
    struct Charge {
        int ox = 0, red = 0;
        double n = 1, E0 = 0, alpha = 0.5, K = 0;  // K = ks a / D_ref; surface: ks a^2 / D_ref
        bool surface = false;  // a couple of adsorbed species: ox and red are surface indices
    };
    std::vector<Charge> charge;
    struct Chem {
        int w = -1, x = -1, y = -1, z = -1;  // 0-based species, -1 missing
        double kf = 0, kb = 0;               // times a^2 / D_ref
        bool second = false;
    };
    std::vector<Chem> chem;
    bool hasSecond = false;
    // The surface: amounts Γ over Cmax a (mol/cm3 x cm), so that d amount / dT is a flux of
    // the same unit as the solution's; the capacity, Frumkin's g, the initial amounts.
    double gammaScale = 1.0;  // mol/cm2 per unit amount
    double gammaMax = 0.0;
    double frumkinG = 0.0;
    std::vector<double> gamma0;  // [m]
    // First-order chemistry on the surface, d amount / dT = Ks amount: [m * Sa + b].
    std::vector<double> Ks;
    // Adsorptions X = Y(ads): the solution and surface indices, kads Cmax a^2 / D_ref and
    // kdes a^2 / D_ref (model/surface.h).
    struct Adsorption {
        int sol = 0, surf = 0;
        double kads = 0, kdes = 0;
    };
    std::vector<Adsorption> ads;
    int surfaceCouples = 0;
    std::vector<int> coupleColumn;         // [r]: the surface couple's place among them, or -1
    std::vector<int> solIndex, surfIndex;  // [scheme species]: the index, or -1
    double f = 0;
    double Ru = 0;
    // The double layer charged through Ru with the faradaic current (DigitalScheme): the
    // disc's area (cm2) and Cd(E)'s coefficients (F/cm2).
    bool chargeThroughRu = false;
    double area = 0;
    std::array<double, 4> cd{};
    int Index(int cell, int s) const { return cell * S + s; }
};

// The factorised matrix beta0 V / H + diffusion + first-order chemistry of one time step,
// with the Schur complement of the disc cells. Species meet in the solution only through
// first-order reactions, so the matrix splits into one block per group of species linked by
// them: a lone species has a symmetric positive-definite block (one factorisation per
// distinct diffusion coefficient), a linked group a general sparse LU.
class StepSystem {
  public:
    StepSystem(const Problem& pb, double beta0OverH) : cells_(pb.grid.Cells()), S_(pb.S) {
        const Grid& g = pb.grid;
        const int S = pb.S;
        const int NE = g.NE;
        BuildBlocks(pb, beta0OverH);
        // Response of the disc cells to a unit source in each disc cell: G0; then
        // P = Dg - Dg G0 Dg with Dg = d t_disc per disc cell and species.
        const int m = NE * S;
        DenseMatrix G0 = DenseMatrix::Zero(m, m);
        for (Block& blk : blocks_) {
            if (blk.sameAs >= 0) {
                const int from = blocks_[blk.sameAs].species[0];
                const int to = blk.species[0];
                for (int j = 0; j < NE; ++j)
                    for (int jj = 0; jj < NE; ++jj)
                        G0(jj * S + to, j * S + to) = G0(jj * S + from, j * S + from);
                continue;
            }
            const int gs = static_cast<int>(blk.species.size());
            Vector e = Vector::Zero(cells_ * gs);
            Vector x(cells_ * gs);
            blk.Z.resize(cells_ * gs, NE * gs);
            for (int j = 0; j < NE; ++j) {
                for (int l = 0; l < gs; ++l) {
                    e.setZero();
                    e[j * gs + l] = 1.0;  // disc cell (0, j) has cell index j
                    SolveBlock(blk, e, x);
                    blk.Z.col(j * gs + l) = x;
                    for (int jj = 0; jj < NE; ++jj)
                        for (int ll = 0; ll < gs; ++ll)
                            G0(jj * S + blk.species[ll], j * S + blk.species[l]) = x[jj * gs + ll];
                }
            }
        }
        dg_.resize(m);
        for (int j = 0; j < NE; ++j)
            for (int s = 0; s < S; ++s) dg_[j * S + s] = pb.d[s] * g.tDisc[j];
        P_ = -(dg_.asDiagonal() * G0 * dg_.asDiagonal());
        P_.diagonal() += dg_;
    }

    // rhs and out in the layout cell * S + s.
    void Solve(const Problem&, const Vector& rhs, Vector& out) const {
        for (const Block& blk : blocks_) {
            const int gs = static_cast<int>(blk.species.size());
            Vector b(cells_ * gs);
            for (int c = 0; c < cells_; ++c)
                for (int l = 0; l < gs; ++l) b[c * gs + l] = rhs[c * S_ + blk.species[l]];
            Vector y(cells_ * gs);
            SolveBlock(blk, b, y);
            for (int c = 0; c < cells_; ++c)
                for (int l = 0; l < gs; ++l) out[c * S_ + blk.species[l]] = y[c * gs + l];
        }
    }

    // Adds the response to the disc sources Dg cs to `conc`: the solution of the step with
    // the surface values cs is y + Z Dg cs (Z: the disc columns of the inverse).
    void AddDiscResponse(const Vector& cs, Vector& conc) const {
        if (S_ == 0) return;  // nothing in solution: a surface couple alone
        const int NE = static_cast<int>(dg_.size()) / S_;
        for (const Block& blk : blocks_) {
            const Block& f = blk.sameAs >= 0 ? blocks_[blk.sameAs] : blk;
            const int gs = static_cast<int>(blk.species.size());
            Vector w(NE * gs);
            for (int j = 0; j < NE; ++j)
                for (int l = 0; l < gs; ++l) {
                    const int k = j * S_ + blk.species[l];
                    w[j * gs + l] = dg_[k] * cs[k];
                }
            const Vector add = f.Z * w;
            for (int c = 0; c < cells_; ++c)
                for (int l = 0; l < gs; ++l) conc[c * S_ + blk.species[l]] += add[c * gs + l];
        }
    }

    const DenseMatrix& P() const { return P_; }
    const Vector& Dg() const { return dg_; }

  private:
    struct Block {
        std::vector<int> species;
        DenseMatrix Z;    // the inverse's columns of the disc cells, block layout
        int sameAs = -1;  // a lone species with the diffusion coefficient of an earlier block
        std::unique_ptr<Eigen::SimplicialLDLT<SparseMatrix>> ldlt;
        std::unique_ptr<Eigen::SparseLU<SparseMatrix>> lu;
    };

    void SolveBlock(const Block& blk, const Vector& b, Vector& x) const {
        const Block& f = blk.sameAs >= 0 ? blocks_[blk.sameAs] : blk;
        x = f.ldlt ? Vector(f.ldlt->solve(b)) : Vector(f.lu->solve(b));
    }

    void BuildBlocks(const Problem& pb, double beta0OverH) {
        const int S = pb.S;
        // Groups of species linked by first-order reactions (union-find).
        std::vector<int> root(S);
        for (int s = 0; s < S; ++s) root[s] = s;
        auto find = [&](int s) {
            while (root[s] != s) s = root[s] = root[root[s]];
            return s;
        };
        for (const auto& r : pb.chem)
            if (!r.second) root[find(r.x)] = find(r.y);
        for (int s = 0; s < S; ++s) {
            if (find(s) != s) continue;
            Block blk;
            for (int q = 0; q < S; ++q)
                if (find(q) == s) blk.species.push_back(q);
            if (blk.species.size() == 1) {
                for (size_t k = 0; k < blocks_.size(); ++k)
                    if (blocks_[k].species.size() == 1 && blocks_[k].sameAs < 0 &&
                        pb.d[blocks_[k].species[0]] == pb.d[s])
                        blk.sameAs = static_cast<int>(k);
            }
            if (blk.sameAs < 0) Factorise(pb, beta0OverH, blk);
            blocks_.push_back(std::move(blk));
        }
    }

    void Factorise(const Problem& pb, double beta0OverH, Block& blk) const {
        const Grid& g = pb.grid;
        const int NE = g.NE;
        const int NG = g.NG;
        const int gs = static_cast<int>(blk.species.size());
        std::vector<int> local(pb.S, -1);
        for (int l = 0; l < gs; ++l) local[blk.species[l]] = l;
        std::vector<Eigen::Triplet<double>> t;
        t.reserve(static_cast<size_t>(cells_) * gs * (5 + gs));
        for (int l = 0; l < gs; ++l) {
            const double d = pb.d[blk.species[l]];
            auto index = [&](int cell) { return cell * gs + l; };
            auto link = [&](int p, int q, double tr) {
                const double w = d * tr;
                t.emplace_back(index(p), index(p), w);
                t.emplace_back(index(q), index(q), w);
                t.emplace_back(index(p), index(q), -w);
                t.emplace_back(index(q), index(p), -w);
            };
            for (int i = 0; i < NG; ++i) {
                for (int j = 0; j < NE; ++j) {
                    const int p = i * NE + j;
                    t.emplace_back(index(p), index(p), beta0OverH * g.volume[p]);
                    if (i + 1 < NG) link(p, p + NE, g.tGamma[i * NE + j]);
                    if (j + 1 < NE) link(p, p + 1, g.tEta[i * (NE - 1) + j]);
                    if (i + 1 == NG) t.emplace_back(index(p), index(p), d * g.tOuter[j]);
                    if (i == 0) t.emplace_back(index(p), index(p), d * g.tDisc[j]);
                }
            }
        }
        for (const auto& r : pb.chem) {
            if (r.second || local[r.x] < 0) continue;
            for (int cell = 0; cell < cells_; ++cell) {
                const double v = g.volume[cell];
                const int x = cell * gs + local[r.x];
                const int y = cell * gs + local[r.y];
                t.emplace_back(x, x, v * r.kf);
                t.emplace_back(x, y, -v * r.kb);
                t.emplace_back(y, x, -v * r.kf);
                t.emplace_back(y, y, v * r.kb);
            }
        }
        SparseMatrix a(cells_ * gs, cells_ * gs);
        a.setFromTriplets(t.begin(), t.end());
        a.makeCompressed();
        if (gs == 1) {
            blk.ldlt = std::make_unique<Eigen::SimplicialLDLT<SparseMatrix>>(a);
            if (blk.ldlt->info() != Eigen::Success) throw RunError(failure::kSingularMatrix);
        } else {
            blk.lu = std::make_unique<Eigen::SparseLU<SparseMatrix>>();
            blk.lu->analyzePattern(a);
            blk.lu->factorize(a);
            if (blk.lu->info() != Eigen::Success) throw RunError(failure::kSingularMatrix);
        }
    }

    int cells_ = 0;
    int S_ = 1;
    std::vector<Block> blocks_;
    DenseMatrix P_;
    Vector dg_;
};

// The electrode matrix of one disc cell: the consumption of each species per unit surface
// concentration, sum over reactions of (kred c_ox - kox c_red) with its stoichiometry.
void ElectrodeMatrix(const Problem& pb, double E, DenseMatrix& M, std::vector<double>& kRed,
                     std::vector<double>& kOx) {
    M.setZero(pb.S, pb.S);
    for (size_t r = 0; r < pb.charge.size(); ++r) {
        const auto& c = pb.charge[r];
        const double eta = c.n * pb.f * (E - c.E0);
        kRed[r] = Checked(c.K * Exp(-c.alpha * eta));
        kOx[r] = Checked(c.K * Exp((1.0 - c.alpha) * eta));
        if (c.surface) continue;
        M(c.ox, c.ox) += kRed[r];
        M(c.ox, c.red) -= kOx[r];
        M(c.red, c.ox) -= kRed[r];
        M(c.red, c.red) += kOx[r];
    }
}

class DiscEngine {
  public:
    DiscEngine(const DigitalScheme& scheme, const PotentialProgramme& programme, int points,
               double refine)
        : programme_(programme), refine_(refine) {
        BuildProblem(scheme, std::max(points, 1));
    }

    DiscRunInfo Run(CurveStore& store, Progress* progress);

  private:
    void BuildProblem(const DigitalScheme& scheme, int points);
    const StepSystem& SystemFor(double beta0OverH);
    void ResetProfile();
    // One implicit step of dt seconds to the applied potential Eapp; bdf2 uses the previous
    // step as well (ratio omega of this step to the last).
    void Step(double dt, double Eapp, bool bdf2);
    void StepLinear(double H, double beta0, const Vector& hist, double Eapp);
    void StepNewton(double H, double beta0, const Vector& hist, double Eapp);
    // Faradaic current per reaction (A) and the surface concentrations for potential E.
    void SurfaceAt(const StepSystem& sys, const Vector& y0, double E, Vector& cs,
                   std::vector<double>& currents);
    // The same with species on the surface: every disc cell's amounts beside its surface
    // concentrations (into gammaNew_).
    void SurfaceWithAmounts(const StepSystem& sys, const Vector& y0, double E, Vector& cs,
                            std::vector<double>& currents);
    double Faradaic(const std::vector<double>& currents) const;
    // A hold at Eapp for `length` seconds after a potential jump: `steps` expanding steps
    // growing by `ratio`.
    void Hold(double length, double Eapp, int steps, double ratio);
    // A staircase step: its current into `sampled` (per reaction), at the step's end or the
    // mean of its samples.
    void StaircaseStep(const PotentialStage& stage, std::vector<double>& sampled);

    const PotentialProgramme programme_;
    double refine_ = 1.0;
    Problem pb_;
    StepMatrixCache<std::unique_ptr<StepSystem>> systems_;
    ExpandingSteps plan_;
    Vector conc_, prev_;  // this and the previous step's profile
    Vector cs_;           // surface concentrations [j * S + s]
    // The amounts of the adsorbed species on every disc cell [j * Sa + m]: this step's, the
    // previous one's, the one being solved for, and the step's history
    // (beta1 Γ^n - beta2 Γ^n-1) / H; beta0 / H of the step.
    Vector gamma_, gammaPrev_, gammaNew_, gammaHist_;
    double gammaB0H_ = 0.0;
    double E_ = 0.0;      // interfacial potential of the last step
    double EPrev_ = 0.0;  // and of the one before
    // The step's backward differences for the double layer's charge, its length (s), the
    // charging current at its end (A), and the grading of the sweep's steps after a change
    // of its rate (as in the one-dimensional engine).
    double stepDt_ = 0.0, stepB0_ = 1.0, stepB2_ = 0.0;
    double charging_ = 0.0;
    double lastSlope_ = 0.0, rcStep_ = 0.0;
    double LayerCharge(double Ea, double Eb) const;
    double LayerCapacitance(double E) const;
    double ChargingAt(double E) const;
    double lastEapp_ = 0.0;
    double lastDt_ = 0.0;
    bool havePrev_ = false;
    std::vector<double> currents_;  // per reaction, A
    int steps_ = 0;
    int factorisations_ = 0;  // the Newton passes'; the step systems count their own
    int newtonIterations_ = 0;
    // scratch
    DenseMatrix M_, H_;
    Vector surfaceRhs_, surfaceX_;
    std::unique_ptr<Eigen::SparseLU<SparseMatrix>> newtonLU_;
    SparseMatrix newtonJ_;
    std::vector<Eigen::Triplet<double>> newtonTriplets_;
    bool newtonAnalysed_ = false;
    std::vector<double> kRed_, kOx_;
};

void DiscEngine::BuildProblem(const DigitalScheme& sc, int points) {
    Problem& pb = pb_;
    const double a = sc.radius;
    if (!(a > 0.0)) throw RunError(failure::kDivisionByZero);
    const int all = sc.speciesCount;
    if (all < 1 || all > kMaxSpecies) throw RunError(failure::kSubscript);
    pb.solIndex.assign(all + 1, -1);
    pb.surfIndex.assign(all + 1, -1);
    pb.S = 0;
    for (int k = 1; k <= all; ++k) {
        if (sc.species[k].adsorbed) {
            pb.surfIndex[k] = pb.Sa++;
        } else {
            pb.solIndex[k] = pb.S++;
        }
    }
    double dref = 0.0;
    pb.cmax = 0.0;
    for (int k = 1; k <= all; ++k) {
        if (sc.species[k].adsorbed) continue;
        if (!(sc.species[k].D > 0.0)) throw RunError(failure::kDivisionByZero);
        dref = std::max(dref, sc.species[k].D);
        pb.cmax = std::max(pb.cmax, sc.species[k].C);
    }
    if (pb.Sa > 0) {
        // Nothing in solution (a surface couple alone): the scales of 1 mM and 1e-5 cm2/s.
        if (!(pb.cmax > 0.0)) pb.cmax = 1e-3;
        if (!(dref > 0.0)) dref = 1e-5;
    }
    if (!(pb.cmax > 0.0)) throw RunError(failure::kDivisionByZero);
    pb.d.resize(pb.S);
    pb.bulk.resize(pb.S);
    for (int k = 1; k <= all; ++k) {
        if (pb.solIndex[k] < 0) continue;
        pb.d[pb.solIndex[k]] = sc.species[k].D / dref;
        pb.bulk[pb.solIndex[k]] = sc.species[k].C / pb.cmax;
    }
    pb.timeScale = a * a / dref;
    pb.fluxScale = kFaraday * 2.0 * kPi * a * dref * pb.cmax * 1e-3;
    pb.gammaScale = pb.cmax * 1e-3 * a;
    pb.gammaMax = sc.GammaMax / pb.gammaScale;
    pb.frumkinG = sc.frumkinG;
    pb.gamma0.assign(pb.Sa, 0.0);
    for (int k = 1; k <= all; ++k)
        if (pb.surfIndex[k] >= 0) pb.gamma0[pb.surfIndex[k]] = sc.species[k].C / pb.gammaScale;
    pb.Ks.assign(static_cast<std::size_t>(pb.Sa) * pb.Sa, 0.0);
    auto species = [&](int k) {
        if (k < 1 || k > all || pb.solIndex[k] < 0) throw RunError(failure::kSubscript);
        return pb.solIndex[k];
    };
    auto onSurface = [&](int k) {
        if (k < 1 || k > all || pb.surfIndex[k] < 0) throw RunError(failure::kSubscript);
        return pb.surfIndex[k];
    };
    for (int r = 1; r <= sc.chargeCount; ++r) {
        const ElectrodeReaction& e = sc.charge[r];
        Problem::Charge c;
        c.surface = e.surface;
        c.ox = e.surface ? onSurface(e.ox) : species(e.ox);
        c.red = e.surface ? onSurface(e.red) : species(e.red);
        c.n = e.n;
        c.E0 = e.E0;
        c.alpha = e.alpha;
        // A surface couple's rate ks Γ (1/s) in amounts per unit T.
        c.K = Checked(e.surface ? e.ks * pb.timeScale : e.ks * a / dref);
        pb.coupleColumn.push_back(e.surface ? pb.surfaceCouples++ : -1);
        pb.charge.push_back(c);
    }
    for (int r = 1; r <= sc.firstOrderCount; ++r) {
        const FirstOrderReaction& e = sc.firstOrder[r];
        const double kf = Checked(e.kf * pb.timeScale);
        const double kb = Checked(e.kb * pb.timeScale);
        if (e.kind == FirstOrderKind::kSurface) {
            const int x = onSurface(e.x);
            const int y = onSurface(e.y);
            const int Sa = pb.Sa;
            pb.Ks[x * Sa + x] -= kf;
            pb.Ks[x * Sa + y] += kb;
            pb.Ks[y * Sa + x] += kf;
            pb.Ks[y * Sa + y] -= kb;
            continue;
        }
        if (e.kind == FirstOrderKind::kAdsorption) {
            // kads c Γ with c = Cmax 1e-3 c_n mol/cm3: kads Cmax 1e-3 per unit T.
            pb.ads.push_back({species(e.x), onSurface(e.y), kf * pb.cmax * 1e-3, kb});
            continue;
        }
        if (e.kind != FirstOrderKind::kSolution) throw RunError(failure::kInvalidArgument);
        Problem::Chem c;
        c.x = species(e.x);
        c.y = species(e.y);
        c.kf = kf;
        c.kb = kb;
        pb.chem.push_back(c);
    }
    for (int r = 1; r <= sc.secondOrderCount; ++r) {
        // kf cW cX in mol/L per second: on concentrations over Cmax the rate constant is
        // kf Cmax. A missing fourth species (W + X = Y) is 0.
        const SecondOrderReaction& e = sc.secondOrder[r];
        Problem::Chem c;
        c.second = true;
        c.w = species(e.w);
        c.x = species(e.x);
        c.y = species(e.y);
        c.z = e.z == 0 ? -1 : species(e.z);
        c.kf = Checked(e.kf * pb.cmax * pb.timeScale);
        c.kb = Checked(e.kb * pb.cmax * pb.timeScale);
        pb.hasSecond = true;
        pb.chem.push_back(c);
    }
    // The whole-system Newton steps of W + X = Y + Z carry no amounts on the surface.
    if (pb.hasSecond && pb.Sa > 0) throw RunError(failure::kInvalidArgument);
    pb.f = sc.f;
    pb.Ru = sc.Ru;
    pb.chargeThroughRu = sc.chargeThroughRu;
    pb.area = sc.area;
    pb.cd = sc.cd;

    // The thinnest layer: diffusion over the shortest period of the technique, or a
    // reaction layer sqrt(D / k) of fast chemistry; the longest time: the whole run.
    const PotentialProgramme& pr = programme_;
    double tShort = pr.td;
    double tLong = pr.td;
    switch (pr.technique) {
        case TechniqueId::kSweep: {
            const double sweepTime = Div(pr.td, sc.f * std::abs(pr.Estep));  // RT / (F v)
            tLong = points * pr.td;
            tShort = std::min(sweepTime, tLong);
            // Each staircase step starts a transient of its own.
            if (pr.staircase) tShort = std::min(tShort, pr.td);
            break;
        }
        case TechniqueId::kDc:
            break;
        case TechniqueId::kNormalPulse:
            tShort = pr.tp;
            tLong = pr.tp;
            break;
        case TechniqueId::kDifferentialPulse:
            tShort = pr.tp;
            break;
        case TechniqueId::kSquareWave:
            tShort = pr.tp;
            tLong = 2.0 * points * pr.tp;
            break;
        default:
            throw RunError(failure::kInvalidArgument);
    }
    if (!(tShort > 0.0)) throw RunError(failure::kDivisionByZero);
    double dmin = 1.0;
    for (double d : pb.d) dmin = std::min(dmin, d);
    double delta = std::sqrt(dmin * tShort / pb.timeScale);
    for (const auto& c : pb.chem) {
        const double k = c.kf + c.kb;
        if (k > 0.0) delta = std::min(delta, std::sqrt(dmin / k));
    }
    delta = std::max(delta, 1e-4);
    pb.grid = BuildGrid(delta, tLong / pb.timeScale, refine_);
    const int n = pb.grid.Cells();
    conc_.resize(n * pb.S);
    prev_.resize(n * pb.S);
    cs_.resize(pb.grid.NE * pb.S);
    gamma_.resize(pb.grid.NE * pb.Sa);
    gammaPrev_.resize(pb.grid.NE * pb.Sa);
    gammaNew_.resize(pb.grid.NE * pb.Sa);
    gammaHist_.resize(pb.grid.NE * pb.Sa);
    currents_.assign(pb.charge.size(), 0.0);
    kRed_.assign(pb.charge.size(), 0.0);
    kOx_.assign(pb.charge.size(), 0.0);
}

const StepSystem& DiscEngine::SystemFor(double beta0OverH) {
    if (systems_.Size() == 0) {
        // Room for every distinct step of a run within the memory budget: a system holds
        // the disc cells' columns of its inverse and its factors, about cells x S x (NE + 16)
        // numbers.
        const Grid& g = pb_.grid;
        const double bytes = 8.0 * g.Cells() * pb_.S * (g.NE + 16.0);
        systems_.SetCapacity(
            static_cast<std::size_t>(std::clamp(kSystemBudget / bytes, 16.0, 4096.0)));
    }
    return *systems_.For(
        beta0OverH, [](std::unique_ptr<StepSystem>&) {},
        [this](std::unique_ptr<StepSystem>& sys, double key) {
            sys = std::make_unique<StepSystem>(pb_, key);
        });
}

void DiscEngine::ResetProfile() {
    const int n = pb_.grid.Cells();
    for (int c = 0; c < n; ++c)
        for (int s = 0; s < pb_.S; ++s) conc_[pb_.Index(c, s)] = pb_.bulk[s];
    prev_ = conc_;
    havePrev_ = false;
    for (int j = 0; j < pb_.grid.NE; ++j)
        for (int s = 0; s < pb_.S; ++s) cs_[j * pb_.S + s] = pb_.bulk[s];
    for (int j = 0; j < pb_.grid.NE; ++j)
        for (int m = 0; m < pb_.Sa; ++m) gamma_[j * pb_.Sa + m] = pb_.gamma0[m];
    gammaPrev_ = gamma_;
    gammaNew_ = gamma_;
}

void DiscEngine::SurfaceAt(const StepSystem& sys, const Vector& y0, double E, Vector& cs,
                           std::vector<double>& currents) {
    if (pb_.Sa > 0) {
        SurfaceWithAmounts(sys, y0, E, cs, currents);
        return;
    }
    const Grid& g = pb_.grid;
    const int S = pb_.S;
    ElectrodeMatrix(pb_, E, M_, kRed_, kOx_);
    H_ = sys.P();
    for (int j = 0; j < g.NE; ++j) H_.block(j * S, j * S, S, S) += g.discArea[j] * M_;
    const Vector rhs = sys.Dg().cwiseProduct(y0);
    Eigen::PartialPivLU<DenseMatrix> lu(H_);
    cs = lu.solve(rhs);
    for (int i = 0; i < cs.size(); ++i) Checked(cs[i]);
    for (size_t r = 0; r < pb_.charge.size(); ++r) {
        const auto& c = pb_.charge[r];
        double total = 0.0;
        for (int j = 0; j < g.NE; ++j)
            total += g.discArea[j] * (kRed_[r] * cs[j * S + c.ox] - kOx_[r] * cs[j * S + c.red]);
        currents[r] = Checked(pb_.fluxScale * c.n * total);
    }
}

// Each disc cell j has, beside its surface concentrations cs, the amounts Γ of the adsorbed
// species, the rates r of the surface couples and the adsorption fluxes J as unknowns
// (per cell, in that order). The rows: the solution's flux balance P cs + A_j (M cs + J) =
// Dg y0 (the Schur complement above, the adsorption taking from the solution at the disc);
// the amounts' balance beta0/H Γ - Ks Γ + N r - J = history; the Butler-Volmer rows
// r = kred Γ_ox - kox Γ_red (Laviron, J. Electroanal. Chem. 101 (1979) 19) scaled by the
// larger rate, so that a reversible couple's current does not cancel; and the adsorption rows
// J = kads c (Γmax - Γtot) exp(g θ) - kdes Γ exp(-g θ) (model/surface.h), linearised about the
// last iterate (Newton). Without adsorptions the system is linear and one solution is exact.
void DiscEngine::SurfaceWithAmounts(const StepSystem& sys, const Vector& y0, double E, Vector& cs,
                                    std::vector<double>& currents) {
    const Grid& g = pb_.grid;
    const int S = pb_.S;
    const int Sa = pb_.Sa;
    const int NE = g.NE;
    const int Nc = pb_.surfaceCouples;
    const int Na = static_cast<int>(pb_.ads.size());
    const int B = S + Sa + Nc + Na;
    const int m = NE * B;
    ElectrodeMatrix(pb_, E, M_, kRed_, kOx_);
    const DenseMatrix& P = sys.P();
    // The Newton iterate: the last step's values.
    Vector cIt = cs_;
    Vector gIt = gamma_;
    for (int pass = 0;; ++pass) {
        H_.setZero(m, m);
        surfaceRhs_.setZero(m);
        for (int j = 0; j < NE; ++j)
            for (int s = 0; s < S; ++s) {
                const int row = j * B + s;
                for (int jj = 0; jj < NE; ++jj)
                    for (int q = 0; q < S; ++q) H_(row, jj * B + q) = P(j * S + s, jj * S + q);
                for (int q = 0; q < S; ++q) H_(row, j * B + q) += g.discArea[j] * M_(s, q);
                surfaceRhs_[row] = sys.Dg()[j * S + s] * y0[j * S + s];
            }
        for (int j = 0; j < NE; ++j) {
            const int at = j * B;
            for (int a = 0; a < Sa; ++a) {
                const int row = at + S + a;
                H_(row, row) += gammaB0H_;
                for (int b = 0; b < Sa; ++b) H_(row, at + S + b) -= pb_.Ks[a * Sa + b];
                surfaceRhs_[row] = gammaHist_[j * Sa + a];
            }
            for (std::size_t r = 0; r < pb_.charge.size(); ++r) {
                if (pb_.coupleColumn[r] < 0) continue;
                const auto& c = pb_.charge[r];
                const int col = at + S + Sa + pb_.coupleColumn[r];
                H_(at + S + c.ox, col) += 1.0;
                H_(at + S + c.red, col) -= 1.0;
                const double scale = std::max({1.0, kRed_[r], kOx_[r]});
                H_(col, at + S + c.ox) = -kRed_[r] / scale;
                H_(col, at + S + c.red) = kOx_[r] / scale;
                H_(col, col) = 1.0 / scale;
            }
            double total = 0.0;
            for (int a = 0; a < Sa; ++a) total += gIt[j * Sa + a];
            const double theta = total / pb_.gammaMax;
            const double up = Checked(std::exp(pb_.frumkinG * theta));
            const double down = 1.0 / up;
            const double free = pb_.gammaMax - total;
            for (int q = 0; q < Na; ++q) {
                const Problem::Adsorption& ad = pb_.ads[static_cast<std::size_t>(q)];
                const int col = at + S + Sa + Nc + q;
                H_(at + ad.sol, col) += g.discArea[j];  // taken from the solution
                H_(at + S + ad.surf, col) -= 1.0;       // given to the surface
                const double c = cIt[j * S + ad.sol];
                const double gy = gIt[j * Sa + ad.surf];
                const double rate = ad.kads * c * free * up - ad.kdes * gy * down;
                // d rate / d c, d rate / d Γ_m (every amount fills the surface), d / d Γ_y.
                const double g0 = pb_.frumkinG / pb_.gammaMax;
                const double dc = ad.kads * free * up;
                const double dTotal =
                    ad.kads * c * up * (-1.0 + free * g0) + ad.kdes * gy * down * g0;
                const double dOwn = -ad.kdes * down;
                const double scale = std::max({1.0, dc, std::abs(dTotal), std::abs(dOwn)});
                double constant = rate - dc * c;
                H_(col, at + ad.sol) = -dc / scale;
                for (int a = 0; a < Sa; ++a) {
                    const double d = dTotal + (a == ad.surf ? dOwn : 0.0);
                    H_(col, at + S + a) = -d / scale;
                    constant -= d * gIt[j * Sa + a];
                }
                H_(col, col) = 1.0 / scale;
                surfaceRhs_[col] = constant / scale;
            }
        }
        Eigen::PartialPivLU<DenseMatrix> lu(H_);
        surfaceX_ = lu.solve(surfaceRhs_);
        for (int i = 0; i < m; ++i) Checked(surfaceX_[i]);
        double change = 0.0;
        for (int j = 0; j < NE; ++j) {
            for (int s = 0; s < S; ++s) {
                const double x = surfaceX_[j * B + s];
                change = std::max(change, std::abs(x - cIt[j * S + s]));
                cIt[j * S + s] = x;
            }
            for (int a = 0; a < Sa; ++a) {
                const double x = surfaceX_[j * B + S + a];
                if (Na > 0) change = std::max(change, std::abs(x - gIt[j * Sa + a]) / pb_.gammaMax);
                gIt[j * Sa + a] = x;
            }
        }
        if (Na > 0) ++newtonIterations_;
        if (Na == 0 || change <= 1e-12) break;
        if (pass >= 50) throw RunError("the adsorption at the electrode did not converge");
    }
    cs = cIt;
    gammaNew_ = gIt;
    for (std::size_t r = 0; r < pb_.charge.size(); ++r) {
        const auto& c = pb_.charge[r];
        double total = 0.0;
        for (int j = 0; j < NE; ++j) {
            if (c.surface) {
                total += g.discArea[j] * surfaceX_[j * B + S + Sa + pb_.coupleColumn[r]];
            } else {
                total +=
                    g.discArea[j] * (kRed_[r] * cs[j * S + c.ox] - kOx_[r] * cs[j * S + c.red]);
            }
        }
        currents[r] = Checked(pb_.fluxScale * c.n * total);
    }
}

double DiscEngine::LayerCharge(double Ea, double Eb) const {
    // A x the integral of Cd(E) from Eb to Ea, a^k - b^k factored by (a - b).
    const double d = Ea - Eb;
    const std::array<double, 4>& c = pb_.cd;
    return pb_.area *
           (c[0] * d + c[1] / 2.0 * d * (Ea + Eb) + c[2] / 3.0 * d * (Ea * Ea + Ea * Eb + Eb * Eb) +
            c[3] / 4.0 * d * (Ea + Eb) * (Ea * Ea + Eb * Eb));
}

double DiscEngine::LayerCapacitance(double E) const {
    const std::array<double, 4>& c = pb_.cd;
    return c[0] + E * (c[1] + E * (c[2] + E * c[3]));
}

double DiscEngine::ChargingAt(double E) const {
    // BDF on the charge, reduction positive: -(b0 q(E) - b1 q(E_n) + b2 q(E_n-1)) / dt.
    return -(stepB0_ * LayerCharge(E, E_) - stepB2_ * LayerCharge(E_, EPrev_)) / stepDt_;
}

double DiscEngine::Faradaic(const std::vector<double>& currents) const {
    double sum = 0.0;
    for (double i : currents) sum += i;
    return sum;
}

void DiscEngine::Step(double dt, double Eapp, bool bdf2) {
    const double H = dt / pb_.timeScale;
    double beta0 = 1.0, beta1 = 1.0, beta2 = 0.0;
    // Variable-step BDF2, restarted with backward Euler (time_stepping.h).
    const Bdf2Weights bdf = VariableBdf2(dt, lastDt_, bdf2 && havePrev_);
    beta0 = bdf.a0;
    beta1 = bdf.a1;
    beta2 = bdf.a2;
    // hist = (beta1 c^n - beta2 c^{n-1}) V / H is the right side of the cells.
    const Grid& g = pb_.grid;
    const int S = pb_.S;
    const int n = g.Cells();
    Vector hist(n * S);
    for (int c = 0; c < n; ++c) {
        const double v = g.volume[c] / H;
        for (int s = 0; s < S; ++s) {
            const int k = pb_.Index(c, s);
            hist[k] = v * (beta1 * conc_[k] - beta2 * prev_[k]);
        }
    }
    prev_ = conc_;
    gammaB0H_ = beta0 / H;
    for (int k = 0; k < gamma_.size(); ++k)
        gammaHist_[k] = (beta1 * gamma_[k] - beta2 * gammaPrev_[k]) / H;
    stepDt_ = dt;
    stepB0_ = beta0;
    stepB2_ = beta2;
    const double Eold = E_;
    if (pb_.hasSecond) {
        StepNewton(H, beta0, hist, Eapp);
    } else {
        StepLinear(H, beta0, hist, Eapp);
    }
    EPrev_ = Eold;
    if (pb_.Sa > 0) {
        gammaPrev_ = gamma_;
        gamma_ = gammaNew_;
    }
    if (pb_.chargeThroughRu && !(LayerCapacitance(E_) >= 0.0))
        throw RunError("the double-layer capacitance Cd(E) is negative at E = " +
                       ShortNumberText(E_) + " V; please check the coefficients of C d");
    lastDt_ = dt;
    havePrev_ = true;
    ++steps_;
}

void DiscEngine::StepLinear(double H, double beta0, const Vector& hist, double Eapp) {
    const StepSystem& sys = SystemFor(beta0 / H);
    const Grid& g = pb_.grid;
    const int S = pb_.S;
    const int NE = g.NE;
    Vector rhs = hist;
    for (int j = 0; j < NE; ++j) {
        const int cell = (g.NG - 1) * NE + j;
        for (int s = 0; s < S; ++s) rhs[pb_.Index(cell, s)] += pb_.d[s] * g.tOuter[j] * pb_.bulk[s];
    }
    Vector y(rhs.size());
    sys.Solve(pb_, rhs, y);
    Vector y0(NE * S);
    for (int j = 0; j < NE; ++j)
        for (int s = 0; s < S; ++s) y0[j * S + s] = y[pb_.Index(j, s)];

    double E = Eapp;
    const bool charging = pb_.chargeThroughRu;
    if (pb_.Ru > 0.0) {
        // E = Eapp + Ru I(E) with the reduction current positive: the residual
        // E - Eapp - Ru I(E) grows with E, so a safeguarded Newton iteration finds its root.
        // The double layer charged through Ru adds I_C(E), which falls as E rises as well.
        auto residual = [&](double e) {
            SurfaceAt(sys, y0, e, cs_, currents_);
            return e - Eapp - pb_.Ru * (Faradaic(currents_) + (charging ? ChargingAt(e) : 0.0));
        };
        E = RootOfIncreasing(residual, E_ + (Eapp - lastEapp_));
        SurfaceAt(sys, y0, E, cs_, currents_);
    } else {
        SurfaceAt(sys, y0, E, cs_, currents_);
    }
    charging_ = charging ? ChargingAt(E) : 0.0;
    E_ = E;
    lastEapp_ = Eapp;
    conc_ = y;
    sys.AddDiscResponse(cs_, conc_);
    for (int i = 0; i < conc_.size(); ++i) Checked(conc_[i]);
}

// Second-order chemistry: Newton's method on the whole system (cells, surface values and,
// with an ohmic drop, the interfacial potential), refactorised at every iteration.
void DiscEngine::StepNewton(double H, double beta0, const Vector& hist, double Eapp) {
    const Grid& g = pb_.grid;
    const int S = pb_.S;
    const int NE = g.NE;
    const int NG = g.NG;
    const int n = g.Cells();
    const int nc = n * S;
    const int ns = NE * S;
    const bool ohmic = pb_.Ru > 0.0;
    const int N = nc + ns + (ohmic ? 1 : 0);
    const int iE = nc + ns;

    Vector u(N);
    u.head(nc) = conc_;
    u.segment(nc, ns) = cs_;
    if (ohmic) u[iE] = E_;
    Vector F(N);
    std::vector<Eigen::Triplet<double>>& t = newtonTriplets_;
    if (!newtonLU_) newtonLU_ = std::make_unique<Eigen::SparseLU<SparseMatrix>>();
    Eigen::SparseLU<SparseMatrix>& lu = *newtonLU_;
    SparseMatrix& J = newtonJ_;
    J.resize(N, N);
    DenseMatrix dM(S, S);

    for (int iter = 0; iter < 30; ++iter) {
        t.clear();
        F.setZero();
        const double E = ohmic ? u[iE] : Eapp;
        // Cells: beta0 V/H c - hist + diffusion - V R(c).
        for (int i = 0; i < NG; ++i) {
            for (int j = 0; j < NE; ++j) {
                const int p = i * NE + j;
                const double v = g.volume[p];
                for (int s = 0; s < S; ++s) {
                    const int k = pb_.Index(p, s);
                    const double d = pb_.d[s];
                    F[k] += beta0 * v / H * u[k] - hist[k];
                    t.emplace_back(k, k, beta0 * v / H);
                    auto link = [&](int q, double tr) {
                        const int kq = pb_.Index(q, s);
                        F[k] += d * tr * (u[k] - u[kq]);
                        F[kq] += d * tr * (u[kq] - u[k]);
                        t.emplace_back(k, k, d * tr);
                        t.emplace_back(kq, kq, d * tr);
                        t.emplace_back(k, kq, -d * tr);
                        t.emplace_back(kq, k, -d * tr);
                    };
                    if (i + 1 < NG) link(p + NE, g.tGamma[i * NE + j]);
                    if (j + 1 < NE) link(p + 1, g.tEta[i * (NE - 1) + j]);
                    if (i + 1 == NG) {
                        F[k] += d * g.tOuter[j] * (u[k] - pb_.bulk[s]);
                        t.emplace_back(k, k, d * g.tOuter[j]);
                    }
                    if (i == 0) {
                        const int ks = nc + j * S + s;
                        F[k] += d * g.tDisc[j] * (u[k] - u[ks]);
                        t.emplace_back(k, k, d * g.tDisc[j]);
                        t.emplace_back(k, ks, -d * g.tDisc[j]);
                    }
                }
                for (const auto& r : pb_.chem) {
                    auto at = [&](int s) { return s < 0 ? 1.0 : u[pb_.Index(p, s)]; };
                    double rate = 0.0;
                    // (species, d rate / d species) pairs
                    std::array<std::pair<int, double>, 4> partial{};
                    int np = 0;
                    if (r.second) {
                        rate = r.kf * at(r.w) * at(r.x) - r.kb * at(r.y) * at(r.z);
                        partial[np++] = {r.w, r.kf * at(r.x)};
                        partial[np++] = {r.x, r.kf * at(r.w)};
                        partial[np++] = {r.y, -r.kb * at(r.z)};
                        if (r.z >= 0) partial[np++] = {r.z, -r.kb * at(r.y)};
                    } else {
                        rate = r.kf * at(r.x) - r.kb * at(r.y);
                        partial[np++] = {r.x, r.kf};
                        partial[np++] = {r.y, -r.kb};
                    }
                    // Reactants lose, products gain: F += V (rate) for reactants.
                    auto apply = [&](int s, double sign) {
                        if (s < 0) return;
                        const int k = pb_.Index(p, s);
                        F[k] += sign * v * rate;
                        for (int q = 0; q < np; ++q)
                            t.emplace_back(k, pb_.Index(p, partial[q].first),
                                           sign * v * partial[q].second);
                    };
                    if (r.second) {
                        apply(r.w, 1.0);
                        apply(r.x, 1.0);
                        apply(r.y, -1.0);
                        apply(r.z, -1.0);
                    } else {
                        apply(r.x, 1.0);
                        apply(r.y, -1.0);
                    }
                }
            }
        }
        // Surface rows: d t (c0 - cs) - A M(E) cs = 0.
        ElectrodeMatrix(pb_, E, M_, kRed_, kOx_);
        dM.setZero();
        for (size_t r = 0; r < pb_.charge.size(); ++r) {
            const auto& c = pb_.charge[r];
            const double dRed = -c.alpha * c.n * pb_.f * kRed_[r];
            const double dOx = (1.0 - c.alpha) * c.n * pb_.f * kOx_[r];
            dM(c.ox, c.ox) += dRed;
            dM(c.ox, c.red) -= dOx;
            dM(c.red, c.ox) -= dRed;
            dM(c.red, c.red) += dOx;
        }
        double faradaic = 0.0;
        for (int j = 0; j < NE; ++j) {
            for (int s = 0; s < S; ++s) {
                const int row = nc + j * S + s;
                const double w = pb_.d[s] * g.tDisc[j];
                double mc = 0.0, dmc = 0.0;
                for (int q = 0; q < S; ++q) {
                    mc += M_(s, q) * u[nc + j * S + q];
                    dmc += dM(s, q) * u[nc + j * S + q];
                    const double val = -g.discArea[j] * M_(s, q) - (q == s ? w : 0.0);
                    t.emplace_back(row, nc + j * S + q, val);  // zeros too: a fixed pattern
                }
                F[row] = w * (u[pb_.Index(j, s)] - u[nc + j * S + s]) - g.discArea[j] * mc;
                t.emplace_back(row, pb_.Index(j, s), w);
                if (ohmic) t.emplace_back(row, iE, -g.discArea[j] * dmc);
            }
        }
        for (size_t r = 0; r < pb_.charge.size(); ++r) {
            const auto& c = pb_.charge[r];
            double total = 0.0;
            for (int j = 0; j < NE; ++j)
                total += g.discArea[j] *
                         (kRed_[r] * u[nc + j * S + c.ox] - kOx_[r] * u[nc + j * S + c.red]);
            currents_[r] = pb_.fluxScale * c.n * total;
            faradaic += currents_[r];
        }
        if (ohmic) {
            // E - Eapp - Ru (I + I_C) = 0
            const double ic = pb_.chargeThroughRu ? ChargingAt(E) : 0.0;
            F[iE] = E - Eapp - pb_.Ru * (faradaic + ic);
            double dIdE = 0.0;
            for (size_t r = 0; r < pb_.charge.size(); ++r) {
                const auto& c = pb_.charge[r];
                const double dRed = -c.alpha * c.n * pb_.f * kRed_[r];
                const double dOx = (1.0 - c.alpha) * c.n * pb_.f * kOx_[r];
                for (int j = 0; j < NE; ++j) {
                    const double a = pb_.fluxScale * c.n * g.discArea[j];
                    dIdE += a * (dRed * u[nc + j * S + c.ox] - dOx * u[nc + j * S + c.red]);
                    t.emplace_back(iE, nc + j * S + c.ox, -pb_.Ru * a * kRed_[r]);
                    t.emplace_back(iE, nc + j * S + c.red, pb_.Ru * a * kOx_[r]);
                }
            }
            // dI_C/dE = -b0 A Cd(E) / dt
            const double dIcdE =
                pb_.chargeThroughRu ? -stepB0_ * pb_.area * LayerCapacitance(E) / stepDt_ : 0.0;
            t.emplace_back(iE, iE, 1.0 - pb_.Ru * (dIdE + dIcdE));
        }
        J.setFromTriplets(t.begin(), t.end());
        J.makeCompressed();
        // The pattern is the same at every iteration and step: analysed once.
        if (!newtonAnalysed_) {
            lu.analyzePattern(J);
            newtonAnalysed_ = true;
        }
        lu.factorize(J);
        ++factorisations_;
        ++newtonIterations_;
        if (lu.info() != Eigen::Success) throw RunError(failure::kSingularMatrix);
        const Vector du = lu.solve(F);
        u -= du;
        for (int i = 0; i < N; ++i) Checked(u[i]);
        double change = 0.0;
        for (int i = 0; i < nc + ns; ++i) change = std::max(change, std::abs(du[i]));
        if (ohmic) change = std::max(change, std::abs(du[iE]) * pb_.f);
        if (change < 1e-10) break;
    }
    conc_ = u.head(nc);
    cs_ = u.segment(nc, ns);
    const double E = ohmic ? u[iE] : Eapp;
    // Currents at the converged state.
    ElectrodeMatrix(pb_, E, M_, kRed_, kOx_);
    for (size_t r = 0; r < pb_.charge.size(); ++r) {
        const auto& c = pb_.charge[r];
        double total = 0.0;
        for (int j = 0; j < NE; ++j)
            total += g.discArea[j] * (kRed_[r] * cs_[j * S + c.ox] - kOx_[r] * cs_[j * S + c.red]);
        currents_[r] = Checked(pb_.fluxScale * c.n * total);
    }
    charging_ = pb_.chargeThroughRu ? ChargingAt(E) : 0.0;
    E_ = E;
    lastEapp_ = Eapp;
}

// After a jump the profile changes fastest at first: steps grow geometrically from a small
// first one (Feldberg and Goldstein, J. Electroanal. Chem. 397 (1995) 1), backward Euler
// first, then second-order backward differences.
void DiscEngine::Hold(double length, double Eapp, int steps, double ratio) {
    lastSlope_ = 0.0;
    rcStep_ = 0.0;
    PlanExpandingSteps(length, steps, ratio, plan_);
    for (int k = 0; k < steps; ++k) Step(plan_.sizes[static_cast<std::size_t>(k)], Eapp, k > 0);
}

void DiscEngine::StaircaseStep(const PotentialStage& stage, std::vector<double>& sampled) {
    // As after any jump (below): 48 steps growing by 10 % up to the first sample, then steps
    // no longer than the last of them between the samples.
    const int steps = static_cast<int>(std::ceil(48.0 * refine_));
    const double ratio = 1.0 + 0.1 / refine_;
    const int N = std::max(1, stage.samples);
    const double window = stage.duration * (1.0 - stage.sampleFrom);
    const double first = N == 1 ? stage.duration : stage.duration - window + window / N;
    Hold(first, stage.Eend, steps, ratio);
    sampled.assign(currents_.begin(), currents_.end());
    sampled.push_back(charging_);  // the charging current after the reactions'
    if (N == 1) return;
    const double last = plan_.sizes.back();
    const double gap = window / N;
    const int perGap = std::max(1, static_cast<int>(std::ceil(gap / last - 1e-9)));
    for (int k = 2; k <= N; ++k) {
        for (int i = 0; i < perGap; ++i) Step(gap / perGap, stage.Eend, true);
        for (std::size_t r = 0; r < currents_.size(); ++r) sampled[r] += currents_[r];
        sampled.back() += charging_;
    }
    for (double& value : sampled) value /= N;
}

DiscRunInfo DiscEngine::Run(CurveStore& store, Progress* progress) {
    using Sample = PotentialStage::Sample;
    const int NP = store.NP;
    const int S = pb_.S;
    const int Sa = pb_.Sa;
    const int NE = pb_.grid.NE;
    const int nCharge = static_cast<int>(pb_.charge.size());
    std::vector<double> base(nCharge, 0.0);
    std::vector<double> sampled(nCharge + 1, 0.0);
    double chargingBase = 0.0;
    ResetProfile();
    E_ = EPrev_ = lastEapp_ = store.X(1);
    for (int p = 1; p <= NP; ++p) {
        if (progress != nullptr) {
            if (progress->StopRequested()) throw RunStopped();
            progress->Report(ProgressReport::Points(p - 1, NP));
        }
        const PointProgramme point = ProgrammeAt(programme_, store, p);
        if (point.freshProfile) {
            ResetProfile();
            E_ = EPrev_ = lastEapp_ = store.X(p);
        }
        bool hasBase = false;
        for (int k = 0; k < point.stageCount; ++k) {
            const PotentialStage& stage = point.stages[k];
            if (stage.staircaseStep) {
                // A staircase step: the steps after a jump, to its first sample; a step that
                // takes no time (the turning point written twice) repeats the last sample.
                if (stage.duration > 0.0) StaircaseStep(stage, sampled);
                continue;
            }
            if (stage.duration > 0.0) {
                if (stage.jump && stage.startRest) {
                    // The rest before a sweep only sets its starting profile: a few steps.
                    Hold(stage.duration, stage.Eend, static_cast<int>(std::ceil(12.0 * refine_)),
                         1.0 + 0.5 / refine_);
                } else if (stage.jump) {
                    // The error of the second-order steps after a jump goes with
                    // (ratio - 1)^2: 48 steps growing by 10 % keep a Cottrell-like transient
                    // within about 0.15 %.
                    Hold(stage.duration, stage.Eend, static_cast<int>(std::ceil(48.0 * refine_)),
                         1.0 + 0.1 / refine_);
                } else {
                    // Sub-steps of at most 0.2 RT/F of potential each (5 mV at 25 C) keep
                    // the second-order steps within about 0.2 % of a sweep's peak.
                    const double dE = std::abs(stage.Eend - stage.Ebegin);
                    const int n =
                        std::max(1, static_cast<int>(std::ceil(dE * pb_.f / 0.2 * refine_ - 1e-9)));
                    const double h = stage.duration / n;
                    const double T = stage.duration;
                    const double slope = (stage.Eend - stage.Ebegin) / T;
                    // The layer charged through Ru relaxes with Ru Cd A where the sweep
                    // starts or turns: steps from a hundredth of that, growing by a tenth.
                    if (pb_.chargeThroughRu && pb_.Ru > 0.0 && slope != lastSlope_)
                        rcStep_ = 0.01 * pb_.Ru * pb_.area *
                                  std::max(LayerCapacitance(stage.Ebegin), 0.0);
                    lastSlope_ = slope;
                    if (rcStep_ > 0.0 && rcStep_ < h) {
                        ChargingSubSteps(rcStep_, h, T, [&](double step, double t) {
                            Step(step, stage.Ebegin + slope * t, true);
                        });
                    } else {
                        rcStep_ = 0.0;
                        for (int m = 1; m <= n; ++m)
                            Step(h, stage.Ebegin + (stage.Eend - stage.Ebegin) * m / n, true);
                    }
                }
            }
            if (stage.sample == Sample::kBase) {
                base.assign(currents_.begin(), currents_.end());
                chargingBase = charging_;
                hasBase = true;
            }
        }
        const std::vector<double>& value = programme_.staircase ? sampled : currents_;
        for (int r = 1; r <= nCharge; ++r)
            store.W(p, r) = Checked(value[r - 1] - (hasBase ? base[r - 1] : 0.0));
        // The charging current, in the column after the reactions'.
        if (pb_.chargeThroughRu)
            store.W(p, nCharge + 1) = Checked((programme_.staircase ? sampled.back() : charging_) -
                                              (hasBase ? chargingBase : 0.0));
        // Averaged over the disc: mol/L in solution, the amounts Γ (mol/cm2) on the surface.
        for (int k = 1; k < static_cast<int>(pb_.solIndex.size()); ++k) {
            double mean = 0.0;
            const int s = pb_.solIndex[k];
            const int a = pb_.surfIndex[k];
            for (int j = 0; j < NE; ++j)
                mean += 2.0 * pb_.grid.discArea[j] * (s >= 0 ? cs_[j * S + s] : gamma_[j * Sa + a]);
            store.Csurf(p, k) = Checked((s >= 0 ? pb_.cmax : pb_.gammaScale) * mean);
        }
    }
    if (progress != nullptr) progress->Report(ProgressReport::Points(NP, NP));
    DiscRunInfo info;
    info.Cells = pb_.grid.Cells();
    info.TimeSteps = steps_;
    info.Factorisations = factorisations_ + static_cast<int>(systems_.Factorisations());
    info.counters.steps = steps_;
    info.counters.factorisations = info.Factorisations;
    info.counters.newtonIterations = newtonIterations_;
    return info;
}

}  // namespace

DiscRunInfo SimulateMicrodisc(const DigitalScheme& scheme, const PotentialProgramme& programme,
                              CurveStore& store, Progress* progress, const DiscAccuracy& accuracy) {
    if (!(accuracy.refine > 0.0)) throw RunError(failure::kInvalidArgument);
    DiscEngine engine(scheme, programme, store.NP, accuracy.refine);
    return engine.Run(store, progress);
}

}  // namespace quelm
