// The cost of species on the electrode surface on the accurate engine: one cyclic
// voltammogram (0.3 to -0.3 V and back, 5 mV steps, 0.1 V/s, 242 points) of
//   0  A + e = B in solution (1 mM), the reference;
//   1  a surface-confined couple A(ads) + e = B(ads) (20 pmol/cm2, ks 50 1/s), nothing in
//      solution;
//   2  A = A(ads) with A(ads) + e = B(ads): Langmuir adsorption of the diffusing species
//      coupled to the surface couple (a Newton solution at the electrode in every step).
// Read the ratios of the three times in one run.
#include <benchmark/benchmark.h>

#include <memory>

#include "digital/digital_engines.h"
#include "digital_setup.h"

namespace quelm {
namespace {

using namespace digital_setup;

void BM_SurfaceCyclic(benchmark::State& state) {
    ParameterSet p = InitialParameters();
    p.Digital = true;
    p.FixedGrid = false;
    p.Mechanism = MechanismId::kUserScheme;
    p.ScanMode = 1;
    p.ScanRate = 0.1;
    p.td = p.Estep / p.ScanRate;
    p.E0[1] = 0.0;
    MechanismTables mech = SchemeAB();
    const int kind = static_cast<int>(state.range(0));
    if (kind == 1) {
        mech.SpeciesName(1) = "A(ads)";
        mech.SpeciesName(2) = "B(ads)";
        p.C[1] = 2e-11;
        p.ks[1] = 50.0;
    } else if (kind == 2) {
        mech = Scheme(3, {{2, 3}}, {{1, 2}});
        mech.SpeciesName(1) = "A";
        mech.SpeciesName(2) = "A(ads)";
        mech.SpeciesName(3) = "B(ads)";
        p.C[1] = 1e-3;
        p.C[2] = 0.0;
        p.C[3] = 0.0;
        p.ks[1] = 50.0;
        p.GammaMax = 1e-10;
        p.kf[1] = 1e7;  // kads, cm3/(mol s)
        p.kb[1] = 1.0;  // kdes, 1/s
    }
    auto store = std::make_unique<CurveStore>();
    BuildProgramme(p, mech, *store);
    RecordingMessages messages;
    for (auto _ : state) {
        ShowOutcome(RunDigitalSimulation(p, mech, *store), messages);
        benchmark::DoNotOptimize(store->W(store->NP, 1));
    }
    if (!messages.shown.empty()) state.SkipWithError(messages.shown[0].c_str());
    state.counters["points"] = store->NP;
}
BENCHMARK(BM_SurfaceCyclic)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quelm
