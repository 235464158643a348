// The diffusion-limited response of a cylinder (a wire) to a unit step of its surface
// concentration, for the convolution of analytic/convolution.h. The hemicylinder on an
// insulating plane has the same field by symmetry, so it shares the kernel.
//
// Jaeger's exact integral (Jaeger & Clarke, Proc. R. Soc. Edinburgh A 61 (1942) 229; Carslaw
// & Jaeger, Conduction of Heat in Solids, 2nd ed. 1959, 13.5), in tau = D t / r2:
//   f(tau) = r j1 / D = (4 / pi2) int_0^inf exp(-tau u2) / (u (J0(u)2 + Y0(u)2)) du
// and its time integral
//   q(tau) = int_0^tau f = (4 / pi2) int_0^inf (1 - exp(-tau u2)) / (u3 (J0(u)2 + Y0(u)2)) du.
// f starts as Cottrell's 1 / sqrt(pi tau) + 1/2 (Szabo, Cope, Tallman, Kovach & Wightman,
// J. Electroanal. Chem. 217 (1987) 417) and falls as 2 / (ln(4 tau) - 2 gamma) at long times.
#pragma once

namespace quelm {

// f(tau) and q(tau) above (dimensionless; j1 = D f / r, Q = r q). tau > 0 for f, q(0) = 0.
double CylinderStepFlux(double tau);
double CylinderStepCharge(double tau);

// The same two integrals by the quadrature itself, without the table the two functions above
// interpolate (for the tests, and to build that table).
struct CylinderIntegrals {
    double f = 0.0;
    double q = 0.0;
};
CylinderIntegrals CylinderQuadrature(double tau);

}  // namespace quelm
