// Semi-differentiation at the store's full 4000 points: the hot loop of every sweep simulation
// and of every fit evaluation. The direct double sum is measured beside the kernel in use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/transforms.h"
#include "model/curve_store.h"

namespace {

constexpr int kPoints = 4000;

// A reversible step wave followed by its return sweep, as a cyclic simulation produces.
std::vector<double> CycleWave() {
    std::vector<double> y(kPoints + 1, 0.0);
    for (int i = 1; i <= kPoints; ++i) {
        const int k = i <= kPoints / 2 ? i : kPoints + 1 - i;
        const double x = 0.3 - 0.6 * (k - 1) / (kPoints / 2 - 1);
        y[i] = 1.0 / (1.0 + std::exp(38.9 * (x - 0.1)));
    }
    return y;
}

void BM_SemiDifferentiate(benchmark::State& state) {
    auto store = std::make_unique<quelm::CurveStore>();
    const std::vector<double> wave = CycleWave();
    store->NP = kPoints;
    for (int i = 1; i <= kPoints; ++i) store->X(i) = 0.3 - 0.00015 * (i - 1);
    for (auto _ : state) {
        for (int i = 1; i <= kPoints; ++i) store->Y(i, 1) = wave[i];
        quelm::SemiDifferentiate(store->X, store->Y, store->NP, 1);
        benchmark::DoNotOptimize(store->Y(kPoints / 2, 1));
    }
}
BENCHMARK(BM_SemiDifferentiate)->Unit(benchmark::kMillisecond);

void BM_SemiDifferenceDirect(benchmark::State& state) {
    const std::vector<double> wave = CycleWave();
    std::vector<double> out(kPoints + 1, 0.0);
    for (auto _ : state) {
        quelm::SemiDifferenceSumDirect(wave.data(), kPoints, out.data());
        benchmark::DoNotOptimize(out[kPoints / 2]);
    }
}
BENCHMARK(BM_SemiDifferenceDirect)->Unit(benchmark::kMillisecond);

}  // namespace
