// The damped least-squares optimiser.
//
// The optimiser sees the model only through FitModel: a parameter vector in, a simulated
// curve out. A fit is described by a FitProblem (start, bounds, data), tuned by FitOptions
// and answered by a FitSummary; Solve runs it with either step rule:
//
// - kProjected (the default): a Levenberg-Marquardt method on the logarithm of every strictly
//   positive parameter, with Moré's column scaling (Moré, Lecture Notes in Mathematics 630,
//   1978), Nielsen's damping update (Nielsen, IMM-REP-1999-05, DTU 1999) and steps cut back
//   to the bounds (projection) instead of dropped; parameters held at a bound by the gradient
//   leave the system of that iteration (Kanzow, Yamashita and Fukushima, J. Comput. Appl.
//   Math. 172, 2004).
// - kEarlier: the earlier rule, kept so older fits are reproduced bit for bit: one
//   MarquardtIteration per iteration (Marquardt, J. SIAM 11, 1963), a component whose step
//   would leave its bounds is not moved (TrialLeastSquare).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/platform.h"
#include "model/tables.h"

namespace quelm {

inline constexpr int kMaxFitted = 20;

using ParamVector = Table1<double, kMaxFitted>;  // 1..n
using CurveVector = Table1<double, kMaxPoints>;  // 1..m, 32 KB: keep it off the stack

enum class StepRule {
    kProjected,  // logarithmic parameters, projection onto the bounds, honest termination
    kEarlier,    // the earlier component-wise bound rule
};

// How a fit ended. ConvergenceFlag keeps the report's earlier values where they mean the
// same: 1 still improving at the iteration limit, -1 exact fit, -2 converged.
enum class Termination {
    kExactFit,        // flag -1: S below 1e-10 V
    kConverged,       // flag -2: small step and small gradient (earlier rule: small gain,
                      // or no better point with the damping exhausted)
    kAtBound,         // flag -3: converged with parameters held at a bound
    kIterationLimit,  // flag  1: still improving when the iteration limit was reached
    kNoBetterPoint,   // flag -4: the damping grew without bound, the gradient is not small
    kStopped,         // flag -5: the user stopped the fit; the best point so far is kept
    kNotDetermined,   // flag -6: the data do not determine a parameter (or only a combination)
};

int ConvergenceFlagOf(Termination termination);

struct FitOptions {
    StepRule rule = StepRule::kProjected;
    // Iterations at most: the earlier program made at most 51, and so does the default.
    int maxIterations = 51;

    // The projected rule only (the earlier rule has its constants fixed in marquardt.cpp).
    // Relative central-difference step of the Jacobian, in the logarithm for a positive
    // parameter and relative to the parameter's size otherwise (about the cube root of the
    // rounding error of a simulation, Dennis and Schnabel, Numerical Methods for
    // Unconstrained Optimization, 1983, 5.6).
    double derivativeStep = 1e-4;
    // Converged when the scaled step is below stepTolerance relative to the parameters, or
    // the relative gain of S and its prediction are below functionTolerance, while the
    // gradient's cosine with every column (Moré, Garbow and Hillstrom, MINPACK-1, ANL-80-74,
    // 1980) is below gradientTolerance; a cosine below tinyGradient converges at once.
    double stepTolerance = 1e-9;
    double functionTolerance = 1e-12;
    double gradientTolerance = 1e-4;
    double tinyGradient = 1e-10;
    // Nielsen's start: lambda = initialDamping on the unit diagonal of the scaled system.
    double initialDamping = 1e-3;
    // Beyond this damping no step is worth trying.
    double dampingLimit = 1e16;

    // Sees S after each iteration (may be empty).
    std::function<void(double)> afterIteration;
    // Told of each iteration; asked whether to stop (may be null).
    Progress* progress = nullptr;
};

// What the fit works on: the vector in and out, the bounds and the data.
struct FitProblem {
    int n = 0;
    ParamVector x{};  // start; the accepted point at the end
    ParamVector lower{};
    ParamVector upper{};
    // Strictly positive by nature (a concentration, D, a rate constant, Ru, Cd): the projected
    // rule optimises its logarithm when the start is positive.
    Table1<bool, kMaxFitted> positive{};
    int m = 0;
    const CurveVector* yobs = nullptr;
    CurveVector* ycalc = nullptr;  // the curve of the last evaluated point
    double V = 0.0;                // mean squared deviation of the data: exact-fit scale
    double h0 = 0.0;               // the earlier rule's derivative step for a parameter at 0
    double S = 0.0;                // least square at x
};

struct FitSummary {
    Termination termination = Termination::kIterationLimit;
    int ConvergenceFlag = 0;
    std::string message;  // "converged: small step and small gradient"
    int iterations = 0;
    int objectiveEvaluations = 0;
    int marquardCount = 0;  // damped re-solves (rejected steps)
    double initialS = 0.0;
    double S = 0.0;
    std::vector<int> lowerBound;  // parameters (1..n) held at their lower bound at the end
    std::vector<int> upperBound;
};

// Fit state kept between the iterations of one fit.
struct FitState {
    ParamVector trial{};  // after an iteration equal to the accepted x
    ParamVector step{};   // the last step tried
    double Lambda = 0.0;  // meaningful from the fit's first failed trial on
    // The earlier rule's iteration state.
    int ConvergenceFlag = 0;
    int MarquardCount = 0;
    bool FirstIteration = true;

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

// One iteration of the earlier rule on problem.x and problem.S. state.ConvergenceFlag:
// 1 continue, -1 exact fit, -2 converged or damping exhausted. Raises RunError for a division
// by zero or an overflow in the differences, the elimination or the ratios; x then keeps its
// value from before the iteration.
void MarquardtIteration(FitModel& model, FitState& state, FitProblem& problem);

// A whole fit from a fresh state. problem.x and problem.S end at the accepted point, and the
// last simulation of the model is that point. Raises RunError like MarquardtIteration; a
// stop request ends the fit with kStopped at the best point so far.
FitSummary Solve(FitModel& model, FitState& state, FitProblem& problem, const FitOptions& options);

// A profile-likelihood interval of one parameter: where the least square, minimised over the
// other parameters with this one held, rises to a threshold (Bates and Watts, Nonlinear
// Regression Analysis, Wiley, 1988, 6.1; Venzon and Moolgavkar, Appl. Statist. 37, 1988).
// A side that does not rise to it before the bound (or a factor 1e10 in p) is open: the
// data set no limit there.
struct ProfileInterval {
    bool available = false;
    double low = 0.0, high = 0.0;
    bool lowOpen = false, highOpen = false;
    int fits = 0;  // the fits made
};

// Profiles parameter i of the fitted problem (x at the optimum, S its least square): a side
// that stays below `oneSided` (the one-sided 95 % level) is open and the other side's limit is
// at that level; with both sides closed, both are at `threshold` (the two-sided level).
// stepU: the first step in the fit's variable (ln p or p). The model's last simulation is a
// profile point: the caller simulates the optimum again when it needs its curve.
ProfileInterval ProfileParameter(FitModel& model, const FitProblem& optimum, int i, double threshold,
                                 double oneSided, double stepU, const FitOptions& options);

// Central-difference Jacobian of the curve in the parameters themselves at x, with the
// projected rule's steps, into jacobian (J[k, i] at (i - 1) * m + k - 1). The last simulation
// is x itself, into ycalc, so the model ends on the point. Counts nothing.
void JacobianAt(FitModel& model, FitState& state, const FitProblem& problem,
                const FitOptions& options, std::vector<double>& jacobian, CurveVector& ycalc);

}  // namespace quelm
