#include "digital/digital_engines.h"

#include "digital/accurate_engine.h"
#include "digital/digital_scheme.h"
#include "digital/disc2d.h"
#include "digital/simulate_digital.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// The solver for the electrode's geometry: the microdisc, whose diffusion field is
// two-dimensional, has its own engine; every other geometry runs on the one-dimensional one.
StepCounters SimulateForGeometry(const DigitalScheme& scheme, const PotentialProgramme& programme,
                                 CurveStore& store, Progress* progress, bool earlierJumpSteps) {
    DigitalAccuracy accuracy;
    if (earlierJumpSteps) accuracy.jumpSteps = DigitalAccuracy::JumpSteps::kExpanding;
    switch (scheme.geometry) {
        case ElectrodeId::kPlanar:
        case ElectrodeId::kSphere:
        case ElectrodeId::kHemisphere:
        case ElectrodeId::kCylinder:
        case ElectrodeId::kHemicylinder:
        case ElectrodeId::kThinFilm:
        case ElectrodeId::kRotatingDisk:
            return SimulateAccurate(scheme, programme, store, progress, accuracy);
        case ElectrodeId::kMicrodisc:
            return SimulateMicrodisc(scheme, programme, store, progress).counters;
    }
    return {};
}

}  // namespace

DigitalOutcome RunDigitalSimulation(const ParameterSet& params, const MechanismTables& mech,
                                    CurveStore& store, Progress* progress) {
    if (params.FixedGrid) {
        if (mech.HasSurfaceSpecies()) return DigitalOutcome::RefusedWith(kFixedGridSurfaceMessage);
        if (params.Technique == TechniqueId::kSweep &&
            (params.Waveform == SweepWaveform::kStaircase || !params.Segments.empty() ||
             params.RestTime > 0.0))
            return DigitalOutcome::RefusedWith(kFixedGridProgrammeMessage);
        return SimulateDigital(params, mech, store, progress);
    }
    DigitalOutcome outcome;
    try {
        const DigitalScheme scheme = SchemeFrom(params, mech);
        const PotentialProgramme programme = ProgrammeFrom(params);
        if (auto refusal = SchemeRefusal(scheme)) return DigitalOutcome::RefusedWith(*refusal);
        if (auto refusal = ProgrammeRefusal(programme))
            return DigitalOutcome::RefusedWith(*refusal);
        if (scheme.geometry == ElectrodeId::kMicrodisc && scheme.HasSurfaceSpecies() &&
            scheme.secondOrderCount > 0)
            return DigitalOutcome::RefusedWith(kMicrodiscSurfaceMessage);

        outcome.counters =
            SimulateForGeometry(scheme, programme, store, progress, params.EarlierJumpSteps);
    } catch (const RunStopped&) {
        throw;
    } catch (const RunError& error) {
        outcome.Fail(error);
    }
    return outcome;
}

}  // namespace quelm
