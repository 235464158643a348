#include "analytic/cylinder_kernel.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "model/run_error.h"

namespace quelm {

namespace {

constexpr double kPiExact = std::numbers::pi;
constexpr double kEulerGamma = std::numbers::egamma;

// The quadrature runs in v = ln u over [ln kULow, ln kUHigh] by the trapezoidal rule (its
// error falls exponentially with the node spacing for a smooth integrand on a long interval);
// the two ends beyond are integrated in closed form from the small- and large-argument forms
// of J0 and Y0 (Abramowitz & Stegun 9.1.12-13 and 9.2.1-2):
//   u -> 0:   J0^2 + Y0^2 = 1 + (4 / pi^2) L^2, L = ln(u / 2) + gamma, and 1 - exp(-tau u2) =
//             tau u2 while tau kULow^2 << 1 (up to tau = 1e20 here);
//   u -> inf: J0^2 + Y0^2 = 2 / (pi u) to 1 / (8 u2).
// At short times the integrands still grow as u at the upper end, so the rule takes the
// Euler-Maclaurin end term -h2/12 F'(v) there (without it f was 4e-6 high at tau = 1e-10).
constexpr double kULow = 1e-14;
constexpr double kUHigh = 1e4;
constexpr double kNodeSpacing = 0.02;

struct QuadratureNodes {
    std::vector<double> u2;      // u^2
    std::vector<double> weight;  // h / (J0^2 + Y0^2), the end nodes halved
    double h = 0.0;              // the node spacing in v
    double lowL = 0.0;           // L at kULow
};

const QuadratureNodes& Nodes() {
    static const QuadratureNodes nodes = [] {
        QuadratureNodes n;
        const double v0 = std::log(kULow), v1 = std::log(kUHigh);
        const int count = static_cast<int>(std::ceil((v1 - v0) / kNodeSpacing));
        const double h = (v1 - v0) / count;
        n.h = h;
        for (int i = 0; i <= count; ++i) {
            const double u = std::exp(v0 + h * i);
            const double j0 = std::cyl_bessel_j(0.0, u), y0 = std::cyl_neumann(0.0, u);
            double w = h / (j0 * j0 + y0 * y0);
            if (i == 0 || i == count) w *= 0.5;
            n.u2.push_back(u * u);
            n.weight.push_back(w);
        }
        n.lowL = std::log(kULow / 2.0) + kEulerGamma;
        return n;
    }();
    return nodes;
}

// The table q is interpolated from: y = ln q(tau) at x = ln tau, with dy/dx = tau f / q, from
// tau = 1e-12 to 1e20 every 0.04 in x (cubic Hermite: below 1e-9 of q).
constexpr double kXLow = -27.631021115928547;  // ln 1e-12
constexpr double kXHigh = 46.051701859880914;  // ln 1e20
constexpr double kXSpacing = 0.04;

struct ChargeTable {
    double h = 0.0;
    std::vector<double> y, dy;
};

const ChargeTable& Table() {
    static const ChargeTable table = [] {
        ChargeTable t;
        const int count = static_cast<int>(std::ceil((kXHigh - kXLow) / kXSpacing));
        t.h = (kXHigh - kXLow) / count;
        for (int i = 0; i <= count; ++i) {
            const double tau = std::exp(kXLow + t.h * i);
            const CylinderIntegrals c = CylinderQuadrature(tau);
            t.y.push_back(std::log(c.q));
            t.dy.push_back(tau * c.f / c.q);
        }
        return t;
    }();
    return table;
}

// Short times: f = 1 / sqrt(pi tau) + 1/2 - sqrt(tau / pi) / 4 + ... (Szabo et al. 1987),
// integrated; below tau = 1e-12 the terms left out are below 1e-12 of q.
double ShortTimeCharge(double tau) {
    return 2.0 * std::sqrt(tau / kPiExact) + 0.5 * tau;
}

}  // namespace

CylinderIntegrals CylinderQuadrature(double tau) {
    if (!(tau > 0.0)) throw RunError(failure::kInvalidArgument);
    const QuadratureNodes& n = Nodes();
    double f = 0.0, q = 0.0;
    for (std::size_t i = 0; i < n.u2.size(); ++i) {
        const double x = tau * n.u2[i];
        f += std::exp(-x) * n.weight[i];
        q += -std::expm1(-x) / n.u2[i] * n.weight[i];
    }
    {
        // The end term at u = kUHigh, where 1 / (J0^2 + Y0^2) ~ u: with x = tau u2 the
        // integrands are F = e^-x g and G = (1 - e^-x) g / u2, g = 1 / (J0^2 + Y0^2), and
        // dF/dv = F (1 - 2x), dG/dv = -G + 2 x e^-x g / u2.
        const std::size_t e = n.u2.size() - 1;
        const double g = 2.0 * n.weight[e] / n.h;  // the end weight was halved
        const double x = tau * n.u2[e];
        const double F = std::exp(-x) * g, G = -std::expm1(-x) * g / n.u2[e];
        const double dF = F * (1.0 - 2.0 * x), dG = -G + 2.0 * x * std::exp(-x) * g / n.u2[e];
        const double c = n.h * n.h / 12.0;
        f -= c * dF;
        q -= c * dG;
    }
    // Below kULow: int dL / (1 + (4 / pi^2) L^2) from -inf to L0 < 0 is (pi / 2) atan(pi / (2 |L0|)).
    const double lowTail = kPiExact / 2.0 * std::atan(kPiExact / (2.0 * -n.lowL));
    f += lowTail;
    q += tau * lowTail;
    // Above kUHigh, with (J0^2 + Y0^2)^-1 = pi u / 2:
    //   int exp(-tau u2) du = sqrt(pi / tau) erfc(sqrt(tau) U) / 2,
    //   int (1 - exp(-tau u2)) / u2 du = (1 - exp(-tau U2)) / U + sqrt(pi tau) erfc(sqrt(tau) U).
    const double U = kUHigh, s = std::sqrt(tau);
    const double erfcU = std::erfc(s * U);
    f += kPiExact / 2.0 * std::sqrt(kPiExact / tau) * erfcU / 2.0;
    q += kPiExact / 2.0 * (-std::expm1(-tau * U * U) / U + std::sqrt(kPiExact * tau) * erfcU);
    const double scale = 4.0 / (kPiExact * kPiExact);
    return {Checked(scale * f), Checked(scale * q)};
}

double CylinderStepFlux(double tau) {
    return CylinderQuadrature(tau).f;
}

double CylinderStepCharge(double tau) {
    if (tau <= 0.0) return 0.0;
    const double x = std::log(tau);
    if (x < kXLow) return ShortTimeCharge(tau);
    const ChargeTable& t = Table();
    const std::size_t last = t.y.size() - 1;
    const double s = (x - kXLow) / t.h;
    if (s >= static_cast<double>(last)) {
        // Beyond 1e20 (a 10 nm wire after days): ln q goes on along its last tangent.
        return Checked(std::exp(t.y[last] + t.dy[last] * (x - kXHigh)));
    }
    const std::size_t i = static_cast<std::size_t>(s);
    const double w = s - static_cast<double>(i);
    // Cubic Hermite on [x_i, x_i+1].
    const double w2 = w * w, w3 = w2 * w;
    const double h00 = 2 * w3 - 3 * w2 + 1, h10 = w3 - 2 * w2 + w;
    const double h01 = -2 * w3 + 3 * w2, h11 = w3 - w2;
    const double y = h00 * t.y[i] + h10 * t.h * t.dy[i] + h01 * t.y[i + 1] + h11 * t.h * t.dy[i + 1];
    return Checked(std::exp(y));
}

}  // namespace quelm
