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

    void Take(const ParameterSet& p, const MechanismTables& t, const CurveStore& s,
              const PlotLimits& l) {
        params = p;
        mech = t;
        *store = s;
        limits = l;
    }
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

void SimulationObjective::WriteVector(ParameterSet& params, const ParamVector& p) const {
    for (int i = 1; i <= vector_.NumFitted; ++i)
        WriteFitParameter(params, vector_.FitCode[i], p[i]);
}

void SimulationObjective::ReadCurve(const CurveStore& store, int m, CurveVector& y) {
    for (int k = 1; k <= m; ++k) y[k] = store.Y(k, store.CurrentCurve);
}

void SimulationObjective::SimulateParameters(const ParamVector& p, int m, CurveVector& y) {
    WriteVector(records_.params, p);
    program_(messages_);
    ReadCurve(records_.store, m, y);
}

void SimulationObjective::SimulateEach(std::span<const ParamVector> points, int m,
                                       std::span<CurveVector> curves) {
    if (threads_ > 1 && points.size() > 1 && RunParallel(points, m, curves)) return;
    FitModel::SimulateEach(points, m, curves);
}

// Returns false when the batch has to be run serially instead; the program's records are
// then back in the state they had before the batch.
bool SimulationObjective::RunParallel(std::span<const ParamVector> points, int m,
                                      std::span<CurveVector> curves) {
    const std::size_t last = points.size() - 1;
    const std::size_t workers = std::min(static_cast<std::size_t>(threads_ - 1), last);

    if (!snapshot_) snapshot_ = std::make_unique<Copy>();
    snapshot_->Take(records_.params, records_.mech, records_.store, records_.limits);
    while (copies_.size() < workers) copies_.push_back(std::make_unique<Copy>());

    // One flag per simulation: it reported a message or raised.
    std::vector<char> spoilt(points.size(), 0);
    std::atomic<std::size_t> next{0};
    const Copy& snapshot = *snapshot_;
    auto work = [&](Copy& copy) {
        try {
            copy.Take(snapshot.params, snapshot.mech, *snapshot.store, snapshot.limits);
        } catch (...) {
            // Nothing simulated on this copy; the others take its share.
            return;
        }
        for (std::size_t j = next++; j < last; j = next++) {
            try {
                RecordingMessageBox box;
                WriteVector(copy.params, points[j]);
                private_(copy.params, copy.mech, *copy.store, copy.limits, box);
                ReadCurve(*copy.store, m, curves[j]);
                spoilt[j] = box.texts.empty() ? 0 : 1;
            } catch (...) {
                spoilt[j] = 1;
            }
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(workers);
    try {
        for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work, std::ref(*copies_[w]));
    } catch (...) {
        // Too few threads available: the started ones and this thread share the batch.
    }

    RecordingMessageBox lastBox;
    try {
        WriteVector(records_.params, points[last]);
        program_(lastBox);
        ReadCurve(records_.store, m, curves[last]);
        spoilt[last] = lastBox.texts.empty() ? 0 : 1;
    } catch (...) {
        spoilt[last] = 1;
    }
    if (threads.empty()) work(*copies_[0]);
    for (std::thread& t : threads) t.join();

    const bool clean = next.load() >= last &&
                       std::none_of(spoilt.begin(), spoilt.end(), [](char s) { return s != 0; });
    if (!clean) {
        records_.params = snapshot.params;
        records_.mech = snapshot.mech;
        records_.store = *snapshot.store;
        records_.limits = snapshot.limits;
        return false;
    }
    return true;
}

}  // namespace quelm
