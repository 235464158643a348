// The fit objective over the program's records: a parameter vector is written into the
// parameter set, the curve is simulated and read back from the current curve of the store.
//
// The 2n simulations of a Jacobian are independent. With more than one thread they run on
// private copies of the records (each thread of the fit its own ParameterSet,
// MechanismTables, CurveStore and PlotLimits), while the calling thread simulates the last
// one on the program's records, so the records end as a serial run leaves them. A batch in which
// any simulation reported a message or failed is thrown away and run again serially on the
// program's records, so messages and the curves of failed simulations are exactly those of
// a serial run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fit/fit_vector.h"
#include "fit/marquardt.h"
#include "fit/worker_pool.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"
#include "model/plot_limits.h"
#include "model/run_error.h"

namespace quelm {

// The program's records a fit works on.
struct FitRecords {
    ParameterSet& params;
    MechanismTables& mech;
    CurveStore& store;
    PlotLimits& limits;
};

// One simulation of the program's own records with the program's own services (so it ends
// with the transfer of the dialogs into the parameter set); messages go to the given box.
using ProgramSimulation = std::function<void(MessageBox& messages)>;

// One simulation of private records. It must read and write nothing but its arguments, and
// must give the same curve as ProgramSimulation gives for the same parameter set.
using PrivateSimulation = std::function<void(const ParameterSet&, const MechanismTables&,
                                             CurveStore&, PlotLimits&, MessageBox&)>;

// Writes a curve's experiment into a parameter set (the fields that are known, i.e. not 0).
void ApplyExperiment(ParameterSet& params, const CurveExperiment& experiment);

// A simulation of the fit showed a message (the projected rule keeps them from the screen):
// the point is taken as one the model cannot compute.
class SimulationRefused : public RunError {
  public:
    explicit SimulationRefused(const std::string& text) : RunError(text) {}
};

// Remembers the messages instead of showing them.
class RecordingMessageBox : public MessageBox {
  public:
    void Show(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// All cores of the machine (at least 1).
int HardwareThreads();

class SimulationObjective : public FitModel {
  public:
    // threads: 1 runs everything serially on the program's records; more needs privateSim.
    SimulationObjective(FitRecords records, const FitVector& vector, ProgramSimulation program,
                        PrivateSimulation privateSim, MessageBox& messages, int threads);
    ~SimulationObjective() override;

    // Each simulation runs this curve's experiment (a global fit's curve).
    void SetExperiment(const CurveExperiment& experiment) { experiment_ = experiment; }

    // With a vector that follows the parameters (the projected rule) no simulation shows a
    // message during the fit: one that would is refused (SimulationRefused) and its text kept.
    const std::vector<std::string>& Refusals() const { return refusals_; }

    void SimulateParameters(const ParamVector& p, int m, CurveVector& y) override;
    void SimulateEach(std::span<const ParamVector> points, int m,
                      std::span<CurveVector> curves) override;

  private:
    struct Copy;

    void WriteVector(ParameterSet& params, const MechanismTables& mech, const ParamVector& p) const;
    static void ReadCurve(const CurveStore& store, int m, CurveVector& y);
    bool RunParallel(std::span<const ParamVector> points, int m, std::span<CurveVector> curves);

    FitRecords records_;
    const FitVector& vector_;
    ProgramSimulation program_;
    PrivateSimulation private_;
    MessageBox& messages_;
    int threads_;
    std::optional<CurveExperiment> experiment_;
    std::vector<std::string> refusals_;
    std::unique_ptr<Copy> snapshot_;
    std::vector<std::unique_ptr<Copy>> copies_;
    std::unique_ptr<WorkerPool> pool_;  // last: its threads stop before the copies go
};

}  // namespace quelm
