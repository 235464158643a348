// The analytic path's cost: the convolution of a quasi-reversible cyclic sweep at 242 and 2002
// points, by the second-order quadrature with its FFT history sums and by the earlier one
// (piecewise linear, summed directly over all earlier nodes on two grids), beside the earlier
// closed forms and the accurate digital engine for the same curve; compare the ratios in one
// run. The bare convolutions at 2002 and 20002 nodes show how each grows: as N log2 N
// (20002 / 2002 x about 1.6) or as N2 (100).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "analytic/convolution.h"
#include "analytic/simulate_curve.h"
#include "analytic_setup.h"
#include "digital_setup.h"

namespace quelm {
namespace {

struct Silent : MessageBox {
    void Show(const std::string&) override {}
};

enum class Path { kConvolution, kEarlierConvolution, kEarlierForms, kDigital };

// A + e = B, ks = 0.01 cm/s (psi = 0.9 at 0.1 V/s), a cycle from 0.4 V to -0.2 V and back.
ParameterSet CyclicSweep(int points, Path path) {
    ParameterSet p = analytic_setup::AnalyticParams(11);  // linear sweep, planar electrode
    p.Digital = path == Path::kDigital;
    if (p.Digital) p.Mechanism = MechanismId::kUserScheme;
    p.EarlierForms = path == Path::kEarlierForms;
    p.EarlierConvolution = path == Path::kEarlierConvolution;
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
BENCHMARK(BM_AnalyticConvolutionCycle)->Arg(242)->Arg(2002)->Unit(benchmark::kMillisecond);

void BM_AnalyticEarlierConvolutionCycle(benchmark::State& state) {
    RunPath(state, Path::kEarlierConvolution);
}
BENCHMARK(BM_AnalyticEarlierConvolutionCycle)->Arg(242)->Arg(2002)->Unit(benchmark::kMillisecond);

void BM_AnalyticEarlierFormsCycle(benchmark::State& state) {
    RunPath(state, Path::kEarlierForms);
}
BENCHMARK(BM_AnalyticEarlierFormsCycle)->Arg(242)->Arg(2002)->Unit(benchmark::kMillisecond);

void BM_DigitalAccurateCycle(benchmark::State& state) {
    RunPath(state, Path::kDigital);
}
BENCHMARK(BM_DigitalAccurateCycle)->Arg(242)->Arg(2002)->Unit(benchmark::kMillisecond);

// The bare convolution of a sweep of `nodes` nodes (0.4 V down and back, ks = 0.01 cm/s).
void RunConvolution(benchmark::State& state, bool quadratic) {
    const std::size_t nodes = static_cast<std::size_t>(state.range(0));
    ConvolvedReaction r;
    r.reaction.ks = 0.01;
    r.reaction.E0 = 0.1;
    std::vector<double> E(nodes);
    for (std::size_t k = 0; k < nodes; ++k) {
        const double u = static_cast<double>(k) / static_cast<double>(nodes - 1);
        E[k] = 0.4 - 0.6 * (u < 0.5 ? 2.0 * u : 2.0 - 2.0 * u);
    }
    const double h = 1.2 / 0.1 / static_cast<double>(nodes - 1);
    for (auto _ : state) {
        const auto J = quadratic ? ConvolveFluxesQuadratic({r}, {}, h, E)
                                 : ConvolveFluxesUniform({r}, {}, h, E);
        benchmark::DoNotOptimize(J[0].back());
    }
}

void BM_ConvolutionQuadratic(benchmark::State& state) {
    RunConvolution(state, true);
}
BENCHMARK(BM_ConvolutionQuadratic)->Arg(2002)->Arg(20002)->Unit(benchmark::kMillisecond);

void BM_ConvolutionLinear(benchmark::State& state) {
    RunConvolution(state, false);
}
BENCHMARK(BM_ConvolutionLinear)->Arg(2002)->Arg(20002)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelm
