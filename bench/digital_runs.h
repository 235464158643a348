// The one-dimensional fixed-grid engine timed on one parameter set, shared by the benchmarks
// of the digital engines (the microdisc benchmarks take it as their scale).
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "digital/simulate_digital.h"
#include "digital_setup.h"

namespace quelm {

// The programme built once, then SimulateDigital run on it in every iteration; a message of
// the engine ends the benchmark with that message as its error.
inline void RunFixedGrid(benchmark::State& state, const ParameterSet& params,
                         const MechanismTables& mech) {
    auto store = std::make_unique<CurveStore>();
    digital_setup::BuildProgramme(params, mech, *store);
    digital_setup::RecordingMessages messages;
    for (auto _ : state) {
        digital_setup::ShowOutcome(SimulateDigital(params, mech, *store), messages);
        benchmark::DoNotOptimize(store->W(store->NP, 1));
    }
    if (!messages.shown.empty()) state.SkipWithError(messages.shown[0].c_str());
    state.counters["points"] = store->NP;
}

}  // namespace quelm
