// The digital simulator: finite differences in space, fully implicit steps in time, for the
// user's reaction scheme under every technique and electrode geometry.
#pragma once

#include "digital/digital_outcome.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// The time axis of one technique: sub-steps SubFirst..SubLast of length Dt at every point, a
// first current sample at SubSample. The fractional values are kept as computed; First, Last
// and Sample are the sub-steps the loop actually runs and samples.
struct SubStepPlan {
    double Dt = 0.0;
    double SubFirst = 1.0;
    double SubLast = 0.0;
    double SubSample = 1.0;
    double HalfPulse = 0.0;
    bool FreshProfile = false;  // a fresh drop at every point
    int First = 1;
    int Last = 0;
    int Sample = 1;
};

SubStepPlan PlanSubSteps(const ParameterSet& params);

// The dimensionless diffusion coefficient of the reference species: from the first chemical
// reaction when the scheme has chemistry, but never below the 100 used without chemistry.
double ModelDiffusionCoefficient(const ParameterSet& params, const MechanismTables& mech);

// Reads the potential programme (X(1..NP), NP, PointsPerSweep) already in the store and
// writes the current of every charge reaction into W(., 1..NCharge) (A) and the electrode-side
// concentrations into Csurf. A run-time failure ends the simulation and is returned (kFailed,
// W holding the points before it). When the pulse timing leaves no sub-step to sample before
// the pulse, nothing is simulated (kRefused, with the message). A singular matrix is noted,
// and the run goes on.
// progress (may be null) hears the points done and is asked at every point whether to stop;
// a stop raises RunStopped out of the call (W and Csurf are then partly written).
DigitalOutcome SimulateDigital(const ParameterSet& params, const MechanismTables& mech,
                               CurveStore& store, Progress* progress = nullptr);

}  // namespace quelm
