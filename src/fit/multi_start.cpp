#include "fit/multi_start.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

#include "fit/worker_pool.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

PrivateObjective::PrivateObjective(PrivateRecords& records, const FitVector& vector,
                                   PrivateSimulation simulate,
                                   std::optional<CurveExperiment> experiment)
    : records_(records),
      vector_(vector),
      simulate_(std::move(simulate)),
      experiment_(std::move(experiment)) {}

void PrivateObjective::SimulateParameters(const ParamVector& p, int m, CurveVector& y) {
    if (experiment_) ApplyExperiment(records_.params, *experiment_);
    WriteFitVector(vector_, p, records_.mech, records_.params);
    RecordingMessageBox box;
    simulate_(records_.params, records_.mech, *records_.store, records_.limits, box);
    for (int k = 1; k <= m; ++k) y[k] = records_.store->Y(k, records_.store->CurrentCurve);
    if (!box.texts.empty()) throw SimulationRefused(box.texts.front());
}

namespace {

constexpr int kPrimes[kMaxFitted] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29,
                                     31, 37, 41, 43, 47, 53, 59, 61, 67, 71};

// The radical inverse of index in base b: the Halton sequence's coordinate.
double RadicalInverse(int index, int base) {
    double result = 0.0;
    double scale = 1.0 / base;
    for (int i = index; i > 0; i /= base) {
        result += scale * (i % base);
        scale /= base;
    }
    return result;
}

}  // namespace

std::vector<ParamVector> MultiStartPoints(const FitProblem& problem, int starts) {
    std::vector<ParamVector> points(static_cast<std::size_t>(std::max(0, starts)));
    for (std::size_t j = 0; j < points.size(); ++j) {
        ParamVector& x = points[j];
        for (int i = 1; i <= problem.n; ++i) {
            const double lo = problem.lower[i];
            const double hi = problem.upper[i];
            const double start = problem.x[i];
            // Index from 1: the sequence's point 0 is the corner of the box.
            const double h = RadicalInverse(static_cast<int>(j) + 1, kPrimes[i - 1]);
            double value = start;
            if (problem.positive[i] && hi > 0.0) {
                const double floor = lo > 0.0      ? lo
                                     : start > 0.0 ? std::min(start, hi) * 1e-3
                                                   : hi * 1e-6;
                value = std::exp(std::log(floor) + h * (std::log(hi) - std::log(floor)));
            } else if (std::isfinite(hi - lo)) {
                value = lo + h * (hi - lo);
            }
            x[i] = std::clamp(value, lo, hi);
        }
    }
    return points;
}

bool ReachesBest(double S, double best, double exactFit) {
    if (!std::isfinite(S)) return false;
    return S <= best * (1.0 + 1e-4) || (S < exactFit && best < exactFit);
}

namespace {

// One start's fit on a model; never throws but for a stop.
StartOutcome FitFrom(FitModel& model, const FitProblem& problem, const FitOptions& options,
                     const ParamVector& start, CurveVector& curve) {
    StartOutcome out;
    out.start = start;
    FitProblem p = problem;
    p.x = start;
    p.S = 0.0;
    p.ycalc = &curve;
    FitState state;
    try {
        const FitSummary summary = Solve(model, state, p, options);
        out.x = p.x;
        out.S = p.S;
        out.termination = summary.message;
        if (summary.termination == Termination::kStopped) throw RunStopped();
    } catch (const RunStopped&) {
        throw;
    } catch (const std::exception& e) {
        out.failed = true;
        out.x = p.x;
        out.S = std::numeric_limits<double>::infinity();
        out.termination = std::string("failed: ") + e.what();
    }
    return out;
}

}  // namespace

MultiStartResult RunMultiStart(const FitProblem& problem, const FitOptions& options, int starts,
                               int threads, const FitVector& vector, FitRecords records,
                               const PrivateModelFactory& makeModel, FitModel& serial) {
    MultiStartResult result;
    result.asked = starts;
    result.enteredS = problem.S;
    const std::vector<ParamVector> points = MultiStartPoints(problem, starts);
    std::vector<std::optional<StartOutcome>> outcomes(points.size());
    FitOptions sub = options;
    sub.afterIteration = nullptr;
    StopOnly stopOnly(options.progress);
    sub.progress = &stopOnly;  // a start's iterations would jumble the fit's progress
    const auto report = [&](int done) {
        if (options.progress) options.progress->Report(ProgressReport::Starts(done, starts));
    };

    if (!makeModel || threads <= 1) {
        // One after another on the given model (the program's records).
        auto curve = std::make_unique<CurveVector>();
        std::unique_ptr<PrivateRecords> own;
        std::unique_ptr<FitModel> model;
        if (makeModel) {
            own = std::make_unique<PrivateRecords>();
            own->params = records.params;
            own->mech = records.mech;
            *own->store = records.store;
            own->limits = records.limits;
            model = makeModel(vector, *own);
        }
        FitModel& use = model ? *model : serial;
        try {
            for (std::size_t j = 0; j < points.size(); ++j) {
                outcomes[j] = FitFrom(use, problem, sub, points[j], *curve);
                report(static_cast<int>(j) + 1);
            }
        } catch (const RunStopped&) {
            result.stopped = true;
        }
    } else {
        const int workers = std::min(threads, starts);
        // Every copy and model is made here, before a thread starts.
        std::vector<std::unique_ptr<PrivateRecords>> copies;
        std::vector<std::unique_ptr<FitModel>> models;
        std::vector<std::unique_ptr<CurveVector>> curves;
        for (int w = 0; w < workers; ++w) {
            copies.push_back(std::make_unique<PrivateRecords>());
            PrivateRecords& c = *copies.back();
            c.params = records.params;
            c.mech = records.mech;
            *c.store = records.store;
            c.limits = records.limits;
            models.push_back(makeModel(vector, c));
            curves.push_back(std::make_unique<CurveVector>());
        }
        std::atomic<std::size_t> next{0};
        std::atomic<bool> stopped{false};
        std::atomic<int> done{0};
        const auto work = [&](int w, bool reports) {
            for (std::size_t j = next++; j < points.size() && !stopped.load(); j = next++) {
                try {
                    outcomes[j] = FitFrom(*models[static_cast<std::size_t>(w)], problem, sub,
                                          points[j], *curves[static_cast<std::size_t>(w)]);
                    const int count = ++done;
                    if (reports) report(count);
                } catch (...) {
                    stopped = true;  // a stop; FitFrom lets nothing else through
                }
            }
        };
        WorkerPool pool(workers - 1);
        pool.Start([&](int w) { work(w + 1, false); });
        work(0, true);  // and the starts of threads the system refused
        pool.Wait();
        result.stopped = stopped.load();
    }

    const double exactFit = 1e-10 * problem.V;
    result.exactFit = exactFit;
    result.bestS = problem.S;
    result.bestStart = 0;
    for (std::size_t j = 0; j < outcomes.size(); ++j) {
        if (!outcomes[j]) continue;
        outcomes[j]->index = static_cast<int>(j) + 1;
        result.outcomes.push_back(*outcomes[j]);
        if (outcomes[j]->S < result.bestS) {
            result.bestS = outcomes[j]->S;
            result.bestStart = static_cast<int>(j) + 1;
        }
    }
    result.ran = 1 + static_cast<int>(result.outcomes.size());
    result.reachedBest = ReachesBest(problem.S, result.bestS, exactFit) ? 1 : 0;
    if (result.reachedBest == 1) result.bestStart = 0;  // no better minimum than the entered
    for (const StartOutcome& o : result.outcomes)
        if (ReachesBest(o.S, result.bestS, exactFit)) ++result.reachedBest;
    return result;
}

std::vector<std::string> MultiStartLines(const MultiStartResult& r, const FitVector& vector,
                                         const std::vector<std::string>& units) {
    std::vector<std::string> lines;
    const auto number = [](double v) { return ShortNumberText(v); };
    std::string head = "Multi-start: " + std::to_string(r.asked) +
                       " starts spread over the bounds (logarithmically for positive parameters)";
    if (r.stopped) head += "; stopped by the user after " + std::to_string(r.ran - 1) + " of them";
    lines.push_back(head + ".");
    lines.push_back(std::to_string(r.reachedBest) + " of " + std::to_string(r.ran) +
                    " fits (the entered start included) reach the best least square " +
                    number(r.bestS) + " (within 0.01 %).");
    if (r.bestStart > 0)
        lines.push_back("The best least square comes from start " + std::to_string(r.bestStart) +
                        ", not from the entered start (which ended at " + number(r.enteredS) +
                        "): the fit was continued from there, and its values are reported.");
    // The others: their least squares and where their parameters ended.
    std::vector<const StartOutcome*> others;
    int failed = 0;
    for (const StartOutcome& o : r.outcomes) {
        if (o.failed) {
            ++failed;
        } else if (!ReachesBest(o.S, r.bestS, r.exactFit)) {
            others.push_back(&o);
        }
    }
    if (failed > 0) {
        std::string first;
        for (const StartOutcome& o : r.outcomes)
            if (o.failed) {
                first = o.termination;
                break;
            }
        lines.push_back(std::to_string(failed) + " start" + (failed == 1 ? "" : "s") +
                        " failed; the first: " + first);
    }
    if (others.empty()) {
        if (r.reachedBest == r.ran)
            lines.push_back(
                "Every start reaches the same minimum: the optimum is not a local one "
                "within the bounds.");
        return lines;
    }
    double lowS = std::numeric_limits<double>::infinity(), highS = 0.0;
    for (const StartOutcome* o : others) {
        lowS = std::min(lowS, o->S);
        highS = std::max(highS, o->S);
    }
    lines.push_back("The other " + std::to_string(others.size()) + " end at least squares " +
                    number(lowS) + " to " + number(highS) + " (" + number(lowS / r.bestS) + " to " +
                    number(highS / r.bestS) + " times the best), with");
    for (int i = 1; i <= vector.NumFitted; ++i) {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const StartOutcome* o : others) {
            lo = std::min(lo, o->x[i]);
            hi = std::max(hi, o->x[i]);
        }
        const std::size_t j = static_cast<std::size_t>(i - 1);
        const std::string unit = j < units.size() && !units[j].empty() ? " " + units[j] : "";
        lines.push_back("  " + FitCodeName(vector.FitCode[i]) + " from " + number(lo) + " to " +
                        number(hi) + unit);
    }
    return lines;
}

}  // namespace quelm
