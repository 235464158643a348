#include "fit/global_fit.h"

#include <cmath>
#include <exception>

#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

void CurveSetModel::SimulateParameters(const ParamVector& p, int, CurveVector& y) {
    if (work_.empty()) work_.resize(1);
    int offset = 0;
    for (const Part& part : parts_) {
        part.model->SimulateParameters(p, part.m, work_[0]);
        for (int k = 1; k <= part.m; ++k) y[offset + k] = part.weight * work_[0][k];
        offset += part.m;
    }
}

void CurveSetModel::SimulateEach(std::span<const ParamVector> points, int,
                                 std::span<CurveVector> curves) {
    if (work_.size() < points.size()) work_.resize(points.size());
    int offset = 0;
    for (const Part& part : parts_) {
        part.model->SimulateEach(points, part.m, std::span(work_).first(points.size()));
        for (std::size_t j = 0; j < points.size(); ++j)
            for (int k = 1; k <= part.m; ++k) curves[j][offset + k] = part.weight * work_[j][k];
        offset += part.m;
    }
}

namespace {

// The curve set over the program's records: one simulation objective per curve, each with
// its experiment written into the parameters before it simulates.
class GlobalObjective : public CurveSetModel {
  public:
    GlobalObjective(std::vector<std::unique_ptr<SimulationObjective>> objectives,
                    std::vector<Part> parts)
        : CurveSetModel(std::move(parts)), objectives_(std::move(objectives)) {}

  private:
    std::vector<std::unique_ptr<SimulationObjective>> objectives_;
};

// The same curve set over one worker's private records (a multi-start's).
class PrivateCurveSet : public CurveSetModel {
  public:
    PrivateCurveSet(std::vector<std::unique_ptr<PrivateObjective>> objectives,
                    std::vector<Part> parts)
        : CurveSetModel(std::move(parts)), objectives_(std::move(objectives)) {}

  private:
    std::vector<std::unique_ptr<PrivateObjective>> objectives_;
};

}  // namespace

bool GlobalFitCommand(FitEnvironment& env, FitRun& run, const std::vector<MeasuredCurve>& curves,
                      std::vector<std::vector<double>>* fitted) {
    if (fitted) fitted->clear();
    env.cursor.ShowWait();
    env.records.params.FitMode = true;
    struct Restore {
        FitEnvironment& env;
        ~Restore() {
            env.records.params.FitMode = false;
            env.cursor.Restore();
        }
    } restore{env};
    if (!env.chemicalsOK()) return false;
    env.results.ClearResults();

    // Each curve weighted by the reciprocal of its own spread about its mean.
    std::vector<double> weights;
    run.m = 0;
    for (const MeasuredCurve& c : curves) {
        double mean = 0.0;
        for (double y : c.y) mean += y / static_cast<double>(c.y.size());
        double squares = 0.0;
        for (double y : c.y) squares += (y - mean) * (y - mean);
        const double spread = std::sqrt(squares / static_cast<double>(c.y.size()));
        const double weight = spread > 0.0 && std::isfinite(spread) ? 1.0 / spread : 1.0;
        weights.push_back(weight);
        if (run.m + static_cast<int>(c.y.size()) > kMaxPoints) {
            env.messages.Show(TryAgainMessage(
                "Fit",
                "the curves have more than " + std::to_string(kMaxPoints) + " points together"));
            return true;
        }
        for (double y : c.y) run.yobs[++run.m] = weight * y;
    }

    FitEnvironment* e = &env;
    const ModelFactory makeModel = [e, &curves, weights](const FitVector& vector, int threads) {
        std::vector<std::unique_ptr<SimulationObjective>> objectives;
        std::vector<CurveSetModel::Part> parts;
        for (std::size_t j = 0; j < curves.size(); ++j) {
            objectives.push_back(std::make_unique<SimulationObjective>(
                e->records, vector, e->simulate, e->simulatePrivate, e->messages, threads));
            objectives.back()->SetExperiment(curves[j].experiment);
            parts.push_back(
                {objectives.back().get(), static_cast<int>(curves[j].y.size()), weights[j]});
        }
        return std::make_unique<GlobalObjective>(std::move(objectives), std::move(parts));
    };
    PrivateModelFactory makePrivate;
    if (env.simulatePrivate) {
        makePrivate = [e, &curves, weights](const FitVector& vector, PrivateRecords& records) {
            std::vector<std::unique_ptr<PrivateObjective>> objectives;
            std::vector<CurveSetModel::Part> parts;
            for (std::size_t j = 0; j < curves.size(); ++j) {
                objectives.push_back(std::make_unique<PrivateObjective>(
                    records, vector, e->simulatePrivate, curves[j].experiment));
                parts.push_back(
                    {objectives.back().get(), static_cast<int>(curves[j].y.size()), weights[j]});
            }
            return std::make_unique<PrivateCurveSet>(std::move(objectives), std::move(parts));
        };
    }
    AutoFitOf(env, run, makeModel, makePrivate);
    if (fitted && run.completed && run.curveOfX) {
        int offset = 0;
        for (std::size_t j = 0; j < curves.size(); ++j) {
            std::vector<double> curve;
            for (std::size_t k = 1; k <= curves[j].y.size(); ++k)
                curve.push_back(run.ycalc[offset + static_cast<int>(k)] / weights[j]);
            offset += static_cast<int>(curves[j].y.size());
            fitted->push_back(std::move(curve));
        }
    }
    env.plotCurves();
    return true;
}

}  // namespace quelm
