// The program's fixed costs around a simulation: `run mnuSimulate` as quelm-batch runs it
// (the field checks, the transfer of the dialogs, the undo snapshot, the copy a stopped run
// comes back to, the output quantity and the plot) against the core call SimulateCurve on the
// same records; and an analytic Auto Fit against the same number of core simulations. Read
// the ratios of one run: Program/Core for Simulate, AutoFit/FitSimulations for the fit.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/commands_fit.h"
#include "fit_program_setup.h"

namespace quelm {
namespace {

using namespace fit_program;

constexpr int kPoints = 242;

// The analytic quasi-reversible cycle of 242 points, simulated once so the records hold it.
void Configure(ProgramState& s) {
    ConfigureCyclic(s, kPoints, false);
    s.RunCommand("mnuSimulate");
}

// The core call on the records the command leaves: the convolution, the curve's column, the
// output quantity.
void CoreSimulation(ProgramState& s, MessageBox& messages) {
    SimulationServices services;
    services.messages = &messages;
    SimulateCurve(s.params, s.tables, *s.store, s.Limits(), services);
}

void BM_ProgramSimulateAnalytic242(benchmark::State& state) {
    MessageLog log;
    ProgramState s(Platform{&log, nullptr, nullptr, nullptr});
    Configure(s);
    for (auto _ : state) {
        s.RunCommand("mnuSimulate");
        benchmark::DoNotOptimize(s.store->Y(kPoints, s.store->CurrentCurve));
    }
    if (!log.messages.empty()) state.SkipWithError(log.messages[0].c_str());
}
BENCHMARK(BM_ProgramSimulateAnalytic242)->Unit(benchmark::kMicrosecond);

void BM_CoreSimulateAnalytic242(benchmark::State& state) {
    MessageLog log;
    ProgramState s(Platform{&log, nullptr, nullptr, nullptr});
    Configure(s);
    for (auto _ : state) {
        CoreSimulation(s, log);
        benchmark::DoNotOptimize(s.store->Y(kPoints, s.store->CurrentCurve));
    }
    if (!log.messages.empty()) state.SkipWithError(log.messages[0].c_str());
}
BENCHMARK(BM_CoreSimulateAnalytic242)->Unit(benchmark::kMicrosecond);

// A serial three-parameter Auto Fit (E0, ks, C) of the 242-point cycle; its simulations are
// the counter the next benchmark repeats.
struct FitCase {
    MessageLog log;
    ProgramState s{Platform{&log, nullptr, nullptr, nullptr}};
    FitCase() {
        ConfigureCyclic(s, kPoints, false);
        SimulateMeasured(s);
        EnterWave(s, kStart);
        TickWave(s);
        s.formExpr.OK();
    }
    // The number of simulations the fit ran.
    int Fit(FitRun& run) {
        FitEnvironment env = FitEnvironmentOf(s, 1);
        int simulations = 0;
        env.simulate = [this, &simulations](MessageBox& messages) {
            ++simulations;
            s.SimulateProgramCurve(messages);
        };
        AutoFitCommand(env, run);
        return simulations;
    }
};

void BM_AutoFitAnalytic242(benchmark::State& state) {
    FitCase fit;
    auto run = std::make_unique<FitRun>();
    int simulations = 0;
    for (auto _ : state) simulations = fit.Fit(*run);
    if (!fit.log.messages.empty()) state.SkipWithError(fit.log.messages[0].c_str());
    state.counters["simulations"] = simulations;
}
BENCHMARK(BM_AutoFitAnalytic242)->Unit(benchmark::kMillisecond);

// As many core simulations of the fit's records as the fit runs.
void BM_FitSimulationsAnalytic242(benchmark::State& state) {
    FitCase fit;
    auto run = std::make_unique<FitRun>();
    const int simulations = fit.Fit(*run);
    for (auto _ : state) {
        for (int e = 0; e < simulations; ++e) CoreSimulation(fit.s, fit.log);
        benchmark::DoNotOptimize(fit.s.store->Y(kPoints, fit.s.store->CurrentCurve));
    }
    if (!fit.log.messages.empty()) state.SkipWithError(fit.log.messages[0].c_str());
    state.counters["simulations"] = simulations;
}
BENCHMARK(BM_FitSimulationsAnalytic242)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
