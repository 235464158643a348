// Multi-start: the fit again from N points spread over the bounds, on private records in the
// worker threads, to check that the optimum found from the entered start is not a local one.
//
// The points are a Halton sequence (Halton, Numer. Math. 2, 1960), one prime base per
// parameter, in the logarithm of a positive parameter and linearly for alpha and E0, inside
// the bounds; a positive parameter whose lower bound is 0 is spread from three decades below
// its start (six below its upper bound for a start at 0), as its logarithm has no floor there.
// The sequence is fixed, so a multi-start fit gives the same answer every time it runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit/fit_vector.h"
#include "fit/marquardt.h"
#include "fit/simulation_objective.h"

namespace quelm {

inline constexpr int kMaxStarts = 200;

// The records one worker of a multi-start simulates on, taken from the program's before the
// starts begin.
struct PrivateRecords {
    ParameterSet params;
    MechanismTables mech;
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
    PlotLimits limits;
};

// A fit model over private records: the vector written into the copy's parameters (with the
// copy's own mechanism), the private simulation run, the curve read back. A simulation that
// shows a message refuses the point (SimulationRefused).
class PrivateObjective : public FitModel {
  public:
    PrivateObjective(PrivateRecords& records, const FitVector& vector, PrivateSimulation simulate,
                     std::optional<CurveExperiment> experiment = std::nullopt);
    void SimulateParameters(const ParamVector& p, int m, CurveVector& y) override;

  private:
    PrivateRecords& records_;
    const FitVector& vector_;
    PrivateSimulation simulate_;
    std::optional<CurveExperiment> experiment_;
};

// Makes the model of one worker over its private records.
using PrivateModelFactory =
    std::function<std::unique_ptr<FitModel>(const FitVector&, PrivateRecords&)>;

// The N start points (1..N) of a problem: inside the bounds, x of each within [lower, upper].
std::vector<ParamVector> MultiStartPoints(const FitProblem& problem, int starts);

struct StartOutcome {
    int index = 0;  // 1..N
    ParamVector start{};
    ParamVector x{};          // where its fit ended
    double S = 0.0;           // its least square; infinite when the fit failed
    std::string termination;  // the summary's message, or what failed
    bool failed = false;
};

struct MultiStartResult {
    int asked = 0;                       // N
    std::vector<StartOutcome> outcomes;  // the starts that ran, in their order
    bool stopped = false;                // the user stopped them: fewer ran than asked
    double enteredS = 0.0;               // the entered start's least square
    double bestS = 0.0;                  // the best of all, the entered start's included
    // 0: the entered start reaches the best; else the start (1..N) that found it.
    int bestStart = 0;
    int reachedBest = 0;    // starts (the entered one included) within the tolerance
    int ran = 0;            // the starts that ran, the entered one included
    double exactFit = 0.0;  // the exact-fit scale of the least square
};

// Whether S reaches the best: within 1e-4 of it relatively, or both below the exact-fit scale.
bool ReachesBest(double S, double best, double exactFit);

// Runs the fit from each start of MultiStartPoints(problem, starts) on `threads` threads, each
// on a private model from `makeModel` over a copy of `records` (made here, before any thread
// starts). Without a factory the starts run one after another on `serial` (the program's
// records; the caller simulates the optimum again afterwards). problem holds the entered
// start's optimum and its S; the options' progress is asked for a stop (only asked from the
// worker threads; reports come from this thread).
MultiStartResult RunMultiStart(const FitProblem& problem, const FitOptions& options, int starts,
                               int threads, const FitVector& vector, FitRecords records,
                               const PrivateModelFactory& makeModel, FitModel& serial);

// The report's lines: how many starts reach the best least square and the spread of the rest.
std::vector<std::string> MultiStartLines(const MultiStartResult& result, const FitVector& vector,
                                         const std::vector<std::string>& units);

}  // namespace quelm
