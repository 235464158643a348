// The analytic simulation tests' set-up: the hand-built records of the test-support library
// (analytic_setup.h) and one simulation into a fresh store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analytic/simulate_curve.h"
#include "analytic_setup.h"
#include "digital_setup.h"
#include "model/constants.h"

namespace quelm {
namespace {

using analytic_setup::AnalyticParams;
using analytic_setup::SimpleCharge;
using digital_setup::RecordingMessages;

// One simulation into a fresh store (or the given one), with a recording message box.
struct SimRun {
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
    PlotLimits limits;
    RecordingMessages messages;

    void Simulate(const ParameterSet& p, const MechanismTables& m, bool overlap = false) {
        SimulationServices services;
        services.messages = &messages;
        services.overlap = overlap;
        SimulateCurve(p, m, *store, limits, services);
    }
    double Y(int i) const { return store->Y(i, store->CurrentCurve); }
    int PeakIndex() const {
        int best = 1;
        for (int i = 1; i <= store->NP; ++i)
            if (Y(i) > Y(best)) best = i;
        return best;
    }
};

}  // namespace
}  // namespace quelm
