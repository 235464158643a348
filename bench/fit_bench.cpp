#include <benchmark/benchmark.h>

#include <memory>

#include "fit/simulation_objective.h"
#include "fit_program_setup.h"

namespace quelm {
namespace {

using namespace fit_program;

// A three-parameter fit (E0, ks, C) of a 1000-point cyclic voltammogram, started 30 mV,
// a factor 10 and 20 % away; the argument is the number of threads (1 = serial).
void RunFit(benchmark::State& state, bool digital) {
    MessageLog log;
    ProgramState s(Platform{&log, nullptr, nullptr, nullptr});
    ConfigureCyclic(s, 1000, digital);
    SimulateMeasured(s);
    EnterWave(s, kStart);
    TickWave(s);
    auto run = std::make_unique<FitRun>();
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FitEnvironment env = FitEnvironmentOf(s, threads);
        AutoFitCommand(env, *run);
        benchmark::DoNotOptimize(run->summary.S);
    }
    if (!log.messages.empty()) state.SkipWithError(log.messages[0].c_str());
    state.counters["threads"] = threads;
    state.counters["iterations"] = run->summary.iterations;
    state.counters["evaluations"] = run->summary.objectiveEvaluations;
    state.counters["E0"] = run->vector.x[3];
    state.counters["ks"] = run->vector.x[2];
    state.counters["C"] = run->vector.x[1];
}

void BM_FitAnalyticCyclic1000(benchmark::State& state) {
    RunFit(state, false);
}
void BM_FitDigitalCyclic1000(benchmark::State& state) {
    RunFit(state, true);
}

BENCHMARK(BM_FitAnalyticCyclic1000)
    ->Arg(1)
    ->Arg(HardwareThreads())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FitDigitalCyclic1000)
    ->Arg(1)
    ->Arg(HardwareThreads())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace quelm
