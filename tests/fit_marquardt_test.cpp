#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "fit/marquardt.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// A model given by a function of the parameter vector; remembers every simulated point.
class FunctionModel : public FitModel {
  public:
    using Curve = std::function<double(const ParamVector& p, int k)>;
    explicit FunctionModel(Curve curve) : curve_(std::move(curve)) {}

    void SimulateParameters(const ParamVector& p, int m, CurveVector& y) override {
        points.push_back(p);
        for (int k = 1; k <= m; ++k) y[k] = curve_(p, k);
    }

    std::vector<ParamVector> points;

  private:
    Curve curve_;
};

// One fit's inputs and outputs, run with the protocol of the Auto Fit command.
struct Fit {
    int n = 0;
    int m = 0;
    ParamVector x{}, lower{}, upper{};
    std::unique_ptr<CurveVector> yobs = std::make_unique<CurveVector>();
    std::unique_ptr<CurveVector> ycalc = std::make_unique<CurveVector>();
    FitState state;
    double S = 0.0;
    double V = 0.0;
    int flag = 0;
    int marquardCount = 0;
    bool firstIteration = true;
    int iterations = 0;
    std::vector<double> sums;

    void Parameter(int i, double value, double lo, double hi) {
        n = std::max(n, i);
        x[i] = value;
        lower[i] = lo;
        upper[i] = hi;
    }
    void Observe(int points, const std::function<double(int)>& value) {
        m = points;
        double mean = 0.0;
        for (int k = 1; k <= m; ++k) mean += ((*yobs)[k] = value(k)) / m;
        V = 0.0;
        for (int k = 1; k <= m; ++k) V += ((*yobs)[k] - mean) * ((*yobs)[k] - mean) / m;
    }
    FitProblem Problem() {
        FitProblem problem;
        problem.n = n;
        problem.x = x;
        problem.lower = lower;
        problem.upper = upper;
        problem.m = m;
        problem.yobs = yobs.get();
        problem.ycalc = ycalc.get();
        problem.V = V;
        problem.h0 = std::sqrt(V);
        problem.S = S;
        return problem;
    }
    // The earlier rule's whole fit.
    void Run(FitModel& model) {
        FitProblem problem = Problem();
        FitOptions options;
        options.rule = StepRule::kEarlier;
        options.afterIteration = [this](double s) { sums.push_back(s); };
        const FitSummary summary = Solve(model, state, problem, options);
        x = problem.x;
        S = problem.S;
        flag = summary.ConvergenceFlag;
        marquardCount = summary.marquardCount;
        iterations = summary.iterations;
        firstIteration = state.FirstIteration;
    }
    // One iteration of the earlier rule.
    void Iterate(FitModel& model) {
        FitProblem problem = Problem();
        state.ConvergenceFlag = flag;
        state.MarquardCount = marquardCount;
        state.FirstIteration = firstIteration;
        MarquardtIteration(model, state, problem);
        x = problem.x;
        S = problem.S;
        flag = state.ConvergenceFlag;
        marquardCount = state.MarquardCount;
        firstIteration = state.FirstIteration;
    }
};

double Ramp(int k) {
    return 0.1 * k;
}

TEST(Marquardt, NothingToFitGivesUpAfterTwentyFiveDampedTrials) {
    FunctionModel model([](const ParamVector&, int k) { return Ramp(k) + 0.5; });
    Fit fit;
    fit.Observe(10, Ramp);
    fit.Run(model);
    EXPECT_EQ(fit.iterations, 1);
    EXPECT_EQ(fit.flag, -2);
    EXPECT_EQ(model.ObjFunCount, 26);
    EXPECT_EQ(fit.marquardCount, 25);
    // The 25th failure raised lambda to 1e-4 * 2^24; the bookkeeping divides it once by 2.
    EXPECT_DOUBLE_EQ(fit.state.Lambda, 1e-4 * std::pow(2.0, 23));
    EXPECT_DOUBLE_EQ(fit.S, 10 * 0.25);
}

TEST(Marquardt, StartThatReproducesTheCurveStopsAtOnceWithXUnchanged) {
    FunctionModel model([](const ParamVector& p, int k) { return p[1] * Ramp(k) + p[2]; });
    Fit fit;
    fit.Parameter(1, 2.0, 0.0, 10.0);
    fit.Parameter(2, -0.25, -1.0, 1.0);
    fit.Observe(20, [](int k) { return 2.0 * Ramp(k) - 0.25; });
    fit.Run(model);
    EXPECT_EQ(fit.iterations, 1);
    EXPECT_EQ(fit.flag, -1);
    EXPECT_EQ(model.ObjFunCount, 1);
    EXPECT_EQ(fit.x[1], 2.0);
    EXPECT_EQ(fit.x[2], -0.25);
    EXPECT_EQ(fit.sums, std::vector<double>{0.0});
}

TEST(Marquardt, StillImprovingFitStopsAfterFiftyOneIterationsWithFlagOne) {
    // The Gauss-Newton step of p^10 shrinks p by a tenth: a steady relative gain in S.
    FunctionModel model([](const ParamVector& p, int k) { return k * std::pow(p[1], 10); });
    Fit fit;
    fit.Parameter(1, 100.0, -1e3, 1e3);
    fit.Observe(5, [](int) { return 0.0; });
    fit.Run(model);
    EXPECT_EQ(fit.iterations, 51);
    EXPECT_EQ(fit.flag, 1);
    EXPECT_EQ(fit.sums.size(), 51u);
    EXPECT_EQ(fit.marquardCount, 0);
    EXPECT_NEAR(fit.x[1], 100.0 * std::pow(0.9, 51), 0.5);
}

TEST(Marquardt, RecoversAPeakFromExactData) {
    // Height, centre and width of a Gaussian peak: three correlated, differently scaled
    // parameters, like a concentration, a potential and a rate.
    auto peak = [](double height, double centre, double width, int k) {
        const double e = -0.3 + 0.005 * k;
        return height * std::exp(-(e - centre) * (e - centre) / (width * width));
    };
    FunctionModel model([&](const ParamVector& p, int k) { return peak(p[1], p[2], p[3], k); });
    Fit fit;
    fit.Parameter(1, 1.2e-5, 1e-7, 1e-3);
    fit.Parameter(2, 0.03, -0.2, 0.2);
    fit.Parameter(3, 0.05, 0.01, 0.2);
    fit.Observe(120, [&](int k) { return peak(1e-5, 0.0, 0.06, k); });
    fit.Run(model);
    EXPECT_LT(fit.flag, 0);
    EXPECT_NEAR(fit.x[1], 1e-5, 1e-5 * 1e-6);
    EXPECT_NEAR(fit.x[2], 0.0, 1e-7);
    EXPECT_NEAR(fit.x[3], 0.06, 0.06 * 1e-6);
}

TEST(Marquardt, ParameterWithoutInfluenceKeepsItsValueWhileTheOthersMove) {
    FunctionModel model([](const ParamVector& p, int k) { return p[1] * Ramp(k) + 0 * p[2]; });
    Fit fit;
    fit.Parameter(1, 1.0, 0.0, 10.0);
    fit.Parameter(2, 0.7, 0.0, 10.0);
    fit.Observe(10, [](int k) { return 3.0 * Ramp(k); });
    fit.Iterate(model);
    EXPECT_EQ(fit.x[2], 0.7);
    EXPECT_NEAR(fit.x[1], 3.0, 1e-12);
    EXPECT_EQ(fit.flag, 1);
}

TEST(Marquardt, ParameterAtZeroIsDifferentiatedWithTheDataSigma) {
    FunctionModel model([](const ParamVector& p, int k) { return p[1] * Ramp(k) + p[2]; });
    Fit fit;
    fit.Parameter(1, 0.0, -10.0, 10.0);
    fit.Parameter(2, 2.0, -10.0, 10.0);
    fit.Observe(10, [](int k) { return 3.0 * Ramp(k); });
    fit.Iterate(model);
    const double h0 = std::sqrt(fit.V);
    ASSERT_EQ(model.points.size(), 6u);  // start, 2 x 2 differences, trial
    EXPECT_EQ(model.points[1][1], h0);
    EXPECT_EQ(model.points[2][1], -h0);
    EXPECT_DOUBLE_EQ(model.points[3][2], 2.0 * 1.01);
    EXPECT_DOUBLE_EQ(model.points[4][2], 2.0 * 0.99);
    EXPECT_EQ(model.points[3][1], 0.0);  // only one component is moved at a time
}

TEST(Marquardt, ZeroStepForAParameterAtZeroOnAConstantCurveFailsAfterItsDifferences) {
    FunctionModel model([](const ParamVector& p, int) { return p[1] + p[2] + p[3]; });
    Fit fit;
    fit.Parameter(1, 1.0, -10.0, 10.0);
    fit.Parameter(2, 0.0, -10.0, 10.0);
    fit.Parameter(3, 1.0, -10.0, 10.0);
    fit.Observe(10, [](int) { return 5.0; });  // V = 0, so the fallback step is 0 as well
    try {
        fit.Iterate(model);
        FAIL() << "no failure";
    } catch (const RunError& e) {
        EXPECT_EQ(e.Kind(), failure::kDivisionByZero);
    }
    EXPECT_EQ(model.points.size(), 1u + 4u);  // the start, then parameters 1 and 2 only
    EXPECT_EQ(fit.x[1], 1.0);
    EXPECT_EQ(fit.x[2], 0.0);
}

// Trial sums follow a script; the differences see a fixed slope, so the steps are known.
class ScriptedModel : public FitModel {
  public:
    ScriptedModel(double slope, std::vector<double> offsets)
        : slope_(slope), offsets_(std::move(offsets)) {}

    void SimulateParameters(const ParamVector& p, int m, CurveVector& y) override {
        trials.push_back(p[1]);
        const double offset = offsets_.at(next_++);
        for (int k = 1; k <= m; ++k) y[k] = offset;
    }
    void SimulateEach(std::span<const ParamVector> points, int m,
                      std::span<CurveVector> curves) override {
        for (std::size_t j = 0; j < points.size(); ++j) {
            for (int k = 1; k <= m; ++k) curves[j][k] = slope_ * points[j][1];
        }
    }

    std::vector<double> trials;

  private:
    double slope_;
    std::vector<double> offsets_;
    std::size_t next_ = 0;
};

TEST(Marquardt, DampingGrowsByTheClampedRatioAndShrinksByTwoOnSuccess) {
    // One point, yobs 0, slope 2: residual -offset, undamped step -offset / 2, a damped
    // one divided by 1 + lambda. Sums: 9 at the start, then 16 (ratio 1.8 -> factor 2),
    // 100 (ratio 11 -> 10), success 1; next iteration success 0.25; then a failure 4 and
    // success 0.01.
    ScriptedModel model(2.0, {3, 4, 10, 1, 0.5, 2, 0.1});
    Fit fit;
    fit.Parameter(1, 0.0, -100.0, 100.0);
    fit.Observe(1, [](int) { return 0.0; });
    fit.V = 1.0;  // keeps the exact-fit test out of the way

    fit.Iterate(model);
    EXPECT_EQ(fit.marquardCount, 2);
    EXPECT_DOUBLE_EQ(fit.state.Lambda, 1e-3 / 2);  // 1e-4, x10 on the second failure, /2
    EXPECT_EQ(fit.flag, 1);
    EXPECT_EQ(fit.S, 1.0);
    // The undamped step -1.5; damped by 1 + 1e-4 and by 1 + 1e-3; the accepted one is the last.
    ASSERT_EQ(model.trials.size(), 4u);
    EXPECT_DOUBLE_EQ(model.trials[1], -1.5);
    EXPECT_DOUBLE_EQ(model.trials[2], -1.5 / (1 + 1e-4));
    EXPECT_DOUBLE_EQ(model.trials[3], -1.5 / (1 + 1e-3));
    EXPECT_EQ(fit.x[1], model.trials[3]);

    fit.Iterate(model);  // undamped success after an earlier damping: lambda halves
    EXPECT_EQ(fit.marquardCount, 2);
    EXPECT_DOUBLE_EQ(fit.state.Lambda, 2.5e-4);

    fit.Iterate(model);  // first failure of this iteration keeps lambda, success halves it
    EXPECT_EQ(fit.marquardCount, 3);
    EXPECT_DOUBLE_EQ(fit.state.Lambda, 1.25e-4);
    EXPECT_EQ(model.ObjFunCount, 7);
}

TEST(Marquardt, UndampedSuccessLeavesLambdaAloneWhileNothingWasDamped) {
    ScriptedModel model(2.0, {3, 1});
    Fit fit;
    fit.Parameter(1, 0.0, -100.0, 100.0);
    fit.Observe(1, [](int) { return 0.0; });
    fit.V = 1.0;
    fit.state.Lambda = 7.0;
    fit.Iterate(model);
    EXPECT_EQ(fit.state.Lambda, 7.0);
    EXPECT_EQ(fit.marquardCount, 0);
}

TEST(Marquardt, ExactFitIsJudgedOnTheSumBeforeTheStepButAcceptsTheTrial) {
    // After the first iteration S is tiny; the next iteration's trial is worse but accepted.
    ScriptedModel model(2.0, {3, 1e-9, 0.5});
    Fit fit;
    fit.Parameter(1, 0.0, -100.0, 100.0);
    fit.Observe(1, [](int) { return 0.0; });
    fit.V = 1.0;
    fit.Iterate(model);
    EXPECT_EQ(fit.flag, 1);
    fit.Iterate(model);
    EXPECT_EQ(fit.flag, -1);
    EXPECT_EQ(fit.S, 0.25);
    EXPECT_EQ(fit.x[1], model.trials[2]);
}

TEST(TrialLeastSquare, ComponentLeavingTheBoxIsNotMovedOthersTakeTheirFullStep) {
    FunctionModel model([](const ParamVector& p, int k) { return k == 1 ? p[1] : p[2] + p[3]; });
    struct Case {
        double x, step, lower, upper, trial, stepAfter;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.0, 2.0, 1.5, 0.5},   // inside
        {1.0, 1.5, 0.0, 2.0, 1.0, 0.0},   // above the upper bound
        {1.0, -1.5, 0.0, 2.0, 1.0, 0.0},  // below the lower bound
        {1.0, 1.0, 0.0, 2.0, 2.0, 1.0},   // exactly on the bound is accepted
        {1.0, 0.1, 3.0, 2.0, 1.0, 0.0},   // lower > upper: nothing moves
    };
    for (const Case& c : cases) {
        ParamVector trial{}, x{}, step{}, lower{}, upper{};
        x[1] = c.x, step[1] = c.step, lower[1] = c.lower, upper[1] = c.upper;
        x[2] = 0.0, step[2] = 0.25, lower[2] = -1.0, upper[2] = 1.0;
        auto yobs = std::make_unique<CurveVector>();
        auto ycalc = std::make_unique<CurveVector>();
        (*yobs)[1] = 3.0;
        (*yobs)[2] = 1.0;
        double S = -1.0;
        TrialLeastSquare(model, 2, 2, trial, x, step, S, *ycalc, *yobs, upper, lower);
        EXPECT_EQ(trial[1], c.trial) << c.x << " + " << c.step;
        EXPECT_EQ(step[1], c.stepAfter);
        EXPECT_EQ(trial[2], 0.25);
        EXPECT_EQ((*ycalc)[1], c.trial);
        EXPECT_DOUBLE_EQ(S, (c.trial - 3.0) * (c.trial - 3.0) + 0.75 * 0.75);
    }
    EXPECT_EQ(model.ObjFunCount, 5);
}

}  // namespace
}  // namespace quelm
