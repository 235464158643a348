// The accurate engine's time loop allocates nothing: its grid, profiles and the pool of
// factorisations are sized before the first step. Every allocation of this test program is
// counted while a counter is armed; the engine's first poll of its progress, just before the
// first step, arms it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "digital/accurate_engine.h"
#include "digital/digital_scheme.h"
#include "digital_setup.h"

namespace {
// Constant-initialised, so an allocation before main finds them ready.
thread_local bool tArmed = false;
thread_local long tAllocations = 0;
}  // namespace

// The replacements pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (tArmed) ++tAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// Every form that can pair with the ones above is replaced too: a sanitizer's runtime supplies
// its own for the rest, and its nothrow new (std::stable_sort's buffer) freed by the delete
// above would be a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tArmed) ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace quelm {
namespace {

using namespace digital_setup;

// Arms the counter at the engine's first poll, which comes after the run's set-up.
class ArmingProgress : public Progress {
  public:
    void Report(const ProgressReport&) override {}
    bool StopRequested() const override {
        tArmed = true;
        return false;
    }
};

long AllocationsInTimeLoop(const ParameterSet& p, const MechanismTables& mech) {
    auto store = std::make_unique<CurveStore>();
    BuildProgramme(p, mech, *store);
    const DigitalScheme scheme = SchemeFrom(p, mech);
    const PotentialProgramme programme = ProgrammeFrom(p);
    ArmingProgress progress;
    tAllocations = 0;
    SimulateAccurate(scheme, programme, *store, &progress);
    const bool armed = tArmed;
    tArmed = false;
    EXPECT_TRUE(armed) << "the engine never polled its progress";
    return tAllocations;
}

int* volatile gSink = nullptr;  // keeps the probe's allocation from being optimised away

// The counter itself counts (the replacement is the one linked).
TEST(DigitalAllocation, TheCounterSeesAnAllocation) {
    tAllocations = 0;
    tArmed = true;
    gSink = new int(1);
    tArmed = false;
    delete gSink;
    EXPECT_EQ(tAllocations, 1);
}

// Every path of the step: the one-couple sweeps, the general sweeps (three species), the
// blocks of first-order chemistry, the Newton passes of second-order chemistry, the ohmic
// drop's root search, a curved and a closed geometry, every technique, and a staircase
// sampled by averaging.
TEST(DigitalAllocation, NoStepOfAnyPathAllocates) {
    struct Case {
        const char* what;
        TechniqueId technique;
        MechanismTables mech;
        ElectrodeId electrode = ElectrodeId::kPlanar;
        double Ru = 0.0;
        bool staircase = false;
    };
    const Case cases[] = {
        {"cyclic sweep, A + e = B", TechniqueId::kSweep, SchemeAB()},
        {"DC", TechniqueId::kDc, SchemeAB()},
        {"normal pulse", TechniqueId::kNormalPulse, SchemeAB()},
        {"differential pulse", TechniqueId::kDifferentialPulse, SchemeAB()},
        {"square wave", TechniqueId::kSquareWave, SchemeAB()},
        {"two couples, three species", TechniqueId::kSweep, Scheme(3, {{1, 2}, {2, 3}})},
        {"first-order chemistry", TechniqueId::kDifferentialPulse, SchemeEC()},
        {"second-order chemistry", TechniqueId::kSweep, SchemeDimer()},
        {"ohmic drop", TechniqueId::kSweep, SchemeAB(), ElectrodeId::kPlanar, 100.0},
        {"sphere", TechniqueId::kSquareWave, SchemeAB(), ElectrodeId::kSphere},
        {"thin film", TechniqueId::kSweep, SchemeAB(), ElectrodeId::kThinFilm},
        {"averaged staircase", TechniqueId::kSweep, SchemeAB(), ElectrodeId::kPlanar, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterSet p = InitialParameters();
        p.Mechanism = MechanismId::kUserScheme;
        p.Technique = c.technique;
        p.ScanMode = 1.0;
        p.Electrode = c.electrode;
        p.Ru = c.Ru;
        p.Length = 1e-3;  // the thin film's layer, thinner than the run's diffusion length
        if (c.staircase) {
            p.Waveform = SweepWaveform::kStaircase;
            p.Sampling = StepSampling::kAverage;
        }
        EXPECT_EQ(AllocationsInTimeLoop(p, c.mech), 0);
    }
}

}  // namespace
}  // namespace quelm
