// The two-dimensional microdisc engine: a reversible cyclic voltammogram at a 5 um disc at the
// default accuracy, its cost against the number of points, and simulations in several threads
// at once as the fit's parallel Jacobian runs them (each on its own records).
#include <benchmark/benchmark.h>

#include <memory>

#include "digital/digital_scheme.h"
#include "digital/disc2d.h"
#include "digital/simulate_digital.h"
#include "digital_runs.h"
#include "digital_setup.h"

namespace quelm {
namespace {

using namespace digital_setup;

// A + e = B at a 5 um disc, cycled between 0.3 and -0.3 V; `points` points in all (242 at the
// 5 mV step). v in V/s: 0.01 is near the steady state (p = 0.1), 1 between (p = 1).
ParameterSet DiscCycle(int points, double v) {
    ParameterSet params = InitialParameters();
    params.Electrode = ElectrodeId::kMicrodisc;
    params.Radius = 5e-4;
    params.Area = kPi * params.Radius * params.Radius;
    params.ScanMode = 1;
    params.Estep = 0.6 / (points / 2 - 1);
    params.ScanRate = v;
    params.td = params.Estep / params.ScanRate;
    return params;
}

void RunDisc(benchmark::State& state, const ParameterSet& params, double refine = 1.0,
             const MechanismTables& mech = SchemeAB()) {
    auto store = std::make_unique<CurveStore>();
    BuildProgramme(params, mech, *store);
    const DigitalScheme scheme = SchemeFrom(params, mech);
    const PotentialProgramme programme = ProgrammeFrom(params);
    DiscRunInfo info;
    for (auto _ : state) {
        info = SimulateMicrodisc(scheme, programme, *store, nullptr, DiscAccuracy{refine});
        benchmark::DoNotOptimize(store->W(store->NP, 1));
    }
    using benchmark::Counter;
    state.counters["points"] = Counter(store->NP, Counter::kAvgThreads);
    state.counters["cells"] = Counter(info.Cells, Counter::kAvgThreads);
    state.counters["steps"] = Counter(info.TimeSteps, Counter::kAvgThreads);
    state.counters["factorisations"] = Counter(info.Factorisations, Counter::kAvgThreads);
}

// The cost against the number of points (242, 484, 968, 1936) at 0.01 and 1 V/s.
void BM_DiscReversibleCycle(benchmark::State& state) {
    RunDisc(state, DiscCycle(static_cast<int>(state.range(0)),
                             static_cast<double>(state.range(1)) / 100.0));
}
BENCHMARK(BM_DiscReversibleCycle)
    ->ArgsProduct({{242, 484, 968, 1936}, {1, 100}})
    ->Unit(benchmark::kMillisecond);

// DC, normal pulse, differential pulse and square wave at the start-up timing (td 0.5 s,
// tp 0.05 s), 121 points from 0.3 to -0.3 V: every point or half period starts with
// expanding steps after its potential jump. The second argument is the refinement in tenths
// (10: the default, 15: refine 1.5): the differential/normal pulse ratio stays that of the
// default when every distinct step is factorised once.
void BM_DiscTechnique(benchmark::State& state) {
    ParameterSet params = DiscCycle(242, 0.01);
    params.ScanMode = 0.5;
    params.Technique = static_cast<TechniqueId>(state.range(0));
    params.td = 0.5;
    RunDisc(state, params, static_cast<double>(state.range(1)) / 10.0);
}
BENCHMARK(BM_DiscTechnique)
    ->ArgsProduct({{2, 3, 4, 5}, {10, 15}})
    ->ArgNames({"technique", "refine10"})
    ->Unit(benchmark::kMillisecond);

// A surface-confined couple A(ads) + e = B(ads) (20 pmol/cm2, ks 1e4 1/s, nothing in
// solution) against the solution couple A + e = B (1 mM) on the same 242-point cycle at
// 1 V/s (argument 1 and 0): the cost of the amounts on every disc cell against the
// diffusion's.
void BM_DiscSurfaceCoupleAgainstSolution(benchmark::State& state) {
    ParameterSet params = DiscCycle(242, 1.0);
    MechanismTables mech = SchemeAB();
    if (state.range(0) == 1) {
        mech.SpeciesName(1) = "A(ads)";
        mech.SpeciesName(2) = "B(ads)";
        params.C[1] = 2e-11;
        params.C[2] = 0.0;
    }
    RunDisc(state, params, 1.0, mech);
}
BENCHMARK(BM_DiscSurfaceCoupleAgainstSolution)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("surface")
    ->Unit(benchmark::kMillisecond);

// The one-dimensional fixed-grid engine on the same 242-point cycle, for scale.
void BM_DiscFixedGridReference(benchmark::State& state) {
    RunFixedGrid(state, DiscCycle(242, 0.01), SchemeAB());
}
BENCHMARK(BM_DiscFixedGridReference)->Unit(benchmark::kMillisecond);

// Independent simulations in 1, 4 and 8 threads: the time per simulation stays the same
// when nothing is shared (wall time per iteration in each thread).
void BM_DiscCycleInThreads(benchmark::State& state) {
    RunDisc(state, DiscCycle(242, 1.0));
}
BENCHMARK(BM_DiscCycleInThreads)
    ->Threads(1)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
