#include "fit/fit_commands.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "fit/identifiability.h"
#include "model/engine_name.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

namespace {

// Puts FitMode and the pointer back however the command ends.
class FitModeScope {
  public:
    explicit FitModeScope(FitEnvironment& env) : env_(env) {
        env_.cursor.ShowWait();
        env_.records.params.FitMode = true;
    }
    ~FitModeScope() {
        env_.records.params.FitMode = false;
        env_.cursor.Restore();
    }
    FitModeScope(const FitModeScope&) = delete;
    FitModeScope& operator=(const FitModeScope&) = delete;

  private:
    FitEnvironment& env_;
};

void ShowFitError(MessageBox& messages, const std::string& description) {
    messages.Show(TryAgainMessage("Fit", description));
}

// The unit of fitted parameter i (1-based), when the run knows it.
std::string UnitOf(const FitRun& run, int i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    return j < run.units.size() ? run.units[j] : std::string();
}

void PrintReport(ResultText& results, const FitRun& run, double elapsed) {
    using Item = PrintItem;
    std::vector<std::vector<Item>> table{{Item::Text("No.", ','), Item::Text("Initial value", ','),
                                          Item::Empty(), Item::Text("Fitted value")}};
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        table.push_back({Item::Number(i, ','),
                         Item::Quantity(run.vector.initial[i], UnitOf(run, i), ','),
                         Item::Quantity(run.vector.x[i], UnitOf(run, i))});
    }
    results.PrintTable(table);
    results.PrintResults({});
    const auto line = [&](const char* label, double value) {
        results.PrintResults({Item::Text(label, ','), Item::Number(value)});
    };
    line("Least square = ", run.summary.S);
    line("Standard deviation^2 = ", run.V);
    line("Convergence flag = ", run.summary.ConvergenceFlag);
    line("No. of iteration = ", run.summary.iterations);
    line("No. of obj. fun. = ", run.summary.objectiveEvaluations);
    line("No. of MARQUARDS = ", run.summary.marquardCount);  // spelling kept: docs/naming.md
    line("Computation time (s) =", elapsed);
}

// Each parameter's unit, start, bounds, relative error and the kind of its interval; a
// one-sided result in words; the fit's quality.
void PrintParameterDetails(ResultText& results, const FitRun& run) {
    using Item = PrintItem;
    const FitStatistics& st = run.statistics;
    const FitVector& v = run.vector;
    std::vector<std::vector<Item>> table{
        {Item::Text("Parameter", ','), Item::Text("Unit", ','), Item::Text("Start", ','),
         Item::Text("Lower bound", ','), Item::Text("Upper bound", ','),
         Item::Text("Rel. error (%)", ','), Item::Text("Interval")}};
    for (int i = 1; i <= v.NumFitted; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        const double relative = v.x[i] != 0.0 ? 100.0 * st.standardError[j] / std::abs(v.x[i])
                                              : std::numeric_limits<double>::quiet_NaN();
        // The unit has a column of its own here.
        table.push_back({Item::Text(FitCodeName(v.FitCode[i]), ','), Item::Text(run.units[j], ','),
                         Item::Number(v.initial[i], ','), Item::Number(v.lower[i], ','),
                         Item::Number(v.upper[i], ','), Item::Number(relative, ','),
                         Item::Text(st.intervalKind[j])});
    }
    results.PrintTable(table);
    for (const std::string& line : OneSidedStatements(run))
        results.PrintResults({Item::Text(line)});
    const FitQuality q = QualityOf(run.m, v.NumFitted, run.summary.S, run.V);
    const auto line = [&](const char* label, double value) {
        results.PrintResults({Item::Text(label, ','), Item::Number(value)});
    };
    line("Points = ", q.points);
    line("Parameters = ", q.parameters);
    line("Reduced chi-square = ", q.reducedChiSquare);
    line("R^2 = ", q.rSquared);
    line("AICc = ", q.aicc);
    line("BIC = ", q.bic);
}

// After the earlier report: how the fit ended and what the data say about its values.
void PrintStatistics(ResultText& results, const FitRun& run) {
    using Item = PrintItem;
    const FitStatistics& st = run.statistics;
    results.PrintResults({});
    results.PrintResults({Item::Text("Termination: " + run.termination)});
    if (!st.available) {
        results.PrintResults({Item::Text("Uncertainties not available: " + st.why)});
        return;
    }
    results.PrintResults(
        {Item::Text("Residual standard deviation = ", ','), Item::Number(st.residualSD)});
    results.PrintResults(
        {Item::Text("Degrees of freedom = ", ','), Item::Number(st.degreesOfFreedom)});
    std::vector<std::vector<Item>> table{
        {Item::Text("No.", ','), Item::Text("Parameter", ','), Item::Text("Fitted value", ','),
         Item::Text("Standard error", ','), Item::Text("95% CI low", ','),
         Item::Text("95% CI high")}};
    const int n = run.vector.NumFitted;
    for (int i = 1; i <= n; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        const std::string unit = UnitOf(run, i);
        table.push_back({Item::Number(i, ','), Item::Text(FitCodeName(run.vector.FitCode[i]), ','),
                         Item::Quantity(run.vector.x[i], unit, ','),
                         Item::Quantity(st.standardError[j], unit, ','),
                         Item::Quantity(st.low95[j], unit, ','),
                         Item::Quantity(st.high95[j], unit)});
    }
    results.PrintTable(table);
    PrintParameterDetails(results, run);
    if (n < 2) return;
    std::vector<PrintItem> head{Item::Text("Correlation", ',')};
    for (int i = 1; i <= n; ++i)
        head.push_back(Item::Text(FitCodeName(run.vector.FitCode[i]), i < n ? ',' : ';'));
    std::vector<std::vector<Item>> correlations{head};
    for (int i = 1; i <= n; ++i) {
        std::vector<PrintItem> row{Item::Text(FitCodeName(run.vector.FitCode[i]), ',')};
        for (int k = 1; k <= n; ++k) {
            const double r =
                st.correlation[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
            // Four decimals say all a correlation can say.
            row.push_back(Item::Number(std::round(r * 1e4) / 1e4, k < n ? ',' : ';'));
        }
        correlations.push_back(row);
    }
    results.PrintTable(correlations);
}

// A double-layer charging current in the measured sweep that the fit, with Cd not ticked, leaves
// out: its shape (constant on each ramp, of the ramp's sign, none on a hold) tested against the
// residual with the added-variable test (TestOmittedTerm). Warned of when it stands out of the
// noise (|t| > 5) and explains a tenth of the least square at least; sweeps on the linear ramp
// only, where the charging current is Cd A v.
std::vector<std::string> ResidualWarnings(const FitEnvironment& env, const FitRun& run,
                                          const std::vector<double>& jacobian) {
    const ParameterSet& p = env.records.params;
    const CurveStore& store = env.records.store;
    const int m = run.m;
    const FitVector& v = run.vector;
    for (int i = 1; i <= v.NumFitted; ++i)
        if (v.FitCode[i] == kCodeCd) return {};
    if (p.Technique != TechniqueId::kSweep || IsStaircase(p) || m < 3 || !run.curveOfX ||
        run.summary.termination == Termination::kExactFit)
        return {};
    const std::vector<double>& own = store.Info(1).OwnX;
    if (!own.empty() && own.size() < static_cast<std::size_t>(m)) return {};
    const auto potential = [&](int k) {
        return own.empty() ? store.X(k) : own[static_cast<std::size_t>(k - 1)];
    };
    std::vector<double> shape, residual;
    for (int k = 1; k <= m; ++k) {
        const double dE = k < m ? potential(k + 1) - potential(k) : potential(k) - potential(k - 1);
        shape.push_back(dE > 0.0 ? -1.0 : dE < 0.0 ? 1.0 : 0.0);  // reduction positive
        residual.push_back(run.yobs[k] - run.ycalc[k]);
    }
    const OmittedTerm term =
        TestOmittedTerm(jacobian, m, v.NumFitted, residual, shape, run.summary.S);
    if (!term.available || !(std::abs(term.t) > 5.0) || !(term.share > 0.1)) return {};
    const double perCd = EngineArea(p) * p.ScanRate;
    const std::string cd = perCd > 0.0 ? "Cd ≈ " + ShortNumberText(term.coefficient / perCd) + " " +
                                             FitCodeUnit(kCodeCd, env.records.mech) + ", "
                                       : std::string();
    return {"the residual has the shape of a double-layer charging current (" + cd +
            "t = " + ShortNumberText(std::round(term.t * 10.0) / 10.0) + ", " +
            ShortNumberText(std::round(term.share * 1000.0) / 10.0) +
            " % of the least square), which the fit leaves out with Cd not ticked: tick Cd to "
            "fit it, or the other values may be biased"};
}

// The experiment and the provenance, one "label: value" line each under a heading.
void PrintContext(ResultText& results, const FitContext& context) {
    const auto block = [&](const char* heading, const std::vector<ReportEntry>& entries) {
        if (entries.empty()) return;
        results.PrintResults({PrintItem::Text(heading)});
        for (const ReportEntry& e : entries)
            results.PrintResults({PrintItem::Text("  " + e.label + ": " + e.text)});
    };
    block("Experiment:", context.experiment);
    block("Provenance:", context.provenance);
}

void CopyComponents(FitEnvironment& env) {
    CurveStore& store = env.records.store;
    store.CurveCount = 2;
    for (int k = 1; k <= env.records.mech.NCharge; ++k) {
        store.CurveCount = store.CurveCount + 1;
        for (int i = 1; i <= store.NP; ++i) store.Y(i, store.CurveCount) = store.W(i, k);
        store.Origin(store.CurveCount) = CurveOrigin::kSimulated;  // no longer a measured curve
        store.Info(store.CurveCount) = store.Info(2);              // a part of the fitted curve 2
    }
    env.plotCurves();
}

// The simulated programme must be the measured curve's, point for point; otherwise say what
// differs and fit nothing.
bool ProgrammeMatches(FitEnvironment& env) {
    if (!env.programmeMismatch) return true;
    auto mismatch = env.programmeMismatch();
    if (!mismatch) return true;
    env.messages.Show("Fit Error: the simulated programme does not match the measured curve: " +
                      *mismatch + ".");
    return false;
}

// Profile intervals for the parameters that asked for one (the dialog's box), whose linear
// interval is not trustworthy (wider than a factor 1.65 either way in ln p, or past a bound),
// or that are not determined. The model ends on the fitted point again.
void ProfileWhereNeeded(FitEnvironment& env, FitRun& run, FitModel& model, const FitProblem& problem,
                        const FitOptions& options, const Table1<bool, kMaxFitted>& log,
                        const Identifiability& verdict, bool ownModel) {
    FitStatistics& st = run.statistics;
    if (!st.available) return;
    const bool everyOne = env.profileIntervals && env.profileIntervals();
    const int n = problem.n;
    const double s2 = problem.S / st.degreesOfFreedom;
    const double threshold = problem.S + s2 * st.t95 * st.t95;
    const double oneSided = problem.S + s2 * st.t95OneSided * st.t95OneSided;
    bool profiled = false;
    try {
        for (int i = 1; i <= n; ++i) {
            const std::size_t j = static_cast<std::size_t>(i - 1);
            const double x = problem.x[i];
            const double se = st.standardError[j];
            const bool undetermined =
                std::find(verdict.undetermined.begin(), verdict.undetermined.end(), i) !=
                verdict.undetermined.end();
            const bool wide = log[i] ? st.t95 * se / x > 0.5
                                     : st.low95[j] < problem.lower[i] || st.high95[j] > problem.upper[i];
            if (!everyOne && !undetermined && !wide) continue;
            const double step = log[i] ? std::clamp(se / x, 0.02, 1.0)
                                       : std::max(se, 1e-3 * std::max(std::abs(x), 0.05));
            const ProfileInterval p =
                ProfileParameter(model, problem, i, threshold, oneSided, step, options);
            profiled = true;
            if (!p.available) continue;
            st.low95[j] = p.low;
            st.high95[j] = p.high;
            st.lowOpen[j] = p.lowOpen;
            st.highOpen[j] = p.highOpen;
            st.intervalKind[j] = p.lowOpen != p.highOpen ? "profile, one-sided" : "profile";
        }
        if (profiled) model.SimulateParameters(problem.x, run.m, run.ycalc);
    } catch (const RunStopped&) {
        // The linear intervals stay; the fitted curve goes back into the store.
        st.intervalKind.assign(static_cast<std::size_t>(n), st.intervalKind.front());
        if (!ownModel) {
            CurveStore& store = env.records.store;
            for (int k = 1; k <= run.m; ++k) store.Y(k, store.CurrentCurve) = run.ycalc[k];
        }
        run.profileStopped = true;
    }
}

}  // namespace

std::vector<std::string> OneSidedStatements(const FitRun& run) {
    std::vector<std::string> lines;
    const FitStatistics& st = run.statistics;
    if (!st.available) return lines;
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        if (j >= st.lowOpen.size()) break;
        const std::string name = FitCodeName(run.vector.FitCode[i]);
        const std::string unit = j < run.units.size() && !run.units[j].empty()
                                     ? " " + run.units[j] : "";
        const auto figures = [](double value) { return ShortNumberText(value); };
        if (st.lowOpen[j] && st.highOpen[j]) {
            lines.push_back(name + ": the data set no limit to it within its bounds");
        } else if (st.highOpen[j]) {
            lines.push_back(name + " > " + figures(st.low95[j]) + unit +
                            " at 95 % (one-sided: the data set no upper limit)");
        } else if (st.lowOpen[j]) {
            lines.push_back(name + " < " + figures(st.high95[j]) + unit +
                            " at 95 % (one-sided: the data set no lower limit)");
        }
    }
    return lines;
}

std::vector<std::pair<std::string, std::string>> FitReportDetails(const FitRun& run) {
    std::vector<std::pair<std::string, std::string>> d;
    const auto number = [](double v) { return PrintNumberExact(v); };
    const FitVector& v = run.vector;
    const FitStatistics& st = run.statistics;
    if (!st.available) {
        // The earlier lines are written with the uncertainties only: the values stand here.
        d.emplace_back("Fit termination :",
                       run.termination.empty() ? run.summary.message : run.termination);
        for (int i = 1; i <= v.NumFitted; ++i)
            d.emplace_back(FitCodeName(v.FitCode[i]) + " fitted :", number(v.x[i]));
        if (!st.why.empty()) d.emplace_back("Uncertainties not available :", st.why);
    }
    const FitQuality q = QualityOf(run.m, v.NumFitted, run.summary.S, run.V);
    d.emplace_back("Least square :", number(run.summary.S));
    d.emplace_back("Iterations :", number(run.summary.iterations));
    d.emplace_back("Objective evaluations :", number(run.summary.objectiveEvaluations));
    d.emplace_back("Points :", number(q.points));
    d.emplace_back("Parameters :", number(q.parameters));
    d.emplace_back("Reduced chi-square :", number(q.reducedChiSquare));
    d.emplace_back("R^2 :", number(q.rSquared));
    d.emplace_back("AICc :", number(q.aicc));
    d.emplace_back("BIC :", number(q.bic));
    for (int i = 1; i <= v.NumFitted; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        const std::string name = FitCodeName(v.FitCode[i]);
        d.emplace_back(name + " unit :", j < run.units.size() ? run.units[j] : "");
        d.emplace_back(name + " start :", number(v.initial[i]));
        d.emplace_back(name + " lower bound :", number(v.lower[i]));
        d.emplace_back(name + " upper bound :", number(v.upper[i]));
        if (st.available && j < st.standardError.size()) {
            if (v.x[i] != 0.0)
                d.emplace_back(name + " relative error (%) :",
                               number(100.0 * st.standardError[j] / std::abs(v.x[i])));
            d.emplace_back(name + " interval :", st.intervalKind[j]);
        }
    }
    for (const std::string& line : OneSidedStatements(run)) d.emplace_back("One-sided :", line);
    if (run.multiStart) {
        const MultiStartResult& ms = *run.multiStart;
        d.emplace_back("Multi-start starts :", number(ms.asked));
        d.emplace_back("Multi-start fits reaching the best least square :",
                       std::to_string(ms.reachedBest) + " of " + std::to_string(ms.ran));
        d.emplace_back("Multi-start best least square :", number(ms.bestS));
        d.emplace_back("Multi-start best from start :", number(ms.bestStart));
    }
    for (const std::string& w : run.warnings) d.emplace_back("Warning :", w);
    for (const ReportEntry& e : run.context.experiment) d.emplace_back(e.label + " :", e.text);
    for (const ReportEntry& e : run.context.provenance) d.emplace_back(e.label + " :", e.text);
    return d;
}

std::string TerminationText(const FitSummary& summary, const FitVector& vector) {
    if (summary.termination != Termination::kAtBound) return summary.message;
    std::string text = "converged at a bound:";
    const auto name = [&](int i) { return FitCodeName(vector.FitCode[i]); };
    for (int i : summary.lowerBound) text += " " + name(i) + " at its lower bound,";
    for (int i : summary.upperBound) text += " " + name(i) + " at its upper bound,";
    text.pop_back();
    return text;
}

void ResetCurves(CurveStore& store, bool overlap) {
    if (overlap) return;
    // Every point of the curve, on its own potentials when it keeps them (they go with Info).
    const int points = CurvePoints(store, store.CurrentCurve);
    for (int k = 1; k <= points; ++k) store.Y(k, 1) = store.Y(k, store.CurrentCurve);
    store.Origin(1) = store.Origin(store.CurrentCurve);
    store.Info(1) = store.Info(store.CurrentCurve);
    store.CurveCount = store.StoredCurveCount = store.CurrentCurve = 1;
}

int ParseStarts(const std::string& text, std::string& fault) {
    double value = 0.0;
    bool number = true;
    try {
        value = ReadNumberStrict(text);
    } catch (const RunError&) {
        number = false;
    }
    if (!number || value != std::floor(value) || value < 1 || value > kMaxStarts) {
        fault = "the number of starts of the multi-start must be a whole number from 1 to " +
                std::to_string(kMaxStarts) + ", not \"" + text + "\"";
        return 0;
    }
    return static_cast<int>(value);
}

void AutoFit(FitEnvironment& env, FitRun& run) {
    AutoFitOf(env, run, {});
}

void AutoFitOf(FitEnvironment& env, FitRun& run, const ModelFactory& makeModel,
               const PrivateModelFactory& makePrivate) {
    ParameterSet& params = env.records.params;
    std::unique_ptr<FitModel> objective;
    try {
        const double start = env.clock.SecondsSinceMidnight();
        params.ElapsedTime = start;
        // The counters start again; the last fit's ending stays until this one's is known.
        run.summary.iterations = 0;
        run.summary.marquardCount = 0;
        run.summary.objectiveEvaluations = 0;
        run.vector.NumFitted = 0;
        run.completed = false;
        run.profileStopped = false;
        run.curveOfX = false;

        const bool projected = makeModel || (env.earlierStepRule && !env.earlierStepRule());
        run.vector.followParameters = projected;
        run.vector.initialState = projected && env.initialStateRule ? env.initialStateRule()
                                                                    : InitialStateRule{};
        const FitSlots slots = env.readFitSlots();
        std::string fault =
            FitSetupFault(slots, params, env.records.mech, projected, &run.vector.initialState);
        if (fault.empty()) fault = MeasuredCurveFault(run.yobs, run.m);
        int starts = 0;
        run.multiStart.reset();
        if (const auto typed = env.multiStart ? env.multiStart() : std::nullopt;
            typed && fault.empty()) {
            starts = ParseStarts(*typed, fault);
            if (fault.empty() && !projected)
                fault =
                    "the multi-start runs with the present step rule only: clear \"earlier "
                    "step rule\" or \"multi-start\"";
        }
        if (!fault.empty()) {
            env.messages.Show("Fit Error: " + fault + ".");
            return;
        }
        BuildFitVector(slots, params, env.records.mech, run.vector);
        run.hiddenTicks = HiddenTicks(slots);
        run.context = env.describe ? env.describe() : FitContext{};
        run.warnings.clear();
        run.units.clear();
        for (int i = 1; i <= run.vector.NumFitted; ++i)
            run.units.push_back(FitCodeUnit(run.vector.FitCode[i], env.records.mech));

        double sum = 0.0;
        for (int k = 1; k <= run.m; ++k) sum += run.yobs[k];
        run.mean = Div(sum, run.m);
        double squares = 0.0;
        for (int k = 1; k <= run.m; ++k) {
            const double d = run.yobs[k] - run.mean;
            squares += d * d;
        }
        run.V = Div(squares, run.m);
        run.DataSigma = Sqrt(run.V);

        const int threads = env.threads == 0 ? HardwareThreads() : env.threads;
        if (makeModel) {
            objective = makeModel(run.vector, threads);
        } else {
            objective = std::make_unique<SimulationObjective>(
                env.records, run.vector, env.simulate, env.simulatePrivate, env.messages, threads);
        }
        FitOptions options;
        options.rule = projected ? StepRule::kProjected : StepRule::kEarlier;
        options.progress = env.progress;
        // After each iteration ycalc is the curve of the accepted point: kept for a stop.
        auto bestCurve = std::make_unique<CurveVector>();
        bool haveBest = false;
        int iterationsDone = 0;  // for a stop inside an iteration
        options.afterIteration = [&](double S) {
            ++iterationsDone;
            env.results.PrintResults(
                {PrintItem::Text("Least square = ", ','), PrintItem::Number(S)});
            *bestCurve = run.ycalc;
            haveBest = true;
        };
        FitProblem problem;
        problem.n = run.vector.NumFitted;
        problem.x = run.vector.x;
        problem.lower = run.vector.lower;
        problem.upper = run.vector.upper;
        problem.positive = run.vector.positive;
        problem.m = run.m;
        problem.yobs = &run.yobs;
        problem.ycalc = &run.ycalc;
        problem.V = run.V;
        problem.h0 = run.DataSigma;
        run.state = FitState{};
        run.statistics = FitStatistics{};
        run.termination.clear();
        // The earlier rule's iterations leave x and S in the problem as they go, so a failure
        // keeps the last completed iteration's values.
        struct CopyBack {
            FitRun& run;
            FitProblem& problem;
            ~CopyBack() {
                run.vector.x = problem.x;
                run.summary.S = problem.S;
                run.summary.marquardCount = run.state.MarquardCount;
            }
        } copyBack{run, problem};
        try {
            run.summary = Solve(*objective, run.state, problem, options);
        } catch (const RunStopped&) {
            // Stopped inside an iteration (by a simulation): the point of the last completed
            // iteration, or the start, is kept.
            run.summary = FitSummary{};
            run.summary.termination = Termination::kStopped;
            run.summary.ConvergenceFlag = ConvergenceFlagOf(Termination::kStopped);
            run.summary.message = "stopped by the user at the best point so far";
            run.summary.iterations = iterationsDone;
            run.summary.marquardCount = run.state.MarquardCount;
            run.summary.S = problem.S;
        }
        run.stopped = run.summary.termination == Termination::kStopped;
        // The Jacobian at the optimum, ending on the fitted point itself. A stop while it is
        // taken keeps the fitted point as a stop inside the iterations does, without the
        // uncertainties (the curve in the store may be one of the Jacobian's).
        std::vector<double> jacobian;
        auto objFunCount = objective->ObjFunCount;  // the report counts the fit's own
        if (starts > 0 && !run.stopped) {
            PrivateModelFactory factory = makePrivate;
            if (!makeModel && env.simulatePrivate) {
                factory = [sim = env.simulatePrivate](const FitVector& vector, PrivateRecords& r) {
                    return std::make_unique<PrivateObjective>(r, vector, sim);
                };
            }
            const int fitIterations = run.summary.iterations;
            MultiStartResult ms = RunMultiStart(problem, options, starts, threads, run.vector,
                                                env.records, factory, *objective);
            if (ms.bestStart > 0) {
                // Continued from the best start's end on the fit's own model, so the records
                // and the curve end on it as after a fit from there.
                for (const StartOutcome& o : ms.outcomes)
                    if (o.index == ms.bestStart) problem.x = o.x;
                run.state = FitState{};
                haveBest = false;  // the curve kept so far is the entered start's optimum's
                try {
                    run.summary = Solve(*objective, run.state, problem, options);
                } catch (const RunStopped&) {
                    run.summary.termination = Termination::kStopped;
                    run.summary.ConvergenceFlag = ConvergenceFlagOf(Termination::kStopped);
                    run.summary.message = "stopped by the user at the best point so far";
                    run.summary.S = problem.S;
                }
                run.summary.iterations += fitIterations;
                run.stopped = run.summary.termination == Termination::kStopped;
                objFunCount += objective->ObjFunCount;
            }
            run.multiStart = std::move(ms);
        }
        if (options.rule == StepRule::kProjected && !run.stopped) {
            try {
                JacobianAt(*objective, run.state, problem, options, jacobian, run.ycalc);
            } catch (const RunStopped&) {
                run.stopped = true;
            }
        }
        if (run.stopped && haveBest) {
            // The last simulation may be a trial: the accepted point's curve is put back.
            run.ycalc = *bestCurve;
            CurveStore& store = env.records.store;
            if (!makeModel)
                for (int k = 1; k <= run.m; ++k) store.Y(k, store.CurrentCurve) = (*bestCurve)[k];
        }
        run.curveOfX = !run.stopped || haveBest;
        run.vector.x = problem.x;
        run.summary.S = problem.S;
        run.summary.objectiveEvaluations = objFunCount;
        if (options.rule == StepRule::kProjected && !run.stopped) {
            Table1<bool, kMaxFitted> log{};
            for (int i = 1; i <= problem.n; ++i)
                log[i] = problem.positive[i] && problem.x[i] > 0.0;
            std::vector<std::string> names;
            std::vector<int> codes;
            for (int i = 1; i <= problem.n; ++i) {
                names.push_back(FitCodeName(run.vector.FitCode[i]));
                codes.push_back(run.vector.FitCode[i]);
            }
            run.statistics =
                ComputeStatistics(jacobian, run.m, problem.n, problem.x, problem.S, &names, &log);
            double yNorm = 0.0;
            for (int k = 1; k <= run.m; ++k) yNorm += run.yobs[k] * run.yobs[k];
            const Identifiability verdict = JudgeIdentifiability(
                jacobian, run.m, problem.n, problem.x, log, problem.S, std::sqrt(yNorm), names,
                codes, run.statistics.available ? run.statistics.correlation
                                                : std::vector<std::vector<double>>{});
            if (!verdict.determined) {
                run.summary.termination = Termination::kNotDetermined;
                run.summary.ConvergenceFlag = ConvergenceFlagOf(Termination::kNotDetermined);
                run.summary.message = "not determined: " + verdict.text;
            }
            run.termination = TerminationText(run.summary, run.vector);
            if (!makeModel) run.warnings = ResidualWarnings(env, run, jacobian);
            ProfileWhereNeeded(env, run, *objective, problem, options, log, verdict,
                               makeModel != nullptr);
        }
        if (auto* own = dynamic_cast<SimulationObjective*>(objective.get()))
            run.refusals = own->Refusals();

        const double elapsed = ElapsedSeconds(start, env.clock.SecondsSinceMidnight());
        params.ElapsedTime = elapsed;

        env.results.ShowResults();
        PrintReport(env.results, run, elapsed);
        if (options.rule == StepRule::kProjected && !run.stopped) PrintStatistics(env.results, run);
        if (run.multiStart)
            for (const std::string& line : MultiStartLines(*run.multiStart, run.vector, run.units))
                env.results.PrintResults({PrintItem::Text(line)});
        for (const std::string& w : run.warnings)
            env.results.PrintResults({PrintItem::Text("Warning: " + w)});
        PrintContext(env.results, run.context);
        if (!run.hiddenTicks.empty())
            env.results.PrintResults({PrintItem::Text(
                "Ticked but not fitted (their boxes are hidden for this scheme): " +
                run.hiddenTicks)});
        if (!run.refusals.empty())
            env.results.PrintResults({PrintItem::Text(
                "Trial points the simulation refused (taken as failed steps): " +
                std::to_string(run.refusals.size()) + "; the first: " + run.refusals.front())});
        if (run.stopped) env.results.PrintResults({PrintItem::Text(kFitStopped)});
        for (int i = 1; i <= run.vector.NumFitted; ++i) {
            env.setFitCaption(run.vector.FitCode[i], FormatNumber(run.vector.x[i], "0.###e-#"));
        }
        run.completed = true;
    } catch (const SimulationRefused& e) {
        if (objective) run.summary.objectiveEvaluations = objective->ObjFunCount;
        env.messages.Show("Fit Error: the simulation refused a point the fit needs: " +
                          e.Description());
    } catch (const RunError& e) {
        if (objective) run.summary.objectiveEvaluations = objective->ObjFunCount;
        ShowFitError(env.messages, e.Description());
    } catch (const std::exception& e) {
        if (objective) run.summary.objectiveEvaluations = objective->ObjFunCount;
        ShowFitError(env.messages, e.what());
    }
}

bool AutoFitCommand(FitEnvironment& env, FitRun& run) {
    FitModeScope scope(env);
    run.stopped = false;
    CurveStore& store = env.records.store;
    store.CurrentCurve = 1;
    env.untickOverlap();
    ResetCurves(store, env.overlap());
    if (!env.chemicalsOK()) return false;
    if (!ProgrammeMatches(env)) return false;
    env.results.ClearResults();
    run.m = store.NP;
    for (int k = 1; k <= run.m; ++k) run.yobs[k] = store.Y(k, 1);
    store.FitResidual.clear();
    AutoFit(env, run);
    if (run.completed && run.curveOfX) {
        FitResidualCurve residual{1, store.CurrentCurve, {}};
        for (int k = 1; k <= run.m; ++k) residual.values.push_back(run.yobs[k] - run.ycalc[k]);
        store.FitResidual.push_back(std::move(residual));
    }
    env.plotCurves();
    return true;
}

bool ManualFitCommand(FitEnvironment& env) {
    FitModeScope scope(env);
    if (!env.chemicalsOK()) return false;
    if (!ProgrammeMatches(env)) return false;
    auto before = std::make_unique<CurveStore>(env.records.store);
    const PlotLimits limitsBefore = env.records.limits;
    CurveStore& store = env.records.store;
    store.FitResidual.clear();
    try {
        env.simulate(env.messages);
    } catch (const RunStopped&) {
        env.records.store = *before;
        env.records.limits = limitsBefore;
        env.results.PrintResults({PrintItem::Text(kManualFitStopped)});
        return false;
    }
    // Curve 1 against the curve just simulated into 2 (a failed simulation leaves no curve 2).
    if (store.CurveCount >= 2 && store.CurrentCurve == 2) {
        FitResidualCurve residual{1, 2, {}};
        for (int k = 1; k <= store.NP; ++k) residual.values.push_back(store.Y(k, 1) - store.Y(k, 2));
        store.FitResidual.push_back(std::move(residual));
    }
    env.plotCurves();
    return true;
}

void ManualSeparateCommand(FitEnvironment& env) {
    if (ManualFitCommand(env)) CopyComponents(env);
}

void AutoSeparateCommand(FitEnvironment& env, FitRun& run) {
    // A stopped fit's components in the store are those of its last simulation, not of the
    // point kept: they are left out.
    if (AutoFitCommand(env, run) && !run.stopped) CopyComponents(env);
    if (run.stopped) env.results.PrintResults({PrintItem::Text(kSeparationStopped)});
}

}  // namespace quelm
