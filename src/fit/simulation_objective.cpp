#include "fit/simulation_objective.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace quelm {

struct SimulationObjective::Copy {
    ParameterSet params;
    MechanismTables mech;
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
    PlotLimits limits;
    bool ready = false;  // the store has been taken from the program's
};

int HardwareThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

SimulationObjective::SimulationObjective(FitRecords records, const FitVector& vector,
                                         ProgramSimulation program, PrivateSimulation privateSim,
                                         MessageBox& messages, int threads)
    : records_(records),
      vector_(vector),
      program_(std::move(program)),
      private_(std::move(privateSim)),
      messages_(messages),
      threads_(private_ ? std::max(1, threads) : 1) {}

SimulationObjective::~SimulationObjective() = default;

void ApplyExperiment(ParameterSet& params, const CurveExperiment& e) {
    if (e.Technique) params.Technique = *e.Technique;
    if (e.Estep != 0.0) {
        params.Estart = e.Estart;
        params.Eend = e.Eend;
        params.Estep = e.Estep;
        // The curve's whole programme: its segments (none: the scan mode's) and its rest.
        params.Segments = e.Segments;
        params.RestTime = e.RestTime;
    }
    if (e.Waveform) {
        params.Waveform = *e.Waveform;
        params.Sampling = e.Sampling;
        params.SampleFraction = e.SampleFraction;
        params.SampleCount = e.SampleCount;
    }
    if (e.ScanMode != 0.0) params.ScanMode = e.ScanMode;
    if (e.ScanRate != 0.0) {
        params.ScanRate = e.ScanRate;
        // The time per step follows E step / v, as the Instrument dialog shows it.
        if (params.Technique == TechniqueId::kSweep || params.Technique == TechniqueId::kDc)
            params.td = ShownStepTime(params.Estep, params.ScanRate);
    }
}

// The tables are the caller's: a worker thread passes its copy's, since the program's own are
// recompiled by the simulation running meanwhile on the calling thread.
void SimulationObjective::WriteVector(ParameterSet& params, const MechanismTables& mech,
                                      const ParamVector& p) const {
    // The experiment first: the initial state depends on its starting potential.
    if (experiment_) ApplyExperiment(params, *experiment_);
    WriteFitVector(vector_, p, mech, params);
}

void SimulationObjective::ReadCurve(const CurveStore& store, int m, CurveVector& y) {
    for (int k = 1; k <= m; ++k) y[k] = store.Y(k, store.CurrentCurve);
}

void SimulationObjective::SimulateParameters(const ParamVector& p, int m, CurveVector& y) {
    WriteVector(records_.params, records_.mech, p);
    if (!vector_.followParameters) {
        program_(messages_);
        ReadCurve(records_.store, m, y);
        return;
    }
    RecordingMessageBox box;
    program_(box);
    ReadCurve(records_.store, m, y);
    if (!box.texts.empty()) {
        refusals_.push_back(box.texts.front());
        throw SimulationRefused(box.texts.front());
    }
}

void SimulationObjective::SimulateEach(std::span<const ParamVector> points, int m,
                                       std::span<CurveVector> curves) {
    if (threads_ > 1 && points.size() > 1 && RunParallel(points, m, curves)) return;
    FitModel::SimulateEach(points, m, curves);
}

// Returns false when the batch has to be run serially instead; the program's records are
// then back in the state they had before the batch.
//
// The copies' stores are taken from the program's store once per fit: every simulation of a
// fit writes the same parts of a store (the same points, the same columns), so what a copy
// holds outside them stays what the program's store holds there.
bool SimulationObjective::RunParallel(std::span<const ParamVector> points, int m,
                                      std::span<CurveVector> curves) {
    if (!pool_) {
        // A batch has 2n points, one of them for this thread.
        const int useful = std::max(0, 2 * vector_.NumFitted - 1);
        pool_ = std::make_unique<WorkerPool>(std::min(threads_ - 1, useful));
        // One copy per thread of the pool, and one for this thread once its own point is done.
        for (int w = 0; w <= pool_->Size(); ++w) copies_.push_back(std::make_unique<Copy>());
    }
    if (pool_->Size() == 0) return false;
    const std::size_t last = points.size() - 1;
    const bool firstBatch = !snapshot_;
    if (firstBatch) {
        snapshot_ = std::make_unique<Copy>();
        *snapshot_->store = records_.store;
    }
    snapshot_->params = records_.params;
    snapshot_->mech = records_.mech;
    snapshot_->limits = records_.limits;

    // One flag per simulation: it reported a message or raised.
    std::vector<char> spoilt(points.size(), 0);
    std::atomic<std::size_t> next{0};
    const Copy& snapshot = *snapshot_;
    auto work = [&](Copy& copy) {
        try {
            if (firstBatch) *copy.store = *snapshot.store;
            copy.ready = copy.ready || firstBatch;
            if (!copy.ready) return;
            copy.params = snapshot.params;
            copy.mech = snapshot.mech;
            copy.limits = snapshot.limits;
        } catch (...) {
            copy.ready = false;  // the other threads take its share
            return;
        }
        for (std::size_t j = next++; j < last; j = next++) {
            try {
                RecordingMessageBox box;
                WriteVector(copy.params, copy.mech, points[j]);
                private_(copy.params, copy.mech, *copy.store, copy.limits, box);
                ReadCurve(*copy.store, m, curves[j]);
                spoilt[j] = box.texts.empty() ? 0 : 1;
            } catch (...) {
                spoilt[j] = 1;
            }
        }
    };
    pool_->Start([&](int worker) { work(*copies_[static_cast<std::size_t>(worker)]); });

    // Meanwhile this thread keeps what a serial rerun would start from, simulates the batch's
    // last point on the program's records, and then helps with the others.
    if (!firstBatch) *snapshot_->store = records_.store;
    RecordingMessageBox lastBox;
    try {
        WriteVector(records_.params, records_.mech, points[last]);
        program_(lastBox);
        ReadCurve(records_.store, m, curves[last]);
        spoilt[last] = lastBox.texts.empty() ? 0 : 1;
    } catch (...) {
        spoilt[last] = 1;
    }
    work(*copies_.back());
    pool_->Wait();

    const bool clean = next.load() >= last &&
                       std::none_of(spoilt.begin(), spoilt.end(), [](char s) { return s != 0; });
    if (clean) return true;
    records_.params = snapshot.params;
    records_.mech = snapshot.mech;
    records_.store = *snapshot.store;
    records_.limits = snapshot.limits;
    return false;
}

}  // namespace quelm
