#include "fit/marquardt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>

#include "model/number_text.h"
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

// The gradient g = J^T (yobs - ycalc) and the upper triangle of the normal matrix A = J^T J
// from the Jacobian (J[k, i] at (i - 1) * m + k - 1); every sum is checked.
void NormalEquations(const std::vector<double>& jacobian, int n, int m, const CurveVector& yobs,
                     const CurveVector& ycalc, NormalMatrix& A, Table1<double, kMaxFitted>& g) {
    const auto column = [&](int i) {
        return jacobian.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m);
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
    }
}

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

void MarquardtIteration(FitModel& model, FitState& state, FitProblem& problem) {
    const int n = problem.n;
    const int m = problem.m;
    ParamVector& x = problem.x;
    CurveVector& ycalc = *problem.ycalc;
    const CurveVector& yobs = *problem.yobs;
    double& S = problem.S;
    const ParamVector& lower = problem.lower;
    const ParamVector& upper = problem.upper;
    const double V = problem.V;
    const double h0 = problem.h0;
    int& ConvergenceFlag = state.ConvergenceFlag;
    int& MarquardCount = state.MarquardCount;
    bool& FirstIteration = state.FirstIteration;
    ParamVector& trial = state.trial;
    ParamVector& step = state.step;
    const double exactFit = kExactFit * V;

    // Start of a fit: the sum at the starting point.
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

    // Jacobian.
    Table1<double, kMaxFitted> h{};
    Jacobian(model, state, n, m, h0, h);

    // Normal equations (upper triangle), frozen parameters.
    NormalMatrix A{};
    Table1<double, kMaxFitted> g{};
    NormalEquations(state.jacobian, n, m, yobs, ycalc, A, g);
    for (int i = 1; i <= n; ++i) {
        if (A(i, i) <= kNegligibleColumn) {
            for (int j = 1; j <= n; ++j) {
                A(i, j) = 0.0;
                A(j, i) = 0.0;
            }
            g[i] = 0.0;
            A(i, i) = 1.0;
        }
    }

    // Column scaling to a unit diagonal.
    for (int i = 1; i <= n; ++i) A(i, n + 2) = std::sqrt(A(i, i));
    for (int i = 1; i <= n; ++i) {
        const double si = A(i, n + 2);
        g[i] = Div(g[i], si);
        for (int j = i; j <= n; ++j) {
            A(i, j) = Div(A(i, j), si * A(j, n + 2));
            A(j, i) = A(i, j);
        }
    }

    // First attempt without damping.
    EliminationMatrix B{};
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) B(i, j) = A(i, j);
        B(i, n + 1) = g[i];
    }
    int failures = 0;
    double trialSum = 0.0;
    double factor = kMinFactor;
    for (;;) {
        // Solve; the step in unscaled units.
        Eliminate(n, B);
        for (int i = 1; i <= n; ++i) step[i] = Div(B(i, n + 1), A(i, n + 2));

        // Trial.
        TrialLeastSquare(model, n, m, trial, x, step, trialSum, ycalc, yobs, upper, lower);

        // Exact fit, judged on the sum before the step.
        if (S < exactFit) {
            ConvergenceFlag = -1;
            for (int i = 1; i <= n; ++i) x[i] = trial[i];
            S = trialSum;
            return;
        }

        // Success, or damp and solve again.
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

    // Bookkeeping.
    if (MarquardCount != 0) state.Lambda = state.Lambda / factor;
    const double rel = Div(S - trialSum, S + trialSum);
    ConvergenceFlag = rel < kConvergence ? -2 : 1;

    // Accept.
    for (int i = 1; i <= n; ++i) x[i] = trial[i];
    S = trialSum;
}

int ConvergenceFlagOf(Termination termination) {
    switch (termination) {
        case Termination::kExactFit:
            return -1;
        case Termination::kConverged:
            return -2;
        case Termination::kAtBound:
            return -3;
        case Termination::kIterationLimit:
            return 1;
        case Termination::kNoBetterPoint:
            return -4;
        case Termination::kStopped:
            return -5;
        case Termination::kNotDetermined:
            return -6;
    }
    return 0;
}

namespace {

bool StopRequested(const FitOptions& options) {
    return options.progress != nullptr && options.progress->StopRequested();
}

void ReportIteration(const FitOptions& options, int iteration, double S) {
    if (options.afterIteration) options.afterIteration(S);
    if (options.progress) {
        options.progress->Report(ProgressReport::Iteration(iteration, options.maxIterations, S));
    }
}

double SumOfSquares(int m, const CurveVector& ycalc, const CurveVector& yobs) {
    double sum = 0.0;
    for (int k = 1; k <= m; ++k) {
        const double d = ycalc[k] - yobs[k];
        sum += d * d;
    }
    return Checked(sum);
}

FitSummary SolveEarlier(FitModel& model, FitState& state, FitProblem& problem,
                        const FitOptions& options) {
    FitSummary summary;
    state.ConvergenceFlag = 0;
    state.MarquardCount = 0;
    state.FirstIteration = true;
    bool stopped = false;
    do {
        MarquardtIteration(model, state, problem);
        summary.iterations = summary.iterations + 1;
        if (summary.iterations == 1) summary.initialS = problem.S;
        ReportIteration(options, summary.iterations, problem.S);
        if (summary.iterations >= options.maxIterations) break;
        if (state.ConvergenceFlag > 0 && StopRequested(options)) stopped = true;
    } while (state.ConvergenceFlag > 0 && !stopped);
    summary.marquardCount = state.MarquardCount;
    summary.S = problem.S;
    if (stopped) {
        summary.termination = Termination::kStopped;
        summary.message = "stopped by the user at the best point so far";
    } else if (state.ConvergenceFlag == -1) {
        summary.termination = Termination::kExactFit;
        summary.message = "exact fit: the least square is below 1e-10 of the data's variance";
    } else if (state.ConvergenceFlag == -2) {
        summary.termination = Termination::kConverged;
        summary.message =
            "earlier step rule: relative gain below 2e-4, or no better point within the damping "
            "limit";
    } else {
        summary.termination = Termination::kIterationLimit;
        summary.message = "iteration limit reached while still improving";
    }
    // The earlier rule's flag is its own state, whatever the stop.
    summary.ConvergenceFlag =
        stopped ? ConvergenceFlagOf(Termination::kStopped) : state.ConvergenceFlag;
    return summary;
}

// The projected rule's view of one parameter: its variable u (the logarithm of a positive
// parameter), the bounds of u, and the size that makes a step relative.
struct Variables {
    int n = 0;
    Table1<bool, kMaxFitted> log{};
    Table1<bool, kMaxFitted> fixed{};  // lower >= upper: never moves
    ParamVector u{}, lu{}, uu{}, typical{};

    double ToX(int i, double v) const { return log[i] ? std::exp(v) : v; }
    void ToX(const ParamVector& v, ParamVector& x) const {
        for (int i = 1; i <= n; ++i) x[i] = ToX(i, v[i]);
    }
};

Variables MakeVariables(const FitProblem& problem) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Variables v;
    v.n = problem.n;
    for (int i = 1; i <= problem.n; ++i) {
        const double x = problem.x[i];
        const double lo = problem.lower[i];
        const double hi = problem.upper[i];
        v.fixed[i] = !(lo < hi);
        v.log[i] = problem.positive[i] && x > 0.0;
        if (v.log[i]) {
            v.u[i] = std::log(x);
            v.lu[i] = lo > 0.0 ? std::log(lo) : -kInfinity;
            v.uu[i] = std::log(hi);  // hi >= x > 0
            v.typical[i] = 1.0;
        } else {
            v.u[i] = x;
            // A positive parameter at 0 moves linearly, and never below 0.
            v.lu[i] = problem.positive[i] ? std::max(lo, 0.0) : lo;
            v.uu[i] = hi;
            const double range = std::isfinite(hi - lo) ? hi - lo : 0.0;
            v.typical[i] = std::max({std::abs(x), 1e-2 * range, 1e-12});
        }
    }
    return v;
}

// Differences in u inside the box: central where both probes stay within [lu, uu], one-sided
// at a bound (forward at the lower, backward at the upper), so that no probe leaves the
// physical range of a parameter (Dennis and Schnabel, 1983, 5.6). The probes go as one batch
// (+h, -h of each central column, the one probe of a one-sided one), then, when `withPoint`,
// the point itself last, so the model ends on it; a one-sided column differences against the
// point's curve: `base`, or the point itself when `withPoint`. A parameter with no room at all
// gets a zero column.
void DifferencesInU(FitModel& model, FitState& state, const FitProblem& problem, const Variables& v,
                    const ParamVector& u, double relative, bool withPoint,
                    std::vector<double>& jacobian, CurveVector* ycalc, const CurveVector* base) {
    const int n = problem.n;
    const int m = problem.m;
    ParamVector x{};
    v.ToX(u, x);
    struct Column {
        int i;
        double plus, minus;  // the probes' u; minus == u or plus == u when one-sided
        std::size_t at;      // first probe in the batch
        int probes;
    };
    std::vector<Column> columns;
    std::size_t count = 0;
    for (int i = 1; i <= n; ++i) {
        if (v.fixed[i]) continue;
        double h = relative * (v.log[i] ? 1.0 : std::max(std::abs(u[i]), v.typical[i]));
        const double roomUp = v.uu[i] - u[i];
        const double roomDown = u[i] - v.lu[i];
        Column c{i, u[i] + h, u[i] - h, count, 2};
        if (!(roomDown >= h) || !(roomUp >= h)) {
            c.probes = 1;
            if (roomUp >= h) {
                c.minus = u[i];
            } else if (roomDown >= h) {
                c.plus = u[i];
            } else if (roomUp >= roomDown && roomUp > 0.0) {
                c.plus = u[i] + roomUp;
                c.minus = u[i];
            } else if (roomDown > 0.0) {
                c.plus = u[i];
                c.minus = u[i] - roomDown;
            } else {
                continue;  // no room: the parameter cannot move
            }
        }
        count += static_cast<std::size_t>(c.probes);
        columns.push_back(c);
    }
    const std::size_t own = count;
    if (withPoint) ++count;
    state.perturbed.assign(count, x);
    if (state.perturbedCurves.size() < count) state.perturbedCurves.resize(count);
    for (const Column& c : columns) {
        if (c.probes == 2) {
            state.perturbed[c.at][c.i] = v.ToX(c.i, c.plus);
            state.perturbed[c.at + 1][c.i] = v.ToX(c.i, c.minus);
        } else {
            state.perturbed[c.at][c.i] = v.ToX(c.i, c.plus != u[c.i] ? c.plus : c.minus);
        }
    }
    model.SimulateEach(state.perturbed, m, std::span(state.perturbedCurves).first(count));
    const CurveVector* point = withPoint ? &state.perturbedCurves[own] : base;
    jacobian.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0.0);
    for (const Column& c : columns) {
        const CurveVector* plus = &state.perturbedCurves[c.at];
        const CurveVector* minus = c.probes == 2 ? &state.perturbedCurves[c.at + 1] : point;
        if (c.probes == 1 && c.plus == u[c.i]) std::swap(plus, minus);
        if (!plus || !minus) throw RunError(failure::kInvalidArgument);
        double* column = jacobian.data() + static_cast<std::size_t>(c.i - 1) * m;
        const double width = c.plus - c.minus;
        for (int k = 1; k <= m; ++k)
            column[k - 1] = Div(Checked((*plus)[k] - (*minus)[k]), width);
    }
    if (withPoint && ycalc) {
        const CurveVector& curve = state.perturbedCurves[own];
        for (int k = 1; k <= m; ++k) (*ycalc)[k] = curve[k];
    }
}

// Cholesky factorisation and solution of the free rows of (A + lambda I) z = g; false when
// the matrix is not positive definite.
bool SolveDamped(int n, const NormalMatrix& A, const Table1<double, kMaxFitted>& g,
                 const Table1<bool, kMaxFitted>& free, double lambda,
                 Table1<double, kMaxFitted>& z) {
    std::vector<int> rows;
    for (int i = 1; i <= n; ++i) {
        z[i] = 0.0;
        if (free[i]) rows.push_back(i);
    }
    const std::size_t r = rows.size();
    std::vector<double> L(r * r, 0.0);
    for (std::size_t a = 0; a < r; ++a) {
        for (std::size_t b = 0; b <= a; ++b) {
            double sum = A(rows[a], rows[b]) + (a == b ? lambda : 0.0);
            for (std::size_t c = 0; c < b; ++c) sum -= L[a * r + c] * L[b * r + c];
            if (a == b) {
                if (!(sum > 0.0) || !std::isfinite(sum)) return false;
                L[a * r + a] = std::sqrt(sum);
            } else {
                L[a * r + b] = sum / L[b * r + b];
            }
        }
    }
    std::vector<double> y(r, 0.0);
    for (std::size_t a = 0; a < r; ++a) {
        double sum = g[rows[a]];
        for (std::size_t c = 0; c < a; ++c) sum -= L[a * r + c] * y[c];
        y[a] = sum / L[a * r + a];
    }
    for (std::size_t a = r; a-- > 0;) {
        double sum = y[a];
        for (std::size_t c = a + 1; c < r; ++c) sum -= L[c * r + a] * z[rows[c]];
        z[rows[a]] = sum / L[a * r + a];
        if (!std::isfinite(z[rows[a]])) return false;
    }
    return true;
}

FitSummary SolveProjected(FitModel& model, FitState& state, FitProblem& problem,
                          const FitOptions& options) {
    const int n = problem.n;
    const int m = problem.m;
    const CurveVector& yobs = *problem.yobs;
    CurveVector& ycalc = *problem.ycalc;
    const double exactFit = kExactFit * problem.V;
    Variables v = MakeVariables(problem);
    ParamVector& u = v.u;
    FitSummary summary;
    state.MarquardCount = 0;
    state.FirstIteration = false;

    auto finish = [&](Termination t, std::string message) {
        summary.termination = t;
        summary.ConvergenceFlag = ConvergenceFlagOf(t);
        summary.message = std::move(message);
        summary.S = problem.S;
        summary.marquardCount = state.MarquardCount;
        v.ToX(u, problem.x);
        return summary;
    };

    // The sum at the start.
    v.ToX(u, state.trial);
    model.SimulateParameters(state.trial, m, ycalc);
    problem.S = SumOfSquares(m, ycalc, yobs);
    model.ObjFunCount = model.ObjFunCount + 1;
    summary.initialS = problem.S;
    if (problem.S < exactFit) {
        summary.iterations = 1;
        ReportIteration(options, 1, problem.S);
        return finish(Termination::kExactFit, "exact fit: the start reproduces the curve");
    }

    Table1<double, kMaxFitted> scale{};  // Moré's D: the largest column norm met so far
    double lambda = -1.0;                // set from the first iteration on
    double nu = 2.0;
    bool mayConverge = false;  // the last step or gain was small: test the gradient
    NormalMatrix A{};
    Table1<double, kMaxFitted> g{};
    Table1<bool, kMaxFitted> free{};
    Table1<double, kMaxFitted> z{};
    ParamVector ut{}, xt{};

    for (;;) {
        if (StopRequested(options)) {
            // The model's last simulation is the accepted point: nothing to redo.
            return finish(Termination::kStopped, "stopped by the user at the best point so far");
        }
        DifferencesInU(model, state, problem, v, u, options.derivativeStep, false, state.jacobian,
                       nullptr, &ycalc);
        // The batch left the model on a perturbed point; the accepted curve is in ycalc.
        NormalEquations(state.jacobian, n, m, yobs, ycalc, A, g);
        for (int i = 1; i <= n; ++i)
            for (int j = i + 1; j <= n; ++j) A(j, i) = A(i, j);
        // Free parameters: movable, with an influence, and not pressed against a bound.
        summary.lowerBound.clear();
        summary.upperBound.clear();
        double cosine = 0.0;
        const double rNorm = std::sqrt(problem.S);
        for (int i = 1; i <= n; ++i) {
            const double norm = std::sqrt(A(i, i));
            scale[i] = std::max(scale[i], norm);
            const bool atLower = u[i] <= v.lu[i] && g[i] < 0.0;
            const bool atUpper = u[i] >= v.uu[i] && g[i] > 0.0;
            if (!v.fixed[i] && atLower) summary.lowerBound.push_back(i);
            if (!v.fixed[i] && atUpper) summary.upperBound.push_back(i);
            free[i] = !v.fixed[i] && norm > kNegligibleColumn && !atLower && !atUpper;
            if (free[i] && rNorm > 0.0) cosine = std::max(cosine, std::abs(g[i]) / (norm * rNorm));
        }
        const bool atBound = !summary.lowerBound.empty() || !summary.upperBound.empty();
        const Termination converged = atBound ? Termination::kAtBound : Termination::kConverged;
        if (cosine <= options.tinyGradient ||
            (mayConverge && cosine <= options.gradientTolerance)) {
            return finish(converged, "");
        }
        if (summary.iterations >= options.maxIterations) {
            return finish(Termination::kIterationLimit,
                          "iteration limit reached while still improving");
        }

        // The scaled system (unit diagonal at the largest column norms).
        NormalMatrix As{};
        Table1<double, kMaxFitted> gs{};
        for (int i = 1; i <= n; ++i) {
            if (!free[i]) continue;
            gs[i] = g[i] / scale[i];
            for (int j = 1; j <= n; ++j)
                if (free[j]) As(i, j) = A(i, j) / (scale[i] * scale[j]);
        }
        if (lambda < 0.0) lambda = options.initialDamping;

        bool accepted = false;
        mayConverge = false;
        for (;;) {
            bool moved = false;
            double predicted = 0.0;
            if (SolveDamped(n, As, gs, free, lambda, z)) {
                for (int i = 1; i <= n; ++i) {
                    const double step = free[i] ? z[i] / scale[i] : 0.0;
                    ut[i] = std::clamp(u[i] + step, v.lu[i], v.uu[i]);
                    if (ut[i] != u[i]) moved = true;
                }
                // Gauss-Newton model of the gain of the projected step: 2 d.g - d.A.d.
                for (int i = 1; i <= n; ++i) {
                    const double di = ut[i] - u[i];
                    predicted += 2.0 * di * g[i];
                    for (int j = 1; j <= n; ++j) predicted -= di * A(i, j) * (ut[j] - u[j]);
                }
            }
            double trialS = std::numeric_limits<double>::infinity();
            if (moved) {
                v.ToX(ut, xt);
                try {
                    model.SimulateParameters(xt, m, ycalc);
                    trialS = SumOfSquares(m, ycalc, yobs);
                } catch (const RunStopped&) {
                    throw;
                } catch (const RunError&) {
                    // A trial the model cannot compute is a failed step.
                }
                model.ObjFunCount = model.ObjFunCount + 1;
                state.trial = xt;
                for (int i = 1; i <= n; ++i) state.step[i] = xt[i] - problem.x[i];
            }
            if (moved && trialS < problem.S) {
                const double gain = problem.S - trialS;
                const double rho = predicted > 0.0 ? gain / predicted : 1.0;
                const double t = 2.0 * rho - 1.0;
                lambda *= std::max(1.0 / 3.0, 1.0 - t * t * t);
                nu = 2.0;
                bool smallStep = true;
                for (int i = 1; i <= n; ++i) {
                    const double size = v.log[i] ? 1.0 : std::max(std::abs(u[i]), v.typical[i]);
                    if (std::abs(ut[i] - u[i]) > options.stepTolerance * size) smallStep = false;
                }
                const bool smallGain = gain <= options.functionTolerance * problem.S &&
                                       predicted <= options.functionTolerance * problem.S;
                mayConverge = smallStep || smallGain;
                u = ut;
                problem.S = trialS;
                v.ToX(u, problem.x);
                accepted = true;
                break;
            }
            state.MarquardCount = state.MarquardCount + 1;
            lambda *= nu;
            nu *= 2.0;
            if (lambda > options.dampingLimit) break;
        }
        summary.iterations = summary.iterations + 1;
        if (!accepted) {
            // Back onto the accepted point so its curve is the model's last.
            v.ToX(u, state.trial);
            model.SimulateParameters(state.trial, m, ycalc);
            if (cosine <= options.gradientTolerance) return finish(converged, "");
            ReportIteration(options, summary.iterations, problem.S);
            return finish(Termination::kNoBetterPoint,
                          "failed: no step lowers the least square, and the gradient is not "
                          "small");
        }
        ReportIteration(options, summary.iterations, problem.S);
        if (problem.S < exactFit) {
            return finish(Termination::kExactFit,
                          "exact fit: the least square is below 1e-10 of the data's variance");
        }
    }
}

}  // namespace

FitSummary Solve(FitModel& model, FitState& state, FitProblem& problem, const FitOptions& options) {
    model.ObjFunCount = 0;
    FitSummary summary = options.rule == StepRule::kEarlier
                             ? SolveEarlier(model, state, problem, options)
                             : SolveProjected(model, state, problem, options);
    summary.objectiveEvaluations = model.ObjFunCount;
    if (summary.message.empty()) {
        if (summary.termination == Termination::kConverged) {
            summary.message = "converged: small step and small gradient";
        } else {
            summary.message = "converged at a bound:";
            for (int i : summary.lowerBound)
                summary.message += " parameter " + std::to_string(i) + " at its lower bound";
            for (int i : summary.upperBound)
                summary.message += " parameter " + std::to_string(i) + " at its upper bound";
        }
    }
    return summary;
}

ProfileInterval ProfileParameter(FitModel& model, const FitProblem& optimum, int i, double threshold,
                                 double oneSided, double stepU, const FitOptions& options) {
    ProfileInterval out;
    const Variables v = MakeVariables(optimum);
    if (i < 1 || i > optimum.n || v.fixed[i] || !(stepU > 0.0)) return out;
    FitOptions sub;
    sub.rule = StepRule::kProjected;
    sub.maxIterations = 40;
    sub.progress = options.progress;
    sub.derivativeStep = options.derivativeStep;
    auto curve = std::make_unique<CurveVector>();
    FitState state;
    const int saved = model.ObjFunCount;
    // The least square with parameter i held at ui, the others fitted from `start`.
    auto profileAt = [&](double ui, ParamVector& start) {
        FitProblem p = optimum;
        p.ycalc = curve.get();
        p.x = start;
        const double xi = v.ToX(i, ui);
        p.x[i] = p.lower[i] = p.upper[i] = xi;
        try {
            Solve(model, state, p, sub);
        } catch (const RunStopped&) {
            throw;
        } catch (const RunError&) {
            return std::numeric_limits<double>::infinity();  // beyond what the model computes
        }
        ++out.fits;
        start = p.x;
        return p.S;
    };
    const double u0 = v.u[i];
    constexpr double kFarInLog = 23.0;  // a factor 1e10 either way: the data set no limit
    // The crossing of `level` on one side, between the optimum and `outside` when known.
    struct Side {
        double limit;
        bool open;
        double outside;  // the first point found above the threshold (when !open)
    };
    auto search = [&](int side, double level) {
        ParamVector start = optimum.x;
        double inside = u0;
        double outside = 0.0;
        bool found = false;
        double d = stepU;
        double bound = side > 0 ? v.uu[i] : v.lu[i];
        if (v.log[i]) bound = side > 0 ? std::min(bound, u0 + kFarInLog) : std::max(bound, u0 - kFarInLog);
        for (int k = 0; k < 14; ++k) {
            double ui = inside + side * d;
            const bool atBound = side > 0 ? ui >= bound : ui <= bound;
            if (atBound) ui = bound;
            if (!std::isfinite(ui) || ui == inside) break;
            if (profileAt(ui, start) > level) {
                outside = ui;
                found = true;
                break;
            }
            inside = ui;
            if (atBound) break;
            d *= 2.0;
        }
        if (!found) return Side{v.ToX(i, inside), true, 0.0};
        const double first = outside;
        for (int k = 0; k < 7; ++k) {
            const double mid = 0.5 * (inside + outside);
            (profileAt(mid, start) > level ? outside : inside) = mid;
        }
        return Side{v.ToX(i, 0.5 * (inside + outside)), false, first};
    };
    // A side is open when the profile stays below the one-sided level up to the bound: with
    // the value beyond the data's reach the likelihood ratio is then a half-and-half mixture of
    // chi-square with 0 and 1 degrees of freedom (Self and Liang, J. Am. Stat. Assoc. 82,
    // 1987), whose 95 % point is the one-sided t^2. Both sides closed: the two-sided interval.
    Side up = search(+1, oneSided);
    Side down = search(-1, oneSided);
    if (!up.open && !down.open) {
        up = search(+1, threshold);
        down = search(-1, threshold);
    }
    model.ObjFunCount = saved;
    out.available = true;
    out.low = down.limit;
    out.high = up.limit;
    out.lowOpen = down.open;
    out.highOpen = up.open;
    return out;
}

void JacobianAt(FitModel& model, FitState& state, const FitProblem& problem,
                const FitOptions& options, std::vector<double>& jacobian, CurveVector& ycalc) {
    const Variables v = MakeVariables(problem);
    DifferencesInU(model, state, problem, v, v.u, options.derivativeStep, true, jacobian, &ycalc,
                   nullptr);
    // d y / d x = d y / d u / x for a logarithmic parameter.
    const int m = problem.m;
    for (int i = 1; i <= problem.n; ++i) {
        if (!v.log[i]) continue;
        double* column = jacobian.data() + static_cast<std::size_t>(i - 1) * m;
        for (int k = 0; k < m; ++k) column[k] = Div(column[k], problem.x[i]);
    }
}

}  // namespace quelm
