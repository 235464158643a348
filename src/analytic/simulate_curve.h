// The simulation driver: one simulated voltammogram from the parameter set into the curve store.
//
// It chooses the curve slot, builds the potential programme, computes the current of every
// charge-transfer reaction at every point (closed forms, or the digital simulator when Digital
// is set), sums them into the total column of W, applies the whole-curve corrections, copies
// the total into Y(., CurrentCurve) and ends with the output-quantity step.
//
// A run-time failure anywhere in the call abandons the rest of it and is reported through the
// message box as "Analytical simulation Error: <description>! Please try again by other initial
// values."; Y, FirstPoint and LastPoint then keep their previous values. A stop asked for
// through SimulationServices::progress raises RunStopped to the caller instead, with the same
// guarantees. The driver is where a simulation's failures are shown: the digital engines
// return theirs (DigitalOutcome) and the driver shows their messages.
#pragma once

#include <functional>

#include "digital/digital_outcome.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"
#include "model/plot_limits.h"

namespace quelm {

struct SimulationServices {
    MessageBox* messages = nullptr;  // required
    bool overlap = false;            // the plot options' Overlap tick at the moment of the call
    // Digital path: fills W(., 1..NCharge) in amperes and returns what happened. The driver
    // shows the outcome's messages; a refusal stops it without updating Y, a failure leaves
    // the points before it and the driver goes on. Left empty, a digital simulation is
    // treated as refused (nothing is simulated, nothing is reported).
    std::function<DigitalOutcome(const ParameterSet&, const MechanismTables&, CurveStore&)>
        simulateDigital;
    // The output-quantity step that ends the call; empty = none. A RunError it raises is
    // reported with the driver's message.
    std::function<void(CurveStore&)> convertOutputQuantity;
    // Progress and stop of a long run; may be null. A stop raises RunStopped out of
    // SimulateCurve with the slot counters restored; the rest of the store may be partly
    // written, so the command that started the run restores its own snapshot.
    Progress* progress = nullptr;
};

// What one call did: the curve written from every point (kSimulated); nothing written, with
// the reason shown (kRefused); or a failure shown (kFailed), after which the curve is written
// when the failure was the digital engine's (its points before the failure stay) or the
// output quantity's, and Y is as it was otherwise.
enum class SimulationStatus { kSimulated, kRefused, kFailed };

SimulationStatus SimulateCurve(const ParameterSet& params, const MechanismTables& mech,
                               CurveStore& store, PlotLimits& limits,
                               const SimulationServices& services);

// The potential programme the driver simulates on, before any current is computed: the
// scan direction (ScanSign), PointsPerSweep, NP and X(1..NP) for the scan mode.
// Raises RunError when the step is 0, a count leaves the 16-bit range, or NP exceeds the
// store; in that case NP, PointsPerSweep and X keep their previous values.
void BuildPotentialProgramme(const ParameterSet& params, CurveStore& store);

// The full text the driver shows for a failure.
std::string AnalyticalErrorMessage(const std::string& description);

}  // namespace quelm
