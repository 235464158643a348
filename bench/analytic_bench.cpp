// The analytic path's cost: the convolution of a quasi-reversible cyclic sweep at 242 and 2000
// points, beside the earlier closed forms and the accurate digital engine for the same curve.
// The convolution sums over all earlier nodes, so its time grows with the square of the
// points; compare the two sizes' ratio with (2000 / 242)^2 = 68 in one run.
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

enum class Path { kConvolution, kEarlierForms, kDigital };

// A + e = B, ks = 0.01 cm/s (psi = 0.9 at 0.1 V/s), a cycle from 0.4 V to -0.2 V and back.
ParameterSet CyclicSweep(int points, Path path) {
    ParameterSet p = analytic_setup::AnalyticParams(11);  // linear sweep, planar electrode
    p.Digital = path == Path::kDigital;
    if (p.Digital) p.Mechanism = MechanismId::kUserScheme;
    p.EarlierForms = path == Path::kEarlierForms;
    p.ScanMode = 1.0;
    p.Estart = 0.4;
    p.Eend = -0.2;
    p.Estep = 0.6 / (points / 2 - 1);
    p.ScanRate = 0.1;
    p.td = p.Estep / p.ScanRate;
    p.ks[1] = 0.01;
    return p;
}

void RunPath(benchmark::State& state, Path path) {
    const ParameterSet p = CyclicSweep(static_cast<int>(state.range(0)), path);
    const MechanismTables mech = digital_setup::SchemeAB();
    Silent messages;
    const SimulationServices services = digital_setup::DigitalServices(messages);
    auto store = std::make_unique<CurveStore>();
    PlotLimits limits;
    for (auto _ : state) {
        SimulateCurve(p, mech, *store, limits, services);
        benchmark::DoNotOptimize(store->Y(store->NP, store->CurrentCurve));
    }
    state.counters["points"] = store->NP;
}

void BM_AnalyticConvolutionCycle(benchmark::State& state) {
    RunPath(state, Path::kConvolution);
}
BENCHMARK(BM_AnalyticConvolutionCycle)->Arg(242)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AnalyticEarlierFormsCycle(benchmark::State& state) {
    RunPath(state, Path::kEarlierForms);
}
BENCHMARK(BM_AnalyticEarlierFormsCycle)->Arg(242)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DigitalAccurateCycle(benchmark::State& state) {
    RunPath(state, Path::kDigital);
}
BENCHMARK(BM_DigitalAccurateCycle)->Arg(242)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
