// Convolutive (semi-integral) simulation of one charge transfer O + ne = R with Butler-Volmer
// kinetics under an arbitrary potential programme.
//
// Each species' surface concentration and the flux across the surface are tied by a
// convolution whose kernel is fixed by the diffusion field alone (Oldham, Anal. Chem. 41
// (1969) 1904; Nicholson & Shain, Anal. Chem. 36 (1964) 706). Here the relation is used in
// its Duhamel form: the flux is the superposition of the responses to the steps the surface
// concentration makes, J(t) = integral of dx/du * j1(t - u) du, with j1 the flux after a unit
// step of the surface concentration. The surface concentration is taken piecewise linear
// between the nodes of the time grid, so only Q(t), the integral of j1, enters; the
// Butler-Volmer relation at each node is then linear in the unknown flux and is solved
// directly, point by point, with no iteration.
//
// The unit-step responses:
//   planar       j1 = sqrt(D / (pi t))                                   (Cottrell)
//   spherical    j1 = sqrt(D / (pi t)) + D / r  (sphere and hemisphere of radius r)
//   microdisc    j1 = (4 D / (pi r)) f(4 D t / r2), the disc-averaged flux of Shoup & Szabo,
//                J. Electroanal. Chem. 140 (1982) 237, f = 0.7854 + 0.8862 tau^-1/2 +
//                0.2146 exp(-0.7823 tau^-1/2). Using the disc-averaged response for the
//                averaged surface concentration is the usual convolutive treatment of the
//                disc (Mahon & Oldham, Electrochim. Acta, 2005); it is exact when
//                the surface concentration is uniform (a reversible couple with equal D).
//   cylindrical  j1 = (D / r) f(D t / r2), Jaeger's exact integral (Jaeger & Clarke, Proc. R. Soc.
//                Edinburgh A 61 (1942) 229; analytic/cylinder_kernel.h), for the cylinder and
//                the hemicylinder (the same field by symmetry)
//   thin layer   a closed layer of thickness l (no flux across its far wall), the finite
//                diffusion of Hubbard & Anson (Electroanal. Chem. 4 (1970) 129; Hubbard,
//                J. Electroanal. Chem. 22 (1969) 165) as a theta function:
//                j1 = sqrt(D / (pi t)) [1 + 2 sum (-1)^k exp(-k2 l2 / (D t))]   (images)
//                   = (2 D / l) sum exp(-(2m + 1)2 pi2 D t / (4 l2))             (eigenmodes)
//                (Carslaw & Jaeger, Conduction of Heat in Solids, 1959, 3.3); the short-time
//                series below D t / l2 = 1/2 and the eigenmodes above it, each then exact to
//                rounding with a handful of terms
//   catalytic    a species consumed in solution by a first-order reaction k' (EC'):
//                j1 = sqrt(D) [sqrt(k') erf(sqrt(k' t)) + exp(-k' t) / sqrt(pi t)]
//                (Saveant & Vianello, Electrochim. Acta 10 (1965) 905), plus D / r at a
//                sphere.
//
// Fluxes are in (cm/s) * (mol/L), the unit of the analytic current functions divided by n.
// A positive flux is a reduction. Failures raise RunError.
#pragma once

#include <vector>

#include "model/platform.h"

namespace quelm {

enum class DiffusionField { kPlanar, kSpherical, kMicrodisc, kCylindrical, kThinLayer };

struct SpeciesKernel {
    DiffusionField field = DiffusionField::kPlanar;
    double D = 1e-5;       // cm2/s
    double radius = 0.0;   // cm; spherical, microdisc and cylindrical fields
    double length = 0.0;   // cm; the thin layer's thickness
    double decay = 0.0;    // 1/s: first-order consumption in solution (the catalytic step)
};

// j1(t) (cm/s) and Q(t) = integral of j1 over 0..t (cm) of a unit step of the surface
// concentration.
double StepFlux(const SpeciesKernel& kernel, double t);
double StepCharge(const SpeciesKernel& kernel, double t);

// The electrode reaction and its bulk solution.
struct ChargeTransfer {
    double ks = 1e4;    // cm/s
    double alpha = 0.5;
    double n = 1.0;
    double E0 = 0.0;    // V, the standard potential the reaction sees
    double f = 38.92;   // F / RT, 1/V
    double Cox = 1.0;   // mol/L
    double Cred = 0.0;  // mol/L
    // EC': R is turned back into O in solution; with equal diffusion coefficients the sum of
    // the two stays at its bulk value everywhere, so O's deficit equals R's excess and only R's
    // (catalytic) kernel is used.
    bool catalytic = false;
};

// One electrode reaction with the kernels of its two species.
struct ConvolvedReaction {
    ChargeTransfer reaction;
    SpeciesKernel ox, red;
};

// The uncompensated resistance: the electrode is at E + Ru I, I = ampsPerFlux * sum of n J
// over the reactions (a reduction current positive), solved at every node with the fluxes.
struct OhmicDrop {
    double Ru = 0.0;           // ohm; 0: no drop
    double ampsPerFlux = 0.0;  // A per unit of n J: F x area x 0.001
};

// Fluxes at the nodes t[0] = 0 < t[1] < ... of a potential programme E[k] (the potential at
// node k; between nodes the surface concentrations are linear). At t = 0 the solution is the
// bulk; result[0] is the flux at node 1 (the start has no value of its own). Polls
// progress (may be null) every `pollEvery` nodes and raises RunStopped when asked to stop.
std::vector<double> ConvolveFluxes(const ChargeTransfer& reaction, const SpeciesKernel& ox,
                                   const SpeciesKernel& red, const std::vector<double>& t,
                                   const std::vector<double>& E, Progress* progress = nullptr,
                                   int pollEvery = 256);

// The same for several reactions on one electrode, solved together at every node (they share
// the ohmic drop); result[i] are reaction i's fluxes.
std::vector<std::vector<double>> ConvolveFluxes(const std::vector<ConvolvedReaction>& reactions,
                                                const OhmicDrop& ohmic,
                                                const std::vector<double>& t,
                                                const std::vector<double>& E,
                                                Progress* progress = nullptr, int pollEvery = 256);

// The same on the uniform grid t[k] = k * h, with the kernel weights computed once (the
// sweep techniques).
std::vector<double> ConvolveFluxesUniform(const ChargeTransfer& reaction,
                                          const SpeciesKernel& ox, const SpeciesKernel& red,
                                          double h, const std::vector<double>& E,
                                          Progress* progress = nullptr, int pollEvery = 256);

std::vector<std::vector<double>> ConvolveFluxesUniform(
    const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic, double h,
    const std::vector<double>& E, Progress* progress = nullptr, int pollEvery = 256);

// The same on the uniform grid with the surface concentration piecewise quadratic: on every
// interval the parabola through its two nodes and the node before (the L1-2 formula of Gao,
// Sun & Zhang, J. Comput. Phys. 259 (2014) 33, here for any unit-step response), straight
// only on the first interval and on the first one after every kink of the potential (a
// reversal, the start of a hold or a ramp), where the concentration has a corner. The flux is
// then second order in h (the linear form above is of order h^3/2), and the history sums,
// the same convolution of the rises as there with other weights, are summed by
// analytic/relaxed_history.h in O(N log2 N) rather than O(N2).
std::vector<std::vector<double>> ConvolveFluxesQuadratic(
    const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic, double h,
    const std::vector<double>& E, Progress* progress = nullptr, int pollEvery = 256);

// The same on a grid that repeats in every period: node k = q * K + a (a = 1..K) at
// t = (q + offsets[a - 1]) * period, offsets rising to offsets[K - 1] = 1; E has 1 + P * K
// entries. The kernel weights then depend only on the periods between two nodes and are
// computed once (the square wave).
std::vector<double> ConvolveFluxesPeriodic(const ChargeTransfer& reaction,
                                           const SpeciesKernel& ox, const SpeciesKernel& red,
                                           double period, const std::vector<double>& offsets,
                                           const std::vector<double>& E,
                                           Progress* progress = nullptr, int pollEvery = 256);
std::vector<std::vector<double>> ConvolveFluxesPeriodic(
    const std::vector<ConvolvedReaction>& reactions, const OhmicDrop& ohmic, double period,
    const std::vector<double>& offsets, const std::vector<double>& E, Progress* progress = nullptr,
    int pollEvery = 256);

}  // namespace quelm
