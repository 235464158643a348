// The surface-confined couple O(ads) + n e = R(ads): both forms held on the electrode (a
// monolayer, a protein film), so no diffusion enters and the voltammogram follows from the
// surface balance alone (Laviron, J. Electroanal. Chem. 101 (1979) 19):
//
//   dΓO/dt = -kf ΓO + kb ΓR,   kf = ks exp(-alpha n f (E - E0)),
//                              kb = ks exp((1 - alpha) n f (E - E0)),   ΓO + ΓR = Γ,
//
// ks in 1/s, and the current n F A (kf ΓO - kb ΓR), a reduction positive. The balance is a
// linear first-order equation in ΓO, solved here by its integrating factor:
//
//   ΓO(t1) = ΓO(t0) exp(-G) + Γ integral over 0..G of q(s(w)) exp(-w) dw,
//   w = integral over s..t1 of (kf + kb) dt,  G = w(t0),  q = kb / (kf + kb),
//
// q being the share of O at equilibrium with the potential (the Nernst relation).
//   - At a constant potential q is constant and the step is exact: exponential relaxation
//     to q with the rate kf + kb. Every piecewise-constant programme (staircase, DC, normal
//     and differential pulse, square wave) is therefore solved exactly: per pulse, the
//     square-wave form of the surface couple (O'Dea and Osteryoung, Anal. Chem. 65 (1993)
//     3090; Komorsky-Lovric and Lovric, J. Electroanal. Chem. 384 (1995) 115), and the same
//     for the staircase and the pulse programmes.
//   - On a linear ramp w is exact in closed form (kf and kb are exponentials of time); the
//     ramp is cut into sub-steps of at most kMaxRampPhase in n f (E - E0), and on each q is
//     taken as the parabola in w through the sub-step's ends and middle, whose product with
//     exp(-w) is integrated exactly. The scheme holds at any ks: far beyond the scan's time
//     scale it follows equilibrium with the right lag, and at ks -> infinity it gives
//     Laviron's reversible wave n2 F2 v A Γ / (R T) exp(ξ) / (1 + exp(ξ))2.
//
// Both amounts are carried, each as its own share of Γ, so the one that is nearly gone keeps
// its relative precision (the rising foot of the wave).
#pragma once

#include <vector>

#include "model/curve_store.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// The largest change of n f (E - E0) over one sub-step of a ramp (0.5 mV for n = 1 at
// 25 degrees C): kf and kb change by at most 2 % in it, and a whole sweep is then within
// 1e-6 of its converged value (tests/analytic_surface_test.cpp measures it).
inline constexpr double kMaxRampPhase = 0.02;

struct SurfaceCouple {
    double n = 1.0;
    double E0 = 0.0;  // V
    double ks = 1.0;  // 1/s
    double alpha = 0.5;
    double f = 38.92;       // F / (R T), 1/V
    double GammaOx = 0.0;   // mol/cm2 of O at the start
    double GammaRed = 0.0;  // mol/cm2 of R at the start
};

// The amounts of one couple as the potential programme runs. Raises RunError for a couple
// that cannot be run (a rate constant, an n or a transfer coefficient outside its range, a
// negative amount) and for an arithmetic failure.
class SurfaceCoupleState {
  public:
    explicit SurfaceCoupleState(const SurfaceCouple& couple);

    // Back to the amounts at the start (a new drop, a fresh electrode).
    void Reset();
    // `duration` seconds at E.
    void Hold(double E, double duration);
    // A linear ramp from Ebegin to Eend over `duration` seconds.
    void Ramp(double Ebegin, double Eend, double duration);

    // n (kf ΓO - kb ΓR) at potential E now, mol/(cm2 s): the current over F A, a reduction
    // positive.
    double Rate(double E) const;
    double GammaOx() const { return total_ * ox_; }
    double GammaRed() const { return total_ * red_; }

  private:
    SurfaceCouple c_;
    double total_ = 0.0;  // Γ, mol/cm2
    double ox_ = 1.0;     // ΓO / Γ
    double red_ = 0.0;    // ΓR / Γ
};

// The couple's columns over the points of the store's potential programme, run as the
// digital engines run it (digital/digital_scheme.h, ProgrammeAt): the sweep as a ramp or a
// staircase with its rest, holds and sampling; DC, normal and differential pulse from a new
// drop at every point (not at the rotating disk); the square wave as one continuous
// programme. rate[i - 1] is point i's sampled n (kf ΓO - kb ΓR) in mol/(cm2 s), the second
// sample minus the first for differential pulse and square wave; gammaOx / gammaRed the
// amounts (mol/cm2) at the point's last sample. Raises RunError for a programme the digital
// engines refuse too (with their message) and RunStopped when progress asks to stop.
struct SurfaceColumns {
    std::vector<double> rate;
    std::vector<double> gammaOx;
    std::vector<double> gammaRed;
};
SurfaceColumns SurfaceConfinedCurrents(const ParameterSet& p, const SurfaceCouple& couple,
                                       const CurveStore& store, Progress* progress = nullptr);

}  // namespace quelm
