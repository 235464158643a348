// Shared by the accuracy tests of the digital engines: a parameter set for a scheme typed into
// the Mechanism dialog and a run of the simulation driver with the digital path; the closed
// forms the curves are checked against and the peak reading come from the test-support
// library (references.h).
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analytic/simulate_curve.h"
#include "digital/accurate_engine.h"
#include "digital/digital_engines.h"
#include "digital/digital_scheme.h"
#include "digital_setup.h"
#include "model/constants.h"
#include "references.h"

namespace quelm::digital_reference {

using digital_setup::RecordingMessages;
using reference::Cottrell;
using reference::Faradaic;
using reference::PeakOf;
using reference::RandlesSevcik;
using reference::Reading;
using reference::SuperposedCurrent;

// A + e = B as the dialogs start (1 mM A, D 1e-5 cm2/s, E0 0.1 V, v 0.01 V/s, 5 mV steps,
// 25 degrees C), pre-equilibration off, the accurate engine.
inline ParameterSet Reversible() {
    ParameterSet p = digital_setup::InitialParameters();
    p.Digital = true;
    p.Mechanism = MechanismId::kUserScheme;
    p.FixedGrid = false;
    return p;
}

struct Curve {
    std::vector<double> x, y;          // the first sweep
    std::vector<double> xBack, yBack;  // the second sweep, sign-flipped (anodic peak a maximum)
    std::vector<std::string> messages;
    std::vector<double> csurf1;  // Csurf of species 1 along the first sweep
};

inline Curve Simulate(const ParameterSet& p, const MechanismTables& mech) {
    RecordingMessages messages;
    const SimulationServices services = digital_setup::DigitalServices(messages);
    auto store = std::make_unique<CurveStore>();
    PlotLimits limits;
    SimulateCurve(p, mech, *store, limits, services);
    Curve out;
    out.messages = messages.shown;
    const int pps = store->PointsPerSweep;
    const int c = store->CurrentCurve;
    for (int i = 1; i <= pps && i <= store->NP; ++i) {
        out.x.push_back(store->X(i));
        out.y.push_back(store->Y(i, c));
        out.csurf1.push_back(store->Csurf(i, 1));
    }
    for (int i = 1; i <= pps && pps + i <= store->NP; ++i) {
        out.xBack.push_back(store->X(pps + i));
        out.yBack.push_back(-store->Y(pps + i, c));
    }
    return out;
}

// The accurate engine with its steps and boxes `scale` times the defaults (its converged
// limit within 0.01 % at 0.5 for the pulses of the cross-checks): the sum of the reaction
// columns W along the first sweep, so no charging current and no noise.
inline Curve SimulateConverged(const ParameterSet& p, const MechanismTables& mech,
                               double scale = 0.5) {
    auto store = std::make_unique<CurveStore>();
    digital_setup::BuildProgramme(p, mech, *store);
    DigitalAccuracy acc;
    acc.sweepStep *= scale;
    acc.firstStepFraction *= scale;
    acc.stepGrowth = 1.0 + (acc.stepGrowth - 1.0) * scale;
    acc.evenSteps = static_cast<int>(std::lround(acc.evenSteps / scale));
    acc.firstBox *= scale;
    acc.gridExpansion = 1.0 + (acc.gridExpansion - 1.0) * scale;
    SimulateAccurate(SchemeFrom(p, mech), ProgrammeFrom(p), *store, nullptr, acc);
    Curve out;
    for (int i = 1; i <= store->PointsPerSweep && i <= store->NP; ++i) {
        out.x.push_back(store->X(i));
        double total = 0.0;
        for (int j = 1; j <= mech.NCharge; ++j) total += store->W(i, j);
        out.y.push_back(total);
    }
    return out;
}

}  // namespace quelm::digital_reference
