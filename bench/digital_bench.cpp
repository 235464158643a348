#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/digital_setup.h"
#include "digital/simulate_digital.h"

namespace quelm {
namespace {

using namespace digital_setup;

void RunDigital(benchmark::State& state, const ParameterSet& params, const MechanismTables& mech) {
    auto store = std::make_unique<CurveStore>();
    BuildProgramme(params, mech, *store);
    RecordingMessages messages;
    for (auto _ : state) {
        SimulateDigital(params, mech, *store, messages);
        benchmark::DoNotOptimize(store->W(store->NP, 1));
    }
    if (!messages.shown.empty()) state.SkipWithError(messages.shown[0].c_str());
    state.counters["points"] = store->NP;
}

// A + e = B, cyclic, 2000 points per sweep.
void BM_DigitalCyclic4000Points(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.ScanMode = 1;
    params.Estep = 0.6 / 1999;
    params.td = params.Estep / params.ScanRate;
    RunDigital(state, params, SchemeAB());
}
BENCHMARK(BM_DigitalCyclic4000Points)->Unit(benchmark::kMillisecond);

// Differential pulse, td/tp = 10: 40 sub-steps at each of 121 points.
void BM_DigitalDifferentialPulse(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.Technique = 4;
    RunDigital(state, params, SchemeAB());
}
BENCHMARK(BM_DigitalDifferentialPulse)->Unit(benchmark::kMillisecond);

// A + e = B, B + B = C + D: the Newton path, cyclic sweep of 242 points.
void BM_DigitalDimerisationCyclic(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.ScanMode = 1;
    RunDigital(state, params, SchemeDimer());
}
BENCHMARK(BM_DigitalDimerisationCyclic)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
