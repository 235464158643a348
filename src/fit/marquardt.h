// The damped least-squares optimiser: one call of Marquardt is one iteration.
//
// The optimiser sees the model only through FitModel: a parameter vector in, a simulated
// curve out. TrialLeastSquare forms a bounded trial point and its unweighted sum of squares.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "model/constants.h"
#include "model/tables.h"

namespace quelm {

inline constexpr int kMaxFitted = 20;

using ParamVector = Table1<double, kMaxFitted>;  // 1..n
using CurveVector = Table1<double, kMaxPoints>;  // 1..m, 32 KB: keep it off the stack

// Fit state kept between the iterations of one fit.
struct FitState {
    ParamVector trial{};  // after an iteration equal to the accepted x
    ParamVector step{};   // the last step tried
    double Lambda = 0.0;  // meaningful from the fit's first failed trial on

    // Work storage of an iteration, kept so the iterations of a fit allocate once.
    std::vector<double> jacobian;  // J[k, i] at (i - 1) * m + k - 1
    std::vector<ParamVector> perturbed;
    std::vector<CurveVector> perturbedCurves;
};

// The model as the optimiser sees it.
class FitModel {
  public:
    virtual ~FitModel() = default;

    // Simulates the parameter vector p[1..n] and returns the curve y[1..m]. Not counted as an
    // objective evaluation.
    virtual void SimulateParameters(const ParamVector& p, int m, CurveVector& y) = 0;

    // Simulates every point, with results exactly as if SimulateParameters had been called on
    // each in order. The default does just that; a model may spread the work over threads.
    virtual void SimulateEach(std::span<const ParamVector> points, int m,
                              std::span<CurveVector> curves);

    int ObjFunCount = 0;  // TrialLeastSquare evaluations in the current fit
};

// trial := x + step, where a component whose full step would leave [lower, upper] is not
// moved (its step is set to 0 in place); simulates the trial into ycalc and returns the sum
// of squared deviations from yobs in S. Counts one objective evaluation.
void TrialLeastSquare(FitModel& model, int n, int m, ParamVector& trial, const ParamVector& x,
                      ParamVector& step, double& S, CurveVector& ycalc, const CurveVector& yobs,
                      const ParamVector& upper, const ParamVector& lower);

// One iteration. ConvergenceFlag: 1 continue, -1 exact fit, -2 converged or damping exhausted.
// Raises RunError for a division by zero or an overflow in the differences, the elimination
// or the ratios; x then keeps its value from before the iteration.
void Marquardt(FitModel& model, FitState& state, int n, ParamVector& x, int m, CurveVector& ycalc,
               const CurveVector& yobs, double& S, const ParamVector& lower,
               const ParamVector& upper, double V, double h0, int& ConvergenceFlag,
               int& MarquardCount, bool& FirstIteration);

// The run protocol: Marquardt until the flag says stop, at most 51 iterations. afterIteration
// (may be empty) sees the current S after each iteration. Returns the iteration count.
int RunMarquardt(FitModel& model, FitState& state, int n, ParamVector& x, int m, CurveVector& ycalc,
                 const CurveVector& yobs, double& S, const ParamVector& lower,
                 const ParamVector& upper, double V, double h0, int& ConvergenceFlag,
                 int& MarquardCount, bool& FirstIteration, int& IterCount,
                 const std::function<void(double)>& afterIteration);

}  // namespace quelm
