// Whether the data determine each fitted parameter: the verdict that keeps a fit from
// reporting "converged" for a value the curve does not fix.
//
// At the optimum, in the fit's own variables u (ln p for a positive parameter, p otherwise):
// - a parameter on which the curve no longer depends: moving it by a factor e (ln p by 1; a
//   linear parameter by its typical size) changes the least square by less than the noise
//   variance s^2 = S / (m - n), or the curve by less than 1e-6 of its own size (a noiseless fit);
// - a pair whose estimates correlate to |r| >= 0.999: only the combination along which the
//   curve changes is determined. With the columns a = dy/du_i and b = dy/du_j nearly parallel,
//   b ~ cos(a, b) |b| / |a| a, so the curve depends on u_i + c u_j with c = cos |b| / |a|: for
//   ln C and ln D of a planar sweep (I ~ C sqrt(D), Randles-Sevcik) c = 1/2, "C(1)·√D(1)".
// (Bates and Watts, Nonlinear Regression Analysis and Its Applications, Wiley, 1988, 3.5.)
#pragma once

#include <string>
#include <vector>

#include "fit/marquardt.h"

namespace quelm {

struct Identifiability {
    bool determined = true;
    std::string text;             // "only C(1)·√D(1) is determined; add a scan rate or ..."
    std::vector<int> undetermined;  // 1..n
};

// jacobian in the parameters themselves (J[k, i] at (i - 1) * m + k - 1); names[i - 1] and
// codes[i - 1] of parameter i; log[i]: fitted in ln p; correlation: the estimates' correlation
// matrix when it could be computed (empty otherwise); yNorm: the root sum of squares of the
// measured curve.
Identifiability JudgeIdentifiability(const std::vector<double>& jacobian, int m, int n,
                                     const ParamVector& x, const Table1<bool, kMaxFitted>& log,
                                     double S, double yNorm, const std::vector<std::string>& names,
                                     const std::vector<int>& codes,
                                     const std::vector<std::vector<double>>& correlation);

// The added-variable (score) test of a term the model leaves out (Cook and Weisberg, Residuals
// and Influence in Regression, Chapman and Hall, 1982, 2.3.2): `shape` (y per unit of the
// term, points 1..m at 0..m-1) with the part that the fitted parameters could take up removed
// (projected off the Jacobian's columns by modified Gram-Schmidt), regressed on the residual
// (measured minus fitted, at 0..m-1). coefficient: the term's size the residual asks for;
// t: that over its standard error with s^2 = S / (m - n - 1); share: the part of S it explains.
struct OmittedTerm {
    bool available = false;
    double coefficient = 0.0;
    double t = 0.0;
    double share = 0.0;
};
OmittedTerm TestOmittedTerm(const std::vector<double>& jacobian, int m, int n,
                            const std::vector<double>& residual, std::vector<double> shape,
                            double S);

}  // namespace quelm
