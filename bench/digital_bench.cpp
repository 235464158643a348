#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "digital/accurate_engine.h"
#include "digital/digital_engines.h"
#include "digital/digital_scheme.h"
#include "digital/simulate_digital.h"
#include "digital_runs.h"
#include "digital_setup.h"

// Every allocation of the benchmark program is counted, so a run reports how many one
// simulation makes: the same count for 242 and 2000 points shows that no time step allocates.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace quelm {
namespace {

using namespace digital_setup;

// A + e = B, cyclic, 2000 points per sweep.
void BM_DigitalCyclic4000Points(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.ScanMode = 1;
    params.Estep = 0.6 / 1999;
    params.td = params.Estep / params.ScanRate;
    RunFixedGrid(state, params, SchemeAB());
}
BENCHMARK(BM_DigitalCyclic4000Points)->Unit(benchmark::kMillisecond);

// Differential pulse, td/tp = 10: 40 sub-steps at each of 121 points.
void BM_DigitalDifferentialPulse(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.Technique = TechniqueId::kDifferentialPulse;
    RunFixedGrid(state, params, SchemeAB());
}
BENCHMARK(BM_DigitalDifferentialPulse)->Unit(benchmark::kMillisecond);

// A + e = B, B + B = C + D: the Newton path, cyclic sweep of 242 points.
void BM_DigitalDimerisationCyclic(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.ScanMode = 1;
    RunFixedGrid(state, params, SchemeDimer());
}
BENCHMARK(BM_DigitalDimerisationCyclic)->Unit(benchmark::kMillisecond);

// One engine on one parameter set through the digital entry point that the program uses;
// reports the points and the allocations of one simulation.
void RunEngine(benchmark::State& state, ParameterSet params, const MechanismTables& mech,
               bool fixedGrid) {
    params.FixedGrid = fixedGrid;
    auto store = std::make_unique<CurveStore>();
    BuildProgramme(params, mech, *store);
    RecordingMessages messages;
    long allocations = 0;
    StepCounters counters;
    for (auto _ : state) {
        const long before = gAllocations.load();
        const DigitalOutcome outcome = RunDigitalSimulation(params, mech, *store);
        allocations = gAllocations.load() - before;
        counters = outcome.counters;
        digital_setup::ShowOutcome(outcome, messages);
        benchmark::DoNotOptimize(store->W(store->NP, 1));
    }
    if (!messages.shown.empty()) state.SkipWithError(messages.shown[0].c_str());
    state.counters["points"] = store->NP;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (!fixedGrid) {
        state.counters["steps"] = static_cast<double>(counters.steps);
        state.counters["factorisations"] = static_cast<double>(counters.factorisations);
        state.counters["newton"] = static_cast<double>(counters.newtonIterations);
        state.counters["rejected"] = static_cast<double>(counters.rejectedSteps);
    }
}

// The reversible cyclic voltammogram of 242 points (5 mV steps, 0.3 to -0.3 V and back):
// the accurate engine at its default accuracy against the fixed grid.
ParameterSet Cyclic(int pointsPerSweep) {
    ParameterSet params = InitialParameters();
    params.ScanMode = 1;
    params.Estep = 0.6 / (pointsPerSweep - 1);
    params.td = params.Estep / params.ScanRate;
    return params;
}

void BM_AccurateCyclic242(benchmark::State& state) {
    RunEngine(state, Cyclic(121), SchemeAB(), false);
}
BENCHMARK(BM_AccurateCyclic242)->Unit(benchmark::kMicrosecond);

void BM_FixedGridCyclic242(benchmark::State& state) {
    RunEngine(state, Cyclic(121), SchemeAB(), true);
}
BENCHMARK(BM_FixedGridCyclic242)->Unit(benchmark::kMicrosecond);

// 2000 points: the time per point stays that of 242 points.
void BM_AccurateCyclic2000(benchmark::State& state) {
    RunEngine(state, Cyclic(1000), SchemeAB(), false);
}
BENCHMARK(BM_AccurateCyclic2000)->Unit(benchmark::kMicrosecond);

// Every technique on A + e = B, 121 points from 0.3 to -0.3 V; the first argument is the
// technique, the second the engine: 0 the accurate one (even sub-steps after every jump), 1
// the fixed grid, 2 the accurate one with the earlier expanding sub-steps. The accurate/fixed
// ratio of each technique is read from one run.
void BM_Technique(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.Technique = static_cast<TechniqueId>(state.range(0));
    params.EarlierJumpSteps = state.range(1) == 2;
    RunEngine(state, params, SchemeAB(), state.range(1) == 1);
    state.counters["technique"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Technique)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1, 2}})
    ->ArgNames({"technique", "engine"})
    ->Unit(benchmark::kMicrosecond);

// The accurate engine's pulses at a finer step plan (sub-steps growing by 1.01 after every
// jump, the first a quarter of the default's): normal (3) and differential pulse (4), whose
// ratio stays near the default's when every distinct step is factorised once.
void BM_AccurateFinePulse(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.Technique = static_cast<TechniqueId>(state.range(0));
    const MechanismTables mech = SchemeAB();
    auto store = std::make_unique<CurveStore>();
    BuildProgramme(params, mech, *store);
    DigitalAccuracy accuracy;
    accuracy.stepGrowth = 1.01;
    accuracy.firstStepFraction /= 4.0;
    const DigitalScheme scheme = SchemeFrom(params, mech);
    const PotentialProgramme programme = ProgrammeFrom(params);
    StepCounters counters;
    for (auto _ : state) {
        counters = SimulateAccurate(scheme, programme, *store, nullptr, accuracy);
        benchmark::DoNotOptimize(store->W(store->NP, 1));
    }
    state.counters["steps"] = static_cast<double>(counters.steps);
    state.counters["factorisations"] = static_cast<double>(counters.factorisations);
}
BENCHMARK(BM_AccurateFinePulse)
    ->Arg(3)
    ->Arg(4)
    ->ArgName("technique")
    ->Unit(benchmark::kMillisecond);

// The Newton path of second-order chemistry (A + e = B, B + B = C + D), cyclic, both engines.
void BM_DimerisationCyclic(benchmark::State& state) {
    ParameterSet params = InitialParameters();
    params.ScanMode = 1;
    RunEngine(state, params, SchemeDimer(), state.range(0) == 1);
}
BENCHMARK(BM_DimerisationCyclic)->Arg(0)->Arg(1)->ArgName("fixed")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
