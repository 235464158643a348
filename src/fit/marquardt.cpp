#include "fit/marquardt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/run_error.h"

namespace quelm {

namespace {

constexpr double kRelativeStep = 0.01;
constexpr double kInitialLambda = 1e-4;
constexpr double kLambdaLimit = 1000.0;
constexpr double kMinFactor = 2.0;
constexpr double kMaxFactor = 10.0;
constexpr double kConvergence = 2e-4;
constexpr double kExactFit = 1e-10;
constexpr double kNegligibleColumn = 1e-20;
constexpr double kPivotFloor = 1e-15;

// A: n rows, columns 1..n the scaled normal matrix, n + 1 the gradient, n + 2 the scale.
using NormalMatrix = Table2<double, kMaxFitted, kMaxFitted + 2>;
using EliminationMatrix = Table2<double, kMaxFitted, kMaxFitted + 1>;

// Gauss-Jordan elimination without row exchanges; the solution ends in column n + 1.
void Eliminate(int n, EliminationMatrix& B) {
    for (int k = 1; k <= n; ++k) {
        if (std::abs(B(k, k)) <= kPivotFloor) B(k, k) = kPivotFloor;
        for (int j = k + 1; j <= n + 1; ++j) B(k, j) = Div(B(k, j), B(k, k));
        for (int i = 1; i <= n; ++i) {
            if (i == k) continue;
            for (int j = k + 1; j <= n + 1; ++j) B(i, j) = Checked(B(i, j) - B(i, k) * B(k, j));
        }
    }
}

// Central-difference Jacobian at state.trial into state.jacobian. The 2n simulations go to
// the model as one batch in the order +h, -h of parameter 1, then of 2, ... When a step is 0
// the serial order would simulate up to that parameter and then fail on the division, so the
// batch stops there and the failure is raised after it.
void Jacobian(FitModel& model, FitState& state, int n, int m, double h0,
              Table1<double, kMaxFitted>& h) {
    int columns = n;
    for (int i = 1; i <= n; ++i) {
        h[i] = kRelativeStep * std::abs(state.trial[i]);
        if (h[i] == 0.0) h[i] = h0;
        if (h[i] == 0.0) {
            columns = i;
            break;
        }
    }
    const std::size_t count = static_cast<std::size_t>(2 * columns);
    state.perturbed.assign(count, state.trial);
    if (state.perturbedCurves.size() < count) state.perturbedCurves.resize(count);
    for (int i = 1; i <= columns; ++i) {
        const double v = state.trial[i];
        state.perturbed[static_cast<std::size_t>(2 * i - 2)][i] = v + h[i];
        state.perturbed[static_cast<std::size_t>(2 * i - 1)][i] = v - h[i];
    }
    model.SimulateEach(state.perturbed, m, std::span(state.perturbedCurves).first(count));

    state.jacobian.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0.0);
    for (int i = 1; i <= columns; ++i) {
        const CurveVector& plus = state.perturbedCurves[static_cast<std::size_t>(2 * i - 2)];
        const CurveVector& minus = state.perturbedCurves[static_cast<std::size_t>(2 * i - 1)];
        double* column = state.jacobian.data() + static_cast<std::size_t>(i - 1) * m;
        const double twoH = 2.0 * h[i];
        for (int k = 1; k <= m; ++k) column[k - 1] = Div(Checked(plus[k] - minus[k]), twoH);
    }
}

}  // namespace

void FitModel::SimulateEach(std::span<const ParamVector> points, int m,
                            std::span<CurveVector> curves) {
    for (std::size_t j = 0; j < points.size(); ++j) SimulateParameters(points[j], m, curves[j]);
}

void TrialLeastSquare(FitModel& model, int n, int m, ParamVector& trial, const ParamVector& x,
                      ParamVector& step, double& S, CurveVector& ycalc, const CurveVector& yobs,
                      const ParamVector& upper, const ParamVector& lower) {
    for (int i = 1; i <= n; ++i) {
        const double t = x[i] + step[i];
        if (t > upper[i] || t < lower[i]) step[i] = 0.0;
        trial[i] = x[i] + step[i];
    }
    model.SimulateParameters(trial, m, ycalc);
    double sum = 0.0;
    for (int k = 1; k <= m; ++k) {
        const double d = ycalc[k] - yobs[k];
        sum += d * d;
    }
    S = Checked(sum);
    model.ObjFunCount = model.ObjFunCount + 1;
}

void Marquardt(FitModel& model, FitState& state, int n, ParamVector& x, int m, CurveVector& ycalc,
               const CurveVector& yobs, double& S, const ParamVector& lower,
               const ParamVector& upper, double V, double h0, int& ConvergenceFlag,
               int& MarquardCount, bool& FirstIteration) {
    ParamVector& trial = state.trial;
    ParamVector& step = state.step;
    const double exactFit = kExactFit * V;

    // 1. Start of a fit: the sum at the starting point.
    if (FirstIteration) {
        for (int i = 1; i <= n; ++i) {
            trial[i] = x[i];
            step[i] = 0.0;
        }
        TrialLeastSquare(model, n, m, trial, x, step, S, ycalc, yobs, upper, lower);
        if (S < exactFit) {
            ConvergenceFlag = -1;
            for (int i = 1; i <= n; ++i) x[i] = trial[i];
            return;
        }
        FirstIteration = false;
    }

    // 2. Jacobian.
    Table1<double, kMaxFitted> h{};
    Jacobian(model, state, n, m, h0, h);

    // 3. Normal equations (upper triangle), frozen parameters.
    NormalMatrix A{};
    Table1<double, kMaxFitted> g{};
    const auto column = [&](int i) {
        return state.jacobian.data() + static_cast<std::size_t>(i - 1) * m;
    };
    for (int i = 1; i <= n; ++i) {
        const double* Ji = column(i);
        double gi = 0.0;
        for (int k = 1; k <= m; ++k) gi += Ji[k - 1] * (yobs[k] - ycalc[k]);
        g[i] = Checked(gi);
        for (int j = i; j <= n; ++j) {
            const double* Jj = column(j);
            double a = 0.0;
            for (int k = 0; k < m; ++k) a += Ji[k] * Jj[k];
            A(i, j) = Checked(a);
        }
        if (A(i, i) <= kNegligibleColumn) {
            for (int j = 1; j <= n; ++j) {
                A(i, j) = 0.0;
                A(j, i) = 0.0;
            }
            g[i] = 0.0;
            A(i, i) = 1.0;
        }
    }

    // 4, 5. Column scaling to a unit diagonal.
    for (int i = 1; i <= n; ++i) A(i, n + 2) = std::sqrt(A(i, i));
    for (int i = 1; i <= n; ++i) {
        const double si = A(i, n + 2);
        g[i] = Div(g[i], si);
        for (int j = i; j <= n; ++j) {
            A(i, j) = Div(A(i, j), si * A(j, n + 2));
            A(j, i) = A(i, j);
        }
    }

    // 6. First attempt without damping.
    EliminationMatrix B{};
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) B(i, j) = A(i, j);
        B(i, n + 1) = g[i];
    }
    int failures = 0;
    double trialSum = 0.0;
    double factor = kMinFactor;
    for (;;) {
        // 7. Solve; the step in unscaled units.
        Eliminate(n, B);
        for (int i = 1; i <= n; ++i) step[i] = Div(B(i, n + 1), A(i, n + 2));

        // 8. Trial.
        TrialLeastSquare(model, n, m, trial, x, step, trialSum, ycalc, yobs, upper, lower);

        // 9. Exact fit, judged on the sum before the step.
        if (S < exactFit) {
            ConvergenceFlag = -1;
            for (int i = 1; i <= n; ++i) x[i] = trial[i];
            S = trialSum;
            return;
        }

        // 10. Success, or damp and solve again.
        const double r = Div(trialSum, S);
        factor = std::max(kMinFactor, std::min(r, kMaxFactor));
        if (S > trialSum) break;
        if (failures != 0) state.Lambda = state.Lambda * factor;
        if (MarquardCount == 0) state.Lambda = kInitialLambda;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) B(i, j) = A(i, j);
            B(i, n + 1) = g[i];
            B(i, i) = A(i, i) + state.Lambda;
        }
        MarquardCount = MarquardCount + 1;
        failures = failures + 1;
        if (state.Lambda > kLambdaLimit) break;
    }

    // 11. Bookkeeping.
    if (MarquardCount != 0) state.Lambda = state.Lambda / factor;
    const double rel = Div(S - trialSum, S + trialSum);
    ConvergenceFlag = rel < kConvergence ? -2 : 1;

    // 12. Accept.
    for (int i = 1; i <= n; ++i) x[i] = trial[i];
    S = trialSum;
}

int RunMarquardt(FitModel& model, FitState& state, int n, ParamVector& x, int m, CurveVector& ycalc,
                 const CurveVector& yobs, double& S, const ParamVector& lower,
                 const ParamVector& upper, double V, double h0, int& ConvergenceFlag,
                 int& MarquardCount, bool& FirstIteration, int& IterCount,
                 const std::function<void(double)>& afterIteration) {
    do {
        Marquardt(model, state, n, x, m, ycalc, yobs, S, lower, upper, V, h0, ConvergenceFlag,
                  MarquardCount, FirstIteration);
        IterCount = IterCount + 1;
        if (afterIteration) afterIteration(S);
        if (IterCount > 50) break;
    } while (ConvergenceFlag > 0);
    return IterCount;
}

}  // namespace quelm
