// The cost of a surface-confined cyclic sweep on the analytic path (mechanism 9, the integrating
// factor of analytic/surface_confined.h) beside the solution couple's cyclic sweep by
// convolution, the same programme (a cycle from 0.4 V to -0.2 V and back, 242 and 2000
// points, ks giving a quasi-reversible wave in both); compare the two in one run.
#include <benchmark/benchmark.h>

#include <memory>

#include "analytic/simulate_curve.h"
#include "analytic_setup.h"
#include "digital_setup.h"

namespace quelm {
namespace {

struct Silent : MessageBox {
    void Show(const std::string&) override {}
};

ParameterSet CyclicSweep(int points, MechanismId mechanism) {
    ParameterSet p = analytic_setup::AnalyticParams(11, AsInt(mechanism));
    p.EarlierForms = false;
    p.ScanMode = 1.0;
    p.Estart = 0.4;
    p.Eend = -0.2;
    p.Estep = 0.6 / (points / 2 - 1);
    p.ScanRate = 0.1;
    p.td = p.Estep / p.ScanRate;
    if (mechanism == MechanismId::kSurfaceCouple) {
        p.ks[1] = 1.0;   // 1/s: ΔEp about 60 mV at 0.1 V/s
        p.C[1] = 1e-10;  // mol/cm2
        p.C[2] = 0.0;
    } else {
        p.ks[1] = 0.01;  // cm/s
    }
    return p;
}

void RunCycle(benchmark::State& state, MechanismId mechanism) {
    const ParameterSet p = CyclicSweep(static_cast<int>(state.range(0)), mechanism);
    const MechanismTables mech = analytic_setup::SimpleCharge();
    Silent messages;
    SimulationServices services;
    services.messages = &messages;
    auto store = std::make_unique<CurveStore>();
    PlotLimits limits;
    for (auto _ : state) {
        SimulateCurve(p, mech, *store, limits, services);
        benchmark::DoNotOptimize(store->Y(store->NP, store->CurrentCurve));
    }
    state.counters["points"] = store->NP;
}

void BM_AnalyticSurfaceCycle(benchmark::State& state) {
    RunCycle(state, MechanismId::kSurfaceCouple);
}
BENCHMARK(BM_AnalyticSurfaceCycle)->Arg(242)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AnalyticSolutionCycle(benchmark::State& state) {
    RunCycle(state, MechanismId::kSingle);
}
BENCHMARK(BM_AnalyticSolutionCycle)->Arg(242)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
