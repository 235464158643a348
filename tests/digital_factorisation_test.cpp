// The factorisations of the digital engines' step matrices: every distinct step is prepared
// once for the whole run, so a curve of twice the points (the same pulses and drop times)
// costs no further factorisation, for every technique at the default accuracy and at two
// finer settings of both engines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "digital/accurate_engine.h"
#include "digital/digital_scheme.h"
#include "digital/disc2d.h"
#include "digital_setup.h"

namespace quelm {
namespace {

using namespace digital_setup;

ParameterSet Technique(TechniqueId technique, double Estep, ElectrodeId electrode) {
    ParameterSet p = InitialParameters();
    p.Mechanism = MechanismId::kUserScheme;
    p.Technique = technique;
    p.Estep = Estep;
    p.Electrode = electrode;
    if (electrode == ElectrodeId::kMicrodisc) p.Radius = 5e-4;
    return p;
}

struct Counted {
    StepCounters counters;
    int points = 0;
};

constexpr TechniqueId kTechniques[] = {TechniqueId::kSweep, TechniqueId::kDc,
                                       TechniqueId::kNormalPulse, TechniqueId::kDifferentialPulse,
                                       TechniqueId::kSquareWave};

TEST(DigitalFactorisations, TwiceThePointsCostNoFurtherFactorisationOnTheOneDimensionalEngine) {
    // Finer settings for both plans of the sub-steps after a jump: the even steps (twice and
    // four times as many) and the earlier expanding ones (growth 1.02 and 1.01 from half and a
    // quarter of the first step).
    DigitalAccuracy finer;
    finer.stepGrowth = 1.02;
    finer.firstStepFraction /= 2.0;
    finer.evenSteps *= 2;
    DigitalAccuracy finest;
    finest.stepGrowth = 1.01;
    finest.firstStepFraction /= 4.0;
    finest.evenSteps *= 4;
    std::vector<DigitalAccuracy> settings = {DigitalAccuracy{}, finer, finest};
    for (std::size_t s = 0; s < 3; ++s) {
        settings.push_back(settings[s]);
        settings.back().jumpSteps = DigitalAccuracy::JumpSteps::kExpanding;
    }
    const MechanismTables mech = SchemeAB();
    for (TechniqueId technique : kTechniques) {
        for (std::size_t s = 0; s < settings.size(); ++s) {
            SCOPED_TRACE("technique " + std::to_string(static_cast<int>(technique)) + ", setting " +
                         std::to_string(s));
            auto run = [&](double Estep) {
                const ParameterSet p = Technique(technique, Estep, ElectrodeId::kPlanar);
                auto store = std::make_unique<CurveStore>();
                BuildProgramme(p, mech, *store);
                Counted c;
                c.counters = SimulateAccurate(SchemeFrom(p, mech), ProgrammeFrom(p), *store,
                                              nullptr, settings[s]);
                c.points = store->NP;
                return c;
            };
            const Counted few = run(0.02);
            const Counted many = run(0.01);
            ASSERT_GT(many.points, few.points + 20);
            EXPECT_GE(many.counters.steps, few.counters.steps);
            EXPECT_LE(many.counters.factorisations, few.counters.factorisations + 2)
                << few.counters.factorisations << " for " << few.counters.steps << " steps, "
                << many.counters.factorisations << " for " << many.counters.steps;
            EXPECT_LT(many.counters.factorisations, many.counters.steps / 4);
            EXPECT_EQ(many.counters.newtonIterations, 0);
            EXPECT_EQ(many.counters.rejectedSteps, 0);
        }
    }
}

TEST(DigitalFactorisations, TwiceThePointsCostNoFurtherFactorisationOnTheMicrodisc) {
    const MechanismTables mech = SchemeAB();
    for (TechniqueId technique : kTechniques) {
        for (double refine : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE("technique " + std::to_string(static_cast<int>(technique)) + ", refine " +
                         std::to_string(refine));
            auto run = [&](double Estep) {
                const ParameterSet p = Technique(technique, Estep, ElectrodeId::kMicrodisc);
                auto store = std::make_unique<CurveStore>();
                BuildProgramme(p, mech, *store);
                Counted c;
                c.counters = SimulateMicrodisc(SchemeFrom(p, mech), ProgrammeFrom(p), *store,
                                               nullptr, DiscAccuracy{refine})
                                 .counters;
                c.points = store->NP;
                return c;
            };
            const Counted few = run(0.1);
            const Counted many = run(0.05);
            ASSERT_GT(many.points, few.points + 4);
            EXPECT_LE(many.counters.factorisations, few.counters.factorisations + 2)
                << few.counters.factorisations << " for " << few.counters.steps << " steps, "
                << many.counters.factorisations << " for " << many.counters.steps;
            EXPECT_LT(many.counters.factorisations, many.counters.steps / 4);
        }
    }
}

}  // namespace
}  // namespace quelm
